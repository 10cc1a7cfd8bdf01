// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MEDIACONTROL_H
#define MEDIACONTROL_H

#include "base/LaunchRequest.h"
#include "base/NeighbourSearch.h"
#include "base/PlayerReport.h"
#include "desktop/MprisService.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class MyZDialog;
class Player;

// Desktop media keys and media widgets for one player run: serves the media player interface on
// the session bus while the run lasts and turns each request into what the matching key does in
// the playback window. Next and Previous lead to the neighbours of the played file in its
// folder when the run began in the file browser; they end the run and leave the file to play in
// nextFile(), as does a file that a client opens. The neighbours are those of the folder as it
// stands when the run starts, found off the GUI thread: until they are known, Next and
// Previous lead nowhere, and the bus hears of them once they are. The service on the bus is the
// program's own and keeps its name from run to run.
class MediaControl final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MediaControl)

public:
    // A control serving req's run in window with its player, started at once. Window and
    // player must outlive the control.
    MediaControl(MyZDialog *window, Player &player, const LaunchRequest &req);
    // Reports the run as stopped and gives the bus name back.
    ~MediaControl() override;

    // The file that Next or Previous chose, empty when neither ended the run.
    QByteArray nextFile() const { return m_next; }

private:
    void wire();
    void seek(int seconds);
    // What the player made known, for the bus to report.
    void showFacts(PlayerFacts::Facts changed);
    void open(const QByteArray &path);
    void goTo(int step);
    void showNeighbours();
    void raiseWindow();
    void showPauseState();

    MprisService &m_service;
    MyZDialog *m_window;
    Player &m_player;
    QByteArray m_folder; // the browser's folder, ending in "/"; empty otherwise
    std::unique_ptr<NeighbourSearch> m_neighbours; // the played file's, for Next and Previous
    QByteArray m_next;
};

#endif // MEDIACONTROL_H
