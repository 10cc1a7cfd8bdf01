// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef RUNPLAN_H
#define RUNPLAN_H

#include "LaunchRequest.h"
#include "PlayerRun.h"
#include "ResumePoint.h"

#include <QString>

#include <memory>
#include <optional>

class RunState;
class ZApplication;

// The first run, begun before the application object exists: its request as the player was
// started with, where it resumes, and its player, started when started says so.
struct EarlyRun
{
    LaunchRequest req;
    std::unique_ptr<ResumePoint> resume;
    std::unique_ptr<PlayerRun> player;
    std::optional<bool> started; // what the player's start returned; none: not started yet
};

// How a mode plans the runs of the player, from the launch request to the exit status: the
// file choice when the command line named nothing, then one run of the playback window or
// more.
class RunPlan
{
public:
    virtual ~RunPlan() = default;
    // Begins what of the first run can begin before the application object exists, so that
    // the player starts while Qt comes up; onX: the application will draw on the X display of
    // $DISPLAY. Null when nothing begins early.
    virtual std::unique_ptr<EarlyRun> beginEarly(RunState &state, const LaunchRequest &req,
                                                 bool onX) const;
    // Runs the plan in the application object a with the run's state, with the first run
    // begun early when given; installRoot is the root of the install, ending in "/". Returns
    // the exit status.
    virtual int run(ZApplication *a, RunState &state, LaunchRequest &req,
                    const QString &installRoot,
                    std::unique_ptr<EarlyRun> early = nullptr) const = 0;
};

// The handset plays one file or stream, chosen in the browser unless named.
class HandsetRunPlan final : public RunPlan
{
public:
    int run(ZApplication *a, RunState &state, LaunchRequest &req, const QString &installRoot,
            std::unique_ptr<EarlyRun> early = nullptr) const override;
};

// The desktop goes back to the browser after a file chosen there, and plays the files of the
// command line one after the other. The first of those files, when it can be read and has a
// picture, has its player started early, drawing into an EarlyVideoWindow that the playback
// window then takes in.
class DesktopRunPlan final : public RunPlan
{
public:
    std::unique_ptr<EarlyRun> beginEarly(RunState &state, const LaunchRequest &req,
                                         bool onX) const override;
    int run(ZApplication *a, RunState &state, LaunchRequest &req, const QString &installRoot,
            std::unique_ptr<EarlyRun> early = nullptr) const override;
};

#endif // RUNPLAN_H
