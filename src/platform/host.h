// The host interface: everything the model steps show on the screen (status
// text, message boxes, the History box, the progress position, the window
// icon) and the processing of pending window messages goes through one Host.
// The command-line front end, the desktop window and the tests each supply one.
#pragma once

#include <string>
#include <string_view>

namespace kez {

// The window-icon states shown while a run moves through its passes.
enum class WindowIcon { BowArrow, FlyingArrow, FlatArrow, LandingArrow, LandedArrow };

class Host {
public:
    virtual ~Host() = default;

    // Status text drawn on the progress bar (callers cut it to 80 characters).
    virtual void SetStatusText(std::string_view text) = 0;
    // Modal box with a single OK button; returns when the user has closed it.
    virtual void ShowMessageBox(std::string_view caption, std::string_view text) = 0;
    // The History box memo: drop `dropFirst` lines from its top, then append `line`.
    virtual void AppendHistory(std::string_view line, int dropFirst) = 0;
    virtual void ClearHistory() = 0;
    // Progress bar position, 0..100.
    virtual void SetProgress(int position) = 0;
    virtual void SetWindowIcon(WindowIcon icon) = 0;
    // Let the toolkit handle pending window messages (repaint, Stop button, ...).
    virtual void ProcessPendingMessages() = 0;

    // The main window's own controls, set by the run control on the owning thread
    // only. A host without a window ignores them.
    virtual void SetWindowTitle(std::string_view /*title*/) {}
    // The project folder box (the folder without its trailing separator) and its
    // label, which says "(Cascading)" while a cascade folder runs.
    virtual void ShowProjectFolder(std::string_view /*folder*/, bool /*cascading*/) {}
    virtual void ShowNetworkFiles(std::string_view /*highway*/, std::string_view /*transit*/) {}
    // A Run command is active: Run button and File > Run off, Stop on (and back).
    virtual void SetRunActive(bool /*active*/) {}
    // The menus File, Parameters, Parameters > Land Use and the report menus, together.
    virtual void EnableRunMenus(bool /*enable*/) {}
    // Bold status text while a project runs.
    virtual void SetProgressTextBold(bool /*bold*/) {}
    // Some trip purpose uses transit: the transit box's text is shown in the
    // window's text colour and its marker is shown; otherwise neither.
    virtual void ShowTransitUse(bool /*used*/) {}
    // A History line that says the run read a value otherwise than it was
    // written (a key passed over, a number read as 0, a letter outside its set),
    // appended to the History just before. A host whose History may go unread
    // (the command line's, in a script's log) shows it once more where a warning
    // is seen; the window, whose History box shows it, ignores it.
    virtual void ShowReadingWarning(std::string_view /*line*/) {}
    // The box of a message that ends the run: `boxText` as a box shows it (its
    // headline and detail cut to fit), `wholeText` the same message uncut, as the
    // History gets it. A host that prints to a log (the command line) prints the
    // whole text, so that the paths in it can be pasted; a window shows the box.
    virtual void ShowStopMessage(std::string_view caption, std::string_view boxText, std::string_view /*wholeText*/) {
        ShowMessageBox(caption, boxText);
    }
};

// A host that shows nothing (for tools and tests that do not look).
class NullHost : public Host {
public:
    void SetStatusText(std::string_view) override {}
    void ShowMessageBox(std::string_view, std::string_view) override {}
    void AppendHistory(std::string_view, int) override {}
    void ClearHistory() override {}
    void SetProgress(int) override {}
    void SetWindowIcon(WindowIcon) override {}
    void ProcessPendingMessages() override {}
};

}  // namespace kez
