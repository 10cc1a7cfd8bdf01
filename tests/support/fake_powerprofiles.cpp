// SPDX-License-Identifier: GPL-2.0-or-later
// A stand-in for the power-profiles daemon, for tests that run a system-like bus of their own.
//
//   fake_powerprofiles LOGFILE current|older [--no-reply]
//
// On the bus named by DBUS_SYSTEM_BUS_ADDRESS, owns org.freedesktop.UPower.PowerProfiles
// (current) or net.hadess.PowerProfiles (older) and serves HoldProfile and ReleaseProfile of
// the interface of that name at /org/freedesktop/UPower/PowerProfiles or
// /net/hadess/PowerProfiles. Once the name is owned it prints "ready" and a line end on
// standard output, then runs until killed; status 1 when there is no bus or the name is taken,
// 2 on a bad command line.
//
// Each event appends one line to LOGFILE, written before the reply is sent:
//
//   HoldProfile <profile> <reason> <application_id> -> <cookie>
//   ReleaseProfile <cookie>
//   Dropped <cookie>          (its holder left the bus while holding it, as the daemon drops it)
//
// <reason> may contain blanks. Cookies count from 1. With --no-reply, HoldProfile is logged
// with "-> none" and never answered.

#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QHash>

#include <cstdio>

namespace {

// The daemon's state, shared by the two interface names.
class Daemon final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Daemon)

public:
    Daemon(const QString &logPath, bool reply) : m_logPath(logPath), m_reply(reply)
    {
        m_watcher.setConnection(QDBusConnection::systemBus());
        m_watcher.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
        connect(&m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
                [this](const QString &holder) {
                    for (auto it = m_holders.begin(); it != m_holders.end();) {
                        if (it.value() == holder) {
                            log(QStringLiteral("Dropped %1").arg(it.key()));
                            it = m_holders.erase(it);
                        } else {
                            ++it;
                        }
                    }
                });
    }

    uint hold(QDBusContext &context, const QString &profile, const QString &reason,
              const QString &application)
    {
        const QString call =
            QStringLiteral("HoldProfile %1 %2 %3 -> ").arg(profile, reason, application);
        if (!m_reply) {
            context.setDelayedReply(true);
            log(call + QStringLiteral("none"));
            return 0;
        }
        const uint cookie = ++m_lastCookie;
        m_holders.insert(cookie, context.message().service());
        m_watcher.addWatchedService(context.message().service());
        log(call + QString::number(cookie));
        return cookie;
    }

    void release(uint cookie)
    {
        m_holders.remove(cookie);
        log(QStringLiteral("ReleaseProfile %1").arg(cookie));
    }

private:
    void log(const QString &line)
    {
        QFile file(m_logPath);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(line.toUtf8() + '\n');
    }

    QString m_logPath;
    bool m_reply;
    uint m_lastCookie = 0;
    QHash<uint, QString> m_holders;
    QDBusServiceWatcher m_watcher;
};

class Current final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UPower.PowerProfiles")
    Q_DISABLE_COPY_MOVE(Current)

public:
    explicit Current(Daemon *daemon) : m_daemon(daemon) {}

public slots:
    uint HoldProfile(const QString &profile, const QString &reason, const QString &application)
    {
        return m_daemon->hold(*this, profile, reason, application);
    }
    void ReleaseProfile(uint cookie) { m_daemon->release(cookie); }

private:
    Daemon *m_daemon;
};

class Older final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "net.hadess.PowerProfiles")
    Q_DISABLE_COPY_MOVE(Older)

public:
    explicit Older(Daemon *daemon) : m_daemon(daemon) {}

public slots:
    uint HoldProfile(const QString &profile, const QString &reason, const QString &application)
    {
        return m_daemon->hold(*this, profile, reason, application);
    }
    void ReleaseProfile(uint cookie) { m_daemon->release(cookie); }

private:
    Daemon *m_daemon;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool noReply = args.removeAll(QStringLiteral("--no-reply")) > 0;
    if (args.size() != 2 ||
        (args.at(1) != QStringLiteral("current") && args.at(1) != QStringLiteral("older"))) {
        std::fprintf(stderr, "usage: fake_powerprofiles LOGFILE current|older [--no-reply]\n");
        return 2;
    }
    const bool current = args.at(1) == QStringLiteral("current");
    const QString service = current ? QStringLiteral("org.freedesktop.UPower.PowerProfiles")
                                    : QStringLiteral("net.hadess.PowerProfiles");
    const QString path = current ? QStringLiteral("/org/freedesktop/UPower/PowerProfiles")
                                 : QStringLiteral("/net/hadess/PowerProfiles");

    QDBusConnection bus = QDBusConnection::systemBus();
    Daemon daemon(args.first(), !noReply);
    Current currentObject(&daemon);
    Older olderObject(&daemon);
    QObject *object = current ? static_cast<QObject *>(&currentObject) : &olderObject;
    if (!bus.isConnected() || !bus.registerObject(path, object, QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "fake_powerprofiles: no system bus\n");
        return 1;
    }
    const auto owned =
        bus.interface()->registerService(service, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (owned.value() != QDBusConnectionInterface::ServiceRegistered) {
        std::fprintf(stderr, "fake_powerprofiles: %s is taken\n", qPrintable(service));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_powerprofiles.moc"
