// SPDX-License-Identifier: GPL-2.0-or-later
#include "MprisService.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// Runs under a session bus of its own (dbus-run-session) and reaches the service as any client
// would, over its own connection. Calls are made asynchronously, since the service answers from
// this same thread's event loop.

namespace {

// Drives an MprisService from both sides: directly through its methods, and over D-Bus as a client
// in the same process. Qt Test runs init() and cleanup() around every test function and every data
// row, so each gets a new service and an empty request list. Calls that come in over the bus leave
// the service as signals, which init() wires to m_requests. State set on the service is read back
// through GetAll or caught by ChangeListener. Nearly every test goes through started() first,
// because the name must be owned before a call can reach the service.
const QString Name = QStringLiteral("org.mpris.MediaPlayer2.telvessa");
const QString Path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString Root = QStringLiteral("org.mpris.MediaPlayer2");
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(Name, Path, interface, method);
    message.setArguments(args);
    // The call's own limit of 20 s lies below the 30 s wait that follows, so a service that stays
    // silent normally shows up as an error reply and not as an unfinished call.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, 20000);
    // A call that never finishes gives an invalid reply, which the callers check.
    (void)QTest::qWaitFor([&pending] { return pending.isFinished(); }, 30000);
    // Callers that care about failure compare the type with ReplyMessage, which neither an error
    // nor an invalid reply has.
    return pending.reply();
}

QVariantMap getAll(const QString &interface)
{
    const QDBusMessage reply = call(Properties, QStringLiteral("GetAll"), {interface});
    // value(0) copes with a reply that has no arguments. A failed call then ends as an empty map,
    // and the caller's property comparisons fail.
    return qdbus_cast<QVariantMap>(reply.arguments().value(0));
}

bool nameOnBus()
{
    // This question blocks the thread, which works because the bus daemon answers it and not the
    // service.
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(Name);
}

} // namespace

// Records PropertiesChanged of the player interface as the client sees it.
class ChangeListener : public QObject
{
    Q_OBJECT

public:
    // One map per signal, in order of arrival, holding just the properties which that signal
    // carried.
    QList<QVariantMap> changes;

public slots:
    // The parameter types have to match the SLOT() text in propertiesChanged(), since that
    // connection is made by name at run time. The interface is checked here because the
    // subscription covers the whole object path, where the root interface lives too.
    void changed(const QString &interface, const QVariantMap &properties, const QStringList &)
    {
        if (interface == Player)
            changes.append(properties);
    }
};

class TstMpris : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nameOwnedWhileStarted();
    void requests_data();
    void requests();
    void playPauseFromDbusSend();
    void properties();
    void propertiesChanged();
    void noSessionBus();

private:
    bool started(const QString &title, const QString &url, bool canGoNext, bool canGoPrevious);

    // Created in init() and destroyed in cleanup(), so no playback state passes from one row to
    // the next.
    std::unique_ptr<MprisService> m_service;
    // What the service asked for, in order, as short words such as "playPause" or "seek -5".
    QStringList m_requests;
};

void TstMpris::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "needs a session bus of its own: run through ctest (dbus-run-session)");
    // Must come before init() makes the first service. With a foreign owner, the wait in cleanup()
    // for the name to go would run into its timeout.
    QVERIFY2(!nameOnBus(), "another player owns the name: not a bus of the test's own");
}

void TstMpris::init()
{
    m_requests.clear();
    m_service = std::make_unique<MprisService>();
    MprisService *s = m_service.get();
    // Builds a slot that keeps its own copy of the word, as the temporary string passed in is gone
    // by the time the signal fires.
    const auto record = [this](const QString &what) {
        return [this, what] { m_requests << what; };
    };
    connect(s, &MprisService::playPauseRequested, this, record(QStringLiteral("playPause")));
    connect(s, &MprisService::playRequested, this, record(QStringLiteral("play")));
    connect(s, &MprisService::pauseRequested, this, record(QStringLiteral("pause")));
    connect(s, &MprisService::stopRequested, this, record(QStringLiteral("stop")));
    connect(s, &MprisService::nextRequested, this, record(QStringLiteral("next")));
    connect(s, &MprisService::previousRequested, this, record(QStringLiteral("previous")));
    connect(s, &MprisService::raiseRequested, this, record(QStringLiteral("raise")));
    connect(s, &MprisService::quitRequested, this, record(QStringLiteral("quit")));
    // The number goes into the entry, so a wrong amount or sign fails the comparison as well as a
    // missing signal.
    connect(s, &MprisService::seekRequested, this,
            [this](int seconds) { m_requests << QStringLiteral("seek %1").arg(seconds); });
}

void TstMpris::cleanup()
{
    // Destroying the service has to be enough to give up the name: stop() is not called first. The
    // wait keeps the next row from starting while the old owner is still on the bus.
    m_service.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!nameOnBus(), 10000);
}

// Starts the service and waits until it owns its name. start() itself never waits for the
// bus: the name cannot have been had before the event loop runs.
bool TstMpris::started(const QString &title, const QString &url, bool canGoNext, bool canGoPrevious)
{
    m_service->start(title, url, canGoNext, canGoPrevious);
    // False if the service is active straight after start(), so this helper does not suit a
    // service that already runs; propertiesChanged() calls start() directly for its second file.
    return !m_service->isActive() && QTest::qWaitFor([this] { return m_service->isActive(); });
}

void TstMpris::nameOwnedWhileStarted()
{
    QVERIFY(!m_service->isActive());
    QVERIFY(started(QStringLiteral("clip"), QStringLiteral("/media/clip.avi"), false, false));
    QVERIFY(m_service->isActive());
    QCOMPARE(m_service->serviceName(), Name);
    QVERIFY(nameOnBus());
    m_service->stop();
    // stop() must clear isActive() at once, while the name may take a moment to leave the bus and
    // is therefore polled.
    QVERIFY(!m_service->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!nameOnBus(), 10000);
    // A later run claims it again.
    QVERIFY(started(QStringLiteral("clip"), QStringLiteral("/media/clip.avi"), false, false));
    QVERIFY(nameOnBus());
}

void TstMpris::requests_data()
{
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<bool>("canGo"); // CanGoNext and CanGoPrevious
    QTest::addColumn<QStringList>("expected");

    const QVariantList none;
    QTest::newRow("PlayPause") << Player << "PlayPause" << none << false
                               << QStringList{QStringLiteral("playPause")};
    QTest::newRow("Play") << Player << "Play" << none << false
                          << QStringList{QStringLiteral("play")};
    QTest::newRow("Pause") << Player << "Pause" << none << false
                           << QStringList{QStringLiteral("pause")};
    QTest::newRow("Stop") << Player << "Stop" << none << false
                          << QStringList{QStringLiteral("stop")};
    // Seek takes microseconds and the signal carries whole seconds: 10000000 / 1000000 = 10. The
    // qlonglong is needed for the argument to travel as the 64-bit integer that the method's
    // signature has.
    QTest::newRow("Seek 10 s forward") << Player << "Seek" << QVariantList{qlonglong(10000000)}
                                       << false << QStringList{QStringLiteral("seek 10")};
    QTest::newRow("Seek 5 s back") << Player << "Seek" << QVariantList{qlonglong(-5000000)} << false
                                   << QStringList{QStringLiteral("seek -5")};
    QTest::newRow("Seek 1.6 s, rounded") << Player << "Seek" << QVariantList{qlonglong(1600000)}
                                         << false << QStringList{QStringLiteral("seek 2")};
    // 400000 µs is 0.4 s, which rounds to 0, and a seek by nothing must not be passed on.
    QTest::newRow("Seek under half a second")
        << Player << "Seek" << QVariantList{qlonglong(400000)} << false << QStringList();
    QTest::newRow("Next") << Player << "Next" << none << true
                          << QStringList{QStringLiteral("next")};
    QTest::newRow("Next with nowhere to go") << Player << "Next" << none << false << QStringList();
    QTest::newRow("Previous") << Player << "Previous" << none << true
                              << QStringList{QStringLiteral("previous")};
    QTest::newRow("Previous with nowhere to go")
        << Player << "Previous" << none << false << QStringList();
    // The track has to be sent as an object path and not as a string, or the call would not match
    // the method's signature.
    QTest::newRow("SetPosition is ignored")
        << Player << "SetPosition"
        << QVariantList{QVariant::fromValue(QDBusObjectPath("/org/telvessa/track/1")), qlonglong(0)}
        << false << QStringList();
    QTest::newRow("OpenUri is ignored")
        << Player << "OpenUri" << QVariantList{QStringLiteral("file:///tmp/x.avi")} << false
        << QStringList();
    QTest::newRow("Raise") << Root << "Raise" << none << false
                           << QStringList{QStringLiteral("raise")};
    QTest::newRow("Quit") << Root << "Quit" << none << false << QStringList{QStringLiteral("quit")};
}

void TstMpris::requests()
{
    QFETCH(QString, interface);
    QFETCH(QString, method);
    QFETCH(QVariantList, args);
    QFETCH(bool, canGo);
    QFETCH(QStringList, expected);

    QVERIFY(started(QStringLiteral("clip"), QStringLiteral("/media/clip.avi"), canGo, canGo));
    // The reply marks the point where the service has dealt with the call, which gives the rows
    // that expect an empty list their meaning.
    const QDBusMessage reply = call(interface, method, args);
    // Ignored calls, such as OpenUri or Next with nowhere to go, must still be answered normally
    // and not with an error.
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_requests, expected);
}

void TstMpris::playPauseFromDbusSend()
{
    QVERIFY(started(QStringLiteral("clip"), QStringLiteral("/media/clip.avi"), false, false));
    QProcess send;
    send.setProcessChannelMode(QProcess::ForwardedChannels);
    send.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=") + Name, Path, Player + QStringLiteral(".PlayPause")});
    // Waiting with QProcess::waitForFinished() would stop the event loop that the service answers
    // from, and dbus-send would get no reply.
    QVERIFY(QTest::qWaitFor([&send] { return send.state() == QProcess::NotRunning; }, 30000));
    // With --print-reply dbus-send waits for the answer, so exit code 0 also says that the call
    // succeeded.
    QCOMPARE(send.exitCode(), 0);
    QCOMPARE(m_requests, QStringList{QStringLiteral("playPause")});
}

void TstMpris::properties()
{
    // The two directions differ, so a mix-up of CanGoNext and CanGoPrevious would show.
    QVERIFY(
        started(QStringLiteral("Clip one"), QStringLiteral("/media/clip one.avi"), true, false));
    const QVariantMap root = getAll(Root);
    QCOMPARE(root.value(QStringLiteral("Identity")), QVariant(QStringLiteral("Telvessa")));
    QCOMPARE(root.value(QStringLiteral("DesktopEntry")), QVariant(QStringLiteral("telvessa")));
    QCOMPARE(root.value(QStringLiteral("CanQuit")), QVariant(true));
    QCOMPARE(root.value(QStringLiteral("CanRaise")), QVariant(true));
    QCOMPARE(root.value(QStringLiteral("HasTrackList")), QVariant(false));
    QVERIFY(root.value(QStringLiteral("SupportedUriSchemes"))
                .toStringList()
                .contains(QStringLiteral("file")));
    QVERIFY(root.value(QStringLiteral("SupportedMimeTypes"))
                .toStringList()
                .contains(QStringLiteral("video/mp4")));

    const QVariantMap player = getAll(Player);
    QCOMPARE(player.value(QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Playing")));
    QCOMPARE(player.value(QStringLiteral("CanGoNext")), QVariant(true));
    QCOMPARE(player.value(QStringLiteral("CanGoPrevious")), QVariant(false));
    // A missing property reads as false and fails too; the message names the one concerned.
    for (const char *can : {"CanPlay", "CanPause", "CanSeek", "CanControl"})
        QVERIFY2(player.value(QString::fromUtf8(can)).toBool(), can);
    // The types matter as much as the values: D-Bus clients expect doubles here and a 64-bit
    // integer for Position.
    QCOMPARE(player.value(QStringLiteral("Rate")).metaType(), QMetaType::fromType<double>());
    QCOMPARE(player.value(QStringLiteral("Volume")).metaType(), QMetaType::fromType<double>());
    QCOMPARE(player.value(QStringLiteral("Position")).metaType(), QMetaType::fromType<qlonglong>());
    // A map nested inside the reply arrives still packed as a QDBusArgument and needs a cast of
    // its own, unlike the plain values above.
    const QVariantMap metadata = qdbus_cast<QVariantMap>(player.value(QStringLiteral("Metadata")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")), QVariant(QStringLiteral("Clip one")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:url")),
             QVariant(QStringLiteral("/media/clip one.avi")));
    // A track id sent as a plain string would give an empty path here.
    QCOMPARE(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
             m_service->trackId());
}

void TstMpris::propertiesChanged()
{
    QVERIFY(started(QStringLiteral("clip"), QStringLiteral("/media/clip.avi"), false, false));
    ChangeListener listener;
    // Subscribed once the service is active, so that the counts below begin with the first status
    // change.
    QVERIFY(QDBusConnection::sessionBus().connect(
        Name, Path, Properties, QStringLiteral("PropertiesChanged"), &listener,
        SLOT(changed(QString, QVariantMap, QStringList))));

    m_service->setPlaybackStatus(MprisService::Status::Paused);
    QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 1, 10000);
    QCOMPARE(listener.changes.at(0),
             QVariantMap({{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}}));

    // No change, no signal: the reply to a later call comes after any signal sent before it.
    m_service->setPlaybackStatus(MprisService::Status::Paused);
    QCOMPARE(
        call(Properties, QStringLiteral("Get"), {Player, QStringLiteral("PlaybackStatus")}).type(),
        QDBusMessage::ReplyMessage);
    // Were a repeated Paused announced, its signal would have been counted by now.
    QCOMPARE(listener.changes.size(), 1);

    // The next file of the folder: new metadata, where it can go, and playing again.
    m_service->start(QStringLiteral("next clip"), QStringLiteral("/media/next.avi"), true,
                     false); // already active: at once
    // One earlier signal for Paused plus two from this start(): the track's properties first, then
    // the status.
    QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 3, 10000);
    const QVariantMap track = listener.changes.at(1);
    QCOMPARE(track.value(QStringLiteral("CanGoNext")), QVariant(true));
    // It was false and stays false, so it is left out, while CanGoNext went from false to true.
    QVERIFY(!track.contains(QStringLiteral("CanGoPrevious")));
    const QVariantMap metadata = qdbus_cast<QVariantMap>(track.value(QStringLiteral("Metadata")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")), QVariant(QStringLiteral("next clip")));
    QCOMPARE(listener.changes.at(2),
             QVariantMap({{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}}));
}

void TstMpris::noSessionBus()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // The bad address is in place just while start() runs. The test's own connection was opened in
    // initTestCase() and is not affected.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/telvessa-test-bus");
    m_service->start(QStringLiteral("clip"), QStringLiteral("/media/clip.avi"), false, false);
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // Waits for the attempt to end, so that the inactive state checked next means a failed
    // connection and not one still under way.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->isConnecting(), 10000);
    // The names on the bus are then searched as one joined string, which also finds a longer name
    // that contains the usual one.
    QVERIFY(!m_service->isActive());
    // The player interface is not on the bus under another name either.
    QVERIFY(!QDBusConnection::sessionBus()
                 .interface()
                 ->registeredServiceNames()
                 .value()
                 .join(QLatin1Char(' '))
                 .contains(Name));
}

QTEST_GUILESS_MAIN(TstMpris)

#include "tst_mpris.moc"
