/* An example user hook library for Kez II. Built as "libkezlib64.so" and placed
 * beside the kez program, it is loaded at start and called at the hook points.
 *
 * This one lets every run go on unless the environment variable KEZ_HOOK_STOP
 * names a hook point: then the run stops there, for example
 *     KEZ_HOOK_STOP=PostPaths kez . auto
 * stops it after the path building of its first pass ("PostPaths termination."
 * in the History, exit status 1), and KEZ_HOOK_STOP=PostIteration after its first
 * pass. PostRun leaves the cascade folder as it is.
 *
 * Each entry answers one byte: 0 stops the run, any other value lets it go on.
 * PostRun receives the cascade index (0 after the project's own run, k after the
 * k-th cascade run) and a buffer of 256 characters holding the next cascade
 * folder and its NUL; it may write another folder of at most 255 characters, or
 * an empty text to end the cascade.
 *
 * Build (from the source tree, beside a built kez):
 *     g++ -shared -fPIC -O2 -o build/libkezlib64.so examples/hooks/kez_example_hooks.cpp
 * or, from an install under PREFIX, beside the installed programs:
 *     g++ -shared -fPIC -O2 -o PREFIX/bin/libkezlib64.so PREFIX/share/doc/KezII/examples/hooks/kez_example_hooks.cpp */
#include <cstdint>
#include <cstdlib>
#include <cstring>

#define KEZ_HOOK extern "C" __attribute__((visibility("default")))

namespace {

// 0 (stop) when KEZ_HOOK_STOP names the hook point `name`, else 1 (go on).
unsigned char Answer(const char* name) {
    const char* stop = std::getenv("KEZ_HOOK_STOP");
    return stop != nullptr && std::strcmp(stop, name) == 0 ? 0 : 1;
}

}  // namespace

KEZ_HOOK unsigned char PostPaths(void) { return Answer("PostPaths"); }
KEZ_HOOK unsigned char PostGeneration(void) { return Answer("PostGeneration"); }
KEZ_HOOK unsigned char PostDistribution(void) { return Answer("PostDistribution"); }
KEZ_HOOK unsigned char PostAssignment(void) { return Answer("PostAssignment"); }
KEZ_HOOK unsigned char PostIteration(void) { return Answer("PostIteration"); }
KEZ_HOOK unsigned char PostRun(std::int32_t cascadeIndex, char* cascadeBuffer) {
    static_cast<void>(cascadeIndex);
    static_cast<void>(cascadeBuffer);
    return Answer("PostRun");
}
// Built with KEZ_HOOKS_WITHOUT_PRERUN the library lacks an entry, and the
// program refuses it at start.
#ifndef KEZ_HOOKS_WITHOUT_PRERUN
KEZ_HOOK unsigned char PreRun(void) { return Answer("PreRun"); }
#endif
