// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef TIMEDISPLAY_H
#define TIMEDISPLAY_H

// What the picture shows of the time all along, beyond what a key shows for a moment; the
// user's choice lasts for the program's run.
enum class TimeDisplay { Off, Time, TimeAndLength };

// The next choice, after the last one the first again.
constexpr TimeDisplay nextTimeDisplay(TimeDisplay level)
{
    return level == TimeDisplay::TimeAndLength ? TimeDisplay::Off : TimeDisplay(int(level) + 1);
}

#endif // TIMEDISPLAY_H
