// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef RUNPLAN_H
#define RUNPLAN_H

#include "app/EarlyRun.h"

#include <QString>

#include <memory>

class RunState;
class ZApplication;
struct RunForms;

// How a mode plans the runs of the player, from the launch request to the exit status: the
// file choice when the command line named nothing, then one run of the playback window or
// more.
class RunPlan
{
public:
    virtual ~RunPlan() = default;
    // Begins what of the first run can begin before the application object exists, so that
    // the player starts while Qt comes up; onX: the application will draw on the X display of
    // $DISPLAY; forms: the mode's parts for its runs; state: the run's state. Null when
    // nothing begins early.
    virtual std::unique_ptr<EarlyRun> beginEarly(RunState &state, const LaunchRequest &req,
                                                 bool onX, const RunForms &forms) const;
    // Runs the plan in the application object a with the run's state, with the first run
    // begun early when given; installRoot is the root of the install, ending in "/"; each run
    // takes what it needs of forms. Returns the exit status.
    virtual int run(ZApplication *a, RunState &state, LaunchRequest &req,
                    const QString &installRoot, const RunForms &forms,
                    std::unique_ptr<EarlyRun> early = nullptr) const = 0;
};

#endif // RUNPLAN_H
