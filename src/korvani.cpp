// SPDX-License-Identifier: GPL-2.0-or-later
#include "korvani.h"

#include "BusConnection.h"
#include "CommandLine.h"
#include "DescriptorRoom.h"
#include "DesktopMode.h"
#include "LightManager.h"
#include "MediaControl.h"
#include "PlaybackModes.h"
#include "PlaybackScreen.h"
#include "PlayerOutput.h"
#include "PlayerProcess.h"
#include "Settings.h"
#include "SlaveChannel.h"
#include "StartUp.h"
#include "TerminationSignals.h"
#include "TraceOutput.h"
#include "ZFileBrowser.h"
#include "ZMyApplication.h"
#include "lng.h"

#include <QAbstractEventDispatcher>
#include <QDebug>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

int paused = 0;
int menu_mode = 0;
ZLng *lng = nullptr;
bool maxCPU = true;
QByteArray programDir;

namespace {

bool isAudioFile(const QByteArray &mfile, const QString &audioPatterns)
{
    const QString name = QFile::decodeName(mfile);
    const QString tail = name.length() >= 4 ? name.right(4).toLower() : QString();
    return !tail.isEmpty() && audioPatterns.indexOf(tail) > 0;
}

QString mediaName(const LaunchRequest &req)
{
    const QByteArray &media = req.mfile.isEmpty() ? req.url : req.mfile;
    return QFileInfo(QFile::decodeName(media)).fileName();
}

MyZDialog *showWindow(ZApplication *a, const LaunchRequest &req)
{
    auto *dlg = new MyZDialog(req.audio);
    dlg->setMediaName(mediaName(req), req.audio);
    endRunOnTerminationSignals(dlg);
    a->setMainWidget(dlg);
    dlg->show();
    return dlg;
}

// How a run of the browser loop ended.
struct RunEnd
{
    bool endsProgram = false;       // the program ends rather than going back to the browser
    bool playerEndedItself = false; // the player's own end ended the run, not a request
    QByteArray nextFile;            // a file to play at once (Next or Previous from the desktop)
};

// A run's player with the clock boost that goes with it. Nothing here needs the application
// object, so that a handset run of a named file can start its player before the window system
// is up.
class PlayerRun
{
public:
    // The clock, the audio test (which sets req.audio) and the termination signals.
    explicit PlayerRun(LaunchRequest &req)
    {
        // Each run starts a fresh player, neither paused nor in its menu.
        paused = 0;
        menu_mode = 0;
        boosted = maxCPU;
        if (boosted) {
            clockBoost().raise();
            clockRaisedForRun();
        }
        if (isAudioFile(req.mfile, req.audioPatterns)) {
            req.audio = true;
            qDebug("########audio");
        }
        // From here on a termination signal waits for the window to handle it, so that one
        // arriving while the player starts still ends the run in order.
        TerminationSignals::catchSignals();
    }

    // Starts the player; window is the video window of a mode that shows it first, or null.
    // False, with the clock given back, when there is no pipe to the player.
    bool start(const LaunchRequest &req, MyZDialog *window)
    {
        const PlayerSetup &setup = playerSetup();
        const std::vector<QByteArray> args = PlayerProcess::arguments(req, setup.options(window));
        followed = setup.followsOutput();
        if ((followed && !output.open()) ||
            !player.start(req.playerPath, args, PlayerProcess::environment(setup.home(req)),
                          output.playerEnd())) {
            qDebug("Cannot create the pipe to the player: %s", std::strerror(errno));
            if (boosted && maxCPU)
                clockBoost().restore();
            return false;
        }
        output.playerStarted();
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }

    // Follows the player's end and its output from the event loop.
    void follow()
    {
        player.follow();
        output.follow();
    }

    PlayerProcess &process() { return player; }
    // False when the player is known to have ended without beginning to play its file (what
    // it wrote up to now counts).
    bool beganPlaying()
    {
        output.readNow();
        return !followed || output.playbackStarted();
    }

private:
    PlayerProcess player;
    PlayerOutput output;
    bool followed = false;
    bool boosted = false;
};

// Shows the playback window for the run (starting its player unless run is given) and runs
// the event loop. Returns the exit status.
int launch(ZApplication *a, LaunchRequest req, RunEnd *end = nullptr,
           std::unique_ptr<PlayerRun> run = nullptr)
{
    MyZDialog *dlg = nullptr;
    if (!run) {
        run = std::make_unique<PlayerRun>(req);
        if (playerSetup().windowFirst())
            dlg = showWindow(a, req);
        if (!run->start(req, dlg)) {
            if (!dlg)
                return 1;
            dlg->cannotPlay();
            a->exec();
            if (end)
                end->endsProgram = dlg->endsProgram();
            delete dlg;
            return 1;
        }
    }
    if (!dlg)
        dlg = showWindow(a, req);

    PlayerRun *playing = run.get();
    playing->follow();
    bool endedItself = false;
    QObject::connect(&playing->process(), &PlayerProcess::ended, dlg,
                     [dlg, playing, &endedItself](int waitStatus) {
                         endedItself = !dlg->isEnding();
                         dlg->playerEnded(waitStatus, !playing->beganPlaying());
                     });
    std::unique_ptr<MediaControl> media = MediaControl::forRun(dlg, req);
    a->exec();
    const int result = dlg->runStatus();
    if (end) {
        end->endsProgram = dlg->endsProgram();
        end->playerEndedItself = endedItself;
        end->nextFile = media ? media->nextFile() : QByteArray();
    }
    media.reset();
    delete dlg;
    return result;
}

// Desktop: a run chosen in the browser goes back to it, on the entry just played, until the
// browser is left without a file. A file chosen by Next or Previous plays at once.
int browseAndPlay(ZApplication *a, LaunchRequest &req, const QString &installRoot)
{
    for (;;) {
        RunEnd end;
        launch(a, req, &end);
        if (end.endsProgram)
            return 0;
        if (!end.nextFile.isEmpty()) {
            req.mfile = end.nextFile;
            continue;
        }
        const QByteArray played = req.mfile.mid(req.mfile.lastIndexOf('/') + 1);
        if (!chooseFile(req, req.browserFolder, installRoot, played))
            return 0;
    }
}

// Desktop: the files of the command line one after the other, each in a run of its own with
// its own title, media information, audio test and failure message. A name that is no file
// we can read is reported and left out; a stop request (rather than the player's own end)
// ends them all. The status is 1 when any of them could not be played.
int playInTurn(ZApplication *a, LaunchRequest req)
{
    std::vector<QByteArray> files{req.mfile};
    files.insert(files.end(), req.moreFiles.begin(), req.moreFiles.end());
    req.moreFiles.clear();
    int status = 0;
    for (const QByteArray &file : files) {
        if (const int error = fileReadError(file)) {
            TraceOutput::standardError().write("Cannot play " + file + ": " + std::strerror(error) +
                                               '\n');
            status = 1;
            continue;
        }
        req.mfile = file;
        RunEnd end;
        if (launch(a, req, &end) != 0)
            status = 1;
        if (end.endsProgram || !end.playerEndedItself)
            break;
    }
    return status;
}

// The launch request and the boost setting, once the mode is known.
LaunchRequest requestFor(const CommandLine &cmd, const QByteArray &folder)
{
    LaunchRequest req = makeRequest(cmd, folder);
    maxCPU = Settings::readBool(Settings::MainGroup, Settings::MaxCpuKey, Settings::MaxCpuDefault);
    return req;
}

} // namespace

int korvani_main(int argc, char **argv)
{
    // Qt aborts on a fatal message (one is that it cannot reach the window system), and exit
    // handlers do not run then: light and clock are given back first. A player started before
    // the application object dies with us, as it gets SIGKILL when its parent goes.
    TraceOutput::routeMessages(giveBackNow);
    // --help and --version answer on standard output alone; every other start says this first.
    const CommandLine::Action asked = requestedAction(argc, argv);
    if (asked == CommandLine::Action::Help || asked == CommandLine::Action::Version)
        return earlyEnd(asked);
    qDebug("GUI for MPlayer");
    // Qt's application object keeps the vector it is given for the whole run.
    static CommandLine cmd;
    // The option parser and the early ends write to standard error themselves: what is queued
    // goes first.
    TraceOutput::flushAll(TraceOutput::StallMs);
    cmd = parseCommandLine(argc, argv);
    const int status = earlyEnd(cmd.action);
    if (status >= 0)
        return status;
    if (!cmd.file.isEmpty())
        qDebug("File exist");
    // Below this nothing of the run can be sure to work, not even its message on the screen.
    if (DescriptorRoom::freeDescriptors() < DescriptorRoom::Least) {
        TraceOutput::standardError().print("Too few free descriptors: the program needs %d\n",
                                           DescriptorRoom::Least);
        return 1;
    }

    const QByteArray folder = programFolder(argv[0]);
    programDir = folder;
    const QString installRoot = QFile::decodeName(folder) + QStringLiteral("../");
    Settings::setInstallRoot(installRoot);
    const DesktopMode::Choice choice = Settings::desktopChoice();
    if (Settings::wantsXcb(choice, cmd.platformGiven))
        qputenv("QT_QPA_PLATFORM", "xcb");
    const bool onHandset = QFileInfo::exists(QLatin1String(DesktopMode::CardFolder));
    DesktopMode::setEnabled(DesktopMode::resolve(choice, onHandset));

    // A handset run of a named file needs nothing of the window system before its player, so
    // the player starts first and the window system comes up while it opens the file.
    const bool handset = !DesktopMode::isEnabled();
    LaunchRequest req;
    std::unique_ptr<PlayerRun> started;
    if (handset) {
        req = requestFor(cmd, folder);
        if (!req.mfile.isEmpty() || !req.url.isEmpty()) {
            started = std::make_unique<PlayerRun>(req);
            if (!started->start(req, nullptr))
                return 1;
        }
    }

    // Qt's accessibility bridge connects to the session bus on the first window shown and
    // would wait for a hung one without end.
    BusConnection::useOnlyAnsweringSessionBus();
    static int qtArgc;
    qtArgc = int(cmd.qtArgv.size()) - 1;
    DescriptorRoom::spareTheWindowSystem();
    auto *a = new ZMyApplication(qtArgc, cmd.qtArgv.data(), ZApplication::GuiClient);
    if (started)
        return launch(a, req, nullptr, std::move(started));

    if (!handset)
        req = requestFor(cmd, folder);
    if (req.mfile.isEmpty() && req.url.isEmpty() && !chooseFile(req, cmd.base, installRoot)) {
        a->quit();
        delete a;
        return 0;
    }
    if (req.fromBrowser && DesktopMode::isEnabled())
        return browseAndPlay(a, req, installRoot);
    if (!req.mfile.isEmpty() && DesktopMode::isEnabled())
        return playInTurn(a, req);
    return launch(a, req);
}

char *file_select(char *dir, QString progDir, QString exts, const char *current)
{
    // The folder and the result are file-name bytes, passed on exactly as they are.
    auto *dialog = new ZFileOpenDialog(QByteArray(dir), progDir, exts,
                                       current ? QByteArray(current) : QByteArray());
    // A termination signal leaves this dialog and any run from it (exit ends every event loop),
    // then the program.
    int signalled = 0;
    const TerminationSignals::Stage browsing([&signalled](int sig) {
        signalled = sig;
        QCoreApplication::exit(0);
    });
    char *chosen = nullptr;
    if (dialog->exec() == 1 && signalled == 0) {
        const QByteArray path = dialog->getFileNameBytes();
        qDebug().noquote() << QFile::decodeName(path);
        chosen = static_cast<char *>(std::malloc(size_t(path.size()) + 1));
        if (chosen)
            std::memcpy(chosen, path.constData(), size_t(path.size()) + 1);
    }
    delete dialog;
    if (signalled != 0) {
        giveBackNow();
        TerminationSignals::endProcess(signalled);
    }
    return chosen;
}

void endRunOnTerminationSignals(MyZDialog *window)
{
    new TerminationSignals::Stage([window](int) { window->endProgram(); }, window);
}
