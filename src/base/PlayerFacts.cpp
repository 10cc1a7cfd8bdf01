// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/PlayerFacts.h"

// Falls back to the stream's name only once hasVideo is known to be false.
QString PlayerFacts::shownTitle() const
{
    if (!title.isEmpty() || hasVideo != std::optional<bool>(false) || audioTracks.size() != 1)
        return title;
    return audioTracks.front().name;
}
