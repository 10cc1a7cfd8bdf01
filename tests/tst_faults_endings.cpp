// SPDX-License-Identifier: GPL-2.0-or-later
// Runs ended from outside, in both modes, on a private X server with a window manager and keys
// typed through xdotool to the window it manages: a termination signal at every stage of a run
// ends the program, and standard output or error that nobody reads holds up neither the keys
// nor the ending. The player is the recording fake; the light is held through the screen
// saver stand-in on the test's own session bus (the test runs under dbus-run-session), the
// desktop's clock through the power-profiles stand-in on a system-like bus of its own, the
// handset's through the recording pmtool.
//
// Flaky only through the timeouts on a heavily loaded machine; they are generous.
#include "KorvaniRun.h"
#include "PrivateSystemBus.h"
#include "WindowManager.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int Patience = 60000;

QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// How many lines of a stand-in's log start with word; a cookie it did not know does not count.
int count(const QStringList &lines, const QString &word)
{
    int n = 0;
    for (const QString &line : lines)
        n += line.startsWith(word + QLatin1Char(' ')) && !line.endsWith(QLatin1String("unknown"));
    return n;
}

} // namespace

class TestFaultsEndings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void terminationSignalEndsEveryStage_data();
    void terminationSignalEndsEveryStage();
    void unreadOutputHoldsNothingUp_data();
    void unreadOutputHoldsNothingUp();

private:
    void prepare(KorvaniRun &run, bool desktop, bool boost = true);
    // The light and the clock were held as often as they were given back.
    void checkGivenBack(const KorvaniRun &run, bool desktop) const;

    QTemporaryDir m_dir;
    XServer m_x;
    std::unique_ptr<WindowManager> m_wm;
    PrivateSystemBus m_systemBus;
    std::unique_ptr<QProcess> m_powerProfiles;
    std::unique_ptr<QProcess> m_screenSaver;
};

void TestFaultsEndings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
             "run this test under dbus-run-session");
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
    m_wm = std::make_unique<WindowManager>();
    QVERIFY(m_wm->start(m_x.display(), Patience));
    QVERIFY2(m_systemBus.start(m_dir.path(), Patience), "dbus-daemon did not start");
}

// Fresh stand-ins for each row, with empty logs.
void TestFaultsEndings::init()
{
    QFile::remove(m_dir.filePath(QStringLiteral("power")));
    QFile::remove(m_dir.filePath(QStringLiteral("light")));
    m_powerProfiles = std::make_unique<QProcess>();
    QCOMPARE(m_systemBus.startService(
                 *m_powerProfiles, QStringLiteral(FAKE_POWERPROFILES),
                 {m_dir.filePath(QStringLiteral("power")), QStringLiteral("current")}, Patience),
             QByteArray("ready\n"));
    m_screenSaver = std::make_unique<QProcess>();
    m_screenSaver->start(QStringLiteral(FAKE_SCREENSAVER),
                         {m_dir.filePath(QStringLiteral("light"))});
    QVERIFY(m_screenSaver->waitForReadyRead(Patience));
    QCOMPARE(m_screenSaver->readAllStandardOutput(), QByteArray("ready\n"));
}

void TestFaultsEndings::cleanup()
{
    for (QProcess *service : {m_powerProfiles.get(), m_screenSaver.get()}) {
        service->kill();
        service->waitForFinished(Patience);
    }
}

void TestFaultsEndings::prepare(KorvaniRun &run, bool desktop, bool boost)
{
    QVERIFY(run.installData());
    run.writeSettings(QByteArray("[Main]\nAudio = *.mp3\nVideo = *.avi\nmaxCPU = ") +
                      (boost ? "true" : "false") +
                      "\n[Desktop]\nEnabled = " + (desktop ? "true\n" : "false\n"));
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    run.setEnv(QStringLiteral("HOME"), run.root());
    run.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    run.setEnv(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_systemBus.address());
    run.setEnv(QStringLiteral("TELVESSA_PLAYER_MODE"), QStringLiteral("linger"));
}

void TestFaultsEndings::checkGivenBack(const KorvaniRun &run, bool desktop) const
{
    const QStringList light = linesOf(m_dir.filePath(QStringLiteral("light")));
    QCOMPARE(count(light, QStringLiteral("UnInhibit")), count(light, QStringLiteral("Inhibit")));
    if (desktop) {
        const QStringList power = linesOf(m_dir.filePath(QStringLiteral("power")));
        QCOMPARE(count(power, QStringLiteral("ReleaseProfile")),
                 count(power, QStringLiteral("HoldProfile")));
        // No handset command ran.
        for (const QString &line : run.logLines())
            QVERIFY2(!line.startsWith(QLatin1String("pmtool")) &&
                         !line.startsWith(QLatin1String("busybox")),
                     qPrintable(line));
    } else {
        const QStringList log = run.logLines();
        QCOMPARE(log.count(QStringLiteral("pmtool -d 1")),
                 log.count(QStringLiteral("pmtool -d 0")));
    }
}

void TestFaultsEndings::terminationSignalEndsEveryStage_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<int>("sig");
    const std::pair<const char *, int> terminations[] = {
        {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const bool desktop : {false, true}) {
        // The handset's run ends with its file: it never goes back to the browser.
        QStringList stages{QStringLiteral("browser before a run"), QStringLiteral("about box"),
                           QStringLiteral("playback")};
        if (desktop)
            stages << QStringLiteral("browser after a run");
        for (const QString &stage : stages) {
            for (const auto &[name, sig] : terminations)
                QTest::addRow("%s, %s, %s", desktop ? "desktop" : "handset", qPrintable(stage),
                              name)
                    << desktop << stage << sig;
        }
    }
}

// In the browser and the about box a signal ends the program as the signal's default action
// would (the dialogs left, light and clock given back first); in playback it runs the exit
// sequence, which ends with 0 as the quit key does.
void TestFaultsEndings::terminationSignalEndsEveryStage()
{
    QFETCH(bool, desktop);
    QFETCH(QString, stage);
    QFETCH(int, sig);

    KorvaniRun run;
    prepare(run, desktop);
    if (QTest::currentTestFailed())
        return;
    run.makeFile(QStringLiteral("media/a.avi"));
    run.start({QStringLiteral("-d"), run.root() + QStringLiteral("/media")});
    const QString browser = m_wm->waitForNewWindow(run.processId(), {}, Patience);
    QVERIFY2(!browser.isEmpty(), run.standardError().constData());
    const XDoTool xdo(m_x.display());
    QVERIFY(xdo.focus(browser));

    if (stage == QLatin1String("about box")) {
        // Options menu: Play, About, ...; the handset's about box is a window of its own.
        QVERIFY(xdo.key({QStringLiteral("F1"), QStringLiteral("Down"), QStringLiteral("Return")}));
        if (desktop)
            QTest::qWait(1000); // a page of the same window
        else
            QVERIFY(!m_wm->waitForNewWindow(run.processId(), {browser}, Patience).isEmpty());
    } else if (stage != QLatin1String("browser before a run")) {
        // The list reads "..", a.avi with a.avi current.
        QVERIFY(xdo.key({QStringLiteral("Return")}));
        QVERIFY(run.waitForLog(QStringLiteral("READY"), Patience));
        if (stage == QLatin1String("browser after a run")) {
            QVERIFY(xdo.focus(browser));
            QVERIFY(xdo.key({QStringLiteral("q")}));
            QVERIFY(run.waitForLog(QStringLiteral("EOF"), Patience));
            QTRY_COMPARE_WITH_TIMEOUT(xdo.windowName(browser), QStringLiteral("Telvessa"),
                                      Patience);
        }
    }

    QVERIFY(run.stop(sig, Patience));
    if (stage == QLatin1String("playback")) {
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(run.playerInput().endsWith("quit\n"));
    } else {
        QCOMPARE(run.exitStatus(), QProcess::CrashExit);
        QCOMPARE(run.exitCode(), sig);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(run.playerPid()), Patience);
    checkGivenBack(run, desktop);
}

void TestFaultsEndings::unreadOutputHoldsNothingUp_data()
{
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<int>("fd");
    QTest::addColumn<QString>("ending"); // a key, or "SIGTERM"
    for (const bool desktop : {false, true}) {
        const char *mode = desktop ? "desktop" : "handset";
        // The desktop's stop key, q, ends a run of a file given on the command line.
        const QString quitKey = QLatin1String(desktop ? "q" : "F2");
        for (const int fd : {1, 2}) {
            const char *output = fd == 1 ? "standard output" : "standard error";
            for (const QString &ending : {quitKey, QStringLiteral("SIGTERM")})
                QTest::addRow("%s, %s unread, %s", mode, output, qPrintable(ending))
                    << desktop << fd << ending;
        }
    }
}

// The descriptor is a pipe that the test holds open and never reads, full before the program
// starts: every write to it would wait for ever.
void TestFaultsEndings::unreadOutputHoldsNothingUp()
{
    QFETCH(bool, desktop);
    QFETCH(int, fd);
    QFETCH(QString, ending);

    KorvaniRun run;
    // The handset's clock command "echo 532 > /sys/mpm/op" fails off the handset, and the
    // shell's message would wait on the unread standard error; the program waits for the shell.
    prepare(run, desktop, desktop || fd != 2);
    if (QTest::currentTestFailed())
        return;
    const QByteArray fifo = QFile::encodeName(run.root() + QStringLiteral("/unread"));
    QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(reader >= 0);
    const int filler = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    QVERIFY(filler >= 0);
    const QByteArray block(4096, 'x');
    while (::write(filler, block.constData(), size_t(block.size())) > 0) {
    }
    ::close(filler);

    run.start({run.makeFile(QStringLiteral("media/clip.avi"))}, QString(), QString(),
              QStringLiteral("%1>'%2'").arg(fd).arg(QFile::decodeName(fifo)));
    QVERIFY(run.waitForLog(QStringLiteral("READY"), Patience));
    const QString window = m_wm->waitForNewWindow(run.processId(), {}, Patience);
    QVERIFY(!window.isEmpty());
    const XDoTool xdo(m_x.display());
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("1")}));
    const QByteArray commands = "pausing_keep sub_delay -0.1\npausing_keep audio_delay -0.1\n"
                                "pausing_keep sub_delay -0.1\n";
    QTRY_COMPARE_WITH_TIMEOUT(run.playerInput(), commands, Patience);
    if (ending == QLatin1String("SIGTERM")) {
        QVERIFY(run.stop(SIGTERM, Patience));
    } else {
        QVERIFY(xdo.key({ending}));
        QVERIFY(run.waitForFinished(Patience));
    }
    ::close(reader);
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.playerInput(), commands + "quit\n");
    QTRY_VERIFY_WITH_TIMEOUT(!processIsRunning(run.playerPid()), Patience);
    checkGivenBack(run, desktop);
}

QTEST_GUILESS_MAIN(TestFaultsEndings)

#include "tst_faults_endings.moc"
