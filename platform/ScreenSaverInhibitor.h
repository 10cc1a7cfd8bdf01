// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SCREENSAVERINHIBITOR_H
#define SCREENSAVERINHIBITOR_H

#include <QDBusConnection>
#include <QString>
#include <QTimer>

#include <optional>

// Holds the desktop screen saver off through the session's org.freedesktop.ScreenSaver
// service (Inhibit/UnInhibit on /org/freedesktop/ScreenSaver).
//
// Uses a private connection to the bus named by DBUS_SESSION_BUS_ADDRESS and nothing else, so
// that no bus is ever launched or guessed (see BusConnection). Connecting, like every call,
// blocks for at most about two seconds, whatever the bus does.
class ScreenSaverInhibitor final
{
public:
    ScreenSaverInhibitor();
    // Releases a hold still in force and closes the connection.
    ~ScreenSaverInhibitor();

    Q_DISABLE_COPY_MOVE(ScreenSaverInhibitor)

    bool isConnected() const;

    // Holds the screen saver off for seconds (> 0), replacing a hold already in force; the old
    // one is released only once the new one is granted, and kept when it is not. The release
    // after seconds needs a running event loop. True when the service granted the hold.
    bool inhibit(const QString &application, const QString &reason, int seconds);

    // Releases the hold. True when none was held or the service released it; after a failure
    // the hold is forgotten too, since a service that does not answer has lost it or gone.
    bool release();

private:
    bool unInhibit(uint cookie);

    QString m_name;
    std::optional<QDBusConnection> m_bus;
    QTimer m_timer;
    std::optional<uint> m_cookie;
};

#endif // SCREENSAVERINHIBITOR_H
