// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef POWERPROFILEHOLD_H
#define POWERPROFILEHOLD_H

#include "desktop/BusHold.h"

#include <QString>

// Holds a power profile through the power-profiles daemon on the system bus: HoldProfile on
// org.freedesktop.UPower.PowerProfiles (/org/freedesktop/UPower/PowerProfiles), or on the
// older net.hadess.PowerProfiles (/net/hadess/PowerProfiles) when the first is not there.
//
// The bus is DBUS_SYSTEM_BUS_ADDRESS or the system's standard socket; none is ever launched.
// Every request returns at once (see BusHold), connecting and each call taking at most about
// two seconds whatever the bus does. The daemon drops a hold when its holder leaves the bus, so
// the connection stays open while one is held. The destructor releases a hold still in force.
class PowerProfileHold final : public BusHold
{
public:
    PowerProfileHold();

    Q_DISABLE_COPY_MOVE(PowerProfileHold)

    // Asks for profile (such as "performance") for reason, replacing a hold of this object
    // already in force. When there is no bus or no daemon, the debug line "CPU boost: no power
    // profile service, not available here" follows; when the daemon refuses or does not
    // answer, another debug line.
    void hold(const QString &profile, const QString &reason);

    // Gives the hold back, once the requests before it are done; the hold is forgotten either
    // way, and the connection closed.
    void release();

    struct State;
};

#endif // POWERPROFILEHOLD_H
