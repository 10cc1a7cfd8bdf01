// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/PowerProfileHold.h"

#include "desktop/BusHoldState.h"

#include <QDeadlineTimer>
#include <QDebug>

namespace {

// Takes and gives back a power profile hold over the system bus, as work queued through BusHold. A
// request passes from the public methods to State, which opens a connection, tries the daemon
// names in order and keeps the cookie together with the name and path that granted it. Giving back
// sends that cookie to the same daemon and closes the connection, so a new hold begins by
// releasing the old one.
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

// The connection is opened for each hold and closed when it is given back.
struct PowerProfileHold::State final : BusHold::State
{
    QString service; // the name that granted the hold
    QString path;

    State() : BusHold::State(QStringLiteral("telvessa-powerprofile-")) {}

    bool connectBus()
    {
        if (!isConnected()) {
            closeBus();
            openBus(BusConnection::Bus::System, TimeoutMs);
        }
        return isConnected();
    }

    void hold(const QString &profile, const QString &reason)
    {
        // Must come first: release() still needs the old cookie, service and path, which a new
        // grant overwrites.
        release();
        if (!connectBus()) {
            notAvailable();
            return;
        }
        // One bound for both names together.
        const QDeadlineTimer deadline(TimeoutMs);
        for (const Daemon &daemon : Daemons) {
            // The second name gets what the first one left: after 1500 ms, 500 of the 2000 remain.
            // The floor of 1 keeps a spent deadline from passing 0.
            const int wait = int(qMax<qint64>(deadline.remainingTime(), 1));
            const QDBusMessage reply =
                call(daemon.service, daemon.path, daemon.service, QStringLiteral("HoldProfile"),
                     {profile, reason, ApplicationId}, wait);
            if (const std::optional<uint> granted = grantedCookie(reply)) {
                cookie = granted;
                service = daemon.service;
                path = daemon.path;
                held = true;
                return;
            }
            // Only an absent name leads on to the next one; a refusal, a timeout or a spent
            // deadline ends the search.
            if (!notThere(reply) || deadline.hasExpired()) {
                qDebug() << "CPU boost: HoldProfile failed:" << reply.errorName()
                         << reply.errorMessage();
                closeBus();
                return;
            }
        }
        notAvailable();
        closeBus();
    }

    void release()
    {
        if (cookie && bus) {
            const QDBusMessage reply = call(service, path, service,
                                            QStringLiteral("ReleaseProfile"), {*cookie}, TimeoutMs);
            if (reply.type() != QDBusMessage::ReplyMessage)
                qDebug() << "CPU boost: ReleaseProfile failed:" << reply.errorMessage();
        }
        // Cleared whatever the reply was, so a failed release is not tried again.
        cookie.reset();
        held = false;
        closeBus();
    }

    void giveBack() override { release(); }
};

PowerProfileHold::PowerProfileHold() : BusHold(std::make_shared<State>()) {}

void PowerProfileHold::hold(const QString &profile, const QString &reason)
{
    // The strings are captured by value because the work may run after the caller's references
    // have gone.
    post<State>([profile, reason](State &state) { state.hold(profile, reason); });
}

void PowerProfileHold::release()
{
    postGiveBack();
}
