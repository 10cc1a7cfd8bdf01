// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef EARLYRUN_H
#define EARLYRUN_H

#include "app/PlayerRun.h"
#include "app/ResumePoint.h"
#include "base/LaunchRequest.h"

#include <memory>
#include <optional>

// The first run, begun before the application object exists: its request as the player was
// started with, where it resumes, and its player, started when started says so.
struct EarlyRun
{
    LaunchRequest req;
    std::unique_ptr<ResumePoint> resume;
    std::unique_ptr<PlayerRun> player;
    std::optional<bool> started; // what the player's start returned; none: not started yet
};

#endif // EARLYRUN_H
