// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/MprisService.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <fcntl.h>
#include <unistd.h>

// Runs under a session bus of its own (dbus-run-session) and reaches the service as any client
// would, over its own connection. Calls are made asynchronously, since the service answers from
// this same thread's event loop.

namespace {

// The destination of each call the helpers send. nameOwnedWhileStarted compares it with the
// service's own serviceName(), and playerctlClient picks the player by its last element, so a
// rename has to be made in all of these places.
const QString Name = QStringLiteral("org.mpris.MediaPlayer2.telvessa");
const QString Path = QStringLiteral("/org/mpris/MediaPlayer2");
const QString Root = QStringLiteral("org.mpris.MediaPlayer2");
const QString Player = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// Sends one method call to the service and runs the event loop until the reply is there. The
// waiting also delivers what the service emits in the meantime, so m_requests and the listeners
// can fill up during a call.
QDBusMessage call(const QString &interface, const QString &method, const QVariantList &args = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(Name, Path, interface, method);
    message.setArguments(args);
    // The 20 s limit on the call is shorter than the 30 s wait below, so a service that does not
    // answer normally shows up as an error reply and not as a call still pending.
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message, 20000);
    // A call that never finishes gives an invalid reply, which the callers check.
    (void)QTest::qWaitFor([&pending] { return pending.isFinished(); }, 30000);
    return pending.reply();
}

// Returns all properties of one interface. An error reply or a missing argument gives an empty
// map, so the caller's comparisons fail instead of crashing.
QVariantMap getAll(const QString &interface)
{
    const QDBusMessage reply = call(Properties, QStringLiteral("GetAll"), {interface});
    // The a{sv} argument arrives as a QDBusArgument still to be unpacked, which qdbus_cast does
    // for the outer map only. A map nested in it, such as Metadata, needs a second cast by the
    // caller.
    return qdbus_cast<QVariantMap>(reply.arguments().value(0));
}

bool nameOnBus()
{
    // This question is answered by the bus daemon and not by the service, so it may block here
    // without holding up the thread the service runs in.
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(Name);
}

QString nameOwner()
{
    // The owner is given as the unique name of a connection, so two equal results mean the same
    // connection holds the name. If the lookup fails the result is empty, which the caller has to
    // rule out before comparing.
    return QDBusConnection::sessionBus().interface()->serviceOwner(Name).value();
}

QDBusMessage setPlayerProperty(const QString &property, const QVariant &value)
{
    // Set takes its third argument as a D-Bus variant. Without the QDBusVariant wrapper the bare
    // value would be sent, for example a plain double, and the call would have another signature.
    return call(Properties, QStringLiteral("Set"),
                {Player, property, QVariant::fromValue(QDBusVariant(value))});
}

QVariant playerProperty(const QString &property)
{
    const QDBusMessage reply = call(Properties, QStringLiteral("Get"), {Player, property});
    // Get returns its value inside a variant, which is unwrapped here. After an error reply the
    // result is an invalid QVariant, which does not equal the values the tests expect.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QVariantMap metadataOnBus()
{
    return qdbus_cast<QVariantMap>(playerProperty(QStringLiteral("Metadata")));
}

// The media types the menu entry offers the program for.
QStringList menuEntryTypes()
{
    // TELVESSA_SOURCE_DIR has to be defined by the build as a string literal, because it is joined
    // to the rest of the path at compile time.
    QFile entry(QStringLiteral(TELVESSA_SOURCE_DIR "/data/packaging/telvessa.desktop"));
    if (!entry.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : entry.readAll().split('\n')) {
        // The first matching line decides. The 9 is the length of "MimeType=", and skipping empty
        // parts drops the one behind a closing semicolon: "MimeType=a/b;c/d;" gives a/b and c/d.
        if (line.startsWith("MimeType="))
            return QString::fromUtf8(line.mid(9)).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    }
    return {};
}

// A file of exactly these name bytes in folder, whatever the locale makes of them.
bool makeFile(const QByteArray &folder, const QByteArray &name)
{
    // open() takes the name as raw bytes, so no conversion through QString can alter a byte such
    // as 0xE9. O_EXCL makes the call fail if the file already exists, rather than reuse it.
    const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    // The descriptor is closed only if the open succeeded, and a failing close counts as a failure
    // too.
    return fd >= 0 && ::close(fd) == 0;
}

} // namespace

// Records PropertiesChanged of the player interface as the client sees it.
class ChangeListener : public QObject
{
    Q_OBJECT

public:
    // One entry for each signal, in order of arrival. Tests compare whole maps, so both an extra
    // property and a property split off into a signal of its own are noticed.
    QList<QVariantMap> changes;

    // The positions carried by Seeked, in microseconds.
    QList<qlonglong> seeks;

    // Listens to the player's PropertiesChanged and Seeked from now on.
    bool listen()
    {
        // Tests call this after started(), and after any setup whose announcements they don't want
        // to count. It gives false as soon as one of the two subscriptions fails.
        QDBusConnection bus = QDBusConnection::sessionBus();
        // QtDBus matches a signal to a slot by its argument types, so the slot signatures have to
        // stay in step with what the signals carry: a string, a map and a string list here, one
        // 64-bit integer for Seeked.
        return bus.connect(Name, Path, Properties, QStringLiteral("PropertiesChanged"), this,
                           SLOT(changed(QString, QVariantMap, QStringList))) &&
               bus.connect(Name, Path, Player, QStringLiteral("Seeked"), this,
                           SLOT(seeked(qlonglong)));
    }

public slots:
    void changed(const QString &interface, const QVariantMap &properties, const QStringList &)
    {
        // PropertiesChanged is shared by all interfaces at the object path and names the one
        // concerned in its first argument, so changes of the root interface are dropped here.
        if (interface == Player)
            changes.append(properties);
    }
    void seeked(qlonglong position) { seeks.append(position); }
};

// Records NameOwnerChanged for the player's name.
class OwnerListener : public QObject
{
    Q_OBJECT

public:
    // The new owners in order. An empty entry stands for the name being released, so giving it up
    // and claiming it again would leave two entries.
    QStringList owners;

public slots:
    void ownerChanged(const QString &name, const QString &, const QString &newOwner)
    {
        // The subscription made in nameKeptAcrossTracks covers every name on the bus, so other
        // clients coming and going have to be filtered out.
        if (name == Name)
            owners.append(newOwner);
    }
};

// Qt Test runs the private slots in the order they are declared, each once per row of its _data
// function, with init() before and cleanup() after each row. Every row therefore gets a new
// service, while the object itself and its members live on from row to row.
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
    void metadata_data();
    void metadata();
    void laterFactsAnnounced();
    void whereNextLeadsAnnounced();
    void positionAndSeeked();
    void setPosition_data();
    void setPosition();
    void volumeWritten_data();
    void volumeWritten();
    void volumeReported();
    void openUri_data();
    void openUri();
    void nameKeptAcrossTracks();
    void playerctlClient_data();
    void playerctlClient();

private:
    // Kept out of the private slots, since Qt Test would take it for a test there.
    bool started(const QString &title, const QByteArray &location, bool canGoNext,
                 bool canGoPrevious);

    // Made by init() and destroyed by cleanup(), so it is set throughout each test.
    std::unique_ptr<MprisService> m_service;
    // The service's request signals in the order they were emitted, as short texts with their
    // argument, for example "seek -5".
    QStringList m_requests;
    // The path of the last openRequested, held as bytes because a file name need not be valid in
    // any text encoding.
    QByteArray m_openedPath;
    // The folder for openUri's files, deleted with its contents when the test object goes.
    QTemporaryDir m_files;
};

void TstMpris::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
             "needs a session bus of its own: run through ctest (dbus-run-session)");
    // Bus names have one owner at a time. With another player holding this one, the tests would
    // talk to that player, and cleanup() would wait in vain for the name to disappear.
    QVERIFY2(!nameOnBus(), "another player owns the name: not a bus of the test's own");
    QVERIFY(m_files.isValid());
    const QByteArray dir = QFile::encodeName(m_files.path());
    // Each name is awkward in its own way: 0xE9 alone is é in Latin-1 but not valid UTF-8, and the
    // others hold a newline, quotes and a leading dash. openUri_data refers to these names, so the
    // two lists have to change together.
    for (const QByteArray &name :
         {QByteArray("clip.avi"), QByteArray("caf\xe9.mkv"), QByteArray("line\nbreak.avi"),
          QByteArray("say \"hi\" 'there'.avi"), QByteArray("-rf.avi")})
        QVERIFY2(makeFile(dir, name), name.constData());
    // openUri's "folder" row needs something that exists and yet is not a file.
    QVERIFY(QDir(m_files.path()).mkdir(QStringLiteral("folder")));
}

void TstMpris::init()
{
    // What the previous row recorded is still here, and tests compare the complete list.
    m_requests.clear();
    m_openedPath.clear();
    m_service = std::make_unique<MprisService>();
    MprisService *s = m_service.get();
    // Builds a slot that appends a fixed word. The word is captured by value, because the inner
    // lambda outlives this call and is run whenever the signal comes.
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
    // Signals with an argument get their own slots, so that the value ends up in the recorded
    // text: a jump of 10 seconds reads "seek 10".
    connect(s, &MprisService::seekRequested, this,
            [this](int seconds) { m_requests << QStringLiteral("seek %1").arg(seconds); });
    connect(s, &MprisService::setPositionRequested, this,
            [this](qint64 us) { m_requests << QStringLiteral("setPosition %1").arg(us); });
    connect(s, &MprisService::volumeRequested, this,
            [this](double volume) { m_requests << QStringLiteral("volume %1").arg(volume); });
    // The path is stored apart from the word "open", since putting its bytes into a QString could
    // change them.
    connect(s, &MprisService::openRequested, this, [this](const QByteArray &path) {
        m_requests << QStringLiteral("open");
        m_openedPath = path;
    });
}

void TstMpris::cleanup()
{
    m_service.reset();
    // The bus learns of the release only after a moment. Waiting for it here, also after a failed
    // test, keeps the next row from starting while the old name is still registered.
    QTRY_VERIFY_WITH_TIMEOUT(!nameOnBus(), 10000);
}

// Starts the service and waits until it owns its name. start() itself never waits for the
// bus: the name cannot have been had before the event loop runs.
bool TstMpris::started(const QString &title, const QByteArray &location, bool canGoNext,
                       bool canGoPrevious)
{
    m_service->start(title, location, canGoNext, canGoPrevious);
    // Being active right after start() counts as a failure, so this helper works only on a service
    // that is not running yet. Tests that change track on an active service call start() or
    // setTrack() directly.
    return !m_service->isActive() && QTest::qWaitFor([this] { return m_service->isActive(); });
}

void TstMpris::nameOwnedWhileStarted()
{
    QVERIFY(!m_service->isActive());
    QVERIFY(started(QStringLiteral("clip"), QByteArray("/media/clip.avi"), false, false));
    QVERIFY(m_service->isActive());
    QCOMPARE(m_service->serviceName(), Name);
    QVERIFY(nameOnBus());
    m_service->stop();
    // isActive() has to turn false within stop() itself, while the bus may take until the next
    // check to drop the name.
    QVERIFY(!m_service->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!nameOnBus(), 10000);
    // A later run claims it again.
    QVERIFY(started(QStringLiteral("clip"), QByteArray("/media/clip.avi"), false, false));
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
    // Seek carries microseconds and the signal whole seconds: 10000000 becomes 10.
    QTest::newRow("Seek 10 s forward") << Player << "Seek" << QVariantList{qlonglong(10000000)}
                                       << false << QStringList{QStringLiteral("seek 10")};
    QTest::newRow("Seek 5 s back") << Player << "Seek" << QVariantList{qlonglong(-5000000)} << false
                                   << QStringList{QStringLiteral("seek -5")};
    // 1600000 µs are 1.6 s, which gives 2. Cutting off the fraction would give 1, so this row
    // tells rounding from truncation.
    QTest::newRow("Seek 1.6 s, rounded") << Player << "Seek" << QVariantList{qlonglong(1600000)}
                                         << false << QStringList{QStringLiteral("seek 2")};
    // 0.4 s rounds to 0, and a jump by nothing is not passed on at all.
    QTest::newRow("Seek under half a second")
        << Player << "Seek" << QVariantList{qlonglong(400000)} << false << QStringList();
    QTest::newRow("Next") << Player << "Next" << none << true
                          << QStringList{QStringLiteral("next")};
    QTest::newRow("Next with nowhere to go") << Player << "Next" << none << false << QStringList();
    QTest::newRow("Previous") << Player << "Previous" << none << true
                              << QStringList{QStringLiteral("previous")};
    QTest::newRow("Previous with nowhere to go")
        << Player << "Previous" << none << false << QStringList();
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

    QVERIFY(started(QStringLiteral("clip"), QByteArray("/media/clip.avi"), canGo, canGo));
    const QDBusMessage reply = call(interface, method, args);
    // The rows that expect no request go through here as well: a call that has no effect is still
    // answered normally, not with an error.
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // Compared without a further wait, so the service has to emit its request by the time the
    // reply arrives. Passing it on later from the event loop could fail here.
    QCOMPARE(m_requests, expected);
}

void TstMpris::playPauseFromDbusSend()
{
    QVERIFY(started(QStringLiteral("clip"), QByteArray("/media/clip.avi"), false, false));
    QProcess send;
    send.setProcessChannelMode(QProcess::ForwardedChannels);
    send.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=") + Name, Path, Player + QStringLiteral(".PlayPause")});
    // The process needs an answer from this thread, so the wait has to keep the event loop
    // running; QProcess::waitForFinished() would block it. NotRunning also holds if dbus-send
    // could not be started, in which case the recorded request is what is missing.
    QVERIFY(QTest::qWaitFor([&send] { return send.state() == QProcess::NotRunning; }, 30000));
    QCOMPARE(send.exitCode(), 0);
    QCOMPARE(m_requests, QStringList{QStringLiteral("playPause")});
}

void TstMpris::properties()
{
    // The space in the path is there for the xesam:url check below, which expects it as %20.
    QVERIFY(started(QStringLiteral("Clip one"), QByteArray("/media/clip one.avi"), true, false));
    const QVariantMap root = getAll(Root);
    QCOMPARE(root.value(QStringLiteral("Identity")), QVariant(QStringLiteral("Telvessa")));
    QCOMPARE(root.value(QStringLiteral("DesktopEntry")), QVariant(QStringLiteral("telvessa")));
    QCOMPARE(root.value(QStringLiteral("CanQuit")), QVariant(true));
    QCOMPARE(root.value(QStringLiteral("CanRaise")), QVariant(true));
    QCOMPARE(root.value(QStringLiteral("HasTrackList")), QVariant(false));
    QCOMPARE(root.value(QStringLiteral("SupportedUriSchemes")).toStringList(),
             QStringList{QStringLiteral("file")});
    // Lists are compared in order, so the service has to name the types in the same sequence as
    // the menu entry. A type added to one has to be added to the other.
    QCOMPARE(root.value(QStringLiteral("SupportedMimeTypes")).toStringList(), menuEntryTypes());

    const QVariantMap player = getAll(Player);
    // Nothing has set a status yet, so start() alone has to lead to Playing.
    QCOMPARE(player.value(QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Playing")));
    QCOMPARE(player.value(QStringLiteral("CanGoNext")), QVariant(true));
    QCOMPARE(player.value(QStringLiteral("CanGoPrevious")), QVariant(false));
    for (const char *can : {"CanPlay", "CanPause", "CanControl"})
        QVERIFY2(player.value(QString::fromUtf8(can)).toBool(), can);
    // No length known yet.
    QCOMPARE(player.value(QStringLiteral("CanSeek")), QVariant(false));
    // The types are checked besides the values because D-Bus clients see them: an int in place of
    // the double, or an int in place of the 64-bit position, would change the signature.
    QCOMPARE(player.value(QStringLiteral("Rate")).metaType(), QMetaType::fromType<double>());
    QCOMPARE(player.value(QStringLiteral("Volume")).metaType(), QMetaType::fromType<double>());
    QCOMPARE(player.value(QStringLiteral("Position")).metaType(), QMetaType::fromType<qlonglong>());
    const QVariantMap metadata = qdbus_cast<QVariantMap>(player.value(QStringLiteral("Metadata")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")), QVariant(QStringLiteral("Clip one")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:url")),
             QVariant(QStringLiteral("file:///media/clip%20one.avi")));
    // The id has to travel as an object path. If it were sent as a plain string, this conversion
    // would give an empty path and the comparison would fail.
    QCOMPARE(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
             m_service->trackId());
}

void TstMpris::propertiesChanged()
{
    QVERIFY(started(QStringLiteral("clip"), QByteArray("/media/clip.avi"), false, false));
    ChangeListener listener;
    QVERIFY(listener.listen());

    m_service->setPlaybackStatus(MprisService::Status::Paused);
    QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 1, 10000);
    QCOMPARE(listener.changes.at(0),
             QVariantMap({{QStringLiteral("PlaybackStatus"), QStringLiteral("Paused")}}));

    // No change, no signal: the reply to a later call comes after any signal sent before it.
    m_service->setPlaybackStatus(MprisService::Status::Paused);
    // The round trip makes the check below meaningful: without it, a needless signal might merely
    // not have arrived yet.
    QCOMPARE(
        call(Properties, QStringLiteral("Get"), {Player, QStringLiteral("PlaybackStatus")}).type(),
        QDBusMessage::ReplyMessage);
    QCOMPARE(listener.changes.size(), 1);

    // The next file of the folder: new metadata, where it can go, and playing again.
    m_service->start(QStringLiteral("next clip"), QByteArray("/media/next.avi"), true,
                     false); // already active: at once
    // Two signals are expected on top of the first: entry 1 with the facts of the track, entry 2
    // with the status going from Paused to Playing.
    QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 3, 10000);
    const QVariantMap track = listener.changes.at(1);
    QCOMPARE(track.value(QStringLiteral("CanGoNext")), QVariant(true));
    // CanGoPrevious was false and stays false, so it is left out; only changed properties are
    // announced.
    QVERIFY(!track.contains(QStringLiteral("CanGoPrevious")));
    const QVariantMap metadata = qdbus_cast<QVariantMap>(track.value(QStringLiteral("Metadata")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")), QVariant(QStringLiteral("next clip")));
    QCOMPARE(listener.changes.at(2),
             QVariantMap({{QStringLiteral("PlaybackStatus"), QStringLiteral("Playing")}}));
}

void TstMpris::noSessionBus()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Only the service's own attempt meets this address. The test's connection was opened in
    // initTestCase() and stays usable, as the query at the end shows.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/telvessa-test-bus");
    m_service->start(QStringLiteral("clip"), QByteArray("/media/clip.avi"), false, false);
    // The address is put back as soon as start() returns, so the service has to pick it up during
    // that call. Reading it later would find the real bus and make the service active.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    // isActive() is false just after any start, as started() relies on, so it says something only
    // once the attempt is over.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->isConnecting(), 10000);
    QVERIFY(!m_service->isActive());
    // The player interface is not on the bus under another name either.
    QVERIFY(!QDBusConnection::sessionBus()
                 .interface()
                 ->registeredServiceNames()
                 .value()
                 .join(QLatin1Char(' '))
                 .contains(Name));
}

void TstMpris::metadata_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QString>("name");
    QTest::addColumn<qlonglong>("length"); // µs; 0 while unknown
    QTest::addColumn<QStringList>("tags"); // title, artist, album
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");

    const QStringList noTags = {QString(), QString(), QString()};
    // The byte 0xE9 has to appear as %E9. Going through UTF-8 would give %C3%A9, which names a
    // different file. The title comes from the readable name, not from the URL.
    QTest::newRow("Latin-1 name, byte for byte")
        << QByteArray("/media/caf\xe9.mkv") << QStringLiteral("caf\u00e9.mkv") << qlonglong(0)
        << noTags << QStringLiteral("file:///media/caf%E9.mkv") << QStringLiteral("caf\u00e9.mkv");
    // 183500000 µs are 183.5 s. The title tag replaces the file name as the title.
    QTest::newRow("length and every tag")
        << QByteArray("/media/song.ogg") << QStringLiteral("song.ogg") << qlonglong(183500000)
        << QStringList{QStringLiteral("Song"), QStringLiteral("Singer"), QStringLiteral("Record")}
        << QStringLiteral("file:///media/song.ogg") << QStringLiteral("Song");
    QTest::newRow("artist only: the name is the title")
        << QByteArray("/media/song.ogg") << QStringLiteral("song.ogg") << qlonglong(0)
        << QStringList{QString(), QStringLiteral("Singer"), QString()}
        << QStringLiteral("file:///media/song.ogg") << QStringLiteral("song.ogg");
}

void TstMpris::metadata()
{
    QFETCH(QByteArray, location);
    QFETCH(QString, name);
    QFETCH(qlonglong, length);
    QFETCH(QStringList, tags);
    QFETCH(QString, url);
    QFETCH(QString, title);

    // The facts are set on a second track, so anything still left from "first" in the URL or title
    // would be noticed.
    QVERIFY(started(QStringLiteral("first"), QByteArray("/media/first.avi"), false, false));
    m_service->setTrack(name, location, false, false);
    m_service->setLength(length);
    m_service->setTags(tags.at(0), tags.at(1), tags.at(2));

    const QVariantMap metadata = metadataOnBus();
    QCOMPARE(metadata.value(QStringLiteral("xesam:url")).toString(), url);
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), title);
    QCOMPARE(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
             m_service->trackId());
    // An unknown length is left out of the map instead of being sent as 0.
    QCOMPARE(metadata.contains(QStringLiteral("mpris:length")), length > 0);
    if (length > 0) {
        QCOMPARE(metadata.value(QStringLiteral("mpris:length")).metaType(),
                 QMetaType::fromType<qlonglong>());
        QCOMPARE(metadata.value(QStringLiteral("mpris:length")).toLongLong(), length);
    }
    QCOMPARE(metadata.contains(QStringLiteral("xesam:artist")), !tags.at(1).isEmpty());
    if (!tags.at(1).isEmpty())
        QCOMPARE(qdbus_cast<QStringList>(metadata.value(QStringLiteral("xesam:artist"))),
                 QStringList{tags.at(1)});
    QCOMPARE(metadata.value(QStringLiteral("xesam:album")).toString(), tags.at(2));
    // A missing key and an empty text look the same after toString(), so the line above cannot
    // tell them apart. This one demands that an empty album is left out.
    QCOMPARE(metadata.contains(QStringLiteral("xesam:album")), !tags.at(2).isEmpty());
}

// The length and tags arrive after the start: clients hear of each, once.
void TstMpris::laterFactsAnnounced()
{
    QVERIFY(started(QStringLiteral("song.ogg"), QByteArray("/media/song.ogg"), false, false));
    ChangeListener listener;
    QVERIFY(listener.listen());

    // Once a length is known the track can be seeked in. The checks read CanSeek and Metadata from
    // the same entry, so both have to go out in one signal.
    m_service->setLength(90000000);
    QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 1, 10000);
    QCOMPARE(listener.changes.at(0).value(QStringLiteral("CanSeek")), QVariant(true));
    QCOMPARE(qdbus_cast<QVariantMap>(listener.changes.at(0).value(QStringLiteral("Metadata")))
                 .value(QStringLiteral("mpris:length"))
                 .toLongLong(),
             90000000);

    m_service->setTags(QStringLiteral("Song"), QString(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 2, 10000);
    // CanSeek was already true, so the tags change nothing but Metadata.
    QCOMPARE(listener.changes.at(1).keys(), QStringList{QStringLiteral("Metadata")});
    QCOMPARE(qdbus_cast<QVariantMap>(listener.changes.at(1).value(QStringLiteral("Metadata")))
                 .value(QStringLiteral("xesam:title")),
             QVariant(QStringLiteral("Song")));

    // The same facts again say nothing new; going Stopped ends the seeking.
    m_service->setLength(90000000);
    m_service->setTags(QStringLiteral("Song"), QString(), QString());
    m_service->setPlaybackStatus(MprisService::Status::Stopped);
    // Had the repeated facts been announced, their signal would come first and take index 2, and
    // the comparison below would fail.
    QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 3, 10000);
    QCOMPARE(listener.changes.at(2),
             QVariantMap({{QStringLiteral("PlaybackStatus"), QStringLiteral("Stopped")},
                          {QStringLiteral("CanSeek"), false}}));
}

// Where Next and Previous lead, known after the track: announced when it changes, and Next
// reaches the caller only from then on.
void TstMpris::whereNextLeadsAnnounced()
{
    QVERIFY(started(QStringLiteral("clip"), QByteArray("/media/clip.avi"), false, false));
    ChangeListener listener;
    QVERIFY(listener.listen());
    QCOMPARE(call(Player, QStringLiteral("Next")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_requests, QStringList());

    m_service->setCanGo(true, false);
    QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 1, 10000);
    QCOMPARE(listener.changes.at(0), QVariantMap({{QStringLiteral("CanGoNext"), true}}));
    QCOMPARE(playerProperty(QStringLiteral("CanGoNext")), QVariant(true));
    QCOMPARE(call(Player, QStringLiteral("Next")).type(), QDBusMessage::ReplyMessage);
    // Previous is still not possible, so this call is answered but leaves no trace: the list below
    // holds only "next".
    QCOMPARE(call(Player, QStringLiteral("Previous")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_requests, QStringList{QStringLiteral("next")});

    // The same again says nothing; a later reply comes after any signal sent before it.
    m_service->setCanGo(true, false);
    m_service->setCanGo(false, true);
    QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 2, 10000);
    // Both directions change at once and share one signal. Entry 1 being this map also shows that
    // the repeated call before it sent nothing.
    QCOMPARE(listener.changes.at(1), QVariantMap({{QStringLiteral("CanGoNext"), false},
                                                  {QStringLiteral("CanGoPrevious"), true}}));
    QCOMPARE(call(Player, QStringLiteral("Previous")).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_requests, (QStringList{QStringLiteral("next"), QStringLiteral("previous")}));
    // The reply to Previous has arrived by now, so a surplus signal would have been counted.
    QCOMPARE(listener.changes.size(), 2);
}

void TstMpris::positionAndSeeked()
{
    QVERIFY(started(QStringLiteral("clip"), QByteArray("/media/clip.avi"), false, false));
    // Done before listening, because a new length is announced and the test below expects no
    // changes at all.
    m_service->setLength(100000000);
    ChangeListener listener;
    QVERIFY(listener.listen());

    m_service->setPosition(12500000);
    QCOMPARE(playerProperty(QStringLiteral("Position")), QVariant(qlonglong(12500000)));
    // The position is read, never announced: the reply came after anything sent before it.
    QCOMPARE(listener.changes.size(), 0);
    QCOMPARE(listener.seeks.size(), 0);

    // One call does two things: it sends Seeked with the new position, and it moves the Position
    // property from 12500000 to 40000000.
    m_service->seeked(40000000);
    QTRY_COMPARE_WITH_TIMEOUT(listener.seeks, QList<qlonglong>{40000000}, 10000);
    QCOMPARE(playerProperty(QStringLiteral("Position")), QVariant(qlonglong(40000000)));

    m_service->setTrack(QStringLiteral("next"), QByteArray("/media/next.avi"), false, false);
    // A new track starts from 0; the 40000000 of the one before must not carry over.
    QCOMPARE(playerProperty(QStringLiteral("Position")), QVariant(qlonglong(0)));
}

void TstMpris::setPosition_data()
{
    QTest::addColumn<QString>("track"); // "current", "previous" or a path
    QTest::addColumn<qlonglong>("position");
    QTest::addColumn<qlonglong>("length"); // 0: unknown
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<QStringList>("expected");

    const qlonglong length = 100000000;
    const QString current = QStringLiteral("current");
    QTest::newRow("within the track") << current << qlonglong(40000000) << length << false
                                      << QStringList{QStringLiteral("setPosition 40000000")};
    QTest::newRow("at 0") << current << qlonglong(0) << length << false
                          << QStringList{QStringLiteral("setPosition 0")};
    // The end itself is still a valid target. The "past the end" row lies one microsecond beyond
    // it, at 100000001, and is ignored.
    QTest::newRow("at the end") << current << length << length << false
                                << QStringList{QStringLiteral("setPosition 100000000")};
    // With no length known there is no upper limit to check against, so the position is passed on.
    QTest::newRow("length unknown") << current << qlonglong(40000000) << qlonglong(0) << false
                                    << QStringList{QStringLiteral("setPosition 40000000")};
    // The track id says which track the client meant. An id other than the current one, made up or
    // outdated, turns the call into one without effect.
    QTest::newRow("foreign track id") << QStringLiteral("/org/telvessa/track/99")
                                      << qlonglong(40000000) << length << false << QStringList();
    QTest::newRow("the track before")
        << QStringLiteral("previous") << qlonglong(40000000) << length << false << QStringList();
    QTest::newRow("before the start")
        << current << qlonglong(-1) << length << false << QStringList();
    QTest::newRow("past the end") << current << length + 1 << length << false << QStringList();
    QTest::newRow("while stopped")
        << current << qlonglong(40000000) << length << true << QStringList();
}

void TstMpris::setPosition()
{
    QFETCH(QString, track);
    QFETCH(qlonglong, position);
    QFETCH(qlonglong, length);
    QFETCH(bool, stopped);
    QFETCH(QStringList, expected);

    QVERIFY(started(QStringLiteral("first"), QByteArray("/media/first.avi"), false, false));
    // Taken before setTrack(), which has to give the second track a different id; otherwise "the
    // track before" would be accepted as the current one.
    const QString previous = m_service->trackId();
    m_service->setTrack(QStringLiteral("clip"), QByteArray("/media/clip.avi"), false, false);
    m_service->setLength(length);
    if (stopped)
        m_service->setPlaybackStatus(MprisService::Status::Stopped);
    // The ids are known only at run time, so the rows use placeholder words that are replaced
    // here. Any other text is used as the path itself.
    if (track == QLatin1String("current"))
        track = m_service->trackId();
    else if (track == QLatin1String("previous"))
        track = previous;

    // The id is wrapped as an object path and the position stays a qlonglong, so the arguments
    // have the types SetPosition expects.
    const QDBusMessage reply = call(Player, QStringLiteral("SetPosition"),
                                    {QVariant::fromValue(QDBusObjectPath(track)), position});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_requests, expected);
}

void TstMpris::volumeWritten_data()
{
    QTest::addColumn<double>("written");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("half") << 0.5 << QStringList{QStringLiteral("volume 0.5")};
    // 1.7 is brought down to 1, and the recorded text is "volume 1" because arg() prints the
    // double without a fraction.
    QTest::newRow("above 1, held to 1") << 1.7 << QStringList{QStringLiteral("volume 1")};
    QTest::newRow("below 0, held to 0") << -0.3 << QStringList{QStringLiteral("volume 0")};
    // Comparisons with NaN are all false, so limiting the value to 0 and 1 by comparing would let
    // it through; it has to be caught separately.
    QTest::newRow("NaN ignored") << std::nan("") << QStringList();
}

void TstMpris::volumeWritten()
{
    QFETCH(double, written);
    QFETCH(QStringList, expected);

    QVERIFY(started(QStringLiteral("clip"), QByteArray("/media/clip.avi"), false, false));
    // 0.8 matches none of the written values, nor the 1 and 0 they are limited to, so the last
    // check can tell that writing the property did not change it.
    m_service->setVolume(0.8);
    QCOMPARE(setPlayerProperty(QStringLiteral("Volume"), written).type(),
             QDBusMessage::ReplyMessage);
    QCOMPARE(m_requests, expected);
    // The player's own volume stays until the caller reports another.
    QCOMPARE(playerProperty(QStringLiteral("Volume")), QVariant(0.8));
}

void TstMpris::volumeReported()
{
    QVERIFY(started(QStringLiteral("clip"), QByteArray("/media/clip.avi"), false, false));
    ChangeListener listener;
    QVERIFY(listener.listen());

    m_service->setVolume(0.25);
    QTRY_COMPARE_WITH_TIMEOUT(listener.changes.size(), 1, 10000);
    QCOMPARE(listener.changes.at(0), QVariantMap({{QStringLiteral("Volume"), 0.25}}));
    m_service->setVolume(0.25);
    // Besides checking the value, this read waits for a reply, after which a second announcement
    // would already have arrived.
    QCOMPARE(playerProperty(QStringLiteral("Volume")), QVariant(0.25));
    QCOMPARE(listener.changes.size(), 1);
}

void TstMpris::openUri_data()
{
    // In uri, <dir> is the fixture folder percent-encoded; in path, its bytes.
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QByteArray>("path"); // empty: refused
    QTest::addColumn<QString>("error");

    const QString none;
    const QString invalid = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
    QTest::newRow("a file") << "file://<dir>/clip.avi" << QByteArray("<dir>/clip.avi") << none;
    // An empty host and localhost both mean this machine; "another host" further down is refused
    // even though the path in it exists.
    QTest::newRow("on localhost") << "file://localhost<dir>/clip.avi"
                                  << QByteArray("<dir>/clip.avi") << none;
    QTest::newRow("Latin-1 name") << "file://<dir>/caf%E9.mkv" << QByteArray("<dir>/caf\xe9.mkv")
                                  << none;
    QTest::newRow("newline in the name")
        << "file://<dir>/line%0Abreak.avi" << QByteArray("<dir>/line\nbreak.avi") << none;
    QTest::newRow("quotes in the name") << "file://<dir>/say%20%22hi%22%20%27there%27.avi"
                                        << QByteArray("<dir>/say \"hi\" 'there'.avi") << none;
    QTest::newRow("leading dash") << "file://<dir>/-rf.avi" << QByteArray("<dir>/-rf.avi") << none;
    // A scheme other than file has an error of its own, while everything wrong with a file
    // address, and an address without a scheme, is InvalidArgs.
    QTest::newRow("another scheme") << "http://example.org/clip.avi" << QByteArray()
                                    << QStringLiteral("org.freedesktop.DBus.Error.NotSupported");
    QTest::newRow("another host") << "file://example.org<dir>/clip.avi" << QByteArray() << invalid;
    QTest::newRow("relative path") << "file:clip.avi" << QByteArray() << invalid;
    QTest::newRow("no scheme") << "<dir>/clip.avi" << QByteArray() << invalid;
    QTest::newRow("missing file") << "file://<dir>/nothing.avi" << QByteArray() << invalid;
    QTest::newRow("folder") << "file://<dir>/folder" << QByteArray() << invalid;
    // "zz" is not a pair of hex digits, so the address as a whole is refused rather than taken
    // literally.
    QTest::newRow("malformed escape") << "file://<dir>/clip%zz.avi" << QByteArray() << invalid;
    // %00 decodes to a NUL, where a C path ends. The system would then see clip.avi, which exists,
    // so this has to be refused before any file check.
    QTest::newRow("NUL cutting the name short")
        << "file://<dir>/clip.avi%00.txt" << QByteArray() << invalid;
}

void TstMpris::openUri()
{
    QFETCH(QString, uri);
    QFETCH(QByteArray, path);
    QFETCH(QString, error);

    const QByteArray dir = QFile::encodeName(m_files.path());
    // Slashes are exempt from the encoding so that they go on separating folders. The result is
    // plain ASCII, so fromLatin1 loses nothing.
    uri.replace(QLatin1String("<dir>"), QString::fromLatin1(dir.toPercentEncoding("/")));
    path.replace("<dir>", dir);
    QVERIFY(started(QStringLiteral("clip"), QByteArray("/media/clip.avi"), false, false));
    const QDBusMessage reply = call(Player, QStringLiteral("OpenUri"), {uri});
    QCOMPARE(reply.errorName(), error);
    QCOMPARE(m_requests, path.isEmpty() ? QStringList() : QStringList{QStringLiteral("open")});
    // init() cleared the member, so a refused address has to leave it empty.
    QCOMPARE(m_openedPath, path);
}

// Stopped between files and on to the next: the name is never given up meanwhile.
void TstMpris::nameKeptAcrossTracks()
{
    QVERIFY(started(QStringLiteral("first"), QByteArray("/media/first.avi"), true, false));
    const QString owner = nameOwner();
    QVERIFY(!owner.isEmpty());
    OwnerListener listener;
    QVERIFY(QDBusConnection::sessionBus().connect(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), &listener,
        SLOT(ownerChanged(QString, QString, QString))));

    m_service->setPlaybackStatus(MprisService::Status::Stopped);
    QCOMPARE(playerProperty(QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Stopped")));
    // The service is still active, so this start switches tracks on the spot and needs no wait,
    // unlike started().
    m_service->start(QStringLiteral("second"), QByteArray("/media/second.avi"), false, true);
    QVERIFY(m_service->isActive());
    QCOMPARE(metadataOnBus().value(QStringLiteral("xesam:title")),
             QVariant(QStringLiteral("second")));
    QCOMPARE(playerProperty(QStringLiteral("PlaybackStatus")), QVariant(QStringLiteral("Playing")));
    // The same owner at the end does not rule out a short release in between, which is what the
    // listener's empty list shows. The property reads above ran the event loop, so such a signal
    // could have been delivered.
    QCOMPARE(nameOwner(), owner);
    QCOMPARE(listener.owners, QStringList());
}

// playerctl as media widgets use it, run while this thread's event loop answers it.
void TstMpris::playerctlClient_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("expected");

    // playerctl prints the position in seconds with six decimals, so 12500000 µs read 12.500000.
    // The length in the next row is the raw metadata value and stays in microseconds.
    QTest::newRow("position") << QStringList{QStringLiteral("position")}
                              << QStringLiteral("12.500000") << QStringList();
    QTest::newRow("length") << QStringList{QStringLiteral("metadata"),
                                           QStringLiteral("mpris:length")}
                            << QStringLiteral("183500000") << QStringList();
    QTest::newRow("url") << QStringList{QStringLiteral("metadata"), QStringLiteral("xesam:url")}
                         << QStringLiteral("file:///media/caf%E9.ogg") << QStringList();
    QTest::newRow("title tag") << QStringList{QStringLiteral("metadata"), QStringLiteral("title")}
                               << QStringLiteral("Song") << QStringList();
    QTest::newRow("artist") << QStringList{QStringLiteral("metadata"), QStringLiteral("artist")}
                            << QStringLiteral("Singer") << QStringList();
    QTest::newRow("volume read") << QStringList{QStringLiteral("volume")}
                                 << QStringLiteral("0.300000") << QStringList();
    // Writing prints nothing, so the result shows in the request the service emits.
    QTest::newRow("volume written") << QStringList{QStringLiteral("volume"), QStringLiteral("0.5")}
                                    << QString() << QStringList{QStringLiteral("volume 0.5")};
    // playerctl takes seconds here: 40 reaches the service as 40000000 µs.
    QTest::newRow("position set") << QStringList{QStringLiteral("position"), QStringLiteral("40")}
                                  << QString()
                                  << QStringList{QStringLiteral("setPosition 40000000")};
}

void TstMpris::playerctlClient()
{
#ifndef PLAYERCTL_BINARY
    // PLAYERCTL_BINARY is defined by the build. Without it the test reports itself as skipped, not
    // as passed.
    QSKIP("playerctl not found");
#else
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    QFETCH(QStringList, expected);

    QVERIFY(
        started(QStringLiteral("caf\u00e9.ogg"), QByteArray("/media/caf\xe9.ogg"), false, false));
    // The data rows repeat these values in the form playerctl prints them, so both places have to
    // be changed together.
    m_service->setLength(183500000);
    m_service->setTags(QStringLiteral("Song"), QStringLiteral("Singer"), QStringLiteral("Record"));
    m_service->setPosition(12500000);
    m_service->setVolume(0.3);

    QProcess playerctl;
    playerctl.start(QStringLiteral(PLAYERCTL_BINARY),
                    QStringList{QStringLiteral("--player=telvessa")} + args);
    QVERIFY(
        QTest::qWaitFor([&playerctl] { return playerctl.state() == QProcess::NotRunning; }, 30000));
    QCOMPARE(playerctl.exitCode(), 0);
    const QString printed = QString::fromUtf8(playerctl.readAllStandardOutput()).trimmed();
    // playerctl moves a playing track's position on by the time since it read it.
    if (args == QStringList{QStringLiteral("position")})
        QVERIFY2(std::abs(printed.toDouble() - output.toDouble()) < 0.5, qPrintable(printed));
    else
        QCOMPARE(printed, output);
    // playerctl may exit before its call has been handled in this thread, so the request is waited
    // for.
    QTRY_COMPARE_WITH_TIMEOUT(m_requests, expected, 10000);
#endif
}

// The service and the D-Bus calls need an event loop but no display, so a plain QCoreApplication
// is enough.
QTEST_GUILESS_MAIN(TstMpris)

#include "tst_mpris.moc"
