// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/HandsetRunPlan.h"

#include "app/EarlyRun.h"
#include "app/FileChoice.h"
#include "app/RunSteps.h"

int HandsetRunPlan::run(ZApplication *a, RunState &state, LaunchRequest &req,
                        const QString &installRoot, const RunForms &forms,
                        std::unique_ptr<EarlyRun>) const
{
    // The browser opens only when req names no media; on success it has filled the same req that
    // launch() then gets, so both cases continue alike.
    if (!req.hasMedia() && !chooseFile(state, req, req.chooseIn, installRoot, forms))
        return RunSteps::nothingChosen(a);
    return RunSteps::launch(a, state, forms, req);
}
