// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef BUSCONNECTION_H
#define BUSCONNECTION_H

#include <QDBusConnection>
#include <QString>

#include <optional>

// Private connections to the session or the system bus that never hold up the caller for more
// than a bound, whatever the bus does.
//
// QDBusConnection::connectToBus() authenticates and registers synchronously and without a
// limit; a bus that accepts the socket and never answers would block the caller, and with it
// every later D-Bus use of the process, for good, and one that stalls after the login ends the
// process when the bus library gives up. So a bus is first asked over a socket of our own,
// with a deadline (BusProbe), and only a bus that answered is handed to QtDBus; that connect
// then runs on a thread of its own, and the caller waits for it only for the rest of the time.
namespace BusConnection {

enum class Bus { Session, System };

// The address to reach bus at: DBUS_SESSION_BUS_ADDRESS for the session bus, as it was before
// hideSessionBusFromQt() (no other source, so that no bus is ever launched or guessed),
// DBUS_SYSTEM_BUS_ADDRESS or the system's standard socket for the system bus. Empty when there
// is none.
QString address(Bus bus);

// True when an entry of address may lead to a bus (BusProbe::mayAnswer), asked without
// waiting for anything.
bool mayAnswer(const QString &address);

// The first entry of address (entries are separated by ';') whose server answers (see
// BusProbe) within timeoutMs in all; empty when none does. An entry whose socket took the
// connection and did not answer is not asked again in this process (a debug line says so). Unix
// sockets, by path or abstract name, are the transports understood; other entries are skipped.
QString answeringEntry(const QString &address, int timeoutMs);

// Before the application object, while no other thread reads the environment: keeps the session
// bus's address for the connections opened here and hides it from everything else, Qt's own parts
// (the accessibility bridge, the platform theme) and the children included. Those connect and
// call on the GUI thread without a bound, where a bus that stalls at any moment would hold the
// window up, and a connect that gets no answer to Hello ends the process. QtDBus starts on the
// first usable(), which the caller makes before the application object too.
void hideSessionBusFromQt();

// True when QtDBus works in this process: its own thread, which every connect and disconnect
// goes through, came up. Asked once, on a thread of ours and for at most about 2 s; false
// without a thread (one debug line says the desktop services are left out), and then nothing
// here calls QtDBus again.
bool usable();

// Opens a private connection called name (which must be unused) to bus, taking at most about
// timeoutMs in all. Nothing when the bus is missing or does not answer in time, when no thread
// can be had, and at once while an earlier connect that ran out of time is still stuck (QtDBus
// would wait for it). A connect that runs out of time has its socket shut down, so that it
// ends at once and closed instead of when the bus library gives up on it.
// Close the connection with QDBusConnection::disconnectFromBus(name).
std::optional<QDBusConnection> open(Bus bus, const QString &name, int timeoutMs = 2000);
// The same for the bus at address, as address() gives it.
std::optional<QDBusConnection> open(const QString &address, const QString &name,
                                    int timeoutMs = 2000);

// A connection name not used before in this process, starting with prefix.
QString uniqueName(const QString &prefix);

} // namespace BusConnection

#endif // BUSCONNECTION_H
