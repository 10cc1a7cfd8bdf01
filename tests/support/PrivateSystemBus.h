// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PRIVATESYSTEMBUS_H
#define PRIVATESYSTEMBUS_H

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A system-like bus of a test's own: dbus-daemon on a socket in a folder of the test, with a
// configuration that lets anyone use it. It ends when the object goes.
class PrivateSystemBus final
{
public:
    PrivateSystemBus() = default;
    Q_DISABLE_COPY_MOVE(PrivateSystemBus)
    ~PrivateSystemBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(10000);
    }

    // Starts the bus with its configuration and its socket in dir; false when it did not say
    // its address within timeoutMs.
    bool start(const QString &dir, int timeoutMs)
    {
        QFile config(dir + QStringLiteral("/system.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write(QByteArray(Config).replace(
            "@SOCKET@", QFile::encodeName(dir + QStringLiteral("/system"))));
        config.close();
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config.fileName(),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForReadyRead(timeoutMs))
            return false;
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return true;
    }

    QString address() const { return m_address; }

    // Starts program with args as a service on this bus and waits up to timeoutMs for it to
    // say "ready" on its standard output. Returns what it said: "ready\n" once it serves.
    QByteArray startService(QProcess &service, const QString &program, const QStringList &args,
                            int timeoutMs) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), m_address);
        service.setProcessEnvironment(env);
        service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        service.start(program, args);
        if (!service.waitForStarted(timeoutMs))
            return "not started: " + service.errorString().toUtf8();
        QByteArray out;
        while (!out.contains("ready\n") && service.waitForReadyRead(timeoutMs))
            out += service.readAllStandardOutput();
        return out;
    }

private:
    // Anyone may use the bus, on the socket that replaces @SOCKET@.
    static constexpr char Config[] = "<busconfig>\n"
                                     "  <type>system</type>\n"
                                     "  <listen>unix:path=@SOCKET@</listen>\n"
                                     "  <auth>EXTERNAL</auth>\n"
                                     "  <policy context=\"default\">\n"
                                     "    <allow user=\"*\"/>\n"
                                     "    <allow own=\"*\"/>\n"
                                     "    <allow send_destination=\"*\"/>\n"
                                     "    <allow receive_sender=\"*\"/>\n"
                                     "  </policy>\n"
                                     "</busconfig>\n";

    QProcess m_daemon;
    QString m_address;
};

#endif // PRIVATESYSTEMBUS_H
