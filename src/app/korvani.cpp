// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/korvani.h"

#include "app/DesktopForms.h"
#include "app/EarlyRun.h"
#include "app/HandsetForms.h"
#include "app/ModeForms.h"
#include "app/RunExit.h"
#include "app/RunPlan.h"
#include "app/StartUp.h"
#include "app/TerminationSignals.h"
#include "app/ZMyApplication.h"
#include "base/CommandLine.h"
#include "base/LaunchRequest.h"
#include "base/RunState.h"
#include "base/Settings.h"
#include "base/SettingsForms.h"
#include "base/TraceOutput.h"
#include "core/DescriptorRoom.h"
#include "core/DesktopMode.h"
#include "desktop/BusConnection.h"

#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <optional>

namespace {

// The run the watchdog ends, set before the watchdog is armed. It is read on the watchdog's
// thread, or in a signal handler, while the GUI thread may be anywhere: an atomic pointer is
// safe to read there, and the state it points to outlives the process's exit handlers.
std::atomic<const RunState *> watchedRun{nullptr};

// For a run that a termination signal did not end in time: the player goes with it.
void giveBackForTheWatchdog()
{
    RunExit::giveBack();
    const RunState *run = watchedRun.load();
    const int player = run ? run->pid : 0;
    if (player > 0)
        ::kill(player, SIGKILL);
}

} // namespace

int korvani_main(RunState &run, int argc, char **argv)
{
    // Qt aborts on a fatal message (one is that it cannot reach the window system), and exit
    // handlers do not run then: light and clock are given back first.
    TraceOutput::routeMessages(RunExit::giveBack);
    watchedRun = &run;
    TerminationSignals::setGiveBack(giveBackForTheWatchdog);
    // Qt's application object keeps the vector it is given for the whole run.
    static CommandLine cmd;
    cmd = parseCommandLine(argc, argv);
    if (const std::optional<int> status = earlyEnd(cmd, argc, argv))
        return *status;
    // Below this nothing of the run can be sure to work, not even its message on the screen.
    if (DescriptorRoom::freeDescriptors() < DescriptorRoom::Least) {
        TraceOutput::standardError().print("Too few free descriptors: the program needs %d\n",
                                           DescriptorRoom::Least);
        return 1;
    }

    run.binFolder = programFolder(argv[0]);
    const QString installRoot = QFile::decodeName(run.binFolder) + QStringLiteral("../");
    Settings::setInstallRoot(installRoot);
    // The mode, once, before anything that differs by it.
    const DesktopMode::Choice choice = Settings::desktopChoice();
    if (Settings::wantsXcb(choice, cmd.platformGiven))
        qputenv("QT_QPA_PLATFORM", "xcb");
    const bool onHandset = QFileInfo::exists(QLatin1String(DesktopMode::CardFolder));
    const DesktopMode::Mode mode = DesktopMode::resolve(choice, onHandset);
    DesktopMode::set(mode);
    const ModeForms &forms = DesktopMode::formFor(mode, handsetForms(), desktopForms());
    Settings::useForm(*forms.settings);
    LaunchRequest req = makeRequest(cmd, run.binFolder, forms.takeOperands);
    // The boost option is read here once; from now on the run's state holds it.
    run.maxCPU = req.settings.maxCpu;

    // Qt's accessibility bridge connects to the session bus on the first window shown, and
    // calls it, on the GUI thread and without a bound.
    BusConnection::hideSessionBusFromQt();
    static int qtArgc;
    qtArgc = int(cmd.qtArgv.size()) - 1;
    DescriptorRoom::spareTheWindowSystem();
    // No option of Qt's (such as -platform or -display) and no other platform asked for: Qt
    // will draw on the display of $DISPLAY, where a window of ours can be made before it.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool onX = qtArgc == 1 && (platform.isEmpty() || platform == "xcb");
    std::unique_ptr<EarlyRun> early = forms.plan->beginEarly(run, req, onX, forms.run);
    // QtDBus's thread, before the application object's parts can ask for it; after the early
    // player, which has no use for it.
    BusConnection::usable();
    auto *a = new ZMyApplication(qtArgc, cmd.qtArgv.data(), ZApplication::GuiClient);
    return forms.plan->run(a, run, req, installRoot, forms.run, std::move(early));
}
