// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef CLOCKBOOST_H
#define CLOCKBOOST_H

// The CPU clock boost of a run.
class ClockBoost
{
public:
    virtual ~ClockBoost() = default;
    // At launch, when maxCPU is set.
    virtual void raise() = 0;
    // With the light, when maxCPU is set; may come more than once per run. The handset form
    // also clears maxCPU; the desktop form keeps it for the next run.
    virtual void restore() = 0;
};

#endif // CLOCKBOOST_H
