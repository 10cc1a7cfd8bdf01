// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SCREENSAVERINHIBITOR_H
#define SCREENSAVERINHIBITOR_H

#include "desktop/BusHold.h"

#include <QString>
#include <QTimer>

// Holds the desktop screen saver off through the session's org.freedesktop.ScreenSaver
// service (Inhibit/UnInhibit on /org/freedesktop/ScreenSaver).
//
// Uses a private connection to the bus named by DBUS_SESSION_BUS_ADDRESS and nothing else, so
// that no bus is ever launched or guessed (see BusConnection). Every request returns at once
// (see BusHold), connecting and each call taking at most about two seconds whatever the bus or
// the service does. Failures are told by debug lines. The destructor closes, as close() does.
class ScreenSaverInhibitor final : public BusHold
{
public:
    // Starts connecting.
    ScreenSaverInhibitor();

    Q_DISABLE_COPY_MOVE(ScreenSaverInhibitor)

    // False once connecting has failed or the connection has gone; true while connecting.
    bool isUsable() const;

    // Holds the screen saver off for seconds (> 0), replacing a hold already in force; the old
    // one is released only once the new one is granted, and kept when it is not. The release
    // after seconds needs a running event loop.
    void inhibit(const QString &application, const QString &reason, int seconds);

    // Releases the hold, if one is held by then. After a failure the hold is forgotten too,
    // since a service that does not answer has lost it or gone.
    void release();

    // Releases a hold still in force and closes the connection; the object is of no use after
    // that.
    void close();

    struct State;

private:
    QTimer m_timer;
};

#endif // SCREENSAVERINHIBITOR_H
