// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYERENDING_H
#define PLAYERENDING_H

class RunState;

// Ending the player of this run.
class PlayerEnding
{
public:
    virtual ~PlayerEnding() = default;
    // The exit sequence's part after the light: the player of run told to quit, the channel
    // closed, the player ended for sure.
    virtual void endPlayer(RunState &run) = 0;
    // After a failed write: the player ended at once.
    virtual void endAfterFailure(RunState &run) = 0;
};

#endif // PLAYERENDING_H
