/*
 * Sends the end-of-run e-mail notice by starting the mail composer directly with posix_spawnp,
 * waiting for it and sorting the result into done, not installed or failed. SendRunNotice checks
 * the address, builds the argument vector with RunNoticeArguments and hands it to a MailComposer.
 * The default composer is LaunchProgram, given the run's StartedPrograms signals. Any failure
 * becomes one History line, so the run always goes on.
 */
#include "run/project/run_notice.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/project_paths.h"

extern char** environ;

namespace kez {

namespace {

// Spawn attributes that give the program `signals`; destroyed with the object.
class SpawnSignals {
public:
    // With no signals, or when init fails, made_ stays false and Get gives null, so the child
    // inherits the caller's mask and dispositions.
    explicit SpawnSignals(const StartedProgramSignals* signals) {
        if (signals == nullptr || posix_spawnattr_init(&attributes_) != 0) return;
        made_ = true;
        posix_spawnattr_setsigmask(&attributes_, &signals->Mask);
        posix_spawnattr_setsigdefault(&attributes_, &signals->Defaults);
        posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSignals() {
        if (made_) posix_spawnattr_destroy(&attributes_);
    }
    SpawnSignals(const SpawnSignals&) = delete;
    SpawnSignals& operator=(const SpawnSignals&) = delete;
    const posix_spawnattr_t* Get() const { return made_ ? &attributes_ : nullptr; }

private:
    posix_spawnattr_t attributes_{};
    bool made_ = false;
};

}  // namespace

ComposerLaunch LaunchProgram(const std::vector<std::string>& argv, const StartedProgramSignals* signals) {
    if (argv.empty()) return {ComposerLaunch::Outcome::Failed, "no program named"};
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers point into argv's strings, so argv must outlive the spawn; exec requires the
    // trailing null.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    const SpawnSignals attributes(signals);
    pid_t pid = 0;
    // posix_spawnp returns its error rather than setting errno; ENOENT means argv[0] was not found
    // on PATH, which is reported silently as NotInstalled.
    const int rc = posix_spawnp(&pid, args[0], nullptr, attributes.Get(), args.data(), environ);
    if (rc == ENOENT) return {ComposerLaunch::Outcome::NotInstalled, {}};
    if (rc != 0) return {ComposerLaunch::Outcome::Failed, std::string("cannot start ") + argv[0] + ": " + std::strerror(rc)};

    int status = 0;
    // A signal arriving during the wait only restarts it; any other waitpid error loses the child.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return {ComposerLaunch::Outcome::Failed, std::string("lost ") + argv[0]};
    }
    if (WIFEXITED(status)) {
        const int code = WEXITSTATUS(status);
        // 127: the child could not run the program after all.
        if (code == 127) return {ComposerLaunch::Outcome::NotInstalled, {}};
        if (code != 0) return {ComposerLaunch::Outcome::Failed, argv[0] + " ended with code " + std::to_string(code)};
        return {};
    }
    // With options 0 waitpid reports no stopped child, so a status that is not an exit is a
    // termination by signal.
    return {ComposerLaunch::Outcome::Failed, argv[0] + " was ended by signal " + std::to_string(WTERMSIG(status))};
}

std::vector<std::string> RunNoticeArguments(const Context& ctx) {
    const ParameterStore& p = ctx.params;
    // The log of the Run command: the "History.txt" created when the command started,
    // also after a cascade whose parameters name another reports folder.
    std::string log = ctx.run.HistoryFile;
    // An empty HistoryFile falls back to "History.txt" in the current reports folder.
    if (log.empty()) log = ReportsPath(ctx, "History.txt");
    return {kMailComposer, "--subject", p.EmailSubject, "--body", p.EmailText, "--attach", log, p.EmailAddress};
}

void SendRunNotice(Context& ctx) {
    const std::optional<StartedProgramSignals>& signals = ctx.run.StartedPrograms;
    SendRunNotice(ctx, [&signals](const std::vector<std::string>& argv) {
        return LaunchProgram(argv, signals ? &*signals : nullptr);
    });
}

void SendRunNotice(Context& ctx, const MailComposer& composer) {
    const std::string& address = ctx.params.EmailAddress;
    // The find succeeded, so the address is not empty and front() is valid.
    if (address.find('@') == std::string::npos) return;
    if (address.front() == '-') {
        // It would be read as an option of the composer, not as an address.
        AddHistoryLine(ctx, "E-mail notice not sent: the address " + address + " begins with '-'.");
        return;
    }
    ComposerLaunch result;
    // A composer that throws is caught here so that SendRunNotice still returns normally.
    try {
        result = composer(RunNoticeArguments(ctx));
    } catch (const std::exception& e) {
        result = {ComposerLaunch::Outcome::Failed, e.what()};
    } catch (...) {
        result = {ComposerLaunch::Outcome::Failed, "unknown error"};
    }
    // NotInstalled is passed over without a History line.
    if (result.outcome == ComposerLaunch::Outcome::Failed) {
        AddHistoryLine(ctx, "E-mail notice not sent: " + result.detail + ".");
    }
}

}  // namespace kez
