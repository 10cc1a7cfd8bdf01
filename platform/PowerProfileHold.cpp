// SPDX-License-Identifier: GPL-2.0-or-later
#include "PowerProfileHold.h"

#include "BusConnection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDebug>

#include <atomic>
#include <optional>

namespace {

// Obtains a profile hold over D-Bus and keeps the cookie needed to give it back. The public
// methods only post tasks to m_worker, and each task shares ownership of State, so it can run
// after the object is gone. State::hold() drops an earlier hold, connects and tries the entries of
// Daemons in turn; State::release() returns the cookie and disconnects. The connection stays open
// between tasks only while a hold is in force.
struct Daemon
{
    QString service; // also the interface
    QString path;
};

// The order matters: the second entry is asked only when the first answers with an error that
// notThere() accepts and time is left.
const Daemon Daemons[] = {
    {QStringLiteral("org.freedesktop.UPower.PowerProfiles"),
     QStringLiteral("/org/freedesktop/UPower/PowerProfiles")},
    {QStringLiteral("net.hadess.PowerProfiles"), QStringLiteral("/net/hadess/PowerProfiles")},
};

const QString ApplicationId = QStringLiteral("telvessa");
constexpr int TimeoutMs = 2000;

// Errors that say the daemon is not there under that name, as opposed to one that refused.
bool notThere(const QDBusMessage &reply)
{
    static const QStringList absent = {
        QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
        QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
        QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
    };
    // A timeout or a denied call is not in the list and ends the search. So does a reply of an
    // unexpected shape, whose error name is empty.
    return absent.contains(reply.errorName());
}

void notAvailable()
{
    qDebug("CPU boost: no power profile service, not available here");
}

} // namespace

// The connection and the hold; used on the worker's thread only, but for held.
struct PowerProfileHold::State
{
    QString name = BusConnection::uniqueName(QStringLiteral("telvessa-powerprofile-"));
    std::optional<QDBusConnection> bus;
    QString service; // the name that granted the hold
    QString path;
    // Set only while a hold is recorded; service and path are meaningful only together with it.
    std::optional<uint> cookie;
    // Atomic because isHeld() reads it from the caller's thread while the worker writes it.
    std::atomic<bool> held{false};

    bool connectBus()
    {
        if (!bus || !bus->isConnected()) {
            // A lost connection still occupies its name in Qt, so it is closed before the name is
            // used again.
            disconnectBus();
            bus = BusConnection::open(BusConnection::Bus::System, name, TimeoutMs);
        }
        return bus && bus->isConnected();
    }

    void disconnectBus()
    {
        // Resetting the handle alone would not close the connection: Qt keeps a named one until it
        // is told to disconnect.
        if (bus)
            QDBusConnection::disconnectFromBus(name);
        bus.reset();
    }

    void hold(const QString &profile, const QString &reason)
    {
        // Must come first, since a new grant overwrites the cookie that the old hold needs for its
        // release.
        release();
        if (!connectBus()) {
            notAvailable();
            return;
        }
        // One bound for both names together.
        const QDeadlineTimer deadline(TimeoutMs);
        for (const Daemon &daemon : Daemons) {
            QDBusMessage call = QDBusMessage::createMethodCall(
                daemon.service, daemon.path, daemon.service, QStringLiteral("HoldProfile"));
            call << profile << reason << ApplicationId;
            // If the first daemon takes 500 ms to answer, the second gets about 1500. The minimum
            // of 1 keeps an expired deadline from passing 0 as the timeout.
            const int wait = int(qMax<qint64>(deadline.remainingTime(), 1));
            const QDBusMessage reply = bus->call(call, QDBus::Block, wait);
            const QVariantList args = reply.arguments();
            if (reply.type() == QDBusMessage::ReplyMessage && args.size() == 1 &&
                args.first().metaType().id() == QMetaType::UInt) {
                cookie = args.first().toUInt();
                service = daemon.service;
                path = daemon.path;
                held = true;
                // Returns with the connection open, because closing it would end the hold.
                return;
            }
            if (!notThere(reply) || deadline.hasExpired()) {
                qDebug() << "CPU boost: HoldProfile failed:" << reply.errorName()
                         << reply.errorMessage();
                // Closing also gives up a hold that the daemon might still grant after the call
                // has timed out.
                disconnectBus();
                return;
            }
        }
        notAvailable();
        disconnectBus();
    }

    void release()
    {
        if (cookie && bus) {
            QDBusMessage call = QDBusMessage::createMethodCall(service, path, service,
                                                               QStringLiteral("ReleaseProfile"));
            call << *cookie;
            const QDBusMessage reply = bus->call(call, QDBus::Block, TimeoutMs);
            if (reply.type() != QDBusMessage::ReplyMessage)
                qDebug() << "CPU boost: ReleaseProfile failed:" << reply.errorMessage();
        }
        // The cookie is dropped whatever the reply was, so a failed release is not tried again.
        cookie.reset();
        held = false;
        disconnectBus();
    }
};

PowerProfileHold::PowerProfileHold() : m_state(std::make_shared<State>())
{
    // Does nothing if the hold was already released: there is then no cookie to return and no
    // connection to close.
    m_worker.setExitTask([state = m_state] { state->release(); });
}

PowerProfileHold::~PowerProfileHold()
{
    // Posted from the destructor's body, while m_worker still exists.
    release();
}

void PowerProfileHold::hold(const QString &profile, const QString &reason)
{
    m_worker.post([state = m_state, profile, reason] { state->hold(profile, reason); });
}

void PowerProfileHold::release()
{
    m_worker.post([state = m_state] { state->release(); });
}

bool PowerProfileHold::finish(int timeoutMs)
{
    return m_worker.finish(timeoutMs);
}

bool PowerProfileHold::isIdle() const
{
    return m_worker.isIdle();
}

bool PowerProfileHold::isHeld() const
{
    return m_state->held;
}
