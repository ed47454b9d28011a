// A test's body run in a child process of its own, so that what it changes of
// the process (its user, its mounts) stays there.
#pragma once

#include <grp.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <ostream>

namespace kez::fixture {

// The body's answer: 0 passed, 77 skipped (what it needs is not permitted
// here), anything else failed (as a body that ends otherwise does).
enum class Child { Passed, Failed, Skipped };
constexpr int kChildSkips = 77;

// Answers print as their names in test output.
inline void PrintTo(Child child, std::ostream* os) {
    *os << (child == Child::Passed ? "passed" : child == Child::Skipped ? "skipped" : "failed");
}

inline Child InChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return Child::Failed;
    return WEXITSTATUS(status) == 0 ? Child::Passed : WEXITSTATUS(status) == kChildSkips ? Child::Skipped : Child::Failed;
}

// A child made by the clone system call itself, as a library may make one
// without fork(): no fork handler runs, and it keeps a copy of every descriptor
// of its parent. 0 in the child, as fork's.
inline pid_t CloneChild() {
    return static_cast<pid_t>(::syscall(SYS_clone, SIGCHLD, nullptr, nullptr, nullptr, nullptr));
}

// The body run in a child process that must end within `seconds`: one still
// running then is ended by its alarm and fails, so that a body that would wait
// for good (an open of a pipe no one writes) never holds the test.
inline Child InChildWithin(unsigned seconds, const std::function<int()>& body) {
    return InChild([&] {
        ::alarm(seconds);
        return body();
    });
}

// The body run as the user "nobody" (65534), its groups dropped; skipped where
// the test runs as another user than root, or the change is refused.
inline Child AsNobody(const std::function<int()>& body) {
    return InChild([&] {
        if (::geteuid() != 0 || ::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0) {
            return kChildSkips;
        }
        return body();
    });
}

}  // namespace kez::fixture
