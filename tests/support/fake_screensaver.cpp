// SPDX-License-Identifier: GPL-2.0-or-later
// A stand-in for the desktop's screen saver service, for tests that run under a session bus of
// their own (dbus-run-session).
//
//   fake_screensaver LOGFILE [--no-reply]
//
// Owns the name org.freedesktop.ScreenSaver on the session bus and serves the methods Inhibit
// and UnInhibit of the interface org.freedesktop.ScreenSaver at /org/freedesktop/ScreenSaver.
// Once the name is owned it prints "ready" and a line end on standard output. It runs until
// killed; it exits with status 1 (and a message on standard error) when there is no session bus
// or the name is taken, and 2 on a bad command line.
//
// Each call appends one line to LOGFILE, written before the reply is sent, so a caller that
// got its reply finds the line already there:
//
//   Inhibit <application> <reason> -> <cookie>
//   UnInhibit <cookie>
//   UnInhibit <cookie> unknown        (a cookie that is not, or no longer, held)
//
// <reason> may contain blanks; the cookie is the last word. Cookies count from 1 for each run.
// Inhibit and UnInhibit always answer, except with --no-reply, where Inhibit is logged with
// "-> none" and never answered (a hung service), so callers must time out.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QFile>
#include <QSet>
#include <QTextStream>

#include <cstdio>

namespace {

class FakeScreenSaver final : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
    Q_DISABLE_COPY_MOVE(FakeScreenSaver)

public:
    FakeScreenSaver(const QString &logPath, bool reply) : m_logPath(logPath), m_reply(reply) {}

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        if (!m_reply) {
            setDelayedReply(true);
            log(QStringLiteral("Inhibit %1 %2 -> none").arg(application, reason));
            return 0;
        }
        const uint cookie = ++m_lastCookie;
        m_held.insert(cookie);
        log(QStringLiteral("Inhibit %1 %2 -> %3").arg(application, reason).arg(cookie));
        return cookie;
    }

    void UnInhibit(uint cookie)
    {
        const bool known = m_held.remove(cookie);
        log(QStringLiteral("UnInhibit %1%2")
                .arg(cookie)
                .arg(QLatin1String(known ? "" : " unknown")));
    }

private:
    void log(const QString &line)
    {
        QFile file(m_logPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "fake_screensaver: cannot write %s\n", qPrintable(m_logPath));
            return;
        }
        file.write(line.toUtf8() + '\n');
    }

    QString m_logPath;
    bool m_reply;
    uint m_lastCookie = 0;
    QSet<uint> m_held;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool noReply = args.removeAll(QStringLiteral("--no-reply")) > 0;
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: fake_screensaver LOGFILE [--no-reply]\n");
        return 2;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeScreenSaver saver(args.first(), !noReply);
    if (!bus.isConnected() || !bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                  &saver, QDBusConnection::ExportAllSlots)) {
        std::fprintf(stderr, "fake_screensaver: no session bus\n");
        return 1;
    }
    // Refuse to queue behind another owner: the caller must know whom it is talking to.
    const auto owned = bus.interface()->registerService(
        QStringLiteral("org.freedesktop.ScreenSaver"), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (owned.value() != QDBusConnectionInterface::ServiceRegistered) {
        std::fprintf(stderr, "fake_screensaver: org.freedesktop.ScreenSaver is taken\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_screensaver.moc"
