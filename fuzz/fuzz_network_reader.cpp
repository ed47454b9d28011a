// Fuzz target of the network reader: any bytes as a network file. The reader must
// end every input with a loaded network or a fatal error, never a crash or a hang.
// The files of the read go to a temporary folder of the fuzzing process.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "model/context.h"
#include "model/network/network_reader.h"
#include "platform/recording_host.h"
#include "platform/text_reader.h"
#include "network_read_parameters.h"

namespace {

const std::string& WorkFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/kez-fuzz-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made ? made : "/tmp") + "/";
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = WorkFolder();
    kez::fuzz::SetNetworkReadParameters(ctx);
    kez::TextReader file =
        kez::TextReader::FromString(std::string(reinterpret_cast<const char*>(data), size), "fuzz.dta");
    kez::ReadNetworkFile(ctx, file);
    return 0;
}
