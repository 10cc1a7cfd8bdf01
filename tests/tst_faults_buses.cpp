// SPDX-License-Identifier: GPL-2.0-or-later
// A run of the real program on a private X server (xcb, under openbox) while one of its buses
// hangs: the session bus or the system bus accepts and never answers, answers the
// authentication but not Hello, or lets the client log in and never answers after that. The other
// bus works and serves the stand-ins of the screen saver (session) and the power-profiles daemon
// (system), so that what the run holds there is seen given back. The player is the recording fake;
// keys go in through xdotool.
//
// A bus library waits 25 s for a reply before it gives up, so every wait here is well below
// that and well above what a run takes on a loaded machine: a run that waits for the hung bus
// misses them. Can be flaky only on a machine so loaded that a start takes longer than that.
#include "KorvaniRun.h"
#include "PrivateSystemBus.h"
#include "SilentBus.h"
#include "WindowManager.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

constexpr int Patience = 15000;
// What a run may take to answer, and to end on a termination signal, whatever hangs.
constexpr int HangBound = 3000;

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Starts program with args under env and waits for its "ready" line.
bool startService(QProcess &service, const QString &program, const QStringList &args,
                  const QProcessEnvironment &env)
{
    service.setProcessEnvironment(env);
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start(program, args);
    QByteArray out;
    while (!out.contains("ready\n") && service.waitForReadyRead(30000))
        out += service.readAllStandardOutput();
    return out == "ready\n";
}

// Leaves the desktop's browser, which comes back in the window once the player has ended:
// F2 until the program ends, since a key typed while the page changes may go unseen.
bool leaveBrowser(const XDoTool &xdo, const QString &window, KorvaniRun &run)
{
    const QDeadlineTimer deadline(Patience);
    do {
        if (!xdo.focus(window) || !xdo.key({QStringLiteral("F2")}))
            return false;
        if (run.waitForFinished(1000))
            return true;
    } while (!deadline.hasExpired());
    return false;
}

// A run of korvani FILE on the X server in the given mode, with the boost on, its session and
// system buses at the given addresses.
QString prepare(KorvaniRun &run, const QString &display, bool desktop, const QString &session,
                const QString &system)
{
    run.installData();
    run.writeSettings(QByteArray("[Main]\nAudio = *.mp3\nVideo = *.avi\nmaxCPU = true\n"
                                 "[Desktop]\nEnabled = ") +
                      (desktop ? "true\n" : "false\n"));
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), display);
    run.setEnv(QStringLiteral("HOME"), run.root());
    run.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session);
    run.setEnv(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), system);
    return run.makeFile(QStringLiteral("media/clip.avi"));
}

// Sends sig to the run: true when it ended within HangBound, in order (status 0) or as killed
// by sig, never by another signal such as an abort.
bool endsOnSignal(KorvaniRun &run, int sig)
{
    if (!run.stop(sig, HangBound))
        return false;
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() == 0 : run.exitCode() == sig;
}

// The handset's clock was raised and given back after.
bool clockGivenBack(const KorvaniRun &run)
{
    const QStringList log = run.logLines();
    const qsizetype raised = log.indexOf(QStringLiteral("pmtool -d 0"));
    return raised >= 0 && log.indexOf(QStringLiteral("pmtool -d 1"), raised) > raised;
}

void stop(QProcess &process)
{
    process.kill();
    process.waitForFinished(10000);
}

} // namespace

Q_DECLARE_METATYPE(SilentBus::Stall)

class TstFaultsBuses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hungBus_data();
    void hungBus();
    void outlastsTheBusLibrary();
    void stallAfterTheProbe_data();
    void stallAfterTheProbe();
    void outlastsAStallAfterTheProbe();
    void threadsThatCannotStart_data();
    void threadsThatCannotStart();
    void signalWhileSomethingHangs_data();
    void signalWhileSomethingHangs();

private:
    QTemporaryDir m_dir;
    XServer m_x;
    WindowManager m_wm;
    PrivateSystemBus m_system;
    QProcess m_screenSaver;
    QProcess m_powerProfiles;
};

void TstFaultsBuses::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
    QVERIFY(m_wm.start(m_x.display()));
    QVERIFY2(m_system.start(m_dir.path(), 30000), "dbus-daemon did not start");
}

// Fresh stand-ins for each row, so that their logs start empty and cookies count from 1.
void TstFaultsBuses::init()
{
    for (const char *log : {"screensaver", "power"})
        QFile::remove(m_dir.filePath(QLatin1String(log)));
    QVERIFY(startService(m_screenSaver, QStringLiteral(FAKE_SCREENSAVER),
                         {m_dir.filePath(QStringLiteral("screensaver"))},
                         QProcessEnvironment::systemEnvironment()));
    QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    system.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_system.address());
    QVERIFY(startService(m_powerProfiles, QStringLiteral(FAKE_POWERPROFILES),
                         {m_dir.filePath(QStringLiteral("power")), QStringLiteral("current")},
                         system));
}

void TstFaultsBuses::cleanup()
{
    stop(m_screenSaver);
    stop(m_powerProfiles);
    // The next row's stand-in needs the name free.
    QTRY_VERIFY_WITH_TIMEOUT(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                 QStringLiteral("org.freedesktop.ScreenSaver")),
                             30000);
}

void TstFaultsBuses::hungBus_data()
{
    QTest::addColumn<SilentBus::Stall>("stall");
    QTest::addColumn<bool>("systemBus"); // the system bus hangs, else the session bus
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("browser"); // picked in the browser, else korvani FILE

    const std::pair<SilentBus::Stall, const char *> stalls[] = {
        {SilentBus::Stall::AtOnce, "silent"},
        {SilentBus::Stall::AfterAuthentication, "Hello unanswered"},
        {SilentBus::Stall::AfterLogin, "login, then stall"}};
    for (const auto &[stall, stallName] : stalls) {
        for (bool systemBus : {false, true}) {
            for (bool desktop : {false, true}) {
                for (bool browser : {false, true}) {
                    QTest::addRow("%s %s bus, %s, %s", stallName, systemBus ? "system" : "session",
                                  desktop ? "desktop" : "handset",
                                  browser ? "browser pick" : "FILE")
                        << stall << systemBus << desktop << browser;
                }
            }
        }
    }
}

// The run shows its window and starts its player within a few seconds, takes its keys, ends
// with 0 on the quit key, and gives the clock and the light back where it had them.
void TstFaultsBuses::hungBus()
{
    QFETCH(SilentBus::Stall, stall);
    QFETCH(bool, systemBus);
    QFETCH(bool, desktop);
    QFETCH(bool, browser);

    SilentBus hung(m_dir.filePath(QStringLiteral("hung")), stall);
    QVERIFY(hung.isListening());
    KorvaniRun run;
    QVERIFY(run.installData());
    run.writeSettings(QByteArray("[Main]\nAudio = *.mp3\nVideo = *.avi\nmaxCPU = true\n"
                                 "[Desktop]\nEnabled = ") +
                      (desktop ? "true\n" : "false\n"));
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    run.setEnv(QStringLiteral("HOME"), run.root());
    run.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               systemBus ? qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS") : hung.address());
    run.setEnv(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
               systemBus ? hung.address() : m_system.address());
    const QString clip = run.makeFile(QStringLiteral("media/clip.avi"));
    run.start(browser ? QStringList{QStringLiteral("-d"), run.root() + QStringLiteral("/media")}
                      : QStringList{clip});

    const XDoTool xdo(m_x.display());
    QString window = m_wm.waitForNewWindow(run.processId(), {}, Patience);
    QVERIFY2(!window.isEmpty(), run.standardError().constData());
    if (browser) {
        QVERIFY(xdo.focus(window));
        QVERIFY(xdo.key({QStringLiteral("Return")}));
        // The handset's playback window is a window of its own; the desktop keeps its one.
        if (!desktop)
            window = m_wm.waitForNewWindow(run.processId(), {window}, Patience);
        QVERIFY(!window.isEmpty());
    }
    QVERIFY2(run.waitForLog(QStringLiteral("READY"), Patience), run.standardError().constData());
    QVERIFY(xdo.focus(window));
    // A key the window handles (seek, or the desktop's pause), then the quit key: back in the
    // desktop's browser, its own.
    const QByteArray command = desktop ? "pause\n" : "pausing_keep seek +60\n";
    QVERIFY(xdo.key(desktop ? QStringList{QStringLiteral("space"), QStringLiteral("q")}
                            : QStringList{QStringLiteral("Right"), QStringLiteral("F2")}));
    if (desktop && browser) {
        QTRY_VERIFY_WITH_TIMEOUT(run.playerInput().endsWith("quit\n"), Patience);
        QVERIFY2(leaveBrowser(xdo, window, run), run.standardError().constData());
    }
    QVERIFY2(run.waitForFinished(Patience), run.standardError().constData());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(hung.acceptedCount() > 0 || (systemBus && !desktop));
    // Under a window manager the handset's window may lose the focus once, which pauses.
    const QByteArray input = run.playerInput();
    QVERIFY2(input.contains(command) && input.endsWith("quit\n"), input.constData());

    // The clock: the handset's commands, or the desktop's hold where its bus works.
    const QStringList log = run.logLines();
    if (desktop) {
        QVERIFY(!log.contains(QStringLiteral("pmtool -d 0")));
        const QStringList held{
            QStringLiteral("HoldProfile performance Telvessa plays a file telvessa -> 1"),
            QStringLiteral("ReleaseProfile 1")};
        QCOMPARE(linesOf(m_dir.filePath(QStringLiteral("power"))),
                 systemBus ? QStringList() : held);
    } else {
        const qsizetype raised = log.indexOf(QStringLiteral("pmtool -d 0"));
        QVERIFY2(raised >= 0, qPrintable(log.join(QLatin1Char('\n'))));
        QVERIFY2(log.indexOf(QStringLiteral("pmtool -d 1"), raised) > raised,
                 qPrintable(log.join(QLatin1Char('\n'))));
        QVERIFY(linesOf(m_dir.filePath(QStringLiteral("power"))).isEmpty());
    }
    // The light, where the session bus works: held while the video played, then given back.
    const QStringList light = linesOf(m_dir.filePath(QStringLiteral("screensaver")));
    if (systemBus) {
        QCOMPARE(light.size(), 2);
        QVERIFY2(light.at(0).startsWith(QLatin1String("Inhibit Telvessa ")),
                 qPrintable(light.at(0)));
        QCOMPARE(light.at(1),
                 QStringLiteral("UnInhibit ") + light.at(0).section(QLatin1Char(' '), -1));
    } else {
        QCOMPARE(light, QStringList());
    }
}

// Both buses hang while a file picked in the browser plays for longer than the bus library
// waits for a reply (25 s): nothing in the program was waiting for either bus, so nothing gives
// up on one then, and the run goes on taking keys and ends as usual.
void TstFaultsBuses::outlastsTheBusLibrary()
{
    SilentBus session(m_dir.filePath(QStringLiteral("hung-session")),
                      SilentBus::Stall::AfterAuthentication);
    SilentBus system(m_dir.filePath(QStringLiteral("hung-system")),
                     SilentBus::Stall::AfterAuthentication);
    QVERIFY(session.isListening() && system.isListening());
    KorvaniRun run;
    QVERIFY(run.installData());
    run.writeSettings("[Main]\nVideo = *.avi\nmaxCPU = true\n[Desktop]\nEnabled = true\n");
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    run.setEnv(QStringLiteral("HOME"), run.root());
    run.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session.address());
    run.setEnv(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), system.address());
    run.makeFile(QStringLiteral("media/clip.avi"));
    run.start({QStringLiteral("-d"), run.root() + QStringLiteral("/media")});

    const XDoTool xdo(m_x.display());
    const QString window = m_wm.waitForNewWindow(run.processId(), {}, Patience);
    QVERIFY2(!window.isEmpty(), run.standardError().constData());
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("Return")}));
    QVERIFY2(run.waitForLog(QStringLiteral("READY"), Patience), run.standardError().constData());
    QTest::qWait(27000);
    QVERIFY2(processIsRunning(run.processId()), run.standardError().constData());
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("space"), QStringLiteral("q")}));
    QTRY_VERIFY_WITH_TIMEOUT(run.playerInput().endsWith("quit\n"), Patience);
    QVERIFY2(leaveBrowser(xdo, window, run), run.standardError().constData());
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QVERIFY(run.playerInput().contains("pause\n"));
    QVERIFY(session.acceptedCount() > 0 && system.acceptedCount() > 0);
}

void TstFaultsBuses::stallAfterTheProbe_data()
{
    QTest::addColumn<bool>("systemBus"); // the system bus stalls, else the session bus
    QTest::addColumn<bool>("desktop");
    // The handset's run does not use the system bus.
    QTest::newRow("session bus, handset") << false << false;
    QTest::newRow("session bus, desktop") << false << true;
    QTest::newRow("system bus, desktop") << true << true;
}

// A bus that serves its first client, as the start-up's check is, and then never answers Hello:
// the window takes its keys at once, and a termination signal ends the run at once, with the
// clock given back.
void TstFaultsBuses::stallAfterTheProbe()
{
    QFETCH(bool, systemBus);
    QFETCH(bool, desktop);

    SilentBus hung(m_dir.filePath(QStringLiteral("hung")), SilentBus::Stall::AfterFirstClient);
    QVERIFY(hung.isListening());
    KorvaniRun run;
    const QString clip =
        prepare(run, m_x.display(), desktop,
                systemBus ? qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS") : hung.address(),
                systemBus ? hung.address() : m_system.address());
    run.start({clip});

    const XDoTool xdo(m_x.display());
    const QString window = m_wm.waitForNewWindow(run.processId(), {}, Patience);
    QVERIFY2(!window.isEmpty(), run.standardError().constData());
    QVERIFY2(run.waitForLog(QStringLiteral("READY"), HangBound), run.standardError().constData());
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({desktop ? QStringLiteral("space") : QStringLiteral("Right")}));
    const QByteArray command = desktop ? "pause\n" : "pausing_keep seek +60\n";
    QTRY_VERIFY_WITH_TIMEOUT(run.playerInput().contains(command), HangBound);
    QVERIFY2(endsOnSignal(run, SIGTERM), run.standardError().constData());
    QVERIFY(desktop || clockGivenBack(run));
}

// Both buses serve their first client and then stall, while a file plays in the desktop for
// longer than the bus library waits for a reply: nothing gives up on a connection left open
// then, and the run goes on until it is told to end.
void TstFaultsBuses::outlastsAStallAfterTheProbe()
{
    SilentBus session(m_dir.filePath(QStringLiteral("hung-session")),
                      SilentBus::Stall::AfterFirstClient);
    SilentBus system(m_dir.filePath(QStringLiteral("hung-system")),
                     SilentBus::Stall::AfterFirstClient);
    QVERIFY(session.isListening() && system.isListening());
    KorvaniRun run;
    run.start({prepare(run, m_x.display(), true, session.address(), system.address())});
    QVERIFY2(run.waitForLog(QStringLiteral("READY"), Patience), run.standardError().constData());
    QTest::qWait(30000);
    QVERIFY2(processIsRunning(run.processId()), run.standardError().constData());
    QVERIFY2(endsOnSignal(run, SIGTERM), run.standardError().constData());
    QVERIFY(session.acceptedCount() > 0);
}

void TstFaultsBuses::threadsThatCannotStart_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::newRow("handset") << false;
    QTest::newRow("desktop") << true;
}

// Thread creation fails from the k-th call on, for each k up to the number of threads a run
// makes: the run never aborts, and SIGTERM ends it.
void TstFaultsBuses::threadsThatCannotStart()
{
    QFETCH(bool, desktop);

    const QString counted = m_dir.filePath(QStringLiteral("threads"));
    int made = 0;
    for (int k = 0; k == 0 || k <= made; ++k) {
        KorvaniRun run;
        const QString clip =
            prepare(run, m_x.display(), desktop, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                    m_system.address());
        run.setEnv(QStringLiteral("LD_PRELOAD"), QStringLiteral(FAKE_FAILING_THREADS));
        // A sanitized build wants its runtime first; the shim only passes calls on.
        run.setEnv(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS") +
                                                       QStringLiteral(":verify_asan_link_order=0"));
        run.setEnv(QStringLiteral("TELVESSA_FAIL_THREADS_FROM"), QString::number(k));
        run.setEnv(QStringLiteral("TELVESSA_THREADS_COUNTED"), counted);
        run.start({clip});
        // Counted on a run that plays; the others are ended wherever they are by then.
        const bool ready = run.waitForLog(QStringLiteral("READY"), k == 0 ? Patience : HangBound);
        QVERIFY2(ready || k > 0, run.standardError().constData());
        QVERIFY2(endsOnSignal(run, SIGTERM),
                 qPrintable(QStringLiteral("failing from thread %1: ").arg(k) +
                            QString::fromLocal8Bit(run.standardError())));
        if (k == 0) {
            QFile file(counted);
            QVERIFY(file.open(QIODevice::ReadOnly));
            made = file.readAll().trimmed().toInt();
            QVERIFY(made > 0);
        }
    }
}

void TstFaultsBuses::signalWhileSomethingHangs_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

// The handset's end of a run hangs in the shell command that kills the player: the signal
// still ends the run in time, with the clock given back and the player gone.
void TstFaultsBuses::signalWhileSomethingHangs()
{
    QFETCH(int, sig);

    KorvaniRun run;
    const QString clip =
        prepare(run, m_x.display(), false, qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                m_system.address());
    const QString hanging = run.root() + QStringLiteral("/hanging");
    QVERIFY(QDir().mkpath(hanging));
    QFile busybox(hanging + QStringLiteral("/busybox"));
    QVERIFY(busybox.open(QIODevice::WriteOnly));
    busybox.write("#!/bin/sh\nexec sleep 20\n");
    busybox.close();
    QVERIFY(busybox.setPermissions(busybox.permissions() | QFile::ExeOwner));
    run.setEnv(QStringLiteral("PATH"),
               hanging + QStringLiteral(":" TELVESSA_SOURCE_DIR "/tests/standins:") +
                   qEnvironmentVariable("PATH"));
    run.start({clip});
    QVERIFY2(run.waitForLog(QStringLiteral("READY"), Patience), run.standardError().constData());
    const qint64 player = run.playerPid();
    QVERIFY2(endsOnSignal(run, sig), run.standardError().constData());
    QVERIFY(clockGivenBack(run));
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(player), HangBound);
}

QTEST_GUILESS_MAIN(TstFaultsBuses)

#include "tst_faults_buses.moc"
