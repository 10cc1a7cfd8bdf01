// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef RESUMEPOINT_H
#define RESUMEPOINT_H

#include "base/LaunchRequest.h"
#include "base/ResumeStore.h"

#include <QObject>

#include <memory>
#include <optional>

class Player;
class PlayerSetup;

// Where a run of a local file starts, as the user left it the last time, and what the run
// leaves for the next one. Only where the player says where it is (the desktop) and Resume is
// on; the positions are read once for the run and written when it stops (ResumeStore).
class ResumePoint final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResumePoint)

public:
    // For req's run with a player set up by setup, null where nothing is resumed (a player
    // whose output is not followed says nothing of where it is); sets req.startAt.
    static std::unique_ptr<ResumePoint> forRun(LaunchRequest &req, const PlayerSetup &setup);

    ResumePoint(const QByteArray &folder, QByteArray path);
    ~ResumePoint() override;

    // Where the file was left, 0 for its start.
    double startAt() const { return m_startAt; }
    // Follows the run's player: says where it resumed once it plays, and where it is.
    void follow(Player &player);
    // The run has ended: where it stopped is kept for the next start, or forgotten once the
    // file played to its end.
    void runEnded();

private:
    ResumeStore m_store;
    QByteArray m_path;
    double m_startAt = 0;
    Player *m_player = nullptr;
    std::optional<double> m_position;
    std::optional<double> m_length;
    bool m_playedToEnd = false;
};

#endif // RESUMEPOINT_H
