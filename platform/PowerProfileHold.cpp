// SPDX-License-Identifier: GPL-2.0-or-later
#include "PowerProfileHold.h"

#include "BusConnection.h"

#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDebug>

namespace {

struct Daemon
{
    QString service; // also the interface
    QString path;
};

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
    return absent.contains(reply.errorName());
}

void notAvailable()
{
    qDebug("CPU boost: no power profile service, not available here");
}

} // namespace

PowerProfileHold::PowerProfileHold()
    : m_name(BusConnection::uniqueName(QStringLiteral("telvessa-powerprofile-")))
{
}

PowerProfileHold::~PowerProfileHold()
{
    release();
}

bool PowerProfileHold::connectBus()
{
    if (!m_bus || !m_bus->isConnected()) {
        disconnectBus();
        m_bus = BusConnection::open(BusConnection::Bus::System, m_name, TimeoutMs);
    }
    return m_bus && m_bus->isConnected();
}

void PowerProfileHold::disconnectBus()
{
    if (m_bus)
        QDBusConnection::disconnectFromBus(m_name);
    m_bus.reset();
}

bool PowerProfileHold::hold(const QString &profile, const QString &reason)
{
    release();
    if (!connectBus()) {
        notAvailable();
        return false;
    }
    // One bound for both names together.
    const QDeadlineTimer deadline(TimeoutMs);
    for (const Daemon &daemon : Daemons) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            daemon.service, daemon.path, daemon.service, QStringLiteral("HoldProfile"));
        call << profile << reason << ApplicationId;
        const int wait = int(qMax<qint64>(deadline.remainingTime(), 1));
        const QDBusMessage reply = m_bus->call(call, QDBus::Block, wait);
        const QVariantList args = reply.arguments();
        if (reply.type() == QDBusMessage::ReplyMessage && args.size() == 1 &&
            args.first().metaType().id() == QMetaType::UInt) {
            m_cookie = args.first().toUInt();
            m_service = daemon.service;
            m_path = daemon.path;
            return true;
        }
        if (!notThere(reply) || deadline.hasExpired()) {
            qDebug() << "CPU boost: HoldProfile failed:" << reply.errorName()
                     << reply.errorMessage();
            disconnectBus();
            return false;
        }
    }
    notAvailable();
    disconnectBus();
    return false;
}

bool PowerProfileHold::release()
{
    bool ok = true;
    if (m_cookie && m_bus) {
        QDBusMessage call = QDBusMessage::createMethodCall(m_service, m_path, m_service,
                                                           QStringLiteral("ReleaseProfile"));
        call << *m_cookie;
        const QDBusMessage reply = m_bus->call(call, QDBus::Block, TimeoutMs);
        ok = reply.type() == QDBusMessage::ReplyMessage;
        if (!ok)
            qDebug() << "CPU boost: ReleaseProfile failed:" << reply.errorMessage();
    }
    m_cookie.reset();
    disconnectBus();
    return ok;
}
