// A user hook library whose PostRun forks a child that goes on after the run
// without starting a program, as a hook that hands work to a process of its
// own may: the child sleeps up to a minute (until killed), and its process
// number is appended, one line each, to the file KEZ_HOOK_CHILDREN names. With
// KEZ_HOOK_CLONE set, the child is made by the clone system call itself, as a
// library may make one without fork().
// Every other entry lets the run go on, and PostRun leaves the cascade folder
// as it is.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <string>

#define KEZ_HOOK extern "C" __attribute__((visibility("default")))

KEZ_HOOK unsigned char PostPaths(void) { return 1; }
KEZ_HOOK unsigned char PostGeneration(void) { return 1; }
KEZ_HOOK unsigned char PostDistribution(void) { return 1; }
KEZ_HOOK unsigned char PostAssignment(void) { return 1; }
KEZ_HOOK unsigned char PostIteration(void) { return 1; }
KEZ_HOOK unsigned char PreRun(void) { return 1; }
KEZ_HOOK unsigned char PostRun(std::int32_t, char*) {
    const pid_t child = std::getenv("KEZ_HOOK_CLONE") != nullptr
                            ? static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr))
                            : ::fork();
    if (child == 0) {
        for (int second = 0; second < 60; ++second) ::sleep(1);
        ::_exit(0);
    }
    if (const char* note = std::getenv("KEZ_HOOK_CHILDREN"); note != nullptr && child > 0) {
        const int fd = ::open(note, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const std::string line = std::to_string(child) + "\n";
            const ssize_t written = ::write(fd, line.data(), line.size());
            static_cast<void>(written);
            ::close(fd);
        }
    }
    return 1;
}
