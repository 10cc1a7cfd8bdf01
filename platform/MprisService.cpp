// SPDX-License-Identifier: GPL-2.0-or-later
#include "MprisService.h"

#include "BusConnection.h"
#include "MprisAdaptors.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDebug>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace {

// Publishes this object on the session bus and follows one cycle from start() to stop(). start()
// records the track and posts the blocking connect to m_worker; m_connecting brings the result
// back to this object's thread, where connected() registers the object and claimName() asks for a
// name without waiting. Later changes go out through notifyChanged(). stop() can come at any of
// these stages, so each late answer first checks m_started, or m_bus and m_serviceName, before it
// acts.
const QString Name = QStringLiteral("org.mpris.MediaPlayer2.telvessa");
const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
constexpr int TimeoutMs = 2000;

// The bus daemon's RequestName flag and answers, as org.freedesktop.DBus defines them.
constexpr uint DoNotQueue = 4;
constexpr uint PrimaryOwner = 1;
constexpr uint Exists = 3;
constexpr uint AlreadyOwner = 4;
// The run before may still be giving the name up on a connection of its own that is closing:
// the name is asked for again a few times before the instance name is taken instead.
constexpr int TakenRetries = 5;
constexpr int TakenRetryMs = 200;

} // namespace

MprisService::MprisService(QObject *parent)
    : QObject(parent),
      m_connectionName(BusConnection::uniqueName(QStringLiteral("telvessa-mpris-")))
{
    // Both adaptors are children of this object: it deletes them, and ExportAdaptors in
    // connected() finds them through that parentage.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    connect(&m_connecting, &QFutureWatcher<bool>::finished, this, [this] {
        // The empty future that stop() sets is finished but holds no result, and result() must not
        // be called on it; the count turns that case into false.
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
    return QStringLiteral("Stopped");
}

QVariantMap MprisService::metadata() const
{
    return {
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(trackId()))},
        {QStringLiteral("xesam:title"), m_title},
        {QStringLiteral("xesam:url"), m_url},
    };
}

QString MprisService::trackId() const
{
    // The counter goes up before its first use and stop() leaves it alone, so the first track is
    // /org/telvessa/track/1 and a restart gets a fresh path.
    return QStringLiteral("/org/telvessa/track/%1").arg(m_track);
}

void MprisService::start(const QString &title, const QString &url, bool canGoNext,
                         bool canGoPrevious)
{
    const bool started = m_started;
    // The first start after stop() counts as a new track even with the same title and url. While
    // started, repeating both keeps the track id.
    const bool newTrack = !started || title != m_title || url != m_url;
    QVariantMap changed;
    // Differences are taken before the fields below are overwritten, and only while started, since
    // a first start has no earlier values to report against.
    if (started && canGoNext != m_canGoNext)
        changed.insert(QStringLiteral("CanGoNext"), canGoNext);
    if (started && canGoPrevious != m_canGoPrevious)
        changed.insert(QStringLiteral("CanGoPrevious"), canGoPrevious);
    if (newTrack)
        ++m_track;
    m_title = title;
    m_url = url;
    m_canGoNext = canGoNext;
    m_canGoPrevious = canGoPrevious;
    if (started) {
        // metadata() reads the fields and m_track, so it must come after they are updated.
        if (newTrack)
            changed.insert(QStringLiteral("Metadata"), metadata());
        notifyChanged(changed);
        // Sends a signal of its own, and only if the status was not Playing, for example when a
        // paused file is replaced.
        setPlaybackStatus(Status::Playing);
        return;
    }

    m_started = true;
    m_status = Status::Playing;
    // QPromise can be moved but not copied; the shared pointer lets the task hold it and still be
    // copyable.
    auto promise = std::make_shared<QPromise<bool>>();
    m_connecting.setFuture(promise->future());
    // Marked as started here, not on the worker, so isConnecting() is already true while the task
    // waits its turn.
    promise->start();
    // The task captures values and not this, so it does not depend on the object's lifetime.
    m_worker.post([promise, address = BusConnection::address(BusConnection::Bus::Session),
                   name = m_connectionName] {
        promise->addResult(BusConnection::open(address, name, TimeoutMs).has_value());
        promise->finish();
    });
}

void MprisService::connected(bool ok)
{
    // stop() may have run while the connect was under way; a failed connect leaves m_bus empty,
    // and notifyChanged() then sends nothing.
    if (!m_started || !ok)
        return;
    m_bus = QDBusConnection(m_connectionName);
    // The object is registered before the name is requested, so whoever sees the name appear finds
    // the object there.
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
    // In process 4321 the second entry ends in .instance4321. Index 2 means both names were
    // refused.
    const QStringList names = {Name, Name + QStringLiteral(".instance") +
                                         QString::number(QCoreApplication::applicationPid())};
    if (index >= names.size()) {
        stop();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("RequestName"));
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
                // Covers error replies and the timeout alike; the other name is not tried then,
                // since the bus itself did not answer properly.
                if (reply.type() != QDBusMessage::ReplyMessage) {
                    qDebug() << "MprisService: RequestName failed:" << reply.errorMessage();
                    stop();
                    return;
                }
                const uint answer = reply.arguments().value(0).toUInt();
                if (answer == PrimaryOwner || answer == AlreadyOwner) {
                    m_serviceName = name;
                } else if (answer == Exists && index == 0 && attempt < TakenRetries) {
                    // Attempts 0 to 4 that find the name taken each wait 200 ms and ask again;
                    // attempt 5 moves on. That makes six requests over about a second. The check
                    // inside is needed because stop() may run during the wait.
                    QTimer::singleShot(TakenRetryMs, this, [this, bus, index, attempt] {
                        if (m_bus && m_bus->name() == bus && m_serviceName.isEmpty())
                            claimName(index, attempt + 1);
                    });
                } else {
                    // Only index 0 is retried, so a refused instance name leads to index 2 and
                    // from there to stop().
                    claimName(index + 1);
                }
            });
}

void MprisService::setPlaybackStatus(Status status)
{
    if (status == m_status)
        return;
    // Stored even before the bus is connected: the signal is dropped then, but playbackStatus()
    // already gives the new value.
    m_status = status;
    notifyChanged({{QStringLiteral("PlaybackStatus"), statusName(status)}});
}

void MprisService::stop()
{
    if (!m_started)
        return;
    m_started = false;
    // Detaches the watcher from a connect still under way, so its later result does not reach
    // connected().
    m_connecting.setFuture(QFuture<bool>());
    if (m_bus)
        m_bus->unregisterObject(ObjectPath);
    // With m_bus empty, a pending RequestName answer or retry timer returns without acting.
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
    QDBusMessage message =
        QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    // Every property passed in belongs to the player interface. The empty list says that no
    // property was invalidated without its new value.
    message << PlayerInterface << changed << QStringList();
    m_bus->send(message);
}
