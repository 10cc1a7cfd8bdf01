// The playback window's key map, toggles, focus handling, exit sequence and write failure
// path, driven in-process with a pipe of the test's own as the slave channel.
#include "KeyCommands.h"
#include "KillRecorder.h"
#include "WindowDriver.h"
#include "korvani.h"
#include "ZApplication.h"

#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

class TestKeyMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void keyMap_data();
    void keyMap();
    void desktopKeysAreConverted_data();
    void desktopKeysAreConverted();
    void everyReleaseIsTracedAndConsumed_data();
    void everyReleaseIsTracedAndConsumed();
    void pressesReachTheBaseFilter();
    void toggles();
    void focusOutPausesOnce();
    void quitKeyRunsTheExitSequence();
    void quitKeyWithoutChannelDoesNothing();
    void clockIsRestoredAtQuit();
    void failedWriteEndsTheRun();
    void noSignalWithoutAPlayer_data();
    void noSignalWithoutAPlayer();

private:
    QByteArray readChannel();
    QStringList standinLog() const;

    // One folder serves the whole run, unlike the pipe and the window, which is why init() deletes
    // the log.
    QTemporaryDir m_dir;
    // The reading end belongs to the test. Its counterpart mfd is the window's, and the exit
    // sequence may close it.
    int m_readEnd = -1;
    MyZDialog *m_window = nullptr;
};

void TestKeyMap::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Writing to a pipe without a reader raises SIGPIPE, which would end the test program.
    // Ignored, the write returns an error instead, and that error is what the failed-write tests
    // need.
    std::signal(SIGPIPE, SIG_IGN);
    useHandsetStandIns(m_dir.filePath(QStringLiteral("log")));
}

void TestKeyMap::init()
{
    int pfd[2];
    // O_NONBLOCK lets readChannel() stop at an empty pipe instead of waiting forever. O_CLOEXEC
    // keeps the child processes started by some tests from inheriting the writing end, which would
    // hide that the window has closed it.
    QVERIFY(::pipe2(pfd, O_NONBLOCK | O_CLOEXEC) == 0);
    m_readEnd = pfd[0];
    mfd = pfd[1];
    // No player by default; the tests that need one set the process id themselves.
    pid = 0;
    paused = 0;
    menu_mode = 0;
    maxCPU = false;
    killCalls.clear();
    // Commands logged by the previous test would otherwise count for this one.
    QFile::remove(m_dir.filePath(QStringLiteral("log")));
    // An audio window: these tests leave the display light alone.
    m_window = new MyZDialog(true);
}

void TestKeyMap::cleanup()
{
    delete m_window;
    m_window = nullptr;
    // The quit key already closes the channel and sets mfd to -1. Closing it again could hit an
    // unrelated descriptor that has since been given the same number.
    if (mfd >= 0)
        ::close(mfd);
    mfd = -1;
    ::close(m_readEnd);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Drains the pipe, so each call returns only what was written since the last one. An empty result
// means that no command was sent.
QByteArray TestKeyMap::readChannel()
{
    QByteArray bytes;
    char buffer[4096];
    ssize_t got;
    // The loop ends on 0, when the writing end is closed, and on -1, when the pipe is merely
    // empty.
    while ((got = ::read(m_readEnd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, int(got));
    return bytes;
}

QStringList TestKeyMap::standinLog() const
{
    QFile file(m_dir.filePath(QStringLiteral("log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestKeyMap::keyMap_data()
{
    QTest::addColumn<int>("menuMode");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("command");

    // Each entry of the table gives two rows. A key without a menu command of its own must send
    // its plain command in menu mode too.
    for (const KeyCommand &row : keyCommands) {
        QTest::addRow("%s in plain mode", row.name) << 0 << row.key << QByteArray(row.plain);
        QTest::addRow("%s in menu mode", row.name)
            << 1 << row.key << QByteArray(row.menu ? row.menu : row.plain);
    }
}

void TestKeyMap::keyMap()
{
    QFETCH(int, menuMode);
    QFETCH(int, key);
    QFETCH(QByteArray, command);

    // Set directly and not with the menu key, whose own command would end up in the channel as
    // well.
    menu_mode = menuMode;
    release(m_window, key);
    QCOMPARE(readChannel(), command);
}

// Qt's key values differ from the handset's codes: Qt::Key_Left is 0x01000012, while the other
// tests release 0x1012. Both must lead to the same "seek -60".
void TestKeyMap::desktopKeysAreConverted_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("Return") << int(Qt::Key_Return) << QByteArray("pause\n");
    QTest::newRow("Enter") << int(Qt::Key_Enter) << QByteArray("pausing_keep osd\n");
    QTest::newRow("Left") << int(Qt::Key_Left) << QByteArray("pausing_keep seek -60\n");
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << QByteArray("pausing_keep volume 1\n");
    QTest::newRow("F1") << int(Qt::Key_F1) << QByteArray("pausing_keep menu main\n");
    QTest::newRow("F25") << int(Qt::Key_F25) << QByteArray("pausing_keep mute\n");
    QTest::newRow("digit 3") << int(Qt::Key_3) << QByteArray("pausing_keep audio_delay -0.1\n");
}

void TestKeyMap::desktopKeysAreConverted()
{
    QFETCH(int, qtKey);
    QFETCH(QByteArray, command);
    QTest::keyRelease(m_window, Qt::Key(qtKey));
    QCOMPARE(readChannel(), command);
}

// The trace is plain hexadecimal without prefix or padding, so 0x41 gives "KEY: 41". Keys without
// a command are traced and consumed just like mapped ones.
void TestKeyMap::everyReleaseIsTracedAndConsumed_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("trace");
    QTest::newRow("mapped Left") << 0x1012 << QByteArray("KEY: 1012\n");
    QTest::newRow("unmapped A") << 0x41 << QByteArray("KEY: 41\n");
    QTest::newRow("unmapped F35") << 0x1052 << QByteArray("KEY: 1052\n");
}

void TestKeyMap::everyReleaseIsTracedAndConsumed()
{
    QFETCH(int, key);
    QFETCH(QByteArray, trace);
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    StdoutCapture capture;
    // The filter is called directly, because its return value is part of the check: true means the
    // event goes no further.
    const bool consumed = m_window->eventFilter(m_window, &event);
    QCOMPARE(capture.text(), trace);
    QVERIFY(consumed);
}

// Commands belong to the release. A press is passed on without trace or command, as otherwise one
// keystroke would act twice.
void TestKeyMap::pressesReachTheBaseFilter()
{
    QKeyEvent press(QEvent::KeyPress, 0x1012, Qt::NoModifier);
    StdoutCapture capture;
    QVERIFY(!m_window->eventFilter(m_window, &press));
    QCOMPARE(capture.text(), QByteArray());
    QCOMPARE(readChannel(), QByteArray());
}

// The same key has to act by the current state. Pause flips the flag yet sends the same text both
// times, while 0x1012 means "menu down" with the menu open and "seek -60" once it is hidden.
void TestKeyMap::toggles()
{
    release(m_window, 0x1004);
    QCOMPARE(paused, 1);
    release(m_window, 0x1004);
    QCOMPARE(paused, 0);
    QCOMPARE(readChannel(), QByteArray("pause\npause\n"));

    release(m_window, 0x1030);
    QCOMPARE(menu_mode, 1);
    release(m_window, 0x1012);
    release(m_window, 0x1030);
    QCOMPARE(menu_mode, 0);
    release(m_window, 0x1012);
    QCOMPARE(readChannel(), QByteArray("pausing_keep menu main\npausing_keep menu down\n"
                                       "pausing_keep menu hide\npausing_keep seek -60\n"));
}

// The player's pause command is a toggle, so sending it for a second loss of focus would start
// playback again. The second event is still traced but sends nothing, and the pause key afterwards
// resumes, which shows that the flag kept step.
void TestKeyMap::focusOutPausesOnce()
{
    QFocusEvent focusOut(QEvent::FocusOut);
    StdoutCapture capture;
    m_window->eventFilter(m_window, &focusOut);
    QCOMPARE(paused, 1);
    m_window->eventFilter(m_window, &focusOut);
    QCOMPARE(capture.text(), QByteArray("FOCUS LOST\nFOCUS LOST\n"));
    QCOMPARE(readChannel(), QByteArray("pausing_keep pause\n"));

    release(m_window, 0x1004);
    QCOMPARE(paused, 0);
    QCOMPARE(readChannel(), QByteArray("pause\n"));
}

void TestKeyMap::quitKeyRunsTheExitSequence()
{
    // A real process takes the player's place, so the signal's effect can be seen and not only the
    // call.
    QProcess player;
    player.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(player.waitForStarted());
    pid = int(player.processId());

    QVERIFY(quitsWithin([this] { release(m_window, 0x1031); }));

    QCOMPARE(standinLog(), QStringList{QStringLiteral("busybox killall -SIGKILL mplayer")});
    QCOMPARE(readChannel(), QByteArray("quit\n"));
    char byte;
    // Zero means end of file. With a writing end still open, an empty non-blocking pipe would give
    // -1 here.
    QCOMPARE(::read(m_readEnd, &byte, 1), ssize_t(0)); // the channel is closed
    QCOMPARE(mfd, -1);
    // The limit is well below the 30 seconds of the sleep, so finishing in time means it was
    // killed. QProcess reports death by a signal as CrashExit.
    QVERIFY(player.waitForFinished(5000));
    QCOMPARE(player.exitStatus(), QProcess::CrashExit);
    QCOMPARE(killCalls.front().pid, pid_t(pid));
    QCOMPARE(killCalls.front().sig, SIGKILL);
}

// Without a channel the quit key is still consumed, but it must neither end the program nor run or
// signal anything.
void TestKeyMap::quitKeyWithoutChannelDoesNothing()
{
    ::close(mfd);
    mfd = -1;
    // An arbitrary positive id: a signal sent in error would turn up in killCalls.
    pid = 4242;
    QKeyEvent event(QEvent::KeyRelease, 0x1031, Qt::NoModifier);
    QVERIFY(m_window->eventFilter(m_window, &event));
    // Nothing is triggered here; the 200 ms give a delayed quit the time to show itself.
    QVERIFY(!quitsWithin([] {}, 200));
    QVERIFY(standinLog().isEmpty());
    QVERIFY(killCalls.empty());
}

void TestKeyMap::clockIsRestoredAtQuit()
{
    // Marks the clock as raised, so that the exit has something to restore. The log must show the
    // restoring command before the killall.
    maxCPU = true;
    QVERIFY(quitsWithin([this] { release(m_window, 0x1031); }));
    QCOMPARE(standinLog(), (QStringList{QStringLiteral("pmtool -d 1"),
                                        QStringLiteral("busybox killall -SIGKILL mplayer")}));
    QVERIFY(!maxCPU);
    // A second release of the light and clock does nothing more.
    m_window->lightOff();
    QCOMPARE(standinLog().size(), 2);
}

void TestKeyMap::failedWriteEndsTheRun()
{
    QProcess player;
    player.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(player.waitForStarted());
    pid = int(player.processId());
    ::close(m_readEnd); // the player has gone
    // cleanup() closes m_readEnd without a check, so it needs a valid descriptor in place of the
    // one just closed.
    m_readEnd = ::open("/dev/null", O_RDONLY);
    const int channel = mfd;

    QVERIFY(quitsWithin([this] { release(m_window, 0x1004); }));
    QCOMPARE(paused, 1); // the toggle flipped before the failure was seen
    // Unlike the quit key, this path leaves the channel open and runs no killall; the single
    // signal to the player is all it does before the program ends.
    QCOMPARE(mfd, channel);
    QVERIFY(player.waitForFinished(5000));
    QCOMPARE(killCalls.size(), size_t(1));
    QCOMPARE(killCalls.front().pid, pid_t(pid));
    QVERIFY(standinLog().isEmpty());
}

// Both ids are special to kill(): 0 addresses the caller's whole process group and -1 every
// process it may signal. Neither may ever be passed on, on either way out.
void TestKeyMap::noSignalWithoutAPlayer_data()
{
    QTest::addColumn<int>("playerPid");
    QTest::addColumn<bool>("channelOpen");
    QTest::newRow("pid 0, quit key") << 0 << true;
    QTest::newRow("pid -1, quit key") << -1 << true;
    QTest::newRow("pid 0, failed write") << 0 << false;
    QTest::newRow("pid -1, failed write") << -1 << false;
}

void TestKeyMap::noSignalWithoutAPlayer()
{
    QFETCH(int, playerPid);
    QFETCH(bool, channelOpen);
    pid = playerPid;
    if (!channelOpen) {
        ::close(m_readEnd);
        m_readEnd = ::open("/dev/null", O_RDONLY);
    }
    // With a reader, the quit key takes the regular exit. Without one, any key that sends a
    // command will do, and 0x1012 fails in its write.
    QVERIFY(quitsWithin([this, channelOpen] { release(m_window, channelOpen ? 0x1031 : 0x1012); }));
    QVERIFY(killCalls.empty());
}

// Written out because the window is to run under ZApplication, where QTEST_MAIN would create one
// of Qt's own application classes. The object must exist before any widget, and qExec's result
// becomes the exit code.
int main(int argc, char **argv)
{
    ZApplication app(argc, argv);
    TestKeyMap test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keymap.moc"
