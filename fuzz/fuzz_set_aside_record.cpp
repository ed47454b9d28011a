// Fuzz target of the record of a run's set-aside links (".kez-set-aside"): any
// bytes as the record a killed run left in a folder, as the next run's start
// reads it. Reading it must never crash; every link it lists as still aside is
// one it names, with the run's files at its name as they were recorded (a
// birth or modification time within its second); a work file is held only as
// it was made (never with a length); and a file it lists as written in place is
// no link's name and no work file's, with the texts it held and was to hold,
// and the file as a start found it, only while it is being written. A record
// with a line whose check does not hold gives nothing but that line's number.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/set_aside_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kez::RunFile self;
    self.inode = 1;
    const kez::LeftAside left = kez::ReadSetAsideText(text, self);
    if (left.damagedLine != 0 && (left.self || !left.links.empty() || !left.works.empty() || !left.named.empty() ||
                                  !left.inPlace.empty() || !left.runsFiles.empty())) {
        __builtin_trap();
    }
    for (const auto& [name, link] : left.links) {
        const auto named = left.named.find(name);
        if (named == left.named.end() || named->second != link.text) __builtin_trap();
        for (const kez::RunFile& file : link.files) {
            if (file.bornNanoseconds >= 1000000000u || file.modifiedNanoseconds >= 1000000000u) __builtin_trap();
        }
    }
    for (const auto& [name, made] : left.works) {
        if (made && (made->whole || made->bornNanoseconds >= 1000000000u)) __builtin_trap();
    }
    for (const auto& [name, entry] : left.inPlace) {
        if (left.named.count(name) > 0 || left.works.count(name) > 0) __builtin_trap();
        const kez::RunFile& file = entry.file;
        if (file.bornNanoseconds >= 1000000000u || file.modifiedNanoseconds >= 1000000000u) __builtin_trap();
        // The texts before and after are recorded of a file about to be written only.
        if (file.whole && (entry.before || entry.given || entry.found)) __builtin_trap();
        if (entry.found && entry.found->modifiedNanoseconds >= 1000000000u) __builtin_trap();
    }
    return 0;
}
