#include "model/network/network_detail.h"

#include <cctype>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"

namespace kez {

std::string NetworkDetail(const Context& ctx, std::string_view what) {
    const NetworkState& net = ctx.model.network;
    // Before any read there is no file to name.
    if (net.NetworkFileName.empty()) return std::string(what);
    if (net.FlagEndLine == 0) return FileDetail(net.NetworkFileName, 0, what);
    std::string section = net.FlagEndSection;
    for (char& c : section) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return FileDetail(net.NetworkFileName, net.FlagEndLine,
                      "record flag " + std::to_string(net.FlagEndValue) + " ended the " + section + " section here; " +
                          std::string(what));
}

void ShowNetworkFatalErrorById(Context& ctx, std::uint16_t textNumber, std::uint16_t detailNumber, int number) {
    ShowFatalError(ctx, LoadMessage(ctx, textNumber), NetworkDetail(ctx, LoadMessage(ctx, detailNumber)), number);
}

}  // namespace kez
