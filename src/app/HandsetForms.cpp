// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/HandsetForms.h"

#include "app/AboutForm.h"
#include "app/ClockBoost.h"
#include "app/HandsetRunPlan.h"
#include "app/ModeForms.h"
#include "app/PlayerEnding.h"
#include "app/PlayerSetup.h"
#include "app/WindowRules.h"
#include "base/PlayerProcess.h"
#include "base/RunState.h"
#include "base/SettingsForms.h"
#include "base/SlaveChannel.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

// Handset shell commands: run through the shell, waited for, result ignored.
void runCommand(const char *command)
{
    // The status is taken and marked unused because some C libraries have the compiler warn when
    // the result of system() is dropped.
    const int status = std::system(command);
    Q_UNUSED(status);
}

class HandsetClock final : public ClockBoost
{
public:
    void raise() override
    {
        runCommand("pmtool -d 0");
        runCommand("echo 532 > /sys/mpm/op");
    }
    void restore(RunState &run) override
    {
        // raise() leaves this flag alone; restore() clears it before its command runs, whatever
        // that command returns.
        run.maxCPU = false;
        runCommand("pmtool -d 1");
    }
};

class HandsetEnding final : public PlayerEnding
{
public:
    void endPlayer(RunState &run) override
    {
        // This goes by name, so it reaches any process called mplayer, not just this run's player.
        runCommand("busybox killall -SIGKILL mplayer");
        SlaveChannel::send(run, "quit\n");
        SlaveChannel::close(run);
        ::sleep(1);
        // The run's own player is signalled last, after the quit line, the closed channel and a
        // pause of about a second, which blocks the caller.
        PlayerProcess::signalPlayer(run, SIGKILL);
    }
    void endAfterFailure(RunState &run) override { PlayerProcess::signalPlayer(run, SIGKILL); }
};

class HandsetSetup final : public PlayerSetup
{
public:
    bool windowFirst() const override { return false; }
    std::vector<QByteArray> options(const RunState &, const LaunchRequest &, quint64) const override
    {
        return {};
    }
    // The pointer leads into req, so it is valid only while req lives and its home is not
    // replaced.
    const QByteArray *home(const LaunchRequest &req) const override { return &req.home; }
    bool followsOutput() const override { return false; }
};

} // namespace

const ModeForms &handsetForms()
{
    // These statics are built on the first call and last until the process exits, so the pointers
    // to them kept in forms stay valid for callers that hold the returned reference.
    static HandsetClock clock;
    static HandsetEnding ending;
    static const HandsetSetup setup;
    static const HandsetRunPlan plan;
    static const ModeForms forms = [] {
        ModeForms f;
        f.takeOperands = takeOperandsForPlayer;
        f.settings = &Settings::formFor(DesktopMode::Mode::Handset);
        f.plan = &plan;
        f.run.clock = &clock;
        f.run.ending = &ending;
        f.run.setup = &setup;
        f.run.windows = &WindowRules::handset;
        f.run.about = &AboutForm::handset();
        return f;
    }();
    return forms;
}
