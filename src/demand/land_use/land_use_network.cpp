// "HResult.dta": the network file read at the pass, copied line for line with the
// district attributes relabelled in the application section, the districts'
// allocated values in place of their inputs, and every link without values.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "demand/land_use/land_use.h"
#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/network/network_line_copy.h"
#include "model/network/network_text.h"
#include "model/project_paths.h"
#include "model/tables/add_files_text.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"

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
    HResultCopy(Context& ctx, const LandUseWork& w)
        : ctx_(ctx), w_(w), copy_(ctx.model.network, [this](std::string_view line) { out_.Line(line); }) {}

    void Write() {
        copy_.Open(ctx_.files);
        Header();
        Nodes();
        Links();
        copy_.CopyRest();
        out_.WriteTo(ctx_.outputs, ReportsPath(ctx_, "HResult.dta"));
    }

private:
    // The application section: the district class's labels name the allocated values.
    void Header() {
        static const std::pair<const char*, const char*> kLabels[] = {
            {"Population to Employment Ratio", "TOTAL EMPLOYMENT ==>"},
            {"Service Developable Area", "SERVICE POTENTIAL ==>"},
            {"Net Developable Area", "ADJUST NET DEVELOP AREA ==>"},
            {"Persons per Dwelling Unit", "POPULATION ==>"},
            {"Intradistrict Time", "SERVICE EMPLOYMENT ==>"},
        };
        copy_.CopyHeader([](std::string& line) {
            if (line.empty()) return;
            const std::string label = Label30(line);
            for (const auto& [from, to] : kLabels) {
                if (label == Label30(from)) {
                    line = Label30(to) + (line.size() > 30 ? line.substr(30) : std::string());
                    return;
                }
            }
        });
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
        const int fields = copy_.NodeFields();
        std::vector<int> v;
        int district = 0;
        while (copy_.NextRecord(fields, v)) {
            copy_.PutRecord(v);
            const int type = v[4];
            const int count = v[5];
            if (type != kDistrictNode || count <= 0 || district >= w_.N) {
                copy_.CopyLines(count + 1);
                continue;
            }
            ++district;
            copy_.CopyLines(1);  // the label
            for (int k = 1; k <= count; ++k) {
                const std::string line = copy_.Line();
                NetworkCursor cursor(line);
                const double kept = cursor.ReadReal();
                copy_.Put(FormatDefaultReal(DistrictValue(district, k, cursor.IoResult() == 0 ? kept : 0.0), kShortReal));
            }
        }
    }

    // Every link without its values; its label and shape points are kept.
    void Links() {
        const bool shaped = ctx_.model.network.NetworkAtLeast106;
        const int fields = copy_.LinkFields();
        std::vector<int> v;
        while (copy_.NextRecord(fields, v)) {
            const int count = v[7];
            const int shapes = shaped ? v[8] : 0;
            v[7] = 0;
            copy_.PutRecord(v);
            copy_.CopyLines(1);  // the label
            copy_.SkipLines(count);
            copy_.CopyLines(shapes);
        }
    }

    Context& ctx_;
    const LandUseWork& w_;
    TextOutput out_;
    NetworkLineCopy copy_;
};

}  // namespace

void WriteHResult(Context& ctx, const LandUseWork& w) {
    ShowStatus(ctx, 416);  // "Creating HRESULT.DTA."
    HResultCopy(ctx, w).Write();
}

}  // namespace kez
