// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef HANDSETRUNPLAN_H
#define HANDSETRUNPLAN_H

#include "app/RunPlan.h"

// The handset plays one file or stream, chosen in the browser unless named.
class HandsetRunPlan final : public RunPlan
{
public:
    int run(ZApplication *a, RunState &state, LaunchRequest &req, const QString &installRoot,
            const RunForms &forms, std::unique_ptr<EarlyRun> early = nullptr) const override;
};

#endif // HANDSETRUNPLAN_H
