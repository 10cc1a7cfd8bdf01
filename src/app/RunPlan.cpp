// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/RunPlan.h"

#include "app/EarlyRun.h"

// By default nothing begins early; RunSteps::launch, given null, prepares the player itself.
std::unique_ptr<EarlyRun> RunPlan::beginEarly(RunState &, const LaunchRequest &, bool,
                                              const RunForms &) const
{
    return nullptr;
}
