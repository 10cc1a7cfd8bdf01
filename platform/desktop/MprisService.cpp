// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/MprisService.h"

#include "desktop/BusConnection.h"
#include "desktop/MprisPlayerAdaptor.h"
#include "desktop/MprisRootAdaptor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDebug>
#include <QPromise>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Publishes the player on the session bus and keeps the facts that the two adaptors read back.
// start() connects on the worker thread, connected() exports the object, and claimName() then asks
// for the name, so a client that finds the name also finds the object. Setters store a new value
// first and then announce it through notifyChanged(), which is silent while there is no
// connection. stop() undoes all of this and is also the way out when exporting or claiming fails.
const QString Name = QStringLiteral("org.mpris.MediaPlayer2.telvessa");
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr int TimeoutMs = 2000;

// The bus daemon's RequestName flag and answers, as org.freedesktop.DBus defines them.
constexpr uint DoNotQueue = 4;
constexpr uint PrimaryOwner = 1;
constexpr uint Exists = 3;
// Comes back when this connection already holds the name, which is as good as PrimaryOwner.
constexpr uint AlreadyOwner = 4;
// The run before may still be giving the name up on a connection of its own that is closing:
// the name is asked for again a few times before the instance name is taken instead.
constexpr int TakenRetries = 5;
// Five retries at this interval add about one second of waiting before the instance name is tried.
constexpr int TakenRetryMs = 200;

} // namespace

MprisService::MprisService(QObject *parent)
    : QObject(parent),
      m_connectionName(BusConnection::uniqueName(QStringLiteral("telvessa-mpris-")))
{
    // Adaptors must be heap-allocated children of the object they serve: ExportAdaptors finds them
    // among its children, and the parent deletes them. No pointer to this one is kept, as only the
    // player adaptor has a signal to emit.
    new MprisRootAdaptor(this);
    m_player = new MprisPlayerAdaptor(this);
    connect(&m_connecting, &QFutureWatcher<bool>::finished, this, [this] {
        // A future can finish without a result, like the empty one stop() sets, and result() must
        // not be read then. That case counts as a failed connect.
        connected(m_connecting.future().resultCount() > 0 && m_connecting.result());
    });
}

MprisService::~MprisService()
{
    stop();
}

QString MprisService::statusName(Status status)
{
    switch (status) {
    case Status::Playing:
        return QStringLiteral("Playing");
    case Status::Paused:
        return QStringLiteral("Paused");
    case Status::Stopped:
        break;
    }
    // Stopped leaves the switch and ends here, so a value outside the enumeration also gets a
    // valid name.
    return QStringLiteral("Stopped");
}

QString MprisService::title() const
{
    return m_tagTitle.isEmpty() ? m_name : m_tagTitle;
}

QString MprisService::url() const
{
    if (!m_location.startsWith('/'))
        return QString::fromUtf8(m_location);
    return QStringLiteral("file://") + QString::fromLatin1(m_location.toPercentEncoding("/"));
}

QVariantMap MprisService::metadata() const
{
    // The track id has to be wrapped as a QDBusObjectPath to travel as an object path and not as a
    // string.
    QVariantMap map = {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId()))},
        {QStringLiteral("xesam:title"), title()},
        {QStringLiteral("xesam:url"), url()},
    };
    if (m_length > 0)
        map.insert(QStringLiteral("mpris:length"), qlonglong(m_length));
    // The interface defines the artist as a list of strings, hence a list even for one name.
    if (!m_artist.isEmpty())
        map.insert(QStringLiteral("xesam:artist"), QStringList{m_artist});
    if (!m_album.isEmpty())
        map.insert(QStringLiteral("xesam:album"), m_album);
    return map;
}

QString MprisService::trackId() const
{
    return QStringLiteral("/org/telvessa/track/%1").arg(m_track);
}

void MprisService::start(const QString &name, const QByteArray &location, bool canGoNext,
                         bool canGoPrevious)
{
    setTrack(name, location, canGoNext, canGoPrevious);
    // Already started, perhaps still connecting: the new track is stored and announced if
    // possible, and no second connect is posted.
    if (m_started) {
        setPlaybackStatus(Status::Playing);
        return;
    }

    m_started = true;
    m_status = Status::Playing;
    // QPromise can only be moved; the shared pointer makes the lambda copyable and keeps the
    // promise alive until the worker is done with it.
    auto promise = std::make_shared<QPromise<bool>>();
    m_connecting.setFuture(promise->future());
    promise->start();
    // Captures values and not this, so the worker thread does not touch the service. The result
    // comes back through m_connecting on the service's own thread.
    m_worker.post([promise, address = BusConnection::address(BusConnection::Bus::Session),
                   name = m_connectionName] {
        promise->addResult(BusConnection::open(address, name, TimeoutMs).has_value());
        promise->finish();
    });
}

void MprisService::setTrack(const QString &name, const QByteArray &location, bool canGoNext,
                            bool canGoPrevious)
{
    // Must be read before m_length is cleared. If a track of 5000000 microseconds was playing,
    // canSeek() goes from true to false here and CanSeek is announced along with the new Metadata.
    const bool canSeekBefore = canSeek();
    const QVariantMap changed = changeCanGo(canGoNext, canGoPrevious);
    // Counts up even when the same file is played again, so an id that a client kept from before
    // no longer matches.
    ++m_track;
    m_name = name;
    m_location = location;
    m_length = 0;
    m_tagTitle.clear();
    m_artist.clear();
    m_album.clear();
    m_position = 0;
    notifyTrackChanged(canSeekBefore, changed);
}

void MprisService::setCanGo(bool canGoNext, bool canGoPrevious)
{
    notifyChanged(changeCanGo(canGoNext, canGoPrevious));
}

QVariantMap MprisService::changeCanGo(bool canGoNext, bool canGoPrevious)
{
    QVariantMap changed;
    // Compared before the members are overwritten; an unchanged value stays out of the map, and an
    // empty map sends no signal.
    if (canGoNext != m_canGoNext)
        changed.insert(QStringLiteral("CanGoNext"), canGoNext);
    if (canGoPrevious != m_canGoPrevious)
        changed.insert(QStringLiteral("CanGoPrevious"), canGoPrevious);
    m_canGoNext = canGoNext;
    m_canGoPrevious = canGoPrevious;
    return changed;
}

void MprisService::setLength(qint64 us)
{
    // Negative lengths become 0, the one value for unknown, so repeated reports of an unknown
    // length announce nothing.
    us = std::max<qint64>(us, 0);
    if (us == m_length)
        return;
    const bool canSeekBefore = canSeek();
    m_length = us;
    notifyTrackChanged(canSeekBefore);
}

void MprisService::setTags(const QString &title, const QString &artist, const QString &album)
{
    if (title == m_tagTitle && artist == m_artist && album == m_album)
        return;
    m_tagTitle = title;
    m_artist = artist;
    m_album = album;
    // Tags have no influence on canSeek(), so passing its present value means only Metadata is
    // announced.
    notifyTrackChanged(canSeek());
}

void MprisService::setPosition(qint64 us)
{
    m_position = us;
}

void MprisService::seeked(qint64 us)
{
    m_position = us;
    // Clients work out the position themselves between reads, so a jump has to be told to them;
    // the adaptor's signal goes out on the bus while the object is exported.
    emit m_player->Seeked(us);
}

void MprisService::setVolume(double volume)
{
    if (std::isnan(volume))
        return;
    volume = std::clamp(volume, 0.0, 1.0);
    if (volume == m_volume)
        return;
    m_volume = volume;
    notifyChanged({{QStringLiteral("Volume"), volume}});
}

void MprisService::notifyTrackChanged(bool canSeekBefore, QVariantMap changed)
{
    changed.insert(QStringLiteral("Metadata"), metadata());
    if (canSeek() != canSeekBefore)
        changed.insert(QStringLiteral("CanSeek"), canSeek());
    notifyChanged(changed);
}

void MprisService::connected(bool ok)
{
    // stop() may have been called while the connect was under way; its outcome is then ignored.
    // After a failed connect m_started stays true, so a later start() does not try again until
    // stop() has been called.
    if (!m_started || !ok)
        return;
    m_bus = QDBusConnection(m_connectionName);
    if (!m_bus->registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors)) {
        stop();
        return;
    }
    claimName(0);
}

// The well-known name, or the instance name the interface allows beside it when another run
// holds that one.
void MprisService::claimName(int index, int attempt)
{
    const QStringList names = {Name, Name + QStringLiteral(".instance") +
                                         QString::number(QCoreApplication::applicationPid())};
    // Index 0 is the plain name and 1 the one with the process id; at 2 both have been refused and
    // the service shuts down.
    if (index >= names.size()) {
        stop();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
    // Without this flag the daemon would put us in a queue for a taken name, and we could become
    // its owner at some later time.
    call << names.at(index) << DoNotQueue;
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, TimeoutMs), this);
    const QString name = names.at(index);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, watcher, index, attempt, name, bus = m_bus->name()] {
                watcher->deleteLater();
                // An answer for a connection that was closed meanwhile.
                if (!m_bus || m_bus->name() != bus || !m_serviceName.isEmpty())
                    return;
                const QDBusMessage reply = watcher->reply();
                if (reply.type() != QDBusMessage::ReplyMessage) {
                    qDebug() << "MprisService: RequestName failed:" << reply.errorMessage();
                    stop();
                    return;
                }
                // A reply without arguments reads as 0, which matches no known answer and moves on
                // to the next name.
                const uint answer = reply.arguments().value(0).toUInt();
                if (answer == PrimaryOwner || answer == AlreadyOwner) {
                    m_serviceName = name;
                } else if (answer == Exists && index == 0 && attempt < TakenRetries) {
                    QTimer::singleShot(TakenRetryMs, this, [this, bus, index, attempt] {
                        if (m_bus && m_bus->name() == bus && m_serviceName.isEmpty())
                            claimName(index, attempt + 1);
                    });
                } else {
                    // attempt starts again from 0 for the next name.
                    claimName(index + 1);
                }
            });
}

void MprisService::setPlaybackStatus(Status status)
{
    if (status == m_status)
        return;
    const bool canSeekBefore = canSeek();
    m_status = status;
    // CanSeek depends on the status too: with a known length, going from Playing to Stopped
    // announces both properties, while Playing to Paused announces only the status.
    QVariantMap changed = {{QStringLiteral("PlaybackStatus"), statusName(status)}};
    if (canSeek() != canSeekBefore)
        changed.insert(QStringLiteral("CanSeek"), canSeek());
    notifyChanged(changed);
}

void MprisService::stop()
{
    // Makes repeated calls harmless, including the one from the destructor.
    if (!m_started)
        return;
    m_started = false;
    m_connecting.setFuture(QFuture<bool>());
    if (m_bus)
        m_bus->unregisterObject(ObjectPath);
    // Our handle is let go before the worker closes the connection by its name.
    m_bus.reset();
    // After the connect, if it is still under way. The bus gives up the connection's names
    // with it.
    m_worker.post([name = m_connectionName] { QDBusConnection::disconnectFromBus(name); });
    m_serviceName.clear();
    m_status = Status::Stopped;
}

void MprisService::notifyChanged(const QVariantMap &changed)
{
    if (!m_bus || changed.isEmpty())
        return;
    // Qt does not send PropertiesChanged for adaptor properties by itself, so the signal is built
    // by hand. The last argument lists properties changed without a value; it is empty because new
    // values are always included.
    QDBusMessage message =
        QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    message << PlayerInterface << changed << QStringList();
    m_bus->send(message);
}
