// SPDX-License-Identifier: GPL-2.0-or-later
// The light manager's calls and the handset's shell commands of a run, in the order they come:
// the light manager is a recording one of the test's own, whatever it answers, and it writes
// into the same log as the recording busybox and pmtool and the fake player, so that one log
// shows how the calls, the commands and the player's start interleave.
//
// Where the process can have a /sys of its own, the handset's clock file /sys/mpm/op is there,
// and the recording pmtool says what it held at each call.
#include "WindowDriver.h"
#include "app/HandsetForms.h"
#include "app/HandsetRunPlan.h"
#include "app/ModeForms.h"
#include "app/MyZDialog.h"
#include "app/RunPlan.h"
#include "base/LaunchRequest.h"
#include "base/RunState.h"
#include "core/HandsetKeys.h"
#include "handset/LightManager.h"
#include "handset/ZApplication.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <deque>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char clockFile[] = "/sys/mpm/op";
bool haveClockFile = false;

// What the recording light manager answers.
int connectResult = 1;
int overrideResult = 0;

// The state of the test's run, fresh for each test. The recorders ask it whether a player was
// started. Each is kept to the end of the process, as the program's own is: the exit handlers
// may read the one whose clock was raised.
std::deque<RunState> runStates;
RunState *runState = nullptr;

QString logPath()
{
    return QFile::decodeName(qgetenv("TELVESSA_STANDIN_LOG"));
}

// Arguments written as plain literals.
QStringList words(std::initializer_list<const char *> list)
{
    QStringList strings;
    for (const char *arg : list)
        strings << QString::fromUtf8(arg);
    return strings;
}

QStringList logLines()
{
    QFile file(logPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Appends one line to the log with one write(), as the other recorders do.
void record(const QString &line)
{
    // A started player records itself once it runs. Its records are waited for, so that the
    // log shows the order of what happened rather than how the two processes were scheduled.
    const QDeadlineTimer deadline(10000);
    while (runState->pid > 0 && !logLines().contains(QStringLiteral("READY")) &&
           !deadline.hasExpired())
        QThread::msleep(10);
    const QByteArray text = line.toUtf8() + '\n';
    const int fd = ::open(QFile::encodeName(logPath()).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const ssize_t written = ::write(fd, text.constData(), size_t(text.size()));
    Q_UNUSED(written);
    ::close(fd);
}

// Records the creation of each top-level widget: the playback window, for the handset.
class WindowRecorder final : public QObject
{
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Create && o->isWidgetType() &&
            static_cast<QWidget *>(o)->isWindow())
            record(QStringLiteral("window"));
        return false;
    }
};

// A user and mount namespace of the process's own with an empty /sys and its folder mpm, so
// that the clock file can be written and looked at. Only while the process has one thread.
bool ownSysFolder()
{
    const QByteArray uidMap = "0 " + QByteArray::number(::getuid()) + " 1";
    const QByteArray gidMap = "0 " + QByteArray::number(::getgid()) + " 1";
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    const auto writeFile = [](const char *path, const QByteArray &text) {
        QFile file(QString::fromLatin1(path));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    return writeFile("/proc/self/setgroups", "deny") && writeFile("/proc/self/uid_map", uidMap) &&
           writeFile("/proc/self/gid_map", gidMap) &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount("none", "/sys", "tmpfs", 0, nullptr) == 0 && ::mkdir("/sys/mpm", 0755) == 0;
}

} // namespace

int LM_app_connect()
{
    record(QStringLiteral("connect"));
    return connectResult;
}

int LM_overrideDisplayTimer(int seconds)
{
    record(QStringLiteral("override %1").arg(seconds));
    return overrideResult;
}

int LM_app_disconnect(int handle)
{
    record(QStringLiteral("disconnect %1").arg(handle));
    return 0;
}

class TestLightCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void quitKey_data();
    void quitKey();
    void secondLightOffCallsNothing();
    void launchAndQuit_data();
    void launchAndQuit();

private:
    QTemporaryDir m_dir;
    WindowRecorder m_windows;
    int m_readEnd = -1;
};

void TestLightCalls::initTestCase()
{
    QVERIFY(m_dir.isValid());
    useHandsetStandIns(m_dir.filePath(QStringLiteral("log")));
    qApp->installEventFilter(&m_windows);
}

void TestLightCalls::init()
{
    int pfd[2];
    QVERIFY(::pipe2(pfd, O_CLOEXEC | O_NONBLOCK) == 0);
    m_readEnd = pfd[0];
    runState = &runStates.emplace_back();
    runState->mfd = pfd[1];
    runState->maxCPU = false;
    connectResult = 1;
    overrideResult = 0;
    QFile::remove(logPath());
    QFile::remove(QString::fromLatin1(clockFile));
}

void TestLightCalls::cleanup()
{
    if (runState->mfd >= 0)
        ::close(runState->mfd);
    runState->mfd = -1;
    ::close(m_readEnd);
}

void TestLightCalls::quitKey_data()
{
    QTest::addColumn<bool>("audio");
    QTest::addColumn<int>("connectAnswer");
    QTest::addColumn<int>("overrideAnswer");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("video") << false << 4 << 0
                           << words({"window", "connect", "override 7200", "override 0",
                                     "disconnect 4", "busybox killall -SIGKILL mplayer"});
    // The override is asked for and ended without a connection; nothing is disconnected.
    QTest::newRow("video, connect fails")
        << false << -1 << 0
        << words({"window", "connect", "override 7200", "override 0",
                  "busybox killall -SIGKILL mplayer"});
    QTest::newRow("video, override refused")
        << false << 2 << -2
        << words({"window", "connect", "override 7200", "override 0", "disconnect 2",
                  "busybox killall -SIGKILL mplayer"});
    QTest::newRow("audio") << true << 1 << 0
                           << words({"window", "busybox killall -SIGKILL mplayer"});
}

void TestLightCalls::quitKey()
{
    QFETCH(bool, audio);
    QFETCH(int, connectAnswer);
    QFETCH(int, overrideAnswer);
    QFETCH(QStringList, expected);
    connectResult = connectAnswer;
    overrideResult = overrideAnswer;

    auto *window = new MyZDialog(*runState, handsetForms().run, audio);
    // Marked on whatever the light manager answered, off for audio.
    QCOMPARE(window->lightIsOn(), !audio);
    QCOMPARE(logLines(), expected.mid(0, audio ? 1 : 3));

    QVERIFY(quitsWithin([window] { release(window, HandsetKey::F2); }));
    QCOMPARE(logLines(), expected);
    QVERIFY(!window->lightIsOn());
    delete window;
    QCOMPARE(logLines(), expected);
}

void TestLightCalls::secondLightOffCallsNothing()
{
    auto *window = new MyZDialog(*runState, handsetForms().run, false);
    window->lightOff();
    const QStringList once =
        words({"window", "connect", "override 7200", "override 0", "disconnect 1"});
    QCOMPARE(logLines(), once);
    window->lightOff();
    delete window;
    QCOMPARE(logLines(), once);
}

void TestLightCalls::launchAndQuit_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("boost");
    QTest::addColumn<int>("connectAnswer");
    QTest::addColumn<int>("lightOffs"); // called by the test before the quit key
    QTest::addColumn<QStringList>("expected");

    // The boost before anything else, then the player, then the window and its light; on the
    // quit key the light, then the clock, then the players are ended.
    QTest::newRow("video, boost on")
        << "clip.avi" << true << 1 << 0
        << words({"pmtool -d 0", "READY", "window", "connect", "override 7200", "quit key",
                  "override 0", "disconnect 1", "pmtool -d 1 (op: 532)",
                  "busybox killall -SIGKILL mplayer"});
    QTest::newRow("video, boost off")
        << "clip.avi" << false << 1 << 0
        << words({"READY", "window", "connect", "override 7200", "quit key", "override 0",
                  "disconnect 1", "busybox killall -SIGKILL mplayer"});
    QTest::newRow("video, connect fails")
        << "clip.avi" << true << -1 << 0
        << words({"pmtool -d 0", "READY", "window", "connect", "override 7200", "quit key",
                  "override 0", "pmtool -d 1 (op: 532)", "busybox killall -SIGKILL mplayer"});
    // The second call gives back nothing more, and neither does the quit key after it.
    QTest::newRow("video, lightOff twice")
        << "clip.avi" << true << 1 << 2
        << words({"pmtool -d 0", "READY", "window", "connect", "override 7200", "lightOff",
                  "override 0", "disconnect 1", "pmtool -d 1 (op: 532)", "lightOff", "quit key",
                  "busybox killall -SIGKILL mplayer"});
    // No light, yet the clock goes back.
    QTest::newRow("audio, boost on")
        << "song.mp3" << true << 1 << 0
        << words({"pmtool -d 0", "READY", "window", "quit key", "pmtool -d 1 (op: 532)",
                  "busybox killall -SIGKILL mplayer"});
}

// The handset's launch in this process, the fake player started for real, then the quit key.
void TestLightCalls::launchAndQuit()
{
    QFETCH(QString, fileName);
    QFETCH(bool, boost);
    QFETCH(int, connectAnswer);
    QFETCH(int, lightOffs);
    QFETCH(QStringList, expected);
    if (boost && !haveClockFile)
        QSKIP("no /sys of the test's own here, where the clock file could be written");
    connectResult = connectAnswer;
    runState->maxCPU = boost;
    ::close(runState->mfd); // the launch makes the channel
    runState->mfd = -1;

    QFile media(m_dir.filePath(fileName));
    QVERIFY(media.open(QIODevice::WriteOnly));
    LaunchRequest req;
    req.mfile = QFile::encodeName(media.fileName());
    req.playerPath = FAKE_PLAYER_BINARY;
    req.home = QFile::encodeName(m_dir.path());
    auto *app = static_cast<ZApplication *>(QCoreApplication::instance());
    QTimer::singleShot(0, app, [app, lightOffs] {
        auto *window = static_cast<MyZDialog *>(app->mainWidget());
        for (int i = 0; i < lightOffs; ++i) {
            record(QStringLiteral("lightOff"));
            window->lightOff();
        }
        record(QStringLiteral("quit key"));
        release(window, HandsetKey::F2);
    });
    // A guard against a run that does not end.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(30000);
    QCOMPARE(HandsetRunPlan().run(app, *runState, req, m_dir.path() + QLatin1Char('/'),
                                  handsetForms().run),
             0);
    QVERIFY(guard.isActive());

    // The player's records of how it was started belong to other tests.
    const QRegularExpression playerDetail(
        QStringLiteral("^(PID|ARG|HOME|STDIN|SIGPIPE|FD|IN|EOF)\\b"));
    QStringList log = logLines();
    log.removeIf([&](const QString &line) { return playerDetail.match(line).hasMatch(); });
    QCOMPARE(log, expected);
    QCOMPARE(runState->maxCPU, false);
}

int main(int argc, char **argv)
{
    haveClockFile = ownSysFolder();
    ZApplication app(argc, argv);
    TestLightCalls test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_light_calls.moc"
