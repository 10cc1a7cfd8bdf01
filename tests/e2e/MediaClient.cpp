// SPDX-License-Identifier: GPL-2.0-or-later
#include "MediaClient.h"

#include <QProcessEnvironment>

// Runs the two command-line programs a media test needs: a bus in the caller's process object,
// which must outlive all use of its address, and one playerctl process per request.
QByteArray startSessionBus(QProcess &bus)
{
    bus.start(QStringLiteral(DBUS_DAEMON_BINARY),
              {QStringLiteral("--session"), QStringLiteral("--nofork"),
               QStringLiteral("--print-address=1")});
    QByteArray address;
    // The address may come in pieces, so reading goes on to the newline; a daemon that exits or
    // stays silent ends the loop.
    while (!address.contains('\n') && bus.waitForReadyRead(30000))
        address += bus.readAllStandardOutput();
    return address.contains('\n') ? address.trimmed() : QByteArray();
}

QString playerctl(const QByteArray &address, const QStringList &args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(PLAYERCTL_BINARY),
                  QStringList{QStringLiteral("--player=telvessa")} + args);
    if (!process.waitForFinished(10000))
        process.kill();
    // Reaps a killed process; returns at once after a normal end.
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
