// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYERSETUP_H
#define PLAYERSETUP_H

#include <QByteArray>
#include <QtGlobal>

#include <vector>

class RunState;
struct LaunchRequest;

// How the player is started.
class PlayerSetup
{
public:
    virtual ~PlayerSetup() = default;
    // True when the window must exist before the player (it draws into it).
    virtual bool windowFirst() const = 0;
    // The mode's own player options for req's run (of state run), placed before the media;
    // videoWindow is the native id of the X window the player draws into, 0 when it opens its
    // own.
    virtual std::vector<QByteArray> options(const RunState &run, const LaunchRequest &req,
                                            quint64 videoWindow) const = 0;
    // The player's HOME, or null to leave it as ours.
    virtual const QByteArray *home(const LaunchRequest &req) const = 0;
    // True when the player's standard output comes to us (PlayerOutput), to learn whether it
    // could play its file, and the run's player speaks in verbs (Player).
    virtual bool followsOutput() const = 0;
};

#endif // PLAYERSETUP_H
