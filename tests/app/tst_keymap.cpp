// SPDX-License-Identifier: GPL-2.0-or-later
// The playback window's key map, toggles, focus handling, exit sequence and write failure
// path, driven in-process with a pipe of the test's own as the slave channel.
#include "KeyCommands.h"
#include "KillRecorder.h"
#include "PlayerQueries.h"
#include "WindowDriver.h"
#include "app/DesktopForms.h"
#include "app/HandsetForms.h"
#include "app/MPlayerSlave.h"
#include "app/ModeForms.h"
#include "app/MyZDialog.h"
#include "app/StatusStrip.h"
#include "base/KeyMap.h"
#include "base/PlayerOutput.h"
#include "base/RunState.h"
#include "base/SlaveChannel.h"
#include "core/DesktopMode.h"
#include "core/HandsetKeys.h"
#include "desktop/DesktopHost.h"
#include "handset/KeyCodes.h"
#include "handset/ZApplication.h"

#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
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
    void everyKeyOfTheMapIsExpected_data();
    void everyKeyOfTheMapIsExpected();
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
    void failedWriteGivesBackLightAndClock();
    void nothingIsWrittenOnceTheRunEnds_data();
    void nothingIsWrittenOnceTheRunEnds();
    void desktopKeys_data();
    void desktopKeys();
    void desktopReleaseWithoutPressDoesNothing();
    void desktopKeysFromAnyWidgetOfTheWindow_data();
    void desktopKeysFromAnyWidgetOfTheWindow();
    void droppedCommandsChangeNoRecord_data();
    void droppedCommandsChangeNoRecord();
    void pauseRecordFollowsThePlayer_data();
    void pauseRecordFollowsThePlayer();
    void pausedPlayerIsAskedWhereItStands_data();
    void pausedPlayerIsAskedWhereItStands();
    void pauseShowsWhereThePlayerStands_data();
    void pauseShowsWhereThePlayerStands();
    void timeDisplayCyclesAndLastsForTheRun();
    void inOurWindowTheStripShowsWhatKeysDo_data();
    void inOurWindowTheStripShowsWhatKeysDo();

private:
    // A desktop window with a player of its own (m_player).
    void useDesktopWindow();
    // The desktop player's state, set through its own commands, which are then read away.
    void setDesktopState(bool pausedBefore, bool menuOpen);
    // Takes out everything written so far, so each call shows just what came since the last one.
    QByteArray readChannel();
    QStringList standinLog() const;

    // Made once for all tests; init() removes the log in it, so one test's commands are not read
    // by the next.
    QTemporaryDir m_dir;
    int m_readEnd = -1;
    std::unique_ptr<RunState> m_run; // fresh for each test, on a pipe of the test's own
    // Owned here without a smart pointer: cleanup() and useDesktopWindow() delete it, and both do
    // so before the player it was given goes away.
    MyZDialog *m_window = nullptr;
    // Stays null in the handset tests. The window gets the bare pointer from it, so whoever
    // replaces or resets it must also call setPlayer() or have deleted the window.
    std::unique_ptr<MPlayerSlave> m_player;
};

void TestKeyMap::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Writing to a pipe whose reader has closed raises SIGPIPE, which by default would end the
    // test program. Ignored, the write fails with EPIPE instead, and the failed-write tests need
    // that return.
    std::signal(SIGPIPE, SIG_IGN);
    useHandsetStandIns(m_dir.filePath(QStringLiteral("log")));
}

void TestKeyMap::init()
{
    int pfd[2];
    // Non-blocking, so that reading an empty pipe returns -1 and readChannel() ends instead of
    // hanging. Close-on-exec keeps both ends out of child processes such as sleep: a child holding
    // the write end would keep the reader from seeing the end of the channel.
    QVERIFY(::pipe2(pfd, O_NONBLOCK | O_CLOEXEC) == 0);
    m_readEnd = pfd[0];
    m_run = std::make_unique<RunState>();
    // The write end is what the program takes for its channel to the player; from here on the
    // RunState holds the descriptor, and the quit sequence may close it.
    m_run->mfd = pfd[1];
    // With maxCPU set, ending a run also calls pmtool, as clockIsRestoredAtQuit() shows; off, the
    // log holds no clock command unless a test asks for it.
    m_run->maxCPU = false;
    // The recorded calls are global and would otherwise carry over from the test before, as would
    // the log removed next.
    killCalls.clear();
    QFile::remove(m_dir.filePath(QStringLiteral("log")));
    // An audio window: these tests leave the display light alone.
    m_window = new MyZDialog(*m_run, handsetForms().run, true);
}

void TestKeyMap::cleanup()
{
    // The window goes first, while the player it points to still exists; deleting null is harmless
    // should init() have failed before making it.
    delete m_window;
    m_window = nullptr;
    m_player.reset();
    DesktopHost::destroy();
    // The mode is global too: left on Desktop, it would still be in force when the next init()
    // builds its handset window.
    DesktopMode::set(DesktopMode::Mode::Handset);
    // The quit sequence has already closed the channel and left -1 here; after a failed write the
    // descriptor is still open and is closed now.
    if (m_run->mfd >= 0)
        ::close(m_run->mfd);
    // This RunState lives on until the next init() replaces it, and the system may give the closed
    // number to another file meanwhile.
    m_run->mfd = -1;
    ::close(m_readEnd);
    // Catches a window that a test or the desktop host left behind, which could take part in the
    // next test.
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QByteArray TestKeyMap::readChannel()
{
    QByteArray bytes;
    char buffer[4096];
    ssize_t got;
    // Ends at 0, when the write end is closed, as well as at -1, when the pipe is merely empty.
    while ((got = ::read(m_readEnd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, int(got));
    // Queries to the player are taken out, so the expected bytes need to hold commands alone. A
    // test that counts queries has to read the pipe itself, as pausedPlayerIsAskedWhereItStands()
    // does.
    return withoutQueries(bytes);
}

QStringList TestKeyMap::standinLog() const
{
    QFile file(m_dir.filePath(QStringLiteral("log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestKeyMap::useDesktopWindow()
{
    // The handset window from init() goes before the mode changes, and the new window is built
    // after it, so that neither lives through the switch.
    delete m_window;
    DesktopMode::set(DesktopMode::Mode::Desktop);
    m_window = new MyZDialog(*m_run, desktopForms().run, true);
    // Without a PlayerOutput nothing is heard from a player; tests that need its words build
    // another MPlayerSlave with one.
    m_player = std::make_unique<MPlayerSlave>(*m_run, nullptr);
    m_window->setPlayer(m_player.get());
}

void TestKeyMap::setDesktopState(bool pausedBefore, bool menuOpen)
{
    if (pausedBefore)
        m_player->setPaused(true);
    if (menuOpen)
        m_player->menu(MenuMove::Open);
    // Setting the state has written commands of its own; read away here, they cannot mix with
    // those of the key under test.
    readChannel();
}

namespace {

// In the rows of what the player says: a while passes first.
constexpr int Later = -1;

// True for keys whose desktop behaviour has a row of its own. keyMap_data() leaves these out on
// the desktop, and desktopKeys() covers them.
bool isDesktopKey(int key)
{
    for (const DesktopKeyCommand &row : desktopKeyCommands) {
        if (row.key == key)
            return true;
    }
    return false;
}

// A key pressed and released with code, as a keyboard gives it.
void pressAndRelease(QWidget *receiver, int code)
{
    // Media keys have no text, which QTest's key helpers insist on.
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        // sendEvent() delivers before it returns, so the commands of the key can be read right
        // after. The press matters on the desktop, where a release without one does nothing.
        QKeyEvent event(type, code, Qt::NoModifier);
        QApplication::sendEvent(receiver, &event);
    }
}

} // namespace

void TestKeyMap::keyMap_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<int>("menuMode");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("command");

    // The handset gets its own codes; a desktop keyboard gives Qt's, which the handset window
    // gets as the handset's. Only the desktop adds what the player shows.
    for (const bool desktop : {false, true}) {
        const char *mode = desktop ? "desktop" : "handset";
        for (const KeyCommand &row : keyCommands) {
            if (desktop && isDesktopKey(row.key))
                continue;
            // The table holds handset codes. The desktop rows send the matching Qt code, so they
            // test the conversion back as well as the command.
            const int key = desktop ? KeyCodes::toQt(row.key) : row.key;
            // Each key gets two rows, since the same key can mean something else with the menu
            // open: Left seeks in plain mode and moves in the menu otherwise.
            QTest::addRow("%s in plain mode, %s", row.name, mode)
                << desktop << 0 << key << keyBytes(row, false, desktop);
            QTest::addRow("%s in menu mode, %s", row.name, mode)
                << desktop << 1 << key << keyBytes(row, true, desktop);
        }
    }
}

void TestKeyMap::keyMap()
{
    QFETCH(bool, desktop);
    QFETCH(int, menuMode);
    QFETCH(int, key);
    QFETCH(QByteArray, command);

    // The open menu is recorded in a different place in each mode: in the player object on the
    // desktop, in RunState on the handset. On the desktop menu_mode therefore stays 0, so a window
    // that read it by mistake would fail the menu rows.
    if (desktop) {
        useDesktopWindow();
        setDesktopState(false, menuMode != 0);
    }
    m_run->menu_mode = desktop ? 0 : menuMode;
    pressAndRelease(m_window, key);
    QCOMPARE(readChannel(), command);
}

// A key the program's map has and the tests' tables lack would go untested: each key of the map
// has one row in the map and an expectation there (a handset row that sends something, or any
// row of the desktop's table).
void TestKeyMap::everyKeyOfTheMapIsExpected_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("desktopOnly");
    for (const KeyMap::Key &row : KeyMap::all()) {
        QTest::addRow("%s key %x", row.desktopOnly ? "desktop" : "handset", unsigned(row.key))
            << row.key << row.desktopOnly;
    }
}

void TestKeyMap::everyKeyOfTheMapIsExpected()
{
    QFETCH(int, key);
    QFETCH(bool, desktopOnly);
    const auto &map = KeyMap::all();
    // Exactly one: a second entry for the same key would make its meaning depend on which one a
    // search meets first.
    QCOMPARE(std::count_if(map.begin(), map.end(),
                           [key](const KeyMap::Key &row) { return row.key == key; }),
             1);
    bool expected = false;
    // A key marked as desktop-only cannot be vouched for by the handset table. An entry there with
    // an empty plain command does not count either, as it would expect nothing to be sent.
    if (!desktopOnly) {
        for (const KeyCommand &row : keyCommands)
            expected = expected || (row.key == key && *row.plain);
    }
    for (const DesktopKeyCommand &row : desktopKeyCommands)
        expected = expected || row.key == key;
    QVERIFY2(expected, "no row for this key in KeyCommands.h");
}

void TestKeyMap::desktopKeysAreConverted_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("Return") << int(Qt::Key_Return) << QByteArray("pause\n");
    // Return and Enter are separate keys here with separate commands, so a conversion that merged
    // the two would fail one of these rows.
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
    // Sent to the handset window, which acts on the release alone; no press is needed, unlike on
    // the desktop.
    QTest::keyRelease(m_window, Qt::Key(qtKey));
    QCOMPARE(readChannel(), command);
}

void TestKeyMap::everyReleaseIsTracedAndConsumed_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("trace");
    // The trace gives the handset code in hex with no prefix or padding, so 0x41 is printed as 41.
    // It appears for keys without a command too.
    QTest::newRow("mapped Left") << HandsetKey::Left << QByteArray("KEY: 1012\n");
    QTest::newRow("unmapped A") << 0x41 << QByteArray("KEY: 41\n");
    QTest::newRow("unmapped F35") << HandsetKey::F35 << QByteArray("KEY: 1052\n");
    QTest::newRow("mapped F11, hex letter in lower case")
        << HandsetKey::F11 << QByteArray("KEY: 103a\n");
}

void TestKeyMap::everyReleaseIsTracedAndConsumed()
{
    QFETCH(int, key);
    QFETCH(QByteArray, trace);
    QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier);
    StdoutCapture capture;
    // Calling the filter directly shows its return value: true means the event goes no further,
    // even for an unmapped key.
    const bool consumed = m_window->eventFilter(m_window, &event);
    QCOMPARE(capture.text(), trace);
    QVERIFY(consumed);
}

void TestKeyMap::pressesReachTheBaseFilter()
{
    QKeyEvent press(QEvent::KeyPress, HandsetKey::Left, Qt::NoModifier);
    StdoutCapture capture;
    // False lets the press travel on. It is neither traced nor turned into a command, so a key
    // pressed and released acts once.
    QVERIFY(!m_window->eventFilter(m_window, &press));
    QCOMPARE(capture.text(), QByteArray());
    QCOMPARE(readChannel(), QByteArray());
}

void TestKeyMap::toggles()
{
    // The record goes 0, 1, 0 while the command is the same both times: the player toggles by
    // itself, and the record has to keep step with it.
    release(m_window, HandsetKey::Return);
    QCOMPARE(m_run->paused, 1);
    release(m_window, HandsetKey::Return);
    QCOMPARE(m_run->paused, 0);
    QCOMPARE(readChannel(), QByteArray("pause\npause\n"));

    release(m_window, HandsetKey::F1);
    QCOMPARE(m_run->menu_mode, 1);
    // Left is released once with the menu open and once after it is hidden; the bytes below must
    // show a menu move first and a seek second.
    release(m_window, HandsetKey::Left);
    release(m_window, HandsetKey::F1);
    QCOMPARE(m_run->menu_mode, 0);
    release(m_window, HandsetKey::Left);
    QCOMPARE(readChannel(), QByteArray("pausing_keep menu main\npausing_keep menu down\n"
                                       "pausing_keep menu hide\npausing_keep seek -60\n"));
}

void TestKeyMap::focusOutPausesOnce()
{
    QFocusEvent focusOut(QEvent::FocusOut);
    StdoutCapture capture;
    m_window->eventFilter(m_window, &focusOut);
    QCOMPARE(m_run->paused, 1);
    // The second loss is traced but sends nothing, because the record already says paused. Another
    // pause command would toggle the player back to playing.
    m_window->eventFilter(m_window, &focusOut);
    QCOMPARE(capture.text(), QByteArray("FOCUS LOST\nFOCUS LOST\n"));
    QCOMPARE(readChannel(), QByteArray("pausing_keep pause\n"));

    release(m_window, HandsetKey::Return);
    QCOMPARE(m_run->paused, 0);
    QCOMPARE(readChannel(), QByteArray("pause\n"));
}

void TestKeyMap::quitKeyRunsTheExitSequence()
{
    // A real process stands for the player, so the test can see it die and not just that a signal
    // was asked for.
    QProcess player;
    player.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(player.waitForStarted());
    m_run->pid = int(player.processId());

    QVERIFY(quitsWithin([this] { release(m_window, HandsetKey::F2); }));

    QCOMPARE(standinLog(), QStringList{QStringLiteral("busybox killall -SIGKILL mplayer")});
    QCOMPARE(readChannel(), QByteArray("quit\n"));
    char byte;
    // Reading gives 0 only when no write end is left open; an open but empty pipe would give -1
    // here.
    QCOMPARE(::read(m_readEnd, &byte, 1), ssize_t(0)); // the channel is closed
    QCOMPARE(m_run->mfd, -1);
    QVERIFY(player.waitForFinished(5000));
    // Qt reports a process ended by a signal as CrashExit, which tells the kill from a sleep that
    // ran out by itself.
    QCOMPARE(player.exitStatus(), QProcess::CrashExit);
    QCOMPARE(killCalls.front().pid, m_run->pid);
    QCOMPARE(killCalls.front().sig, SIGKILL);
}

void TestKeyMap::quitKeyWithoutChannelDoesNothing()
{
    ::close(m_run->mfd);
    m_run->mfd = -1;
    // A positive number, so that a kill sent without looking at the channel would show up in
    // killCalls.
    m_run->pid = 4242;
    QKeyEvent event(QEvent::KeyRelease, HandsetKey::F2, Qt::NoModifier);
    // The key is still consumed, although nothing comes of it.
    QVERIFY(m_window->eventFilter(m_window, &event));
    // The empty action starts nothing; this waits 200 ms for an exit that the key above might have
    // set off.
    QVERIFY(!quitsWithin([] {}, 200));
    QVERIFY(standinLog().isEmpty());
    QVERIFY(killCalls.empty());
}

void TestKeyMap::clockIsRestoredAtQuit()
{
    m_run->maxCPU = true;
    QVERIFY(quitsWithin([this] { release(m_window, HandsetKey::F2); }));
    // The order counts: the clock is given back before the players are killed.
    QCOMPARE(standinLog(), (QStringList{QStringLiteral("pmtool -d 1"),
                                        QStringLiteral("busybox killall -SIGKILL mplayer")}));
    QVERIFY(!m_run->maxCPU);
    // A second release of the light and clock does nothing more.
    m_window->lightOff();
    QCOMPARE(standinLog().size(), 2);
}

void TestKeyMap::failedWriteEndsTheRun()
{
    QProcess player;
    player.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    QVERIFY(player.waitForStarted());
    m_run->pid = int(player.processId());
    ::close(m_readEnd); // the player has gone
    // cleanup() closes m_readEnd in any case, so it needs an open descriptor of its own again; the
    // old number might belong to something else by then.
    m_readEnd = ::open("/dev/null", O_RDONLY);
    const int channel = m_run->mfd;

    QVERIFY(quitsWithin([this] { release(m_window, HandsetKey::Return); }));
    QCOMPARE(m_run->paused, 1); // the toggle flipped before the failure was seen
    // Unlike the quit key, a failed write leaves the channel open, and cleanup() closes it.
    QCOMPARE(m_run->mfd, channel);
    QVERIFY(player.waitForFinished(5000));
    QCOMPARE(killCalls.size(), size_t(1));
    QCOMPARE(killCalls.front().pid, m_run->pid);
    // No killall on this path: the one signal to the known pid is all that is sent.
    QVERIFY(standinLog().isEmpty());
}

void TestKeyMap::noSignalWithoutAPlayer_data()
{
    // To kill(), 0 means the caller's whole process group and -1 every process it may signal.
    // Passing on either as the player's pid would hit the test itself, so no call may be made.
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
    m_run->pid = playerPid;
    if (!channelOpen) {
        ::close(m_readEnd);
        m_readEnd = ::open("/dev/null", O_RDONLY);
    }
    QVERIFY(quitsWithin([this, channelOpen] {
        // With the reader gone, a key that writes a command is enough to end the run by the
        // failure path; the quit key tests the other one.
        release(m_window, channelOpen ? HandsetKey::F2 : HandsetKey::Left);
    }));
    QVERIFY(killCalls.empty());
}

void TestKeyMap::failedWriteGivesBackLightAndClock()
{
    m_run->maxCPU = true;
    ::close(m_readEnd); // the player has gone
    m_readEnd = ::open("/dev/null", O_RDONLY);
    QVERIFY(quitsWithin([this] { release(m_window, HandsetKey::Left); }));
    // The clock command stands alone: the quit key's killall must not follow it here.
    QCOMPARE(standinLog(), QStringList{QStringLiteral("pmtool -d 1")});
    QVERIFY(!m_run->maxCPU);
}

void TestKeyMap::nothingIsWrittenOnceTheRunEnds_data()
{
    QTest::addColumn<bool>("byQuitKey"); // else by a failed write
    QTest::newRow("after the quit key") << true;
    QTest::newRow("after a failed write") << false;
}

void TestKeyMap::nothingIsWrittenOnceTheRunEnds()
{
    QFETCH(bool, byQuitKey);
    if (byQuitKey) {
        QVERIFY(quitsWithin([this] { release(m_window, HandsetKey::F2); }));
        QCOMPARE(readChannel(), QByteArray("quit\n"));
    } else {
        // A channel whose reader is gone, kept open to see what would still be written.
        int pfd[2];
        // A second pipe with its reader closed makes the write fail, while the pipe from init()
        // stays whole for the checks below.
        QVERIFY(::pipe2(pfd, O_NONBLOCK | O_CLOEXEC) == 0);
        ::close(pfd[0]);
        const int spare = m_run->mfd;
        m_run->mfd = pfd[1];
        QVERIFY(quitsWithin([this] { release(m_window, HandsetKey::Down); }));
        ::close(m_run->mfd);
        // The working channel is put back, so the silence checked below comes from the run having
        // ended and not from a channel that cannot carry anything.
        m_run->mfd = spare;
    }
    // Taken after the first ending, whichever it was, so the comparisons below show only what the
    // late events add.
    const size_t signalsSent = killCalls.size();
    const QStringList commands = standinLog();

    // The window's own closing loses the focus; keys may still arrive before the loop ends.
    QFocusEvent focusOut(QEvent::FocusOut);
    m_window->eventFilter(m_window, &focusOut);
    release(m_window, HandsetKey::Up);
    release(m_window, HandsetKey::F2);
    QCOMPARE(readChannel(), QByteArray());
    QCOMPARE(killCalls.size(), signalsSent);
    QCOMPARE(standinLog(), commands);
    QVERIFY(!quitsWithin([] {}, 200)); // no second ending either
}

void TestKeyMap::desktopKeys_data()
{
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<int>("pausedBefore");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("endsRun");

    // The table holds handset codes, turned into Qt's for sending; a row whose bytes are the quit
    // command is the one expected to end the run.
    for (const DesktopKeyCommand &row : desktopKeyCommands) {
        const QByteArray bytes(row.bytes);
        QTest::newRow(row.name) << KeyCodes::toQt(row.key) << int(row.pausedBefore) << bytes
                                << (bytes == "quit\n");
    }
}

void TestKeyMap::desktopKeys()
{
    QFETCH(int, qtKey);
    QFETCH(int, pausedBefore);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, endsRun);

    useDesktopWindow();
    setDesktopState(pausedBefore != 0, false);
    // A key that should end the run gets up to 10 seconds for it. For the others the whole 300 ms
    // pass, as proof that no exit comes.
    const bool ended =
        quitsWithin([this, qtKey] { pressAndRelease(m_window, qtKey); }, endsRun ? 10000 : 300);
    QCOMPARE(ended, endsRun);
    QCOMPARE(readChannel(), bytes);
    // The desktop ends nothing but its own player: no shell command.
    QVERIFY(standinLog().isEmpty());
}

void TestKeyMap::desktopReleaseWithoutPressDoesNothing()
{
    useDesktopWindow();
    StdoutCapture capture;
    // The window never saw this key go down, so the release is neither traced nor sent. The Down
    // key after it, pressed and released here, works as usual and gives the single trace line.
    QTest::keyRelease(m_window, Qt::Key_Return); // pressed in the browser
    QTest::keyPress(m_window, Qt::Key_Down);
    QTest::keyRelease(m_window, Qt::Key_Down);
    QCOMPARE(capture.text(), QByteArray("KEY: 1015\n"));
    QCOMPARE(readChannel(), QByteArray("pausing_keep seek +10\n") + OnScreen::Position);
    QVERIFY(!m_player->paused());
}

void TestKeyMap::desktopKeysFromAnyWidgetOfTheWindow_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<int>("qtKey");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("trace");

    // The keyboard focus may sit on the video area, or on no widget of the window at all.
    for (const char *receiver : {"video area", "desktop window"}) {
        const QString name = QString::fromLatin1(receiver);
        QTest::addRow("Right to the %s", receiver)
            << name << int(Qt::Key_Right)
            << QByteArray("pausing_keep seek +60\n") + OnScreen::Position
            << QByteArray("KEY: 1014\n");
        QTest::addRow("Return to the %s", receiver)
            << name << int(Qt::Key_Return) << QByteArray(PauseAndShow) << QByteArray("KEY: 1004\n");
        QTest::addRow("F9 to the %s", receiver)
            << name << int(Qt::Key_F9)
            << QByteArray("pausing_keep seek -600\n") + OnScreen::Position
            << QByteArray("KEY: 1038\n");
        QTest::addRow("digit 1 to the %s", receiver)
            << name << int(Qt::Key_1) << QByteArray("pausing_keep sub_delay -0.1\n")
            << QByteArray("KEY: 31\n");
    }
}

void TestKeyMap::desktopKeysFromAnyWidgetOfTheWindow()
{
    QFETCH(QString, receiver);
    QFETCH(int, qtKey);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, trace);

    useDesktopWindow();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window->window()));
    // The two branches have different pointer types, and the cast gives them QWidget in common.
    QWidget *target = receiver == QLatin1String("video area")
                          ? m_window->getContentWidget()
                          : static_cast<QWidget *>(DesktopHost::existing());
    // If the target were the playback window itself, the test would show nothing about keys that
    // arrive elsewhere.
    QVERIFY(target && target != m_window);
    StdoutCapture capture;
    pressAndRelease(target, qtKey);
    // One trace line also proves that the key acted once, though the event may pass several
    // widgets on its way.
    QCOMPARE(capture.text(), trace);
    QCOMPARE(readChannel(), bytes);
}

void TestKeyMap::droppedCommandsChangeNoRecord_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("line"); // the line that each command of the key begins with

    for (const bool desktop : {false, true}) {
        const char *mode = desktop ? "desktop" : "handset";
        QTest::addRow("the pause key, %s", mode)
            << desktop << int(HandsetKey::Return) << QByteArray("pause");
        QTest::addRow("the menu key, %s", mode)
            << desktop << int(HandsetKey::F1) << QByteArray("pausing_keep menu");
    }
}

// A player that does not read: what the channel's queue cannot take is dropped, and a toggle
// whose command was dropped leaves our record as the player has it, whatever comes after.
void TestKeyMap::droppedCommandsChangeNoRecord()
{
    QFETCH(bool, desktop);
    QFETCH(int, key);
    QFETCH(QByteArray, line);

    if (desktop)
        useDesktopWindow();
    ::fcntl(m_run->mfd, F_SETFL, ::fcntl(m_run->mfd, F_GETFL) | O_NONBLOCK);
    // Fills the pipe with bare newlines until it takes no more, so the commands that follow have
    // to wait in the queue. The newlines become empty lines when the bytes are split and match no
    // command.
    while (::write(m_run->mfd, "\n", 1) > 0) {
    }
    // An odd number, more than the queue holds, as the media player interface asks for them.
    for (int i = 0; i < 3 * SlaveChannel::QueueLimit + 1; ++i)
        m_window->actAsKey(key);
    QByteArray bytes;
    // Reading makes room in the pipe and flush() moves queued commands into it, in turns until the
    // queue is empty. What the last flush wrote is still in the pipe, hence one more read after
    // the loop.
    do {
        bytes += readChannel();
        SlaveChannel::flush(*m_run);
    } while (SlaveChannel::pending() > 0);
    bytes += readChannel();

    qsizetype sent = 0;
    // The beginning "pause" does not match "pausing_keep", so the on-screen texts that go with a
    // pause on the desktop are not counted as toggles.
    for (const QByteArray &each : bytes.split('\n'))
        sent += each.startsWith(line) ? 1 : 0;
    QCOMPARE(sent, qsizetype(SlaveChannel::QueueLimit));
    const bool menuKey = key == int(HandsetKey::F1);
    const bool record = desktop ? (menuKey ? m_player->menuOpen() : m_player->paused())
                                : (menuKey ? m_run->menu_mode : m_run->paused) != 0;
    // An odd number of toggles leaves the state on. With a queue of 4 there would be 13 key
    // actions and 4 commands sent, so the record must be off; counting the dropped ones as well
    // would leave it on. The two numbers differ in parity for a queue of any length.
    QCOMPARE(record, sent % 2 == 1);
}

void TestKeyMap::pauseRecordFollowsThePlayer_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QList<int>>("keys"); // released first
    // Then what the player says: paused (1) or not (0), or Later: a while passes.
    QTest::addColumn<QList<int>>("reports");
    QTest::addColumn<int>("expected");

    const int step = HandsetKey::F3;
    const int pause = HandsetKey::Return;
    using Keys = QList<int>;
    using Reports = QList<int>;
    // The handset keeps its own record: a frame step changes nothing of it.
    QTest::newRow("handset: a frame step") << false << Keys{step} << Reports{} << 0;
    // A frame step leaves the player paused, and on the desktop the record follows without a word
    // from the player.
    QTest::newRow("desktop: a frame step leaves it paused") << true << Keys{step} << Reports{} << 1;
    QTest::newRow("desktop: the player paused by itself") << true << Keys{} << Reports{true} << 1;
    QTest::newRow("desktop: and plays on by itself") << true << Keys{} << Reports{true, false} << 0;
    // What the player said before it read our command is older news.
    QTest::newRow("desktop: playing, said before the pause")
        << true << Keys{pause} << Reports{false} << 1;
    QTest::newRow("desktop: paused, said before playing on")
        << true << Keys{pause, pause} << Reports{true} << 0;
    QTest::newRow("desktop: after the pause is heard, its word counts")
        << true << Keys{pause} << Reports{true, false} << 0;
    QTest::newRow("desktop: a frame step, then a late word of playing")
        << true << Keys{step} << Reports{false, true} << 1;
    // A step of a player already paused says nothing new: its own play later counts all the
    // same.
    QTest::newRow("desktop: a step that says nothing, then the player plays by itself")
        << true << Keys{step} << Reports{Later, false} << 0;
}

void TestKeyMap::pauseRecordFollowsThePlayer()
{
    QFETCH(bool, desktop);
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, reports);
    QFETCH(int, expected);

    if (desktop)
        useDesktopWindow();
    for (const int key : keys)
        m_window->actAsKey(key);
    // The rows ask for this: a report against the last command is ignored until the player has
    // confirmed that command or StaleMs has passed. After one pause, "playing" alone leaves 1, but
    // "paused" and then "playing" gives 0; after a step and a wait, "playing" gives 0 at once.
    for (const int report : reports) {
        if (report == Later)
            QTest::qWait(MPlayerSlave::StaleMs + 100);
        else
            m_player->reported(report != 0);
    }
    // The state is kept in the player object on the desktop and in RunState on the handset.
    QCOMPARE(desktop ? int(m_player->paused()) : m_run->paused, expected);
}

void TestKeyMap::pausedPlayerIsAskedWhereItStands_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("queries"); // how many times the player is asked for its position

    using Keys = QList<int>;
    QTest::newRow("a pause") << Keys{HandsetKey::Return} << 1;
    // The one query belongs to the first Return, which pauses; the second resumes and adds none.
    QTest::newRow("playing on: not asked") << Keys{HandsetKey::Return, HandsetKey::Return} << 1;
    QTest::newRow("a frame step") << Keys{HandsetKey::F3} << 1;
    // One query for the pause and one for the seek, since the player still stands still after it.
    QTest::newRow("a seek while paused") << Keys{HandsetKey::Return, HandsetKey::Down} << 2;
    QTest::newRow("a seek while playing: not asked") << Keys{HandsetKey::Down} << 0;
}

// While paused the status line can be a frame behind: the desktop asks the player itself,
// with a query that changes nothing it does.
void TestKeyMap::pausedPlayerIsAskedWhereItStands()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, queries);

    useDesktopWindow();
    for (const int key : keys)
        m_window->actAsKey(key);
    QByteArray bytes;
    char buffer[4096];
    ssize_t got;
    // Reads the pipe directly, because readChannel() would take out the very queries counted here.
    while ((got = ::read(m_readEnd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, int(got));
    QCOMPARE(int(bytes.count("pausing_keep_force get_property time_pos\n")), queries);
}

void TestKeyMap::pauseShowsWhereThePlayerStands_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QByteArray>("shown");

    // A status line as the player prints it, ended by a carriage return. Its 65.3 seconds are
    // shown as 1:05, and the length of 3725 seconds as 1:02:05, which is 3600 + 2 × 60 + 5.
    const QByteArray status = "V:  65.3   5/  5 ??% ??% ??,?% 0 0 \x1b[J\r";
    QTest::newRow("position and length") << "ID_LENGTH=3725.00\nStarting playback...\n" + status
                                         << QByteArray("\"Paused 1:05 / 1:02:05\"");
    QTest::newRow("no length") << "Starting playback...\n" + status
                               << QByteArray("\"Paused 1:05\"");
    // With neither position nor length known, the text is the bare word, without a made-up 0:00.
    QTest::newRow("nothing said yet") << QByteArray() << QByteArray("\"Paused\"");
}

// The pause's text stays on the picture for as long as the pause, with where it stands.
void TestKeyMap::pauseShowsWhereThePlayerStands()
{
    QFETCH(QByteArray, output);
    QFETCH(QByteArray, shown);

    useDesktopWindow();
    PlayerOutput heard;
    QVERIFY(heard.open({}));
    QCOMPARE(::write(heard.playerEnd(), output.constData(), size_t(output.size())),
             ssize_t(output.size()));
    // Takes in the written output at once, so the position and length are known before the first
    // key.
    heard.readNow();
    m_player = std::make_unique<MPlayerSlave>(*m_run, &heard);
    // Must follow the line above directly: assigning m_player destroyed the player that
    // useDesktopWindow() had given to the window.
    m_window->setPlayer(m_player.get());
    m_window->actAsKey(HandsetKey::Return);
    // osd_show_text takes its duration in milliseconds, so 86400000 is 24 hours.
    QCOMPARE(readChannel(), "pause\npausing_keep osd_show_text " + shown + " 86400000\n");
    m_window->actAsKey(HandsetKey::Return);
    // Playing on has to replace that long text itself, which the progress display does.
    QCOMPARE(readChannel(), QByteArray("pause\nosd_show_progression\n"));
    // The player points to heard, a local that goes at the end of this function before cleanup()
    // runs. So the window lets go of the player first, and then the player is destroyed.
    m_window->setPlayer(nullptr);
    m_player.reset();
}

// The player's levels run 0 to 3, and 0 would hide even a seek's bar: the key cycles through
// the three that show it, and the next file of the run starts at the level chosen.
void TestKeyMap::timeDisplayCyclesAndLastsForTheRun()
{
    useDesktopWindow();
    QByteArray sent;
    // Four presses are one more than the cycle is long: starting from level 1 they give 2, 3, 1
    // and 2 again, which shows the wrap past 0.
    for (int i = 0; i < 4; ++i) {
        pressAndRelease(m_window, Qt::Key_O);
        sent += readChannel();
    }
    QCOMPARE(sent, QByteArray("pausing_keep osd 2\npausing_keep osd 3\npausing_keep osd 1\n"
                              "pausing_keep osd 2\n"));
    QCOMPARE(m_player->timeDisplay(), TimeDisplay::Time);

    // The player's level in a window of its own; in ours the window shows the time, and the
    // player shows nothing of its own over the picture.
    const auto optionsFor = [](quint64 videoWindow, TimeDisplay level) {
        const std::vector<QByteArray> list = MPlayerSlave::options(videoWindow, "/s/", 0, level);
        // The value is the list entry after the option's name. An empty result means that the
        // option is not passed at all, which differs from passing 0.
        const auto at = std::find(list.begin(), list.end(), QByteArray("-osdlevel"));
        return at == list.end() || at + 1 == list.end() ? QByteArray() : *(at + 1);
    };
    // Window 0 stands for the player's own window, where Off adds no option; for a window of ours
    // the level is 0 whatever was chosen.
    QCOMPARE(optionsFor(0, TimeDisplay::Off), QByteArray());
    QCOMPARE(optionsFor(0, TimeDisplay::TimeAndLength), QByteArray("3"));
    QCOMPARE(optionsFor(1, TimeDisplay::Off), QByteArray("0"));
    QCOMPARE(optionsFor(1, TimeDisplay::TimeAndLength), QByteArray("0"));
}

void TestKeyMap::inOurWindowTheStripShowsWhatKeysDo_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QByteArray>("sent"); // the commands, without the queries
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("bar");

    QTest::newRow("nothing yet") << QList<int>{} << QByteArray() << QString() << false;
    QTest::newRow("Space pauses") << QList<int>{Qt::Key_Space} << QByteArray("pause\n")
                                  << "Paused 1:05 / 2:00" << false;
    QTest::newRow("Space plays on") << QList<int>{Qt::Key_Space, Qt::Key_Space}
                                    << QByteArray("pause\npause\n") << "1:05 / 2:00" << true;
    QTest::newRow("a seek") << QList<int>{Qt::Key_Down} << QByteArray("pausing_keep seek +10\n")
                            << "1:05 / 2:00" << true;
    QTest::newRow("a seek while paused")
        << QList<int>{Qt::Key_Space, Qt::Key_Down} << QByteArray("pause\npausing_keep seek +10\n")
        << "Paused 1:05 / 2:00" << true;
    // The 50% is what the player reported in the output below, not a figure worked out from the
    // key.
    QTest::newRow("the volume") << QList<int>{Qt::Key_PageDown}
                                << QByteArray("pausing_keep volume 1\n") << "Volume 50%" << false;
    // In our own window the key sends no command; the strip steps from nothing to the time, then
    // to time and length, and back to nothing.
    QTest::newRow("o: the time") << QList<int>{Qt::Key_O} << QByteArray() << "1:05" << false;
    QTest::newRow("o twice: the time and the length")
        << QList<int>{Qt::Key_O, Qt::Key_O} << QByteArray() << "1:05 / 2:00" << false;
    QTest::newRow("o three times: nothing")
        << QList<int>{Qt::Key_O, Qt::Key_O, Qt::Key_O} << QByteArray() << QString() << false;
}

// The player is told the commands alone; the strip under the picture says what they did.
void TestKeyMap::inOurWindowTheStripShowsWhatKeysDo()
{
    QFETCH(QList<int>, keys);
    QFETCH(QByteArray, sent);
    QFETCH(QString, shown);
    QFETCH(bool, bar);

    useDesktopWindow();
    PlayerOutput heard;
    QVERIFY(heard.open({}));
    // Supplies all the strip can show: 120 seconds of length give 2:00, 65.3 seconds of position
    // give 1:05, and the volume is 50.
    const QByteArray output = "ID_LENGTH=120.00\nStarting playback...\nANS_volume=50.0\n"
                              "V:  65.3   5/  5 ??% ??% ??,?% 0 0 \x1b[J\r";
    QCOMPARE(::write(heard.playerEnd(), output.constData(), size_t(output.size())),
             ssize_t(output.size()));
    heard.readNow();
    // Starts at Off, so the number of o presses in a row decides the level that the strip ends at.
    m_player = std::make_unique<MPlayerSlave>(*m_run, &heard, TimeDisplay::Off,
                                              MPlayerSlave::Display::InOurWindow);
    m_window->setPlayer(m_player.get());
    const StatusStrip *strip = m_window->findChild<StatusStrip *>();
    QVERIFY(strip);
    QByteArray written;
    for (const int key : keys) {
        pressAndRelease(m_window, key);
        // Read after each key, so the bytes of a row add up in the order of its keys.
        written += readChannel();
    }
    // What is left of the questions to the player goes too: they feed the strip and are no
    // commands of the keys.
    for (const QByteArrayView query :
         {PlayerReport::PositionQuery, PlayerReport::VolumeQuery, PlayerReport::LengthQuery})
        written.replace(query.toByteArray(), "");
    QCOMPARE(written, sent);
    QCOMPARE(strip->line().text, shown);
    // The bar is checked apart from the text, since the same times can stand with it, after a
    // seek, or without it, after the o key.
    QCOMPARE(strip->line().bar.has_value(), bar);
    // As in pauseShowsWhereThePlayerStands(), window and player must let go before heard goes out
    // of scope.
    m_window->setPlayer(nullptr);
    m_player.reset();
}

int main(int argc, char **argv)
{
    // Written out because QTEST_MAIN would create a plain QApplication. The application object has
    // to exist before the first window and outlive the tests.
    ZApplication app(argc, argv);
    TestKeyMap test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keymap.moc"
