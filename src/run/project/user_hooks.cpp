/*
 * Binds the user hook library's seven entries as function objects; until a library is bound, each
 * entry answers True. Bind opens the library, looks up every entry by name and replaces the
 * members only after all lookups succeed. Each bound entry keeps a shared owner of the library, so
 * it stays loaded while any copy of an entry lives. LoadUserHooks binds into a scratch object and
 * moves it in only on success. AskHook counts the turns of library entries, and ApplyHookAnswer
 * turns an answer into RunStopped.
 */
#include "run/project/user_hooks.h"

#include <dlfcn.h>

#include <array>

#include "model/context.h"
#include "platform/files.h"

namespace kez {

namespace {

using PlainEntry = unsigned char (*)();
using PostRunFunction = unsigned char (*)(std::int32_t, char*);

// Default answer of the six plain entries; PostRun gets its own lambda because it takes the
// cascade index and buffer.
bool AnswerTrue() { return true; }

template <class Function>
Function Lookup(void* library, const char* name) {
    // dlsym gives a null pointer for a name the library does not export, which Bind checks before
    // any member is replaced.
    return reinterpret_cast<Function>(dlsym(library, name));
}

}  // namespace

UserHooks::UserHooks()
    : PostPaths(AnswerTrue),
      PostGeneration(AnswerTrue),
      PostDistribution(AnswerTrue),
      PostAssignment(AnswerTrue),
      PostIteration(AnswerTrue),
      PostRun([](std::int32_t, char*) { return true; }),
      PreRun(AnswerTrue) {}

bool UserHooks::Bind(const std::string& path, std::string& error) {
    // RTLD_LOCAL: the user's symbols do not leak into the program's namespace.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = "The hook library " + path + " cannot be loaded: " + (why ? why : "unknown error") + ".";
        return false;
    }
    // The deleter closes the library when its last owner goes, so a failed lookup below returns
    // with the library closed again.
    std::shared_ptr<void> library(handle, [](void* h) { dlclose(h); });

    static constexpr std::array<const char*, 6> kPlainNames = {"PostPaths",     "PostGeneration", "PostDistribution",
                                                               "PostAssignment", "PostIteration",  "PreRun"};
    // The order of kPlainNames fixes the indices read below: 0 to 4 are the Post entries in that
    // order and 5 is PreRun.
    std::array<PlainEntry, 6> plain{};
    for (std::size_t i = 0; i < kPlainNames.size(); ++i) {
        plain[i] = Lookup<PlainEntry>(handle, kPlainNames[i]);
        if (plain[i] == nullptr) {
            error = std::string("The hook library ") + path + " lacks the entry " + kPlainNames[i] + ".";
            return false;
        }
    }
    const auto postRun = Lookup<PostRunFunction>(handle, "PostRun");
    if (postRun == nullptr) {
        error = "The hook library " + path + " lacks the entry PostRun.";
        return false;
    }

    // Keep the library loaded as long as any copy of an entry lives.
    auto entry = [library](PlainEntry f) -> Entry { return [library, f] { return f() != 0; }; };
    PostPaths = entry(plain[0]);
    PostGeneration = entry(plain[1]);
    PostDistribution = entry(plain[2]);
    PostAssignment = entry(plain[3]);
    PostIteration = entry(plain[4]);
    PreRun = entry(plain[5]);
    PostRun = [library, postRun](std::int32_t index, char* buffer) { return postRun(index, buffer) != 0; };
    library_ = std::move(library);
    return true;
}

HookLibraryState LoadUserHooks(const std::string& programFolder, UserHooks& hooks, std::string& error) {
    // Only the program's own folder: a library in the project folder or the current
    // folder must never run.
    const std::string path = NormaliseFolder(programFolder) + kHookLibraryName;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return HookLibraryState::Absent;
    UserHooks bound;
    // Binding into a scratch object leaves `hooks` as they were when the library is Refused.
    if (!bound.Bind(path, error)) return HookLibraryState::Refused;
    hooks = std::move(bound);
    return HookLibraryState::Loaded;
}

bool AskHook(Context& ctx, const UserHooks::Entry& entry) {
    if (ctx.hooks->FromLibrary()) ++ctx.run.LibraryHookTurns;
    return entry();
}

bool ApplyHookAnswer(Context& ctx, bool answer) {
    // False raises RunStopped and True clears it, so a True answer also clears an earlier stop.
    ctx.run.RunStopped.store(!answer, std::memory_order_release);
    return answer;
}

}  // namespace kez
