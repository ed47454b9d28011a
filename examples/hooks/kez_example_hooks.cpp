/* An example user hook library for Kez II. Built as "libkezlib64.so" and placed
 * beside the kez program, it is loaded at start and called at the hook points.
 * This one stops every run at PostPaths (the first hook of each pass) and lets
 * everything else go on; PostRun leaves the cascade folder as it is.
 *
 * Each entry answers one byte: 0 stops the run, any other value lets it go on.
 * PostRun receives the cascade index (0 after the project's own run, k after the
 * k-th cascade run) and a buffer of 256 characters holding the next cascade
 * folder and its NUL; it may write another folder of at most 255 characters, or
 * an empty text to end the cascade. */
#include <cstdint>

#define KEZ_HOOK extern "C" __attribute__((visibility("default")))

KEZ_HOOK unsigned char PostPaths(void) { return 0; }
KEZ_HOOK unsigned char PostGeneration(void) { return 1; }
KEZ_HOOK unsigned char PostDistribution(void) { return 1; }
KEZ_HOOK unsigned char PostAssignment(void) { return 1; }
KEZ_HOOK unsigned char PostIteration(void) { return 1; }
KEZ_HOOK unsigned char PostRun(std::int32_t cascadeIndex, char* cascadeBuffer) {
    static_cast<void>(cascadeIndex);
    static_cast<void>(cascadeBuffer);
    return 1;
}
// Built with KEZ_HOOKS_WITHOUT_PRERUN the library lacks an entry, and the
// program refuses it at start.
#ifndef KEZ_HOOKS_WITHOUT_PRERUN
KEZ_HOOK unsigned char PreRun(void) { return 1; }
#endif
