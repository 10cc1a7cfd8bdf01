// SPDX-License-Identifier: GPL-2.0-or-later
#include "BusConnection.h"

#include "BusProbe.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QDebug>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace BusConnection {

namespace {

const char SessionAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
const char DisabledAddress[] = "disabled:";
const QString DefaultSystemBus = QStringLiteral("unix:path=/var/run/dbus/system_bus_socket");

// Entries that took a connection and did not answer: once found jammed, a bus is not waited
// for again.
// Never deleted: a connect may still be asked for on a bus thread while the process ends.
std::mutex jammedMutex;
QSet<QString> &jammed = *new QSet<QString>;

// Connects that ran out of time and have not come back yet; QtDBus serialises connects, so
// while one is stuck, every other would be too.
QAtomicInt stuckConnects;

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
    return qEnvironmentVariable(SessionAddressVariable);
}

bool mayAnswer(const QString &address)
{
    const QStringList entries = address.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return std::any_of(entries.cbegin(), entries.cend(), BusProbe::mayAnswer);
}

QString answeringEntry(const QString &address, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    const QStringList entries = address.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        if (deadline.hasExpired())
            break;
        {
            const std::lock_guard<std::mutex> lock(jammedMutex);
            if (jammed.contains(entry))
                continue;
        }
        bool taken = false;
        if (BusProbe::answers(entry, deadline, &taken))
            return entry;
        if (taken) {
            qDebug().noquote() << "BusConnection:" << entry
                               << "takes connections and does not answer: not asked again";
            const std::lock_guard<std::mutex> lock(jammedMutex);
            jammed.insert(entry);
        }
    }
    return {};
}

std::optional<QDBusConnection> open(Bus bus, const QString &name, int timeoutMs)
{
    return open(address(bus), name, timeoutMs);
}

std::optional<QDBusConnection> open(const QString &address, const QString &name, int timeoutMs)
{
    if (stuckConnects.loadAcquire() > 0) {
        qDebug() << "BusConnection: an earlier connect is still stuck, not connecting" << name;
        return std::nullopt;
    }
    const QDeadlineTimer deadline(timeoutMs);
    const QString entry = answeringEntry(address, timeoutMs);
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

void useOnlyAnsweringSessionBus(int timeoutMs)
{
    const QString all = address(Bus::Session);
    const QStringList entries = all.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Only Unix sockets are asked; an address with entries of other kinds is left as it is.
    // Without a socket to connect to, nothing can hang either.
    const auto isUnix = [](const QString &entry) {
        return entry.startsWith(QLatin1String("unix:"));
    };
    if (!std::all_of(entries.cbegin(), entries.cend(), isUnix) || !mayAnswer(all))
        return;
    const QString entry = answeringEntry(all, timeoutMs);
    if (entry == all)
        return;
    qDebug().noquote() << "Session bus" << all
                       << (entry.isEmpty() ? QStringLiteral("does not answer: not used in this run")
                                           : QStringLiteral("answers only at ") + entry);
    // No bus is named "disabled", and a bus library asked for it fails at once, where without
    // an address at all it would look for a bus of its own or launch one.
    qputenv(SessionAddressVariable, entry.isEmpty() ? QByteArray(DisabledAddress) : entry.toUtf8());
}

QString uniqueName(const QString &prefix)
{
    static QAtomicInt serial;
    return prefix + QString::number(serial.fetchAndAddRelaxed(1) + 1);
}

} // namespace BusConnection
