// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ResumePoint.h"

#include "app/PlayerSetup.h"
#include "base/Player.h"

#include <QFileInfo>

namespace {

// Carries a file's position from one run to the next. forRun reads the stored position into
// req.startAt before the player starts, follow gathers what the player reports, and runEnded turns
// that into a store entry. Only runEnded saves, so destroying the object without it records
// nothing.
constexpr int ResumedShownMs = 3000;

} // namespace

std::unique_ptr<ResumePoint> ResumePoint::forRun(LaunchRequest &req, const PlayerSetup &setup)
{
    // Cleared before the early return, so that a run that resumes nothing starts at 0 whatever req
    // held.
    req.startAt = 0;
    if (!setup.followsOutput() || !req.settings.resume || req.mfile.isEmpty())
        return nullptr;
    // Known by its absolute path, as the file system spells it.
    const QByteArray path =
        req.mfile.startsWith('/')
            ? req.mfile
            : QFile::encodeName(QFileInfo(QFile::decodeName(req.mfile)).absoluteFilePath());
    auto point = std::make_unique<ResumePoint>(ResumeStore::defaultFolder(), path);
    req.startAt = point->startAt();
    return point;
}

ResumePoint::ResumePoint(const QByteArray &folder, QByteArray path)
    : m_store(folder), m_path(std::move(path))
{
    m_startAt = m_store.positionOf(m_path).value_or(0);
}

ResumePoint::~ResumePoint() = default;

void ResumePoint::follow(Player &player)
{
    m_player = &player;
    connect(&player, &Player::factsChanged, this, [this](PlayerFacts::Facts changed) {
        const PlayerFacts &facts = m_player->facts();
        if ((changed & PlayerFacts::Fact::Started) && m_startAt > 0)
            m_player->showMessage(QStringLiteral("Resumed at ") + playingTime(m_startAt),
                                  ResumedShownMs);
        // A report without a position keeps the last known one, which runEnded needs after the
        // player has gone.
        if (facts.position)
            m_position = facts.position;
        if (facts.length)
            m_length = facts.length;
        if (changed & PlayerFacts::Fact::Ended)
            m_playedToEnd = facts.end == PlayerFacts::End::EndOfFile;
    });
}

void ResumePoint::runEnded()
{
    // The end of the file outranks a known position; with neither, the stored entry stays as it
    // was.
    if (m_playedToEnd)
        m_store.playedToEnd(m_path);
    else if (m_position)
        m_store.stopped(m_path, *m_position, m_length);
    else
        return;
    m_store.save();
}
