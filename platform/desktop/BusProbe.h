// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef BUSPROBE_H
#define BUSPROBE_H

#include <QDeadlineTimer>
#include <QString>

#include <sys/socket.h>
#include <sys/un.h>

// Whether a bus answers, asked over a socket of our own and never for longer than a deadline.
//
// The bus library that QtDBus uses waits for a bus without a limit while it authenticates, and
// 25 seconds for each reply after that, and gives up on a bus that stalls in the middle of the
// login in a way that ends the process. So a bus is asked here first, the whole way a client
// goes: the authentication exchange, Hello, and one more request to the bus itself (GetId).
// Only a bus that answered all of it in time is worth handing to QtDBus.
namespace BusProbe {

// True when the server at entry, one bus address entry such as "unix:path=/run/bus", logs us
// in and answers Hello and GetId before deadline. Unix sockets, by path or abstract name, are
// the transports understood; any other entry is false at once. *taken, when given, says
// whether the socket took the connection.
bool answers(const QString &entry, const QDeadlineTimer &deadline, bool *taken = nullptr);

// The socket address of a "unix:path=..." or "unix:abstract=..." entry; false for any other.
bool socketAddress(const QString &entry, sockaddr_un *sa, socklen_t *length);

// True when entry names a Unix socket that could be connected to: an abstract name, or a
// path where a socket is. Looks at the file system only, never at the bus.
bool mayAnswer(const QString &entry);

} // namespace BusProbe

#endif // BUSPROBE_H
