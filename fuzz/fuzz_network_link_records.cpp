// Fuzz target of the network reader's link section on the workers: any bytes as a
// network file, read on one thread and with three workers beside it. Both reads
// must end alike: the same message or none, the same History lines, the same links
// and the same link-section files; a difference aborts. The files of the reads go
// to a temporary folder of the fuzzing process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "model/context.h"
#include "model/network/network_reader.h"
#include "model/project_paths.h"
#include "platform/recording_host.h"
#include "platform/text_reader.h"
#include "network_read_parameters.h"

namespace {

std::string MadeFolder() {
    char name[] = "/tmp/kez-fuzz-XXXXXX";
    const char* made = mkdtemp(name);
    return std::string(made ? made : "/tmp") + "/";
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What a read of `text` with MaxThreads `maxThreads` in `folder` leaves.
std::string ReadOutcome(const std::string& text, const std::string& folder, int maxThreads) {
    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = folder;
    ctx.run.ProcessorCount = 4;
    ctx.params.MaxThreads = maxThreads;
    kez::fuzz::SetNetworkReadParameters(ctx);
    kez::TextReader file = kez::TextReader::FromString(text, "fuzz.dta");
    kez::ReadNetworkFile(ctx, file);
    std::string out = ctx.Stopped() ? "stopped\n" : "read\n";
    for (const auto& box : host.messageBoxes) out += box.text + "\n";
    for (const std::string& line : host.historyLines) out += line + "\n";
    const kez::NetworkState& net = ctx.model.network;
    out += std::to_string(net.LinksRead) + " " + std::to_string(net.LinkCount) + " " +
           std::to_string(net.DistrictLinkCount) + " " + std::to_string(net.SelectLinksPresent) +
           std::to_string(net.MeteredRampsPresent) + "\n";
    for (const kez::LinkRecord& l : net.NetworkLinks) {
        out += std::to_string(l.ANode) + " " + std::to_string(l.BNode) + " " + std::to_string(l.LinkType) + " " +
               std::to_string(l.LLength) + " " + std::to_string(l.ExtraTimeAB) + " " + std::to_string(l.ExtraTimeBA);
        for (const double t : l.TimeAB) out += " " + std::to_string(t);
        for (const double t : l.TimeBA) out += " " + std::to_string(t);
        out += "\n";
    }
    for (const char* name : {"Saturate.tmp", "BaseVols.tmp", "GrdCountO1.tmp", "GrdWeight.tmp", "Dummy.tmp",
                             "DistSplt.tmp", "IntTag.tmp", "Bidirect.tmp", "GrdTime1.tmp"}) {
        out += FileText(kez::TemporaryPath(ctx, name));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both reads in one folder: the messages name the same files.
    static const std::string folder = MadeFolder();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (ReadOutcome(text, folder, 1) != ReadOutcome(text, folder, 4)) std::abort();
    return 0;
}
