// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/BusConnection.h"

#include "desktop/BusProbe.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QDebug>
#include <QHash>
#include <QSet>

#include <QStringList>
#include <functional>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <sys/stat.h>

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

// The session bus's address, once hidden from the rest of the process.
std::optional<QString> &keptSessionAddress = *new std::optional<QString>;

// One connect at a time to each address, so that the sockets a connect opens can be told
// from the others to the same bus.
std::shared_ptr<std::timed_mutex> connectMutex(const QString &address)
{
    static std::mutex mapMutex;
    static auto &mutexes = *new QHash<QString, std::shared_ptr<std::timed_mutex>>;
    const std::lock_guard<std::mutex> lock(mapMutex);
    std::shared_ptr<std::timed_mutex> &mutex = mutexes[address];
    if (!mutex)
        mutex = std::make_shared<std::timed_mutex>();
    return mutex;
}

// The inodes of the sockets of this process connected to the socket at sa.
std::set<ino_t> socketsTo(const sockaddr_un &sa, socklen_t length, std::set<int> *fds = nullptr)
{
    std::set<ino_t> inodes;
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return inodes;
    while (const dirent *entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        struct stat st;
        sockaddr_un peer{};
        socklen_t peerLength = sizeof peer;
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || fd == ::dirfd(dir) ||
            ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode) ||
            ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0 ||
            peerLength != length || std::memcmp(&peer, &sa, length) != 0)
            continue;
        inodes.insert(st.st_ino);
        if (fds)
            fds->insert(fd);
    }
    ::closedir(dir);
    return inodes;
}

// Ends a connect that ran out of time: its sockets to entry, those that were not there before
// it began, are shut down. The bus library then fails the connect at once and drops it
// closed, where after its own wait it would drop it open, which ends the process.
void shutDownNewSockets(const QString &entry, const std::set<ino_t> &before)
{
    sockaddr_un sa;
    socklen_t length = 0;
    if (!BusProbe::socketAddress(entry, &sa, &length))
        return;
    std::set<int> fds;
    socketsTo(sa, length, &fds);
    for (int fd : fds) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && !before.count(st.st_ino))
            ::shutdown(fd, SHUT_RDWR);
    }
}

std::set<ino_t> socketsTo(const QString &entry)
{
    sockaddr_un sa;
    socklen_t length = 0;
    return BusProbe::socketAddress(entry, &sa, &length) ? socketsTo(sa, length) : std::set<ino_t>();
}

// Runs work on a thread of its own and waits for it at most timeoutMs. False when it did not
// finish in time or no thread could be had; work must then not touch what the caller owns.
bool runBounded(std::function<void()> work, int timeoutMs)
{
    struct Run
    {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
    };
    auto run = std::make_shared<Run>();
    try {
        std::thread([run, work = std::move(work)] {
            work();
            const std::lock_guard<std::mutex> lock(run->mutex);
            run->done = true;
            run->finished.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        return false;
    }
    std::unique_lock<std::mutex> lock(run->mutex);
    return run->finished.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                  [&run] { return run->done; });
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
    return keptSessionAddress ? *keptSessionAddress : qEnvironmentVariable(SessionAddressVariable);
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
    if (!usable())
        return std::nullopt;
    if (stuckConnects.loadAcquire() > 0) {
        qDebug() << "BusConnection: an earlier connect is still stuck, not connecting" << name;
        return std::nullopt;
    }
    const QDeadlineTimer deadline(timeoutMs);
    const std::shared_ptr<std::timed_mutex> mutex = connectMutex(address);
    std::unique_lock<std::timed_mutex> connecting(*mutex, std::defer_lock);
    if (!connecting.try_lock_for(std::chrono::milliseconds(timeoutMs)))
        return std::nullopt;
    const QString entry = answeringEntry(address, int(deadline.remainingTime()));
    if (entry.isEmpty())
        return std::nullopt;

    const std::set<ino_t> before = socketsTo(entry);
    auto pending = std::make_shared<PendingConnect>();
    try {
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
    } catch (const std::system_error &) {
        qDebug() << "BusConnection: no thread for the connect of" << name;
        return std::nullopt;
    }

    std::unique_lock<std::mutex> lock(pending->mutex);
    const auto wait = std::chrono::milliseconds(qMax<qint64>(deadline.remainingTime(), 0));
    if (!pending->finished.wait_for(lock, wait, [&pending] { return pending->done; })) {
        pending->abandoned = true;
        stuckConnects.fetchAndAddRelease(1);
        qDebug() << "BusConnection: no answer in time from" << entry;
        shutDownNewSockets(entry, before);
        return std::nullopt;
    }
    return pending->connection;
}

void hideSessionBusFromQt()
{
    if (keptSessionAddress)
        return;
    keptSessionAddress = qEnvironmentVariable(SessionAddressVariable);
    // No bus is named "disabled", and a bus library asked for it fails at once, where without
    // an address at all it would look for a bus of its own or launch one. The accessibility
    // bridge would take a bus of its own from this one.
    qputenv(SessionAddressVariable, DisabledAddress);
    qunsetenv("AT_SPI_BUS_ADDRESS");
    // A connect that gets no answer to Hello can still end in QtDBus letting go of the bus
    // library's connection without closing it, which the library treats as a check failed
    // and, by default, ends the process for. The check is about a leak, not a danger: it
    // warns instead.
    qputenv("DBUS_FATAL_WARNINGS", "0");
}

bool usable()
{
    static const bool works = [] {
        // Qt's default session connection is made here, against the hidden address, and kept:
        // its parts that ask for it later get it without waiting for QtDBus's thread.
        const bool started = runBounded(
            [] {
                const QString none = QStringLiteral("telvessa-bus-none");
                QDBusConnection::connectToBus(QLatin1String(DisabledAddress), none);
                QDBusConnection::disconnectFromBus(none);
                if (keptSessionAddress)
                    QDBusConnection::sessionBus();
            },
            2000);
        if (!started)
            qDebug("D-Bus does not start: the desktop services are left out");
        return started;
    }();
    return works;
}

QString uniqueName(const QString &prefix)
{
    static QAtomicInt serial;
    return prefix + QString::number(serial.fetchAndAddRelaxed(1) + 1);
}

} // namespace BusConnection
