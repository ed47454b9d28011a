// "HResult.dta": the network file read at the pass, copied line for line with the
// district attributes relabelled in the application section, the districts'
// allocated values in place of their inputs, and every link without values.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "demand/land_use/land_use.h"
#include "model/tables/add_files_text.h"
#include "model/context.h"
#include "model/messages/history.h"
#include "model/network/network_files.h"
#include "model/network/network_text.h"
#include "model/messages/step_guard.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"
#include "model/project_paths.h"

namespace kez {
namespace {

constexpr int kDistrictNode = 8;
constexpr int kShortReal = 16;

std::string Label30(std::string_view text) {
    std::string label(text.substr(0, 30));
    label.resize(30, ' ');
    return label;
}

class HResultCopy {
public:
    HResultCopy(Context& ctx, const LandUseWork& w) : ctx_(ctx), net_(ctx.model.network), w_(w) {}

    void Write() {
        source_ = ctx_.files.Resolve(net_.NetworkFileName);
        if (!in_.Open(source_)) throw FileError(source_, "Cannot find " + source_);
        Header();
        Nodes();
        Links();
        std::string line;
        while (in_.ReadLine(line)) Put(line);
        out_.WriteTo(ctx_.files, ReportsPath(ctx_, "HResult.dta"));
    }

private:
    [[noreturn]] void Malformed() { throw FileError(source_, "Problem reading " + source_); }

    void Put(std::string_view line) { out_.Line(line); }
    std::string Line() {
        std::string line;
        if (!in_.ReadLine(line)) Malformed();
        return line;
    }
    void CopyLines(int count) {
        for (int i = 0; i < count; ++i) Put(Line());
    }

    // The application section: the district class's labels name the allocated values.
    void Header() {
        static const std::pair<const char*, const char*> kLabels[] = {
            {"Population to Employment Ratio", "TOTAL EMPLOYMENT ==>"},
            {"Service Developable Area", "SERVICE POTENTIAL ==>"},
            {"Net Developable Area", "ADJUST NET DEVELOP AREA ==>"},
            {"Persons per Dwelling Unit", "POPULATION ==>"},
            {"Intradistrict Time", "SERVICE EMPLOYMENT ==>"},
        };
        for (;;) {
            std::string line = Line();
            if (!line.empty()) {
                const std::string label = Label30(line);
                for (const auto& [from, to] : kLabels) {
                    if (label == Label30(from)) {
                        line = Label30(to) + (line.size() > 30 ? line.substr(30) : std::string());
                        break;
                    }
                }
            }
            Put(line);
            if (line == "END OF APPLICATION") return;
        }
    }

    // A record line: its flag and integers; false for the record that ends the
    // section; `skip` for an old-format line whose flag is neither TRUE nor FALSE.
    bool Record(const std::string& line, int fields, std::vector<int>& values, bool& skip) {
        const NetworkRecordLine kind = ReadNetworkRecordLine(line, net_.NetworkAtLeast106, fields, values, flag_);
        if (kind == NetworkRecordLine::kMalformed) Malformed();
        skip = kind == NetworkRecordLine::kSkip;
        return kind != NetworkRecordLine::kEnd;
    }

    bool NextRecord(int fields, std::vector<int>& values) {
        for (;;) {
            const std::string line = Line();
            bool skip = false;
            if (!Record(line, fields, values, skip)) {
                Put(line);
                return false;
            }
            if (!skip) return true;
            Put(line);
        }
    }

    void PutRecord(const std::vector<int>& values) {
        std::string text = flag_;
        for (const int v : values) {
            text += ' ';
            text += std::to_string(v);
        }
        Put(text);
    }

    // Values 1, 2, 4, 5, 6 of district d: E, SV, RA, E - B, P; the others are kept.
    double DistrictValue(int d, int k, double kept) const {
        const auto i = static_cast<std::size_t>(d);
        switch (k) {
            case 1: return w_.E[i];
            case 2: return w_.SV[i];
            case 4: return w_.RA[i];
            case 5: return w_.E[i] - w_.B[i];
            case 6: return w_.P[i];
            default: return kept;
        }
    }

    void Nodes() {
        const int fields = 6 + (net_.NetworkIs108 || net_.NetworkIs109 ? 2 : 0);
        std::vector<int> v;
        int district = 0;
        while (NextRecord(fields, v)) {
            PutRecord(v);
            const int type = v[4];
            const int count = v[5];
            if (type != kDistrictNode || count <= 0 || district >= w_.N) {
                CopyLines(count + 1);
                continue;
            }
            ++district;
            CopyLines(1);  // the label
            for (int k = 1; k <= count; ++k) {
                const std::string line = Line();
                NetworkCursor cursor(line);
                const double kept = cursor.ReadReal();
                Put(FormatDefaultReal(DistrictValue(district, k, cursor.IoResult() == 0 ? kept : 0.0), kShortReal));
            }
        }
    }

    // Every link without its values; its label and shape points are kept.
    void Links() {
        const int fields = 8 + (net_.NetworkAtLeast106 ? 1 : 0);
        std::vector<int> v;
        while (NextRecord(fields, v)) {
            const int count = v[7];
            const int shapes = net_.NetworkAtLeast106 ? v[8] : 0;
            v[7] = 0;
            PutRecord(v);
            CopyLines(1);  // the label
            for (int k = 0; k < count; ++k) Line();
            CopyLines(shapes);
        }
    }

    Context& ctx_;
    const NetworkState& net_;
    const LandUseWork& w_;
    std::string source_;
    std::string flag_;  // of the record in hand
    TextReader in_;
    TextOutput out_;
};

}  // namespace

void WriteHResult(Context& ctx, const LandUseWork& w) {
    ShowStatus(ctx, 416);  // "Creating HRESULT.DTA."
    HResultCopy(ctx, w).Write();
}

}  // namespace kez
