// SPDX-License-Identifier: GPL-2.0-or-later
#include "BusConnection.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QDebug>
#include <QStringList>

#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace BusConnection {

namespace {

const QString DefaultSystemBus = QStringLiteral("unix:path=/var/run/dbus/system_bus_socket");

// Connects that ran out of time and have not come back yet; QtDBus serialises connects, so
// while one is stuck, every other would be too.
QAtomicInt stuckConnects;

// The socket address of a "unix:path=..." or "unix:abstract=..." entry.
bool unixAddress(const QString &entry, sockaddr_un *sa, socklen_t *length)
{
    if (!entry.startsWith(QLatin1String("unix:")))
        return false;
    const QStringList pairs = entry.mid(5).split(QLatin1Char(','));
    for (const QString &pair : pairs) {
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        if (key != QLatin1String("path") && key != QLatin1String("abstract"))
            continue;
        const QByteArray value =
            QByteArray::fromPercentEncoding(pair.section(QLatin1Char('='), 1).toUtf8());
        const bool abstract = key == QLatin1String("abstract");
        // An abstract name takes the leading NUL; a path needs room for its trailing one.
        if (value.isEmpty() || size_t(value.size()) + 1 > sizeof(sa->sun_path))
            return false;
        std::memset(sa, 0, sizeof(*sa));
        sa->sun_family = AF_UNIX;
        std::memcpy(sa->sun_path + (abstract ? 1 : 0), value.constData(), size_t(value.size()));
        *length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(value.size()) + 1);
        return true;
    }
    return false;
}

bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, int(deadline.remainingTime()));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// Sends the client's opening of the authentication exchange and reads the server's first
// line. Any well-formed answer means that the server is alive.
bool handshake(int fd, const QDeadlineTimer &deadline)
{
    const QByteArray uid = QByteArray::number(qulonglong(::getuid())).toHex();
    const QByteArray hello = QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n";
    qsizetype sent = 0;
    while (sent < hello.size()) {
        const ssize_t n =
            ::send(fd, hello.constData() + sent, size_t(hello.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else if (n < 0 && errno == EAGAIN && !waitFor(fd, POLLOUT, deadline))
            return false;
    }
    QByteArray answer;
    while (!answer.contains("\r\n") && answer.size() < 1024) {
        if (!waitFor(fd, POLLIN, deadline))
            return false;
        char buffer[256];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (n > 0)
            answer.append(buffer, n);
    }
    return answer.startsWith("OK ") || answer.startsWith("REJECTED");
}

bool answers(const QString &entry, const QDeadlineTimer &deadline)
{
    sockaddr_un sa;
    socklen_t length = 0;
    if (!unixAddress(entry, &sa, &length))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&sa), length) == 0;
    if (!ok && (errno == EINPROGRESS || errno == EAGAIN) && waitFor(fd, POLLOUT, deadline)) {
        int error = 0;
        socklen_t size = sizeof error;
        ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    ok = ok && handshake(fd, deadline);
    ::close(fd);
    return ok;
}

struct PendingConnect
{
    std::mutex mutex;
    std::condition_variable finished;
    std::optional<QDBusConnection> connection;
    bool done = false;
    bool abandoned = false;
};

} // namespace

QString address(Bus bus)
{
    if (bus == Bus::System) {
        const QString system = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
        return system.isEmpty() ? DefaultSystemBus : system;
    }
    return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
}

QString answeringEntry(const QString &address, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QStringList entries = address.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        if (deadline.hasExpired())
            break;
        if (answers(entry, deadline))
            return entry;
    }
    return {};
}

std::optional<QDBusConnection> open(Bus bus, const QString &name, int timeoutMs)
{
    if (stuckConnects.loadAcquire() > 0) {
        qDebug() << "BusConnection: an earlier connect is still stuck, not connecting" << name;
        return std::nullopt;
    }
    const QDeadlineTimer deadline(timeoutMs);
    const QString entry = answeringEntry(address(bus), timeoutMs);
    if (entry.isEmpty())
        return std::nullopt;

    auto pending = std::make_shared<PendingConnect>();
    std::thread([pending, entry, name] {
        QDBusConnection connection = QDBusConnection::connectToBus(entry, name);
        const std::lock_guard<std::mutex> lock(pending->mutex);
        pending->done = true;
        if (pending->abandoned) {
            QDBusConnection::disconnectFromBus(name);
            stuckConnects.fetchAndSubAcquire(1);
        } else if (connection.isConnected()) {
            pending->connection = connection;
        } else {
            QDBusConnection::disconnectFromBus(name);
        }
        pending->finished.notify_all();
    }).detach();

    std::unique_lock<std::mutex> lock(pending->mutex);
    const auto wait = std::chrono::milliseconds(qMax<qint64>(deadline.remainingTime(), 0));
    if (!pending->finished.wait_for(lock, wait, [&pending] { return pending->done; })) {
        pending->abandoned = true;
        stuckConnects.fetchAndAddRelease(1);
        qDebug() << "BusConnection: no answer in time from" << entry;
        return std::nullopt;
    }
    return pending->connection;
}

QString uniqueName(const QString &prefix)
{
    static QAtomicInt serial;
    return prefix + QString::number(serial.fetchAndAddRelaxed(1) + 1);
}

} // namespace BusConnection
