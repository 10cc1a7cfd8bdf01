// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef DESKTOPRUNPLAN_H
#define DESKTOPRUNPLAN_H

#include "app/RunPlan.h"

// The desktop goes back to the browser after a file chosen there, and plays the files of the
// command line one after the other. The first of those files, when it can be read and has a
// picture, has its player started early, drawing into an EarlyVideoWindow that the playback
// window then takes in.
class DesktopRunPlan final : public RunPlan
{
public:
    std::unique_ptr<EarlyRun> beginEarly(RunState &state, const LaunchRequest &req, bool onX,
                                         const RunForms &forms) const override;
    int run(ZApplication *a, RunState &state, LaunchRequest &req, const QString &installRoot,
            const RunForms &forms, std::unique_ptr<EarlyRun> early = nullptr) const override;
};

#endif // DESKTOPRUNPLAN_H
