#include "korvani.h"

#include "DesktopMode.h"
#include "HandsetKeys.h"
#include "LightManager.h"
#include "PlaybackModes.h"
#include "PlaybackScreen.h"
#include "PlayerProcess.h"
#include "SlaveChannel.h"
#include "ZConfig.h"
#include "ZFileBrowser.h"
#include "ZMyApplication.h"
#include "lng.h"

#include <QAbstractEventDispatcher>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

int mfd = -1;
int pid = 0;
int paused = 0;
int menu_mode = 0;
ZLng *lng = nullptr;
bool maxCPU = true;
QByteArray programFolder;

namespace {

const char usageLine[] =
    "Usage: korvani [ -d DIR ] [ -u URL ] [ -l LIGHT(O-AUTO, 1-ON) ] [ -- MPLAYER_OPTIONS]\n";

// SIGTERM, SIGINT and SIGHUP end a run as the quit key does: the handler only wakes the event
// loop through a pipe, and the window runs its exit sequence from there.
int terminationPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 0;
    const ssize_t written = ::write(terminationPipe[1], &byte, 1);
    Q_UNUSED(written);
}

void catchTerminationSignals()
{
    if (terminationPipe[0] >= 0 || ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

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

// Starts the player with its standard input on the slave channel, shows the playback window
// and runs the event loop. Returns the exit status.
int launch(ZApplication *a, LaunchRequest &req)
{
    const bool boosted = maxCPU;
    if (boosted) {
        clockBoost().raise();
        clockRaisedForRun();
    }
    if (isAudioFile(req.mfile, req.audioPatterns)) {
        req.audio = true;
        qDebug("########audio");
    }
    // From here on a termination signal waits in the pipe for the window to handle it, so that
    // one arriving while the player starts still ends the run in order. The player starts with
    // the default handlers again, as exec resets caught signals.
    catchTerminationSignals();

    const PlayerSetup &setup = playerSetup();
    MyZDialog *dlg = setup.windowFirst() ? showWindow(a, req) : nullptr;
    PlayerProcess player;
    const std::vector<QByteArray> args = PlayerProcess::arguments(req, setup.options(dlg));
    if (!player.start(req.playerPath, args, PlayerProcess::environment(setup.home(req)))) {
        qDebug("Cannot create the pipe to the player");
        delete dlg;
        if (boosted && maxCPU)
            clockBoost().restore();
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    if (!dlg)
        dlg = showWindow(a, req);

    QElapsedTimer running;
    running.start();
    QObject::connect(&player, &PlayerProcess::ended, dlg, [dlg, &running](int waitStatus) {
        dlg->playerEnded(waitStatus, running.elapsed() < 5000);
    });
    a->exec();
    const int result = dlg->runStatus();
    delete dlg;
    return result;
}

// The folder part of a chosen path, as bytes.
QByteArray folderOf(const QByteArray &path)
{
    const int slash = int(path.lastIndexOf('/'));
    return slash > 0 ? path.left(slash) : QByteArray(slash == 0 ? "/" : ".");
}

// Desktop: a run chosen in the browser goes back to it, on the entry just played, until the
// browser is left without a file.
int browseAndPlay(ZApplication *a, LaunchRequest &req, const QString &root, const QString &patterns)
{
    for (;;) {
        launch(a, req);
        const QByteArray played = req.mfile.mid(req.mfile.lastIndexOf('/') + 1);
        char *chosen = file_select(req.browserFolder.data(), root, patterns, played.constData());
        if (!chosen)
            return 0;
        req.mfile = chosen;
        std::free(chosen);
        req.browserFolder = folderOf(req.mfile);
    }
}

} // namespace

int korvani_main(int argc, char **argv)
{
    qDebug("GUI for MPlayer");
    auto *a = new ZMyApplication(argc, argv, ZApplication::GuiClient);

    LaunchRequest req;
    const QByteArray invocation(argv[0] ? argv[0] : "");
    programFolder = invocation.left(invocation.lastIndexOf('/') + 1);
    req.home = programFolder;
    req.playerPath = programFolder + "mplayer";
    QByteArray base("/mmc/mmca1");
    const QString installRoot = QFile::decodeName(programFolder) + QStringLiteral("../");

    // A file named first or second is played at once. A folder is not a file to play: it is
    // left to -d.
    for (int i = 1; i <= 2 && i < argc && req.mfile.isEmpty(); ++i) {
        const QFileInfo candidate(QFile::decodeName(argv[i]));
        if (candidate.exists() && !candidate.isDir()) {
            req.mfile = argv[i];
            qDebug("File exist");
        }
    }

    optind = 1;
    int option;
    while ((option = ::getopt(argc, argv, "+fd:h:p:u:l:")) != -1) {
        switch (option) {
        case 'f':
            req.faster = true;
            break;
        case 'd':
            base = optarg;
            break;
        case 'h':
            req.home = optarg;
            break;
        case 'p':
            req.playerPath = optarg;
            break;
        case 'u':
            req.url = optarg;
            break;
        case 'l':
            req.audio = optarg[0] != '0';
            break;
        default:
            std::fputs(usageLine, stderr);
            std::exit(255);
        }
    }

    {
        using namespace TelvessaIni;
        const QString settings = QFile::decodeName(programFolder) + QStringLiteral("../");
        ZConfig cfg(settings + QLatin1String(FileName), false);
        req.audioPatterns = cfg.readEntry(QLatin1String(Group), QLatin1String(AudioKey),
                                          QLatin1String(AudioDefault));
        const QString Video = cfg.readEntry(QLatin1String(Group), QLatin1String(VideoKey),
                                            QLatin1String(VideoDefault));
        maxCPU = cfg.readBoolEntry(QLatin1String(Group), QLatin1String(MaxCpuKey), true);
        // Until start-up resolves the mode itself: only an explicit choice turns it on.
        DesktopMode::setEnabled(DesktopMode::parseChoice(cfg.readEntry(
                                    QStringLiteral("Desktop"), QStringLiteral("Enabled"), {})) ==
                                DesktopMode::Choice::On);

        for (int i = optind; i < argc; ++i)
            req.passThrough.push_back(argv[i]);

        if (req.mfile.isEmpty() && req.url.isEmpty()) {
            lng = new ZLng;
            lng->ProgDir = installRoot;
            lng->autoLoadLng(true);
            const QString patterns = req.audioPatterns + QLatin1Char(' ') + Video;
            char *chosen = file_select(base.data(), installRoot, patterns);
            if (!chosen) {
                a->quit();
                delete a;
                return 0;
            }
            req.mfile = chosen;
            std::free(chosen);
            req.fromBrowser = true;
            req.browserFolder = folderOf(req.mfile);
            if (DesktopMode::isEnabled())
                return browseAndPlay(a, req, installRoot, patterns);
        }
    }

    return launch(a, req);
}

char *file_select(char *dir, QString progDir, QString exts, const char *current)
{
    // The folder and the result are file-name bytes, passed on exactly as they are.
    auto *dialog = new ZFileOpenDialog(QByteArray(dir), progDir, exts,
                                       current ? QByteArray(current) : QByteArray());
    char *chosen = nullptr;
    if (dialog->exec() == 1) {
        const QByteArray path = dialog->getFileNameBytes();
        qDebug().noquote() << QFile::decodeName(path);
        chosen = static_cast<char *>(std::malloc(size_t(path.size()) + 1));
        if (chosen)
            std::memcpy(chosen, path.constData(), size_t(path.size()) + 1);
    }
    delete dialog;
    return chosen;
}

void endRunOnTerminationSignals(MyZDialog *window)
{
    catchTerminationSignals();
    if (terminationPipe[0] < 0)
        return;
    auto *notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte;
        while (::read(terminationPipe[0], &byte, 1) > 0) {
        }
        window->quitPlayer();
    });
}
