// How the run reads the 'Y'/'N' switches of "Param.txt". The loader stores
// whatever character a value begins with; the steps then ask either for 'Y'
// (anything else is no) or for 'N' (anything else is yes), and a few switches
// are asked for 'Y' by some steps and for 'N' by others. A value that is neither
// (a lower-case 'y', say) is read by that rule; the load names it, with the rule.
// A switch asked both ways has no one reading of such a value: a run refuses it.
#pragma once

#include <cstdint>
#include <span>

#include "params/parameter_key_ids.h"

namespace kez {

enum class SwitchReading : std::uint8_t {
    NotASwitch,     // a method letter, a mode or class code, or a key no step reads
    YesOnlyForY,    // anything but 'Y' is no
    NoOnlyForN,     // anything but 'N' is yes
    AskedBothWays,  // some steps ask for 'Y', others for 'N'
};

SwitchReading SwitchReadingOf(ParameterKeyId key);

// The switches read SwitchReading::AskedBothWays (each a key of one element).
std::span<const ParameterKeyId> SwitchesAskedBothWays();

}  // namespace kez
