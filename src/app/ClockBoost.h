// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef CLOCKBOOST_H
#define CLOCKBOOST_H

class RunState;

// The CPU clock boost of a run.
class ClockBoost
{
public:
    virtual ~ClockBoost() = default;
    // At launch, when the run's maxCPU is set.
    virtual void raise() = 0;
    // With the light, when the run's maxCPU is set; may come more than once per run. The
    // handset form also clears maxCPU; the desktop form keeps it for the next run.
    virtual void restore(RunState &run) = 0;
};

#endif // CLOCKBOOST_H
