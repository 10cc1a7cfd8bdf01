#include "korvani.h"

#include "CommandLine.h"
#include "DesktopMode.h"
#include "LaunchRequest.h"
#include "LightManager.h"
#include "Settings.h"
#include "StartUp.h"
#include "ZFileBrowser.h"
#include "ZMyApplication.h"
#include "lng.h"

#include <QAbstractEventDispatcher>
#include <QDebug>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

extern char **environ;

int mfd = -1;
int pid = 0;
int paused = 0;
int menu_mode = 0;
ZLng *lng = nullptr;
bool maxCPU = true;

namespace {

// Handset shell commands: run through the shell, waited for, result ignored.
void runCommand(const char *command)
{
    const int status = std::system(command);
    Q_UNUSED(status);
}

void raiseClock()
{
    runCommand("pmtool -d 0");
    runCommand("echo 532 > /sys/mpm/op");
}

void restoreClock()
{
    maxCPU = false;
    runCommand("pmtool -d 1");
}

ssize_t sendCommand(const char *command)
{
    return ::write(mfd, command, std::strlen(command));
}

// One slave command per key; keys without a command are not in the table.
struct KeyCommand
{
    int key;
    const char *plain;
    const char *menu; // while the player's menu is open; null means the plain command
};

const KeyCommand keyMap[] = {
    {0x31, "pausing_keep sub_delay -0.1\n", nullptr},
    {0x32, "pausing_keep sub_delay 0.1\n", nullptr},
    {0x33, "pausing_keep audio_delay -0.1\n", nullptr},
    {0x34, "pausing_keep audio_delay 0.1\n", nullptr},
    {0x1005, "pausing_keep osd\n", nullptr},
    {0x1012, "pausing_keep seek -60\n", "pausing_keep menu down\n"},
    {0x1013, "pausing_keep seek -10\n", "pausing_keep menu left\n"},
    {0x1014, "pausing_keep seek +60\n", "pausing_keep menu up\n"},
    {0x1015, "pausing_keep seek +10\n", "pausing_keep menu right\n"},
    {0x1016, "pausing_keep volume -1\n", nullptr},
    {0x1017, "pausing_keep volume 1\n", nullptr},
    {0x1032, "pausing_keep frame_step\n", nullptr},
    {0x1038, "pausing_keep seek -600\n", "pausing_keep menu ok\n"},
    {0x103a, "pausing_keep seek +600\n", "pausing_keep menu cancel\n"},
    {0x1048, "pausing_keep mute\n", nullptr},
};

constexpr int KeyPause = 0x1004;
constexpr int KeyMenu = 0x1030;
constexpr int KeyQuit = 0x1031;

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
    if (::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

// The player's environment: ours with HOME replaced. Built before the child exists, so the
// child has nothing to prepare in memory it shares with us.
std::vector<QByteArray> playerEnvironment(const QByteArray &home)
{
    std::vector<QByteArray> env;
    for (char **e = environ; *e; ++e) {
        if (std::strncmp(*e, "HOME=", 5) != 0)
            env.emplace_back(*e);
    }
    env.emplace_back("HOME=" + home);
    return env;
}

void closeDescriptorsFrom3(int openMax)
{
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3u, ~0u, 0u) == 0)
        return;
#endif
    for (int fd = 3; fd < openMax; ++fd)
        ::close(fd);
}

bool isAudioFile(const QByteArray &mfile, const QString &audioPatterns)
{
    const QString name = QFile::decodeName(mfile);
    const QString tail = name.length() >= 4 ? name.right(4).toLower() : QString();
    return !tail.isEmpty() && audioPatterns.indexOf(tail) > 0;
}

// Starts the player with its standard input on the slave channel, shows the playback window
// and runs the event loop. Returns the exit status.
int launch(ZApplication *a, LaunchRequest &req)
{
    const bool boosted = maxCPU;
    if (boosted)
        raiseClock();

    std::vector<QByteArray> args{"mplayer", "-slave"};
    if (req.faster)
        args.insert(args.end(), {"-lavdopts", "fast=1:lowres=1:skiploopfilter=nonkey"});
    if (!req.mfile.isEmpty())
        args.push_back(req.mfile);
    if (!req.url.isEmpty())
        args.push_back(req.url);
    args.insert(args.end(), req.moreFiles.begin(), req.moreFiles.end());
    args.insert(args.end(), req.passThrough.begin(), req.passThrough.end());
    std::vector<char *> margs;
    for (QByteArray &arg : args)
        margs.push_back(arg.data());
    margs.push_back(nullptr);

    if (isAudioFile(req.mfile, req.audioPatterns)) {
        req.audio = true;
        qDebug("########audio");
    }

    int pfd[2];
    if (::pipe2(pfd, O_CLOEXEC) != 0) {
        qDebug("Cannot create the pipe to the player");
        if (boosted)
            restoreClock();
        return 1;
    }

    // From here on a termination signal waits in the pipe for the window to handle it, so that
    // one arriving while the player starts still ends the run in order. The player starts with
    // the default handlers again, as exec resets caught signals.
    catchTerminationSignals();

    std::vector<QByteArray> env = playerEnvironment(req.home);
    std::vector<char *> envp;
    for (QByteArray &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const long openMax = ::sysconf(_SC_OPEN_MAX);
    const int closeUpTo = openMax > 256 ? int(qMin(openMax, 65536L)) : 256;
    const char *path = req.playerPath.constData();

    const pid_t parent = ::getpid();
    pid = ::vfork();
    if (pid == 0) {
        // The player dies with us, however we end; had we died before that was set, it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(pfd[0], 0);
        closeDescriptorsFrom3(closeUpTo);
        ::execve(path, margs.data(), envp.data());
        ::_exit(127);
    }

    ::close(pfd[0]);
    mfd = pfd[1];
    std::signal(SIGPIPE, SIG_IGN);

    auto *dlg = new MyZDialog(req.audio);
    if (terminationPipe[0] >= 0) {
        auto *notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, dlg);
        QObject::connect(notifier, &QSocketNotifier::activated, dlg, [dlg] {
            char byte;
            const ssize_t got = ::read(terminationPipe[0], &byte, 1);
            Q_UNUSED(got);
            dlg->quitPlayer();
        });
    }
    a->setMainWidget(dlg);
    dlg->show();
    a->exec();
    return 0;
}

} // namespace

int korvani_main(int argc, char **argv)
{
    qDebug("GUI for MPlayer");
    // Qt's application object keeps the vector it is given for the whole run.
    static CommandLine cmd;
    cmd = parseCommandLine(argc, argv);
    const int status = earlyEnd(cmd.action);
    if (status >= 0)
        return status;
    if (!cmd.file.isEmpty())
        qDebug("File exist");

    const QByteArray folder = programFolder(argv[0]);
    const QString installRoot = QFile::decodeName(folder) + QStringLiteral("../");
    Settings::setInstallRoot(installRoot);
    const DesktopMode::Choice choice = Settings::desktopChoice();
    if (Settings::wantsXcb(choice, cmd.platformGiven))
        qputenv("QT_QPA_PLATFORM", "xcb");

    static int qtArgc;
    qtArgc = int(cmd.qtArgv.size()) - 1;
    auto *a = new ZMyApplication(qtArgc, cmd.qtArgv.data(), ZApplication::GuiClient);
    DesktopMode::setEnabled(DesktopMode::resolve(choice, QGuiApplication::platformName(),
                                                 QFileInfo::exists(DesktopMode::CardFolder)));

    LaunchRequest req = makeRequest(cmd, folder);
    maxCPU = Settings::readBool(Settings::MainGroup, Settings::MaxCpuKey, Settings::MaxCpuDefault);
    if (req.mfile.isEmpty() && req.url.isEmpty() && !chooseFile(req, cmd.base, installRoot)) {
        a->quit();
        delete a;
        return 0;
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

MyZDialog::MyZDialog(bool audio) : ZKbMainWidget(3, nullptr, "ZMainWidget", 0)
{
    lightOn = false;
    setFullScreenMode(true, false);
    if (!audio)
        lightOverride();
    installEventFilter(this);
    // Key traces go out once the keys at hand have been handled, not one write per line.
    if (auto *dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [] { std::fflush(stdout); });
}

MyZDialog::~MyZDialog()
{
    lightOff();
}

bool MyZDialog::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        std::printf("KEY: %x\n", unsigned(key));
        if (sendKey(key) < 0)
            writeFailure();
        return true;
    }
    if (e->type() == QEvent::FocusOut) {
        std::printf("FOCUS LOST\n");
        if (paused == 0) {
            sendCommand("pausing_keep pause\n");
            paused = 1;
        }
    }
    return ZMainWidget::eventFilter(o, e);
}

int MyZDialog::sendKey(int key)
{
    switch (key) {
    case KeyPause: {
        const int err = int(sendCommand("pause\n"));
        paused = paused ? 0 : 1;
        return err;
    }
    case KeyMenu: {
        const int err =
            int(sendCommand(menu_mode ? "pausing_keep menu hide\n" : "pausing_keep menu main\n"));
        menu_mode = menu_mode ? 0 : 1;
        return err;
    }
    case KeyQuit:
        quitPlayer();
        return 0;
    default:
        break;
    }
    for (const KeyCommand &entry : keyMap) {
        if (entry.key == key)
            return int(sendCommand(menu_mode && entry.menu ? entry.menu : entry.plain));
    }
    return 0;
}

void MyZDialog::quitPlayer()
{
    if (mfd < 0)
        return;
    std::fflush(stdout); // the quit key's trace before what the ending player prints
    lightOff();
    runCommand("busybox killall -SIGKILL mplayer");
    sendCommand("quit\n");
    ::close(mfd);
    mfd = -1;
    ::sleep(1);
    if (pid > 0)
        ::kill(pid, SIGKILL);
    QCoreApplication::quit();
}

void MyZDialog::writeFailure()
{
    lightOff();
    if (pid > 0)
        ::kill(pid, SIGKILL);
    QCoreApplication::quit();
}

void MyZDialog::lightOverride()
{
    qDebug("Connect tu LM server");
    fd = LM_app_connect();
    if (fd < 0)
        qDebug("Error init lignt manager");
    if (LM_overrideDisplayTimer(7200) == 0)
        qDebug("Set light on 2 hource");
    lightOn = true;
}

void MyZDialog::lightOff()
{
    if (lightOn) {
        if (LM_overrideDisplayTimer(0) == 0)
            qDebug("Set normal light");
        if (fd >= 0)
            LM_app_disconnect(fd);
        // Released once: a later call neither disconnects nor resets the timer again.
        fd = -1;
        lightOn = false;
    }
    // The clock goes back whenever the boost is in force, audio runs included.
    if (maxCPU)
        restoreClock();
}
