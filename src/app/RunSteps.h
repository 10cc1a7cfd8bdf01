// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef RUNSTEPS_H
#define RUNSTEPS_H

#include "base/LaunchRequest.h"
#include "base/TimeDisplay.h"

#include <QByteArray>

#include <memory>

class MyZDialog;
class RunState;
class ZApplication;
struct EarlyRun;
struct RunForms;

// The steps the run plans of both modes are made of.
namespace RunSteps {

// How a run of the browser loop ended.
struct RunEnd
{
    bool endsProgram = false;       // the program ends rather than going back to the browser
    bool playerEndedItself = false; // the player's own end ended the run, not a request
    QByteArray nextFile;            // a file to play at once (Next or Previous from the desktop)
    TimeDisplay timeDisplay = TimeDisplay::Off; // as the run left it, for the next one
};

// Shows the playback window for the run, starts its player (unless the run began early) and
// runs the event loop, the mode's parts taken from forms, with the run's state. Returns the
// exit status.
int launch(ZApplication *a, RunState &state, const RunForms &forms, LaunchRequest req,
           RunEnd *end = nullptr, std::unique_ptr<EarlyRun> early = nullptr);

// The command line named nothing and the browser was left without a file.
int nothingChosen(ZApplication *a);

// While window lives, SIGTERM, SIGINT and SIGHUP end the program through its exit sequence.
void endRunOnTerminationSignals(MyZDialog *window);

} // namespace RunSteps

#endif // RUNSTEPS_H
