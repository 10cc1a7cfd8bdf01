// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef BUSHOLDSTATE_H
#define BUSHOLDSTATE_H

#include "desktop/BusConnection.h"
#include "desktop/BusHold.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <optional>

// The connection and the hold; used on the worker's thread only, but for held.
struct BusHold::State
{
    // A connection name of the process's own is made from namePrefix.
    explicit State(const QString &namePrefix);
    virtual ~State();

    // Gives back a hold still in force and closes the connection. Also the worker's exit
    // task.
    virtual void giveBack() = 0;

    // Opens the connection (BusConnection::open); true when it is open.
    bool openBus(BusConnection::Bus which, int timeoutMs);
    bool isConnected() const;
    // Closes the connection, if one is open.
    void closeBus();
    // Calls method on the connection, which must be open, and waits for at most timeoutMs.
    QDBusMessage call(const QString &service, const QString &path, const QString &interface,
                      const QString &method, const QVariantList &arguments, int timeoutMs);
    // The cookie of a grant: the reply's one unsigned argument. Nothing for any other reply.
    static std::optional<uint> grantedCookie(const QDBusMessage &reply);

    const QString name;
    std::optional<QDBusConnection> bus;
    std::optional<uint> cookie;
    std::atomic<bool> held{false};
};

#endif // BUSHOLDSTATE_H
