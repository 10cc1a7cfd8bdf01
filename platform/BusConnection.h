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

// The address to reach bus at: DBUS_SESSION_BUS_ADDRESS for the session bus (no other source,
// so that no bus is ever launched or guessed), DBUS_SYSTEM_BUS_ADDRESS or the system's
// standard socket for the system bus. Empty when there is none.
QString address(Bus bus);

// True when an entry of address may lead to a bus (BusProbe::mayAnswer), asked without
// waiting for anything.
bool mayAnswer(const QString &address);

// The first entry of address (entries are separated by ';') whose server answers (see
// BusProbe) within timeoutMs in all; empty when none does. An entry whose socket took the
// connection and did not answer is not asked again in this process (a debug line says so). Unix
// sockets, by path or abstract name, are the transports understood; other entries are skipped.
QString answeringEntry(const QString &address, int timeoutMs);

// Before anything in the process uses the session bus, Qt's own parts included: when the
// session bus takes the connection but does not answer within timeoutMs (see BusProbe),
// DBUS_SESSION_BUS_ADDRESS is set to an address that names no bus, so that no connect in this
// process or in its children ever waits for it; when only one entry of a list answers, the
// address is cut down to that entry. A debug line says which. Nothing changes for a bus that
// answers, without an address, when no socket of it exists, or when the address has entries
// other than Unix sockets.
void useOnlyAnsweringSessionBus(int timeoutMs = 2000);

// Opens a private connection called name (which must be unused) to bus, taking at most about
// timeoutMs in all. Nothing when the bus is missing or does not answer in time, and at once
// while an earlier connect that ran out of time is still stuck (QtDBus would wait for it).
// Close the connection with QDBusConnection::disconnectFromBus(name).
std::optional<QDBusConnection> open(Bus bus, const QString &name, int timeoutMs = 2000);
// The same for the bus at address, as address() gives it.
std::optional<QDBusConnection> open(const QString &address, const QString &name,
                                    int timeoutMs = 2000);

// A connection name not used before in this process, starting with prefix.
QString uniqueName(const QString &prefix);

} // namespace BusConnection

#endif // BUSCONNECTION_H
