// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef TERMINATIONSIGNALS_H
#define TERMINATIONSIGNALS_H

#include <QObject>

#include <functional>

// SIGTERM, SIGINT and SIGHUP for the whole process. The handler only wakes the GUI thread
// through a pipe; there the innermost stage of the run that is on (the browser with its
// dialogs, a playback window) says what the signal means. A signal that comes while no stage
// is on waits for the next one.
//
// Whatever hangs, the signal ends the run: when the process is still there StageMs after it,
// a watchdog thread gives back what the run holds (setGiveBack()) and ends the process as the
// signal would, and at HardMs after it the process ends without more. Without a thread a timer
// signal does the same from its handler, where giving back is a last resort.
namespace TerminationSignals {

constexpr int StageMs = 2000;
constexpr int HardMs = 2800;

// Catches the three signals from now on, and starts the watchdog; later calls do nothing. A
// player started after this begins with the default handlers, as exec resets caught signals.
// To be called before anything is taken that must be given back.
void catchSignals();

// Arms the watchdog, for the program's run (a test that drives stages in-process goes on after
// a signal), with what it runs before it ends a run that did not end in time: giving back the
// light and the clock, ending the player. Runs on the watchdog's thread while the GUI thread may be
// anywhere, so it must only use what may be used from there; at most once.
void setGiveBack(void (*giveBack)());

// Ends the process as the default action of sig does, so that whoever started it learns of
// the signal. Standard output and error are written out first, within a bound; giving back
// what the run holds is the caller's.
[[noreturn]] void endProcess(int sig);

// A stage of the run: while it lives, a termination signal runs action(sig) on the GUI thread,
// from the event loop that runs then. Stages nest; only the innermost one acts. Creating one
// catches the signals. Needs the application object.
class Stage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Stage)

public:
    explicit Stage(std::function<void(int)> action, QObject *parent = nullptr);
    ~Stage() override;

    // Runs the action for sig; the action may end this stage.
    void act(int sig) const
    {
        const std::function<void(int)> action = m_action;
        action(sig);
    }

private:
    std::function<void(int)> m_action;
};

} // namespace TerminationSignals

#endif // TERMINATIONSIGNALS_H
