// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef POWERPROFILEHOLD_H
#define POWERPROFILEHOLD_H

#include <QDBusConnection>
#include <QString>

#include <optional>

// Holds a power profile through the power-profiles daemon on the system bus: HoldProfile on
// org.freedesktop.UPower.PowerProfiles (/org/freedesktop/UPower/PowerProfiles), or on the
// older net.hadess.PowerProfiles (/net/hadess/PowerProfiles) when the first is not there.
//
// The bus is DBUS_SYSTEM_BUS_ADDRESS or the system's standard socket; none is ever launched.
// Connecting and each call take at most about two seconds, whatever the bus does. The daemon
// drops a hold when its holder leaves the bus, so the connection stays open while one is held.
class PowerProfileHold final
{
public:
    PowerProfileHold();
    // Releases a hold still in force.
    ~PowerProfileHold();

    Q_DISABLE_COPY_MOVE(PowerProfileHold)

    // Holds profile (such as "performance") for reason, replacing a hold of this object already
    // in force. True when the daemon granted it; false, with the debug line "CPU boost: no
    // power profile service, not available here", when there is no bus or no daemon, and with
    // another debug line when the daemon refused.
    bool hold(const QString &profile, const QString &reason);

    // Gives the hold back. True when none was held or the daemon released it; the hold is
    // forgotten either way, and the connection closed.
    bool release();

    bool isHeld() const { return m_cookie.has_value(); }

private:
    bool connectBus();
    void disconnectBus();

    QString m_name;
    std::optional<QDBusConnection> m_bus;
    QString m_service; // the name that granted the hold
    QString m_path;
    std::optional<uint> m_cookie;
};

#endif // POWERPROFILEHOLD_H
