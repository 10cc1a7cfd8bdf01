// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SLAVECHANNEL_H
#define SLAVECHANNEL_H

#include <sys/types.h>

class RunState;

// The slave channel's writing side, on the descriptor in the run's mfd. Each command leaves in
// one piece and in order. When the pipe cannot take a command now (a player that has stopped
// reading), it waits in a small queue written out as soon as the pipe takes it again; with the
// queue full the newest command is dropped and a debug line says so. A blocking mfd simply
// blocks.
namespace SlaveChannel {

// The most commands that wait at a time.
inline constexpr int QueueLimit = 32;

// Sends command (a NUL-terminated line). Returns its length once written or queued, 0 when it
// was dropped, negative when the channel has failed (the player gone, no channel).
ssize_t send(RunState &run, const char *command);

// Writes what waits as far as the pipe takes it without blocking.
void flush(RunState &run);

// Commands waiting, a partly written one included.
int pending();

// Drops what waits, then closes the run's mfd and sets it to -1 (nothing when it is already -1).
void close(RunState &run);

} // namespace SlaveChannel

#endif // SLAVECHANNEL_H
