// SPDX-License-Identifier: GPL-2.0-or-later
#include "Player.h"

namespace {

// Keeps one program-wide Player pointer, null until set; setCurrent() only stores it.
Player *currentPlayer = nullptr;

} // namespace

Player *Player::current()
{
    return currentPlayer;
}

void Player::setCurrent(Player *player)
{
    currentPlayer = player;
}
