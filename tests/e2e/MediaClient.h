// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MEDIACLIENT_H
#define MEDIACLIENT_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A session bus of the test's own (dbus-daemon, which prints its address once it listens);
// its address, empty when it did not start.
QByteArray startSessionBus(QProcess &bus);

// playerctl, a real media client, on that bus for the player of our name; its output, trimmed.
QString playerctl(const QByteArray &address, const QStringList &args);

#endif // MEDIACLIENT_H
