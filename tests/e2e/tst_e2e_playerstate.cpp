// SPDX-License-Identifier: GPL-2.0-or-later
// What the keys and the media player interface have the real player do, read from the player
// itself: its status line, which the desktop mode passes on to our standard output, says where
// the file is, and stands still while the player is paused. Keys go through XTEST to the window
// that the window manager manages, under openbox on a private X server; the media player
// interface is driven by playerctl on a session bus of the test's own, whose status must agree
// with the player. Every row runs from both starts: a file picked in the browser, and
// korvani FILE (one test function each, so that the two can run side by side).
//
// Flaky only through the timeouts on a heavily loaded machine; they are generous.
#include "KeyBindings.h"
#include "KorvaniRun.h"
#include "MediaClient.h"
#include "MediaClip.h"
#include "WindowManager.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <optional>

namespace {

constexpr int Patience = 60000;
// How long a row watches the position, and what it may move in that time.
constexpr int WatchMs = 2000;
constexpr double HeldWithin = 0.2;
constexpr double PlayedAtLeast = 1.2;
// A seek lands within this of where it was asked to, a key frame of the clip being 1 s apart.
constexpr double SeekWithin = 1.5;
constexpr double ClipSeconds = 300;
const QString BrowserTitle = QStringLiteral("Telvessa");
// A step that goes to playerctl rather than to the keyboard: playerctl_COMMAND[:ARGUMENT].
constexpr char PlayerctlStep[] = "playerctl_";
// A step that minimises the window, as its title bar's button does.
const QString MinimiseStep = QStringLiteral("minimise");

// The last position that the player's status line gave, if any.
std::optional<double> lastPosition(const QByteArray &output)
{
    static const QRegularExpression status(QStringLiteral("(?<![-\\w])V:\\s*(-?[0-9]+\\.[0-9]+)"));
    std::optional<double> position;
    const QString text = QString::fromLatin1(output.right(4096));
    for (auto it = status.globalMatch(text); it.hasNext();)
        position = it.next().captured(1).toDouble();
    return position;
}

QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class TestE2ePlayerState : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void keysActFromTheBrowser_data() { rows(); }
    void keysActFromTheBrowser() { check(true); }
    void keysActFromTheCommandLine_data() { rows(); }
    void keysActFromTheCommandLine() { check(false); }
    void resumesWhereItWasLeft_data();
    void resumesWhereItWasLeft();
    void mediaInterfaceFollowsThePlayer();

private:
    void rows();
    void check(bool fromBrowser);
    // Starts the program on the clip, picked in the browser or as korvani FILE, with the state
    // of the user in stateHome (empty: the run's own); returns the window once it plays, or "".
    QString startClip(KorvaniRun &run, bool fromBrowser, const QByteArray &bus,
                      const QString &stateHome = QString(), const QString &file = QString());
    // q, then F2 in the browser it went back to; the program ends with 0.
    void quitClip(KorvaniRun &run, bool fromBrowser, const QString &window);
    // Once the player has ended: F2 in the browser it went back to; the program ends with 0.
    void leaveBrowser(KorvaniRun &run, bool fromBrowser, const QString &window);
    // Types keys, hands a step that begins with PlayerctlStep to playerctl, and minimises
    // window for MinimiseStep.
    bool perform(const QStringList &steps, const QByteArray &bus, const QString &window);

    XServer m_x{QSize(1024, 768)};
    WindowManager m_wm;
    QTemporaryDir m_media;
    QString m_folder;
};

void TestE2ePlayerState::initTestCase()
{
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
    QVERIFY(m_wm.start(m_x.display(), Patience));
    QVERIFY(bindKeysyms(m_x.display(), {QStringLiteral("XF86AudioPlay")}));
    QVERIFY(m_media.isValid());
    // The user's own player settings: a picture through X11, no sound device.
    QVERIFY(QDir(m_media.path()).mkpath(QStringLiteral(".mplayer")));
    QFile config(m_media.filePath(QStringLiteral(".mplayer/config")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write("vo=x11\nao=null\n");
    config.close();
    // Small and long, with a key frame each second for seeks that land where they are asked.
    m_folder = m_media.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkpath(m_folder));
    const QString error =
        makeClip(m_folder + QStringLiteral("/clip.avi"),
                 QStringLiteral("testsrc=size=160x120:rate=10:duration=%1").arg(ClipSeconds),
                 {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-g"),
                  QStringLiteral("10"), QStringLiteral("-an")});
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestE2ePlayerState::rows()
{
    QTest::addColumn<QStringList>("before"); // typed first, then the position is taken
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("paused"); // what the player must be after the steps
    QTest::addColumn<double>("seek"); // how far the steps move it (NAN: not looked at)

    const auto row = [](const char *name, const char *before, const char *steps, bool paused,
                        double seek = NAN) {
        QTest::newRow(name) << words(before) << words(steps) << paused << seek;
    };
    row("the pause holds", "", "space", true);
    row("playing on plays", "", "space space", false);
    row("Return holds", "", "Return", true);
    row("Return again plays", "", "Return Return", false);
    row("a frame step pauses", "", "F3", true);
    row("a frame step while paused stays paused", "", "space F3", true);
    row("playing on after a frame step", "", "F3 space", false);
    row("Down while playing", "", "Down", false, 10);
    row("Down while paused", "space", "Down", true, 10);
    row("Up while paused", "space Right", "Up", true, -10);
    row("Right while paused", "space", "Right", true, 60);
    row("Left while paused stops at the start", "space", "Left", true, -1000);
    row("F9 while paused stops at the start", "space Right", "F9", true, -1000);
    row("F11 while paused stops at the end", "space", "F11", true, 1000);
    row("playing on after a seek while paused", "space Down", "space", false);
    row("a volume key while paused holds", "space", "Next", true);
    row("playing on after a volume key while paused", "space Next", "space", false);
    row("full screen keeps the pause", "space", "f", true);
    row("full screen keeps playing", "", "f", false);
    row("20 toggles end playing", "",
        "space space space space space space space space space "
        "space space space space space space space space space space space",
        false);
    row("21 toggles end paused", "",
        "space space space space space space space space space "
        "space space space space space space space space space space space space",
        true);
    row("the media Play plays on", "space", "XF86AudioPlay", false);
    row("PlayPause pauses", "", "playerctl_play-pause", true);
    row("PlayPause twice plays", "", "playerctl_play-pause playerctl_play-pause", false);
    row("Pause then Play plays", "", "playerctl_pause playerctl_play", false);
    row("Play after the pause key plays", "space", "playerctl_play", false);
    row("the pause key after Pause plays", "playerctl_pause", "space", false);
    row("a seek of the interface while paused", "space", "playerctl_position:10+", true, 10);
    row("minimising pauses", "", "minimise", true);
    row("Play after minimising plays", "minimise", "playerctl_play", false);
    // The first entry of the player's own menu pauses and plays on.
    row("the menu's pause pauses", "", "F1 F9 F1", true);
    row("the pause key after the menu's pause plays", "F1 F9 F1", "space", false);
}

bool TestE2ePlayerState::perform(const QStringList &steps, const QByteArray &bus,
                                 const QString &window)
{
    // Keys in a row go in one go, as fast as the X server takes them.
    QStringList keys;
    const XDoTool xdo(m_x.display());
    for (const QString &step : steps + QStringList{QString()}) {
        const bool toPlayerctl = step.startsWith(QLatin1String(PlayerctlStep));
        if (!step.isEmpty() && !toPlayerctl && step != MinimiseStep) {
            keys << step;
            continue;
        }
        if (!keys.isEmpty() && !xdo.key(keys))
            return false;
        keys.clear();
        if (toPlayerctl)
            playerctl(bus, step.mid(int(qstrlen(PlayerctlStep))).split(QLatin1Char(':')));
        else if (step == MinimiseStep && !xdo.minimise(window))
            return false;
    }
    return true;
}

QString TestE2ePlayerState::startClip(KorvaniRun &run, bool fromBrowser, const QByteArray &bus,
                                      const QString &stateHome, const QString &file)
{
    if (!run.installData())
        return QString();
    run.setPlayer(QStringLiteral(MPLAYER_BINARY));
    run.writeSettings("[Main]\nmaxCPU = false\n[Desktop]\nEnabled = true\n");
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    run.setEnv(QStringLiteral("HOME"), m_media.path());
    run.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(bus));
    if (!stateHome.isEmpty())
        run.setEnv(QStringLiteral("XDG_STATE_HOME"), stateHome);
    const QString clip = file.isEmpty() ? m_folder + QStringLiteral("/clip.avi") : file;
    run.start(fromBrowser ? QStringList{QStringLiteral("-d"), m_folder} : QStringList{clip});
    const QString window = m_wm.waitForNewWindow(run.processId(), {}, Patience);
    const XDoTool xdo(m_x.display());
    if (window.isEmpty() ||
        (fromBrowser &&
         (!QTest::qWaitFor([&] { return xdo.windowName(window) == BrowserTitle; }, Patience) ||
          !xdo.focus(window) || !xdo.key({QStringLiteral("Return")}))))
        return QString();
    if (!QTest::qWaitFor(
            [&] { return xdo.windowName(window) == QStringLiteral("clip.avi - Telvessa"); },
            Patience) ||
        !xdo.focus(window))
        return QString();
    return window;
}

void TestE2ePlayerState::quitClip(KorvaniRun &run, bool fromBrowser, const QString &window)
{
    const XDoTool xdo(m_x.display());
    // Back from a minimised window, as a click on its task bar entry brings it.
    QVERIFY(xdo.activate(window));
    QVERIFY(xdo.key({QStringLiteral("q")}));
    leaveBrowser(run, fromBrowser, window);
}

void TestE2ePlayerState::leaveBrowser(KorvaniRun &run, bool fromBrowser, const QString &window)
{
    const XDoTool xdo(m_x.display());
    if (fromBrowser) {
        QTRY_COMPARE_WITH_TIMEOUT(xdo.windowName(window), BrowserTitle, Patience);
        QVERIFY(xdo.key({QStringLiteral("F2")}));
    }
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitCode(), 0);
}

void TestE2ePlayerState::check(bool fromBrowser)
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, steps);
    QFETCH(bool, paused);
    QFETCH(double, seek);

    QProcess bus;
    const QByteArray address = startSessionBus(bus);
    QVERIFY(!address.isEmpty());
    const auto stopBus = qScopeGuard([&] {
        bus.kill();
        bus.waitForFinished(5000);
    });
    KorvaniRun run;
    const QString window = startClip(run, fromBrowser, address);
    QVERIFY(!window.isEmpty());
    const XDoTool xdo(m_x.display());
    // Playing for real, and the media player interface there.
    QTRY_VERIFY_WITH_TIMEOUT(lastPosition(run.standardOutput()).value_or(0) > 1.5, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(playerctl(address, {QStringLiteral("status")}),
                              QStringLiteral("Playing"), Patience);

    QVERIFY(perform(before, address, window));
    QTest::qWait(1000);
    const double start = lastPosition(run.standardOutput()).value_or(-1);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(perform(steps, address, window));

    // Settled, then watched: held within a frame or two, or moving on at its own pace.
    QTest::qWait(1000);
    const double first = lastPosition(run.standardOutput()).value_or(-1);
    const qint64 firstAt = clock.elapsed();
    QTest::qWait(WatchMs);
    const double last = lastPosition(run.standardOutput()).value_or(-1);
    const QString seen = QStringLiteral("from %1 to %2, then %3").arg(start).arg(first).arg(last);
    if (paused)
        QVERIFY2(std::abs(last - first) < HeldWithin, qPrintable(seen));
    else
        QVERIFY2(last - first >= PlayedAtLeast, qPrintable(seen));
    if (!std::isnan(seek)) {
        // Where the seek went, with the time played since when the player plays.
        const double played = paused ? 0 : double(firstAt) / 1000.0;
        const double expected = std::clamp(start + seek, 0.0, ClipSeconds) + played;
        QVERIFY2(std::abs(first - expected) < SeekWithin + (paused ? 0 : 0.5),
                 qPrintable(seen + QStringLiteral(", expected %1").arg(expected)));
    }
    QCOMPARE(playerctl(address, {QStringLiteral("status")}),
             paused ? QStringLiteral("Paused") : QStringLiteral("Playing"));

    quitClip(run, fromBrowser, window);
}

void TestE2ePlayerState::resumesWhereItWasLeft_data()
{
    QTest::addColumn<bool>("fromBrowser");
    QTest::newRow("picked in the browser") << true;
    QTest::newRow("korvani FILE") << false;
}

// Stopped at about 22 s, the file starts there again; played to its end, from its start.
void TestE2ePlayerState::resumesWhereItWasLeft()
{
    QFETCH(bool, fromBrowser);

    QTemporaryDir state;
    QVERIFY(state.isValid());
    QProcess bus;
    const QByteArray address = startSessionBus(bus);
    QVERIFY(!address.isEmpty());
    const auto stopBus = qScopeGuard([&] {
        bus.kill();
        bus.waitForFinished(5000);
    });
    // Each start: where the player began, between from and to; then the keys, and whether the
    // player then ends by itself (past the end) or is stopped with q.
    struct Start
    {
        double from, to;
        QStringList keys;
        double stopAfter; // seconds into the file before the stop; 0: at once
        bool endsItself;
    };
    const QList<Start> starts = {
        {0, 5, {QStringLiteral("Down"), QStringLiteral("Down")}, 20, false},
        {18, 1000, {QStringLiteral("F11")}, 0, true},
        {0, 5, {}, 0, false},
    };
    const XDoTool xdo(m_x.display());
    for (const Start &start : starts) {
        KorvaniRun run;
        const QString window = startClip(run, fromBrowser, address, state.path());
        QVERIFY(!window.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(lastPosition(run.standardOutput()).has_value(), Patience);
        const double began = *lastPosition(run.standardOutput());
        QVERIFY2(began >= start.from && began < start.to, qPrintable(QString::number(began)));
        if (!start.keys.isEmpty())
            QVERIFY(xdo.key(start.keys));
        QTRY_VERIFY_WITH_TIMEOUT(lastPosition(run.standardOutput()).value_or(0) > start.stopAfter,
                                 Patience);
        if (start.endsItself)
            leaveBrowser(run, fromBrowser, window);
        else
            quitClip(run, fromBrowser, window);
        if (QTest::currentTestFailed())
            return;
    }
}

namespace {

// The positions that the Seeked signal gave, in microseconds.
class SeekedSignals : public QObject
{
    Q_OBJECT

public:
    QList<qlonglong> positions;

public slots:
    void seeked(qlonglong position) { positions << position; }
};

} // namespace

// The media player interface as playerctl, a real client, sees it: where the file is, what it
// is, Seek and SetPosition with their Seeked signal, the volume, and OpenUri for a local file,
// whatever its name, where anything else is refused.
void TestE2ePlayerState::mediaInterfaceFollowsThePlayer()
{
    QProcess bus;
    const QByteArray address = startSessionBus(bus);
    QVERIFY(!address.isEmpty());
    const auto stopBus = qScopeGuard([&] {
        bus.kill();
        bus.waitForFinished(5000);
    });
    QDBusConnection listener =
        QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("listener"));
    const auto disconnect =
        qScopeGuard([] { QDBusConnection::disconnectFromBus(QStringLiteral("listener")); });
    SeekedSignals seeked;
    QVERIFY(listener.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"),
                             QStringLiteral("org.mpris.MediaPlayer2.Player"),
                             QStringLiteral("Seeked"), &seeked, SLOT(seeked(qlonglong))));
    // A name that must reach the player as a name: a dash first, quotes, a line end.
    const QString odd = m_media.filePath(QStringLiteral("-odd \"name\"\nhere.avi"));
    QVERIFY(QFile::exists(odd) || QFile::copy(m_folder + QStringLiteral("/clip.avi"), odd));
    // With sound, which has a volume, and tags.
    const QString sound = m_media.filePath(QStringLiteral("sound/clip.avi"));
    QVERIFY(QDir().mkpath(QFileInfo(sound).path()));
    const QString error =
        QFile::exists(sound)
            ? QString()
            : makeClip(sound,
                       QStringLiteral("testsrc=size=160x120:rate=10:duration=%1[out0];"
                                      "sine=duration=%1[out1]")
                           .arg(ClipSeconds),
                       {QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-g"),
                        QStringLiteral("10"), QStringLiteral("-c:a"), QStringLiteral("mp3"),
                        QStringLiteral("-metadata"), QStringLiteral("title=Harbour Lights"),
                        QStringLiteral("-metadata"), QStringLiteral("artist=Nobody")});
    QVERIFY2(error.isEmpty(), qPrintable(error));

    KorvaniRun run;
    const QString window = startClip(run, false, address, QString(), sound);
    QVERIFY(!window.isEmpty());
    const XDoTool xdo(m_x.display());
    QTRY_VERIFY_WITH_TIMEOUT(lastPosition(run.standardOutput()).value_or(0) > 1.5, Patience);
    const auto ctl = [&](const QStringList &args) { return playerctl(address, args); };
    const auto position = [&] { return lastPosition(run.standardOutput()).value_or(-1); };

    QVERIFY(std::abs(ctl({QStringLiteral("position")}).toDouble() - position()) < 1);
    // The length as the container gives it, to a tenth of a second.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::abs(ctl({QStringLiteral("metadata"), QStringLiteral("mpris:length")}).toDouble() -
                 ClipSeconds * 1e6) < 0.2e6,
        Patience);
    QCOMPARE(ctl({QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
             QStringLiteral("Harbour Lights"));
    QCOMPARE(ctl({QStringLiteral("metadata"), QStringLiteral("xesam:artist")}),
             QStringLiteral("Nobody"));
    QCOMPARE(ctl({QStringLiteral("metadata"), QStringLiteral("xesam:url")}),
             QStringLiteral("file://") + sound);

    ctl({QStringLiteral("position"), QStringLiteral("40")});
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(position() - 40) < SeekWithin, Patience);
    QTRY_VERIFY_WITH_TIMEOUT(!seeked.positions.isEmpty(), Patience);
    QVERIFY(std::abs(double(seeked.positions.last()) / 1e6 - 40) < SeekWithin);
    ctl({QStringLiteral("position"), QStringLiteral("10+")});
    QTRY_VERIFY_WITH_TIMEOUT(std::abs(position() - 50) < SeekWithin + 1, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(seeked.positions.size(), 2, Patience);

    ctl({QStringLiteral("volume"), QStringLiteral("0.5")});
    QTRY_COMPARE_WITH_TIMEOUT(ctl({QStringLiteral("volume")}).toDouble(), 0.5, Patience);
    // The player's own word of its volume.
    QTRY_VERIFY_WITH_TIMEOUT(run.standardOutput().contains("ANS_volume=50"), Patience);

    // Refused: it plays on as before.
    ctl({QStringLiteral("open"), QStringLiteral("http://localhost/clip.avi")});
    ctl({QStringLiteral("open"), QStringLiteral("file:///no/such/file.avi")});
    QTest::qWait(1000);
    QCOMPARE(xdo.windowName(window), QStringLiteral("clip.avi - Telvessa"));
    const QByteArray encoded = QUrl::fromLocalFile(odd).toEncoded();
    ctl({QStringLiteral("open"), QString::fromLatin1(encoded)});
    QTRY_COMPARE_WITH_TIMEOUT(xdo.windowName(window),
                              QFileInfo(odd).fileName() + QStringLiteral(" - Telvessa"), Patience);
    QTRY_VERIFY_WITH_TIMEOUT(run.standardOutput().count("Starting playback...") >= 2, Patience);
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("q")}));
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestE2ePlayerState)
#include "tst_e2e_playerstate.moc"
