// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef RUNPLAN_H
#define RUNPLAN_H

#include "LaunchRequest.h"

#include <QString>

class ZApplication;

// How a mode plans the runs of the player, from the launch request to the exit status: the
// file choice when the command line named nothing, then one run of the playback window or
// more.
class RunPlan
{
public:
    virtual ~RunPlan() = default;
    // Runs the plan in the application object a; installRoot is the root of the install,
    // ending in "/". Returns the exit status.
    virtual int run(ZApplication *a, LaunchRequest &req, const QString &installRoot) const = 0;
};

// The handset plays one file or stream, chosen in the browser unless named.
class HandsetRunPlan final : public RunPlan
{
public:
    int run(ZApplication *a, LaunchRequest &req, const QString &installRoot) const override;
};

// The desktop goes back to the browser after a file chosen there, and plays the files of the
// command line one after the other.
class DesktopRunPlan final : public RunPlan
{
public:
    int run(ZApplication *a, LaunchRequest &req, const QString &installRoot) const override;
};

#endif // RUNPLAN_H
