// The end-of-run e-mail notice: when EmailAddress holds an '@', the desktop mail
// composer ("xdg-email") is started with the subject, the body, the run's
// History log as attachment and the address, each a separate argument (never
// through a shell). A composer that is not installed sends nothing and says
// nothing; a composer that fails leaves a History note and the run goes on.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kez {

struct Context;
struct StartedProgramSignals;

inline constexpr const char* kMailComposer = "xdg-email";

struct ComposerLaunch {
    enum class Outcome { Done, NotInstalled, Failed };
    Outcome outcome = Outcome::Done;
    std::string detail;  // why it failed
};

// Starts argv[0] (looked up on PATH) with the argument vector, waits for it and
// tells how it went.
using MailComposer = std::function<ComposerLaunch(const std::vector<std::string>& argv)>;

// The program's launcher: posix_spawnp and waitpid, no shell. `signals`, when
// given, are the program's signal mask and the signals it takes at their default
// action; otherwise it inherits the calling thread's.
ComposerLaunch LaunchProgram(const std::vector<std::string>& argv, const StartedProgramSignals* signals = nullptr);

// The composer's argument vector for this run's notice.
std::vector<std::string> RunNoticeArguments(const Context& ctx);

// Send the notice of the run that ends (both drivers call it last), the composer
// started with RunState::StartedPrograms. Returns normally in every case.
void SendRunNotice(Context& ctx);
void SendRunNotice(Context& ctx, const MailComposer& composer);

}  // namespace kez
