// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef DESCRIPTORROOM_H
#define DESCRIPTORROOM_H

// The room this process has for more open descriptors under its limit (RLIMIT_NOFILE).
namespace DescriptorRoom {

// A run of the program is sure of its descriptors only with at least this many free at
// start-up: the window system's connection, the event loop's, the player's channel and
// process descriptor, the buses, font files and shared memory, with as many again to spare.
inline constexpr int Comfortable = 32;

// Fewer than this many free at start-up leave no room for a window and a player: the Qt and
// GLib event loops end the process when they cannot make their wake-up descriptors.
inline constexpr int Least = 8;

// What a run opens once its player runs: its process descriptor, a connection to each bus,
// and one at a time for a font file or a shared-memory segment of the window system.
inline constexpr int AfterPlayerStart = 4;

// How many more descriptors the process can open now, counted up to limit at most.
int freeDescriptors(int limit = Comfortable);

// With fewer than Comfortable descriptors free, tells the X platform to draw without shared
// memory. Each shared-memory segment reaches us as a descriptor; when none is free the
// kernel drops it, and the X connection then waits for it for ever. Call before the
// application object.
void spareTheWindowSystem();

} // namespace DescriptorRoom

#endif // DESCRIPTORROOM_H
