// Fuzz target of the land-use deterrence file "Deterr.txt": lines of three
// deterrence values from minute 0 on. The reader must end with its table filled
// or its own refusal, never a crash, and never fill past minute 7200.
#include <cstddef>
#include <cstdint>
#include <string>

#include "demand/land_use/land_use.h"
#include "platform/text_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kez::TextReader file =
        kez::TextReader::FromString(std::string(reinterpret_cast<const char*>(data), size), "Deterr.txt");
    kez::DeterrenceTable F;
    (void)kez::ReadDeterrenceLines(file, F);
    for (std::size_t k = 1; k <= 3; ++k) {
        if (F[k].size() != kez::kLandUseLastMinute + 1) __builtin_trap();
    }
    return 0;
}
