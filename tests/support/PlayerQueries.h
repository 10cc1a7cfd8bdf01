// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYERQUERIES_H
#define PLAYERQUERIES_H

#include <QByteArray>
#include <QList>

// What the player was sent, less the desktop's queries (pausing_keep_force get_property),
// which change nothing the player does: the commands are what counts.
inline QByteArray withoutQueries(const QByteArray &input)
{
    QByteArray commands;
    for (const QByteArray &line : input.split('\n')) {
        if (!line.startsWith("pausing_keep_force get_property "))
            commands += line + '\n';
    }
    commands.chop(1);
    return commands;
}

#endif // PLAYERQUERIES_H
