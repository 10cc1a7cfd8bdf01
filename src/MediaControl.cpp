// SPDX-License-Identifier: GPL-2.0-or-later
#include "MediaControl.h"

#include "HandsetKeys.h"
#include "ModeForms.h"
#include "Player.h"
#include "korvani.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Ties one run of the player to the desktop's media controls over MPRIS. Construction finds the
// file's neighbours in the browser's folder, connects the signals, then starts the service with
// title, address and which neighbours exist. Requests go through the playback window, while pause
// changes come straight from the player and are passed on as status. A step to a neighbour only
// records its path and ends the current player.
QString titleOf(const QByteArray &media)
{
    return QFileInfo(QFile::decodeName(media)).fileName();
}

QString urlOf(const LaunchRequest &req)
{
    // A file takes precedence when both are set.
    if (req.mfile.isEmpty())
        return QString::fromUtf8(req.url);
    // Made absolute first, since a file URL built from a relative path would not locate the file;
    // encoding then turns a space into "%20".
    const QString path = QFileInfo(QFile::decodeName(req.mfile)).absoluteFilePath();
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

// The folder a run from the browser came from, ending in "/"; empty for any other run.
QByteArray browserFolder(const LaunchRequest &req)
{
    if (!req.fromBrowser)
        return {};
    // goTo appends a bare file name, so "/films" must become "/films/" to give "/films/b.avi".
    return req.browserFolder.endsWith('/') ? req.browserFolder : req.browserFolder + '/';
}

// The played file's neighbours in the browser's list of its folder. Found afresh for each run
// in one pass that keeps two names: a folder of a million files costs no memory to speak of.
DirListing::Neighbours browserNeighbours(const LaunchRequest &req)
{
    if (!req.fromBrowser)
        return {};
    // Without a slash lastIndexOf gives -1, and mid(0) keeps the whole name.
    const QByteArray name = req.mfile.mid(req.mfile.lastIndexOf('/') + 1);
    return DirListing::neighboursOf(req.browserFolder, browserPatterns(req), name);
}

} // namespace

std::unique_ptr<MediaControl> MediaControl::forRun(MyZDialog *window, Player *player,
                                                   const LaunchRequest &req)
{
    if (!modeForms().mediaControl || !player)
        return nullptr;
    return std::make_unique<MediaControl>(window, *player, req);
}

MediaControl::MediaControl(MyZDialog *window, Player &player, const LaunchRequest &req)
    : m_window(window), m_player(player), m_folder(browserFolder(req)),
      m_neighbours(browserNeighbours(req))
{
    // Connected before the service starts, so a request that arrives at once has a receiver.
    wire();
    // Neighbours can be filled in even when the played file is not listed: with a.avi and c.avi in
    // the folder and b.avi gone, both are set but found is false, and neither step is offered.
    const bool known = m_neighbours.found;
    m_service.start(titleOf(req.mfile.isEmpty() ? req.url : req.mfile), urlOf(req),
                    known && !m_neighbours.next.isEmpty(),
                    known && !m_neighbours.previous.isEmpty());
    // pausedChanged reports only later changes, so the first status is set here.
    showPauseState();
}

MediaControl::~MediaControl()
{
    // Set while the service still runs, before it is stopped.
    m_service.setPlaybackStatus(MprisService::Status::Stopped);
    m_service.stop();
}

void MediaControl::wire()
{
    using Service = MprisService;
    // Return is the key map's pause row and F2 below its quit row.
    connect(&m_service, &Service::playPauseRequested, this,
            [this] { m_window->actAsKey(HandsetKey::Return); });
    connect(&m_service, &Service::playRequested, this,
            [this] { m_window->request([](Player &player) { return player.setPaused(false); }); });
    connect(&m_service, &Service::pauseRequested, this,
            [this] { m_window->request([](Player &player) { return player.setPaused(true); }); });
    connect(&m_service, &Service::stopRequested, this,
            [this] { m_window->actAsKey(HandsetKey::F2); });
    connect(&m_service, &Service::seekRequested, this, &MediaControl::seek);
    connect(&m_service, &Service::nextRequested, this, [this] { goTo(1); });
    connect(&m_service, &Service::previousRequested, this, [this] { goTo(-1); });
    connect(&m_service, &Service::raiseRequested, this, &MediaControl::raiseWindow);
    connect(&m_service, &Service::quitRequested, this, [this] { m_window->endProgram(); });
    connect(&m_player, &Player::pausedChanged, this, &MediaControl::showPauseState);
}

void MediaControl::seek(int seconds)
{
    m_window->request([seconds](Player &player) { return player.seekBy(seconds); });
}

void MediaControl::goTo(int step)
{
    const QByteArray &target = step > 0 ? m_neighbours.next : m_neighbours.previous;
    // Tested again here because a request can still arrive with no neighbour to go to, or while
    // the run is already ending.
    if (!m_neighbours.found || target.isEmpty() || m_window->isEnding())
        return;
    // Stored before the player is told to quit, so the path is in place however soon the run ends.
    m_next = m_folder + target;
    m_window->quitPlayer();
}

void MediaControl::raiseWindow()
{
    QWidget *top = m_window->window();
    // Clears the minimized bit alone, so a maximized or full-screen window keeps that state.
    top->setWindowState(top->windowState() & ~Qt::WindowMinimized);
    top->show();
    top->raise();
    top->activateWindow();
}

void MediaControl::showPauseState()
{
    m_service.setPlaybackStatus(m_player.paused() ? MprisService::Status::Paused
                                                  : MprisService::Status::Playing);
}
