// SPDX-License-Identifier: GPL-2.0-or-later
// The desktop services of a real run: the power profile held through the fake power-profiles
// daemon on a system-like bus of the test's own, and the media player interface reached over the
// session bus of the test's own (the test runs under dbus-run-session). The player is the
// recording fake; the browser runs on a private X server and takes its keys through xdotool.
//
// Can be flaky on a heavily loaded machine only through the timeouts, which are generous.
#include "KeyCommands.h"
#include "KorvaniRun.h"
#include "PrivateSystemBus.h"
#include "XDoTool.h"
#include "XServer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr int Patience = 30000;

const QString Name = QStringLiteral("org.mpris.MediaPlayer2.telvessa");
const QString Path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");

const QByteArray DesktopSettings = "[Main]\nAudio = *.mp3\nVideo = *.avi\nmaxCPU = %boost%\n"
                                   "[Desktop]\nEnabled = true\n";

QString hold(int cookie)
{
    return QStringLiteral("HoldProfile performance Telvessa plays a file telvessa -> %1")
        .arg(cookie);
}

QString release(int cookie)
{
    return QStringLiteral("ReleaseProfile %1").arg(cookie);
}

// A call to the player interface (Raise and Quit: the root interface); the reply is an error
// when the name is not (yet) there.
QDBusMessage mpris(const QString &method, const QVariantList &args = {})
{
    const bool root = method == QLatin1String("Quit") || method == QLatin1String("Raise");
    QDBusMessage message = QDBusMessage::createMethodCall(
        Name, Path, root ? QStringLiteral("org.mpris.MediaPlayer2") : Player, method);
    message.setArguments(args);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, Patience);
}

QVariant playerProperty(const QString &name)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        Name, Path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    message << Player << name;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, Patience);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QString title()
{
    return qdbus_cast<QVariantMap>(playerProperty(QStringLiteral("Metadata")))
        .value(QStringLiteral("xesam:title"))
        .toString();
}

bool nameOnBus()
{
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(Name);
}

// The file each player of the run was given, in order: its last argument ending in ".avi".
QStringList playedFiles(const KorvaniRun &run)
{
    QStringList files;
    QString last;
    for (const QString &line : run.logLines()) {
        if (line.startsWith(QLatin1String("PID ")) && !last.isEmpty())
            files << last;
        if (line.startsWith(QLatin1String("PID ")))
            last.clear();
        if (line.startsWith(QLatin1String("ARG ")) && line.endsWith(QLatin1String(".avi")))
            last = QFileInfo(line.section(QLatin1Char(' '), 2)).fileName();
    }
    if (!last.isEmpty())
        files << last;
    return files;
}

} // namespace

// Records the PlaybackStatus values the player interface announces.
class StatusListener : public QObject
{
    Q_OBJECT

public:
    QStringList statuses;

public slots:
    void changed(const QString &interface, const QVariantMap &properties, const QStringList &)
    {
        const QString status = properties.value(QStringLiteral("PlaybackStatus")).toString();
        if (interface == Player && !status.isEmpty())
            statuses << status;
    }
};

class TstDesktopServices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void powerProfile_data();
    void powerProfile();
    void requests_data();
    void requests();
    void nextAndPrevious();
    void neighboursOfTheFolderAsPlayed();

private:
    void prepare(KorvaniRun &run, bool boost, bool daemon = true);
    QStringList powerLog() const;

    QTemporaryDir m_dir;
    PrivateSystemBus m_bus;
    std::unique_ptr<QProcess> m_daemon;
    XServer m_x;
};

void TstDesktopServices::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"),
             "run this test under dbus-run-session");
    QVERIFY2(!nameOnBus(), "another player owns the name: not a session bus of the test's own");
    QVERIFY2(m_bus.start(m_dir.path(), Patience), "dbus-daemon did not start");
    QVERIFY(m_bus.address().startsWith(QStringLiteral("unix:")));
    QVERIFY2(m_x.start(), qPrintable(m_x.error()));
}

// A fresh daemon for each test, so that its cookies count from 1.
void TstDesktopServices::init()
{
    QFile::remove(m_dir.filePath(QStringLiteral("power")));
    m_daemon = std::make_unique<QProcess>();
    QCOMPARE(m_bus.startService(
                 *m_daemon, QStringLiteral(FAKE_POWERPROFILES),
                 {m_dir.filePath(QStringLiteral("power")), QStringLiteral("current")}, Patience),
             QByteArray("ready\n"));
}

void TstDesktopServices::cleanup()
{
    m_daemon->kill();
    m_daemon->waitForFinished(Patience);
}

void TstDesktopServices::prepare(KorvaniRun &run, bool boost, bool daemon)
{
    run.writeSettings(QByteArray(DesktopSettings).replace("%boost%", boost ? "true" : "false"));
    run.setEnv(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
    if (daemon)
        run.setEnv(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_bus.address());
    run.setEnv(QStringLiteral("HOME"), run.root());
}

QStringList TstDesktopServices::powerLog() const
{
    QFile file(m_dir.filePath(QStringLiteral("power")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TstDesktopServices::powerProfile_data()
{
    QTest::addColumn<bool>("boost");
    QTest::addColumn<bool>("daemon"); // the run reaches the bus with the daemon
    QTest::addColumn<QStringList>("whilePlaying");

    QTest::newRow("boost on: held") << true << true << QStringList{hold(1)};
    QTest::newRow("boost off: nothing asked") << false << true << QStringList();
    QTest::newRow("boost on, no bus: plays without") << true << false << QStringList();
}

void TstDesktopServices::powerProfile()
{
    QFETCH(bool, boost);
    QFETCH(bool, daemon);
    QFETCH(QStringList, whilePlaying);

    KorvaniRun run;
    prepare(run, boost, daemon);
    run.start({run.makeFile(QStringLiteral("media/clip.avi"))});
    QVERIFY2(run.waitForLog(QStringLiteral("READY"), Patience), run.standardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(nameOnBus(), Patience);
    // The hold is asked for beside the start, not before it.
    QTRY_COMPARE_WITH_TIMEOUT(powerLog(), whilePlaying, Patience);

    // Stop ends a run of a file given on the command line, as the quit key does.
    QCOMPARE(mpris(QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.playerInput(), QByteArray("quit\n"));
    QStringList atEnd = whilePlaying;
    if (!whilePlaying.isEmpty())
        atEnd << release(1);
    QCOMPARE(powerLog(), atEnd);
    QVERIFY(!nameOnBus());
    const bool notAvailable =
        run.standardError().contains("CPU boost: no power profile service, not available here\n");
    QCOMPARE(notAvailable, boost && !daemon);
}

void TstDesktopServices::requests_data()
{
    QTest::addColumn<QStringList>("calls");    // method, or method:seconds for Seek
    QTest::addColumn<QStringList>("statuses"); // PlaybackStatus changes announced, Stop's too
    QTest::addColumn<QByteArray>("input");     // what the player read, Stop's quit included

    // What the desktop has the player show follows each pause and seek.
    const QByteArray pauses = PauseAndShow;
    const QByteArray playsOn = PlayOnAndShow;
    const QByteArray shown = OnScreen::Position;
    QTest::newRow("PlayPause") << QStringList{QStringLiteral("PlayPause")}
                               << QStringList{QStringLiteral("Paused"), QStringLiteral("Stopped")}
                               << pauses + "quit\n";
    QTest::newRow("PlayPause twice")
        << QStringList{QStringLiteral("PlayPause"), QStringLiteral("PlayPause")}
        << QStringList{QStringLiteral("Paused"), QStringLiteral("Playing"),
                       QStringLiteral("Stopped")}
        << pauses + playsOn + "quit\n";
    QTest::newRow("Play while playing: nothing")
        << QStringList{QStringLiteral("Play")} << QStringList{QStringLiteral("Stopped")}
        << QByteArray("quit\n");
    QTest::newRow("Pause twice, then Play twice")
        << QStringList{QStringLiteral("Pause"), QStringLiteral("Pause"), QStringLiteral("Play"),
                       QStringLiteral("Play")}
        << QStringList{QStringLiteral("Paused"), QStringLiteral("Playing"),
                       QStringLiteral("Stopped")}
        << pauses + playsOn + "quit\n";
    QTest::newRow("Seek back and forward")
        << QStringList{QStringLiteral("Seek:-5"), QStringLiteral("Seek:10")}
        << QStringList{QStringLiteral("Stopped")}
        << "pausing_keep seek -5\n" + shown + "pausing_keep seek +10\n" + shown + "quit\n";
    QTest::newRow("Next and Previous of a FILE run: nothing")
        << QStringList{QStringLiteral("Next"), QStringLiteral("Previous")}
        << QStringList{QStringLiteral("Stopped")} << QByteArray("quit\n");
}

void TstDesktopServices::requests()
{
    QFETCH(QStringList, calls);
    QFETCH(QStringList, statuses);
    QFETCH(QByteArray, input);

    StatusListener listener;
    QVERIFY(QDBusConnection::sessionBus().connect(
        QString(), Path, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("PropertiesChanged"), &listener,
        SLOT(changed(QString, QVariantMap, QStringList))));

    KorvaniRun run;
    prepare(run, false);
    run.start({run.makeFile(QStringLiteral("media/clip.avi"))});
    QVERIFY2(run.waitForLog(QStringLiteral("READY"), Patience), run.standardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(nameOnBus(), Patience);
    QCOMPARE(playerProperty(QStringLiteral("CanGoNext")).toBool(), false);
    QCOMPARE(playerProperty(QStringLiteral("CanGoPrevious")).toBool(), false);
    for (const QString &call : calls) {
        const QString method = call.section(QLatin1Char(':'), 0, 0);
        QVariantList args;
        if (method == QLatin1String("Seek"))
            args << QVariant::fromValue(qlonglong(call.section(QLatin1Char(':'), 1).toInt()) *
                                        1000000);
        QCOMPARE(mpris(method, args).type(), QDBusMessage::ReplyMessage);
    }
    const QString status =
        statuses.size() > 1 ? statuses.at(statuses.size() - 2) : QStringLiteral("Playing");
    QCOMPARE(playerProperty(QStringLiteral("PlaybackStatus")).toString(), status);
    QCOMPARE(mpris(QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.playerInput(), input);
    QTRY_COMPARE_WITH_TIMEOUT(listener.statuses, statuses, Patience);
}

// A run chosen in the browser: Next and Previous play the neighbours at once, each run with a
// hold of its own; Stop goes back to the browser, where the name stays with nothing playing;
// Quit ends the program.
void TstDesktopServices::nextAndPrevious()
{
    KorvaniRun run;
    prepare(run, true);
    QVERIFY(run.installData());
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    for (const char *name : {"a.avi", "b.avi", "c.avi"})
        run.makeFile(QStringLiteral("media/") + QLatin1String(name));
    run.start({QStringLiteral("-d"), run.root() + QStringLiteral("/media")});
    const XDoTool xdo(m_x.display());
    const QString window = xdo.waitForNewWindow(run.processId());
    QVERIFY2(!window.isEmpty(), run.standardError().constData());
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("Return")}));

    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("a.avi"), Patience);
    // The neighbours are known a moment after the title, both at once.
    QTRY_COMPARE_WITH_TIMEOUT(playerProperty(QStringLiteral("CanGoNext")).toBool(), true, Patience);
    QCOMPARE(playerProperty(QStringLiteral("CanGoPrevious")).toBool(), false);
    QCOMPARE(mpris(QStringLiteral("Previous")).type(), QDBusMessage::ReplyMessage); // ignored
    QCOMPARE(mpris(QStringLiteral("PlayPause")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(mpris(QStringLiteral("Next")).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("b.avi"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(playerProperty(QStringLiteral("CanGoPrevious")).toBool(), true,
                              Patience);
    // A new player plays: the pause of the one before is not carried over.
    QCOMPARE(playerProperty(QStringLiteral("PlaybackStatus")).toString(),
             QStringLiteral("Playing"));
    QCOMPARE(mpris(QStringLiteral("Play")).type(), QDBusMessage::ReplyMessage); // nothing sent
    QCOMPARE(mpris(QStringLiteral("Previous")).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("a.avi"), Patience);
    // The name stays from run to run: the new title can come before the new player's record.
    QTRY_COMPARE_WITH_TIMEOUT(
        playedFiles(run),
        (QStringList{QStringLiteral("a.avi"), QStringLiteral("b.avi"), QStringLiteral("a.avi")}),
        Patience);
    QCOMPARE(run.playerInput(), withoutDisplay(PauseAndShow) + "quit\nquit\n");

    // Back in the browser the name stays, stopped, and the program still runs.
    QCOMPARE(mpris(QStringLiteral("Stop")).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(playerProperty(QStringLiteral("PlaybackStatus")).toString(),
                              QStringLiteral("Stopped"), Patience);
    QVERIFY(nameOnBus());
    QVERIFY(processIsRunning(run.processId()));
    QTRY_COMPARE_WITH_TIMEOUT(
        powerLog(), (QStringList{hold(1), release(1), hold(2), release(2), hold(3), release(3)}),
        Patience);

    // The entry just played is the current one.
    const QString browser = xdo.waitForNewWindow(run.processId());
    QVERIFY(!browser.isEmpty());
    QVERIFY(xdo.focus(browser));
    QVERIFY(xdo.key({QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(nameOnBus(), Patience);
    QCOMPARE(mpris(QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(playedFiles(run), (QStringList{QStringLiteral("a.avi"), QStringLiteral("b.avi"),
                                            QStringLiteral("a.avi"), QStringLiteral("a.avi")}));
    QCOMPARE(powerLog().mid(6), (QStringList{hold(4), release(4)}));
    QVERIFY(!nameOnBus());
}

// The folder changes while the browser shows it: Next and Previous follow the folder as it
// stands when the picked file plays, not the browser's older list of it.
void TstDesktopServices::neighboursOfTheFolderAsPlayed()
{
    KorvaniRun run;
    prepare(run, false);
    QVERIFY(run.installData());
    run.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    run.setEnv(QStringLiteral("DISPLAY"), m_x.display());
    for (const char *name : {"a.avi", "b.avi", "d.avi"})
        run.makeFile(QStringLiteral("media/") + QLatin1String(name));
    run.start({QStringLiteral("-d"), run.root() + QStringLiteral("/media")});
    const XDoTool xdo(m_x.display());
    const QString window = xdo.waitForNewWindow(run.processId());
    QVERIFY2(!window.isEmpty(), run.standardError().constData());
    // Listed: a.avi (current), b.avi, d.avi.
    QVERIFY(QFile::remove(run.root() + QStringLiteral("/media/a.avi")));
    run.makeFile(QStringLiteral("media/c.avi"));
    QVERIFY(xdo.focus(window));
    QVERIFY(xdo.key({QStringLiteral("Down"), QStringLiteral("Return")}));

    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("b.avi"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(playerProperty(QStringLiteral("CanGoNext")).toBool(), true, Patience);
    QCOMPARE(playerProperty(QStringLiteral("CanGoPrevious")).toBool(), false);
    QCOMPARE(mpris(QStringLiteral("Previous")).type(), QDBusMessage::ReplyMessage); // ignored
    QCOMPARE(mpris(QStringLiteral("Next")).type(), QDBusMessage::ReplyMessage);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("c.avi"), Patience);
    QTRY_COMPARE_WITH_TIMEOUT(playerProperty(QStringLiteral("CanGoNext")).toBool(), true, Patience);
    QCOMPARE(playerProperty(QStringLiteral("CanGoPrevious")).toBool(), true);

    QCOMPARE(mpris(QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
    QVERIFY(run.waitForFinished(Patience));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(playedFiles(run), (QStringList{QStringLiteral("b.avi"), QStringLiteral("c.avi")}));
}

QTEST_GUILESS_MAIN(TstDesktopServices)

#include "tst_desktop_services.moc"
