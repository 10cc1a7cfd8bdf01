// SPDX-License-Identifier: GPL-2.0-or-later
// The playback window against real player processes that fail, and against a burst of keys,
// driven in-process: the window of the program, a real child as the player and a real pipe as
// the slave channel, the way the launch sets them up.
#include "CloseButton.h"
#include "KeyCommands.h"
#include "KillRecorder.h"
#include "KorvaniRun.h"
#include "WindowDriver.h"
#include "app/HandsetForms.h"
#include "app/ModeForms.h"
#include "app/MyZDialog.h"
#include "app/RunSteps.h"
#include "base/PlayerProcess.h"
#include "base/RunState.h"
#include "base/SlaveChannel.h"
#include "core/HandsetKeys.h"
#include "handset/ZApplication.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A player child on the read end of a new channel; the run's state points at both.
class ChildPlayer
{
public:
    ChildPlayer(RunState &run, const QString &path, const QByteArray &mode, const QString &log)
    {
        int pfd[2];
        if (::pipe2(pfd, O_CLOEXEC) != 0)
            return;
        const QByteArray file = QFile::encodeName(path);
        const QByteArray modeVar = "TELVESSA_PLAYER_MODE=" + mode;
        const QByteArray logVar = "TELVESSA_STANDIN_LOG=" + QFile::encodeName(log);
        char *argv[] = {const_cast<char *>("mplayer"), const_cast<char *>("-slave"), nullptr};
        char *envp[] = {const_cast<char *>(modeVar.constData()),
                        const_cast<char *>(logVar.constData()), nullptr};
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(pfd[0], 0);
            ::execve(file.constData(), argv, envp);
            ::_exit(127);
        }
        // The child now holds the only read end: when it goes, writes fail.
        ::close(pfd[0]);
        run.mfd = pfd[1];
        run.pid = m_pid;
    }

    ~ChildPlayer()
    {
        if (m_pid > 0 && !reaped()) {
            ::syscall(SYS_kill, m_pid, SIGKILL);
            ::waitpid(m_pid, &m_status, 0);
        }
    }

    pid_t id() const { return m_pid; }
    int status() const { return m_status; }

    // True once the child has ended and been collected; never blocks.
    bool reaped()
    {
        if (m_reaped)
            return true;
        m_reaped = ::waitpid(m_pid, &m_status, WNOHANG) == m_pid;
        return m_reaped;
    }

private:
    pid_t m_pid = -1;
    int m_status = 0;
    bool m_reaped = false;
};

// True when nothing holds the channel's read end any more, so that a write would fail.
bool channelHasNoReader(const RunState &run)
{
    pollfd p{run.mfd, POLLOUT, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLERR);
}

QByteArray playerInput(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray input;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("IN "))
            input += unescapeRecord(QString::fromUtf8(line.mid(3)));
    }
    return input;
}

bool logHas(const QString &log, const QByteArray &line)
{
    QFile file(log);
    return file.open(QIODevice::ReadOnly) && file.readAll().split('\n').contains(line);
}

} // namespace

class TestFaultsPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void failingPlayerEndsTheRunAtTheNextKey_data();
    void failingPlayerEndsTheRunAtTheNextKey();
    void keyBurstArrivesWholeAndInOrder();
    void stoppedPlayerStillEndsTheRun_data();
    void stoppedPlayerStillEndsTheRun();
    void endedPlayerIsNeverSignalled_data();
    void endedPlayerIsNeverSignalled();

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("log")); }

    QTemporaryDir m_dir;
    std::unique_ptr<RunState> m_run; // fresh for each test
    MyZDialog *m_window = nullptr;
};

void TestFaultsPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // As the launch does once the player exists: a write to a player that has gone fails.
    std::signal(SIGPIPE, SIG_IGN);
    useHandsetStandIns(m_dir.filePath(QStringLiteral("standins")));
}

void TestFaultsPlayer::init()
{
    m_run = std::make_unique<RunState>();
    m_run->maxCPU = false;
    killCalls.clear();
    QFile::remove(logPath());
    // An audio window: the display light stays out of these tests.
    m_window = new MyZDialog(*m_run, handsetForms().run, true);
}

void TestFaultsPlayer::cleanup()
{
    delete m_window;
    m_window = nullptr;
    if (m_run->mfd >= 0)
        ::close(m_run->mfd);
    m_run->mfd = -1;
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestFaultsPlayer::failingPlayerEndsTheRunAtTheNextKey_data()
{
    QTest::addColumn<QString>("player"); // "fake" for the recording player, else a file name
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("killMidRun");
    QTest::addColumn<int>("key");

    QTest::newRow("player missing: Left quits, nothing left running")
        << "missing" << QByteArray("read") << false << HandsetKey::Left;
    QTest::newRow("player not executable: Return quits, nothing left running")
        << "not-executable" << QByteArray("read") << false << HandsetKey::Return;
    QTest::newRow("player exits at once: F1 quits")
        << "fake" << QByteArray("exit") << false << KeyMenu;
    QTest::newRow("player killed mid-run: digit 1 quits")
        << "fake" << QByteArray("read") << true << HandsetKey::Digit1;
    QTest::newRow("player closes its input but runs on: mute kills it and quits")
        << "fake" << QByteArray("closestdin") << false << HandsetKey::F25;
}

void TestFaultsPlayer::failingPlayerEndsTheRunAtTheNextKey()
{
    QFETCH(QString, player);
    QFETCH(QByteArray, mode);
    QFETCH(bool, killMidRun);
    QFETCH(int, key);

    QString path = m_dir.filePath(player);
    if (player == QLatin1String("fake")) {
        path = QStringLiteral(FAKE_PLAYER_BINARY);
    } else if (player == QLatin1String("not-executable")) {
        // No execute bit: root cannot run it either.
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    }

    ChildPlayer child(*m_run, path, mode, logPath());
    QVERIFY(child.id() > 0);
    if (killMidRun) {
        QTRY_VERIFY_WITH_TIMEOUT(logHas(logPath(), "READY"), 10000);
        QCOMPARE(::syscall(SYS_kill, child.id(), SIGKILL), 0L);
    }
    QTRY_VERIFY_WITH_TIMEOUT(channelHasNoReader(*m_run), 10000);

    QVERIFY(quitsWithin([this, key] { release(m_window, key); }));
    QTRY_VERIFY_WITH_TIMEOUT(child.reaped(), 10000);
    if (mode == "closestdin") {
        // Nothing but the program's own signal ends this one.
        QVERIFY(WIFSIGNALED(child.status()));
        QCOMPARE(WTERMSIG(child.status()), SIGKILL);
    }
    // The player was signalled by its own process id, and nothing else was.
    for (const KillCall &call : killCalls)
        QCOMPARE(call.pid, child.id());
}

void TestFaultsPlayer::keyBurstArrivesWholeAndInOrder()
{
    // Every mapped key but quit, in both menu modes, and keys that send nothing.
    const auto &keys = keyCommands;
    constexpr int Releases = 10000;
    constexpr int KeyCount = int(sizeof keys / sizeof keys[0]);

    ChildPlayer child(*m_run, QStringLiteral(FAKE_PLAYER_BINARY), "read", logPath());
    QVERIFY(child.id() > 0);

    // Far more than a pipe holds: the writes must wait for the player, not drop or split.
    QByteArray expected;
    bool menu = false;
    for (int i = 0; i < Releases; ++i) {
        // A stride coprime to the key count mixes the order across rounds.
        const KeyCommand &k = keys[(i * 7) % KeyCount];
        expected += menu && k.menu ? k.menu : k.plain;
        if (k.key == KeyMenu)
            menu = !menu;
        QCoreApplication::postEvent(m_window,
                                    new QKeyEvent(QEvent::KeyRelease, k.key, Qt::NoModifier));
    }
    QVERIFY(expected.size() > 2 * 65536); // a pipe holds 64 kB

    StdoutCapture trace;
    QCoreApplication::sendPostedEvents(m_window, QEvent::KeyRelease);
    const QByteArray traces = trace.text();
    QCOMPARE(m_run->menu_mode, menu ? 1 : 0);

    // End of input: the player reads to the end and exits by itself.
    ::close(m_run->mfd);
    m_run->mfd = -1;
    QTRY_VERIFY_WITH_TIMEOUT(child.reaped(), 30000);
    QVERIFY(WIFEXITED(child.status()));
    QCOMPARE(WEXITSTATUS(child.status()), 0);
    QVERIFY(killCalls.empty());

    const QByteArray input = playerInput(logPath());
    QCOMPARE(input.size(), expected.size());
    QVERIFY(input == expected); // QCOMPARE would print all of it

    QCOMPARE(traces.count("KEY: "), Releases);
}

void TestFaultsPlayer::stoppedPlayerStillEndsTheRun_data()
{
    QTest::addColumn<QString>("ending"); // "F2", "SIGTERM" or "close button"
    QTest::addColumn<bool>("wrapped");   // a script that starts the player and does not exec it
    QTest::newRow("stopped player, then F2") << "F2" << false;
    QTest::newRow("stopped player, then SIGTERM") << "SIGTERM" << false;
    QTest::newRow("stopped player, then the close button") << "close button" << false;
    QTest::newRow("stopped player under a script, then F2") << "F2" << true;
}

void TestFaultsPlayer::stoppedPlayerStillEndsTheRun()
{
    QFETCH(QString, ending);
    QFETCH(bool, wrapped);

    QByteArray path = FAKE_PLAYER_BINARY;
    if (wrapped) {
        path = QFile::encodeName(m_dir.filePath(QStringLiteral("wrapper")));
        QFile script(QFile::decodeName(path));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n\"" FAKE_PLAYER_BINARY "\" \"$@\"\necho done\n");
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::ExeOwner));
    }
    PlayerProcess player(*m_run);
    const QByteArray log = "TELVESSA_STANDIN_LOG=" + QFile::encodeName(logPath());
    QVERIFY(player.start(path, {"mplayer", "-slave"}, {"TELVESSA_PLAYER_MODE=read", log}) ==
            PlayerProcess::Start::Started);
    QTRY_VERIFY_WITH_TIMEOUT(logHas(logPath(), "READY"), 10000);
    qint64 reader = 0;
    QFile record(logPath());
    QVERIFY(record.open(QIODevice::ReadOnly));
    for (const QByteArray &line : record.readAll().split('\n')) {
        if (line.startsWith("PID "))
            reader = line.mid(4).toLongLong();
    }
    QVERIFY(reader > 0);
    QCOMPARE(::syscall(SYS_kill, reader, SIGSTOP), 0L);

    // Far more than the pipe holds, all waiting to be handled before the ending comes.
    for (int i = 0; i < 100000; ++i)
        QCoreApplication::postEvent(
            m_window, new QKeyEvent(QEvent::KeyRelease, HandsetKey::Left, Qt::NoModifier));
    RunSteps::endRunOnTerminationSignals(m_window);
    StdoutCapture traces;
    // The window manager's close request needs a window on the platform.
    if (ending == QLatin1String("close button"))
        m_window->show();
    bool closed = false;
    QVERIFY(quitsWithin(
        [this, &ending, &closed] {
            if (ending == QLatin1String("SIGTERM")) {
                ::raise(SIGTERM);
            } else if (ending == QLatin1String("F2")) {
                QCoreApplication::postEvent(
                    m_window, new QKeyEvent(QEvent::KeyRelease, HandsetKey::F2, Qt::NoModifier));
            } else {
                // Every key first, as they came before the button was pressed.
                QCoreApplication::sendPostedEvents(m_window, QEvent::KeyRelease);
                closed = pressCloseButton(m_window);
            }
        },
        60000));
    QCOMPARE(closed, ending == QLatin1String("close button"));
    QVERIFY(traces.text().count("KEY: 1012\n") >= 1);
    QVERIFY(SlaveChannel::pending() == 0);
    QCOMPARE(m_run->mfd, -1);
    QVERIFY(player.waitForEnd(10000));
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(reader), 10000);
    // The player's whole group was ended, not only the process we started.
    bool groupSignalled = false;
    for (const KillCall &call : killCalls)
        groupSignalled = groupSignalled || (call.pid == -m_run->pid && call.sig == SIGKILL);
    QVERIFY(groupSignalled);
}

void TestFaultsPlayer::endedPlayerIsNeverSignalled_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("processObjectGone");
    QTest::newRow("F2: the exit sequence") << int(HandsetKey::F2) << false;
    QTest::newRow("Left: the failed write's path") << int(HandsetKey::Left) << false;
    QTest::newRow("F2 once the process object is gone") << int(HandsetKey::F2) << true;
}

// Once the player has ended and been taken in, its id and its group's may be another's: no
// way of ending the run signals either.
void TestFaultsPlayer::endedPlayerIsNeverSignalled()
{
    QFETCH(int, key);
    QFETCH(bool, processObjectGone);

    auto player = std::make_unique<PlayerProcess>(*m_run);
    QSignalSpy ended(player.get(), &PlayerProcess::ended);
    QVERIFY(ended.isValid());
    const QByteArray log = "TELVESSA_STANDIN_LOG=" + QFile::encodeName(logPath());
    QVERIFY(player->start(FAKE_PLAYER_BINARY, {"mplayer", "-slave"},
                          {"TELVESSA_PLAYER_MODE=exit", log}) == PlayerProcess::Start::Started);
    const pid_t id = m_run->pid;
    QVERIFY(id > 0);
    player->follow();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
    QCOMPARE(::syscall(SYS_kill, id, 0), -1L); // nothing holds the id now
    if (processObjectGone)
        player.reset();

    killCalls.clear();
    QVERIFY(quitsWithin([this, key] { release(m_window, key); }));
    for (const KillCall &call : killCalls)
        QVERIFY2(call.pid != id && call.pid != -id, qPrintable(QString::number(call.pid)));
}

int main(int argc, char **argv)
{
    ZApplication app(argc, argv);
    TestFaultsPlayer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_faults_player.moc"
