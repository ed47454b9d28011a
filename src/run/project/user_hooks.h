// The user hook library "libkezlib64.so": the user's own code between the model
// steps. It is loaded only from the program's own folder; its seven entries are
// looked up by name, and each answers one byte (0 False, anything else True),
// after which the caller sets RunStopped to the negation of the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kez {

struct Context;

inline constexpr const char* kHookLibraryName = "libkezlib64.so";
// The cascade buffer handed to PostRun: a folder of at most 255 characters and its NUL.
inline constexpr std::size_t kCascadeBufferSize = 256;

// The entries as C functions of the library:
//   unsigned char PostPaths(void);        unsigned char PostGeneration(void);
//   unsigned char PostDistribution(void); unsigned char PostAssignment(void);
//   unsigned char PostIteration(void);    unsigned char PreRun(void);
//   unsigned char PostRun(int32_t cascadeIndex, char* cascadeBuffer /* 256 chars */);
class UserHooks {
public:
    using Entry = std::function<bool()>;
    using PostRunEntry = std::function<bool(std::int32_t cascadeIndex, char* buffer)>;

    // No library: every entry answers True and leaves the cascade buffer alone.
    UserHooks();

    Entry PostPaths;
    Entry PostGeneration;
    Entry PostDistribution;
    Entry PostAssignment;
    Entry PostIteration;
    PostRunEntry PostRun;
    Entry PreRun;

    bool FromLibrary() const { return library_ != nullptr; }

    // Bind the seven entries of the library at `path`. On failure (the library
    // cannot be opened or lacks an entry) returns false and `error` says why.
    bool Bind(const std::string& path, std::string& error);

private:
    std::shared_ptr<void> library_;
};

// How the start-up found the hook library.
enum class HookLibraryState { Absent, Loaded, Refused };

// Look for "libkezlib64.so" in `programFolder` (never anywhere else) and bind it
// into `hooks`. Refused: the library is there but unusable; `error` says why.
HookLibraryState LoadUserHooks(const std::string& programFolder, UserHooks& hooks, std::string& error);

// The answer of one entry of ctx.hooks. An entry of a library may rewrite any
// file: it counts a turn (LibraryHookTurns), after which the steps read from disk
// again what they would otherwise take from memory.
bool AskHook(Context& ctx, const UserHooks::Entry& entry);

// RunStopped := not answer; returns the answer.
bool ApplyHookAnswer(Context& ctx, bool answer);

}  // namespace kez
