// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYBACKCONTENT_H
#define PLAYBACKCONTENT_H

#include <QString>

#include <memory>
#include <optional>

class Player;
class ZKbMainWidget;

// What the playback window shows of its own: nothing on the handset, where the player has the
// screen; on the desktop the area the player draws into, with a name or a message over it.
class PlaybackContent
{
public:
    virtual ~PlaybackContent() = default;

    // The content for window, installed in it; withScreen (the window's rules) gives it the
    // desktop's video area.
    static std::unique_ptr<PlaybackContent> forWindow(ZKbMainWidget *window, bool withScreen);

    // True when the window holds the area the player draws into.
    virtual bool holdsVideo() const = 0;
    // The native id of that area, 0 without one.
    virtual quint64 videoId() = 0;
    // Shows text in place of the picture, with a bar at progress (0 to 1) when given; false
    // when there is no place to show it.
    virtual bool showText(const QString &text, std::optional<double> progress = std::nullopt) = 0;
    // True while a text stands in place of the picture.
    virtual bool showsText() const = 0;
    // Shows what player does, where there is a place for it.
    virtual void follow(Player *player) = 0;
};

#endif // PLAYBACKCONTENT_H
