// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/MediaControl.h"

#include "app/MyZDialog.h"
#include "base/Player.h"
#include "core/HandsetKeys.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString titleOf(const QByteArray &media)
{
    return QFileInfo(QFile::decodeName(media)).fileName();
}

// A local file's absolute path as the file system spells it, or the address as given.
QByteArray locationOf(const LaunchRequest &req)
{
    if (req.mfile.isEmpty())
        return req.url;
    if (req.mfile.startsWith('/'))
        return req.mfile;
    return QFile::encodeName(QFileInfo(QFile::decodeName(req.mfile)).absoluteFilePath());
}

// One service for the whole program, so that the bus name stays owned from file to file. Never
// deleted: a release at static destruction would call a bus that is already gone, and the bus
// gives up the name of a connection that leaves it.
MprisService &sharedService()
{
    static auto *service = new MprisService;
    return *service;
}

constexpr qint64 Microseconds = 1000000;

// The folder a run from the browser came from, ending in "/"; empty for any other run.
QByteArray browserFolder(const LaunchRequest &req)
{
    if (!req.fromBrowser)
        return {};
    return req.browserFolder.endsWith('/') ? req.browserFolder : req.browserFolder + '/';
}

// The played file's neighbours in the browser's list of its folder, for a run from the browser.
// Looked for afresh in each run, in one pass that keeps two names: a folder of a million files
// costs no memory to speak of, and the pass runs beside the playback.
std::unique_ptr<NeighbourSearch> neighbourSearch(const LaunchRequest &req)
{
    if (!req.fromBrowser)
        return nullptr;
    const QByteArray name = req.mfile.mid(req.mfile.lastIndexOf('/') + 1);
    return std::make_unique<NeighbourSearch>(req.browserFolder, browserPatterns(req), name);
}

} // namespace

MediaControl::MediaControl(MyZDialog *window, Player &player, const LaunchRequest &req)
    : m_service(sharedService()), m_window(window), m_player(player), m_folder(browserFolder(req)),
      m_neighbours(neighbourSearch(req))
{
    wire();
    m_service.start(titleOf(req.mfile.isEmpty() ? req.url : req.mfile), locationOf(req), false,
                    false);
    showPauseState();
    showFacts(PlayerFacts::Fact::Length | PlayerFacts::Fact::Tags | PlayerFacts::Fact::Volume |
              PlayerFacts::Fact::Position);
}

// Between files the name stays, with nothing playing.
MediaControl::~MediaControl()
{
    m_service.setPlaybackStatus(MprisService::Status::Stopped);
}

void MediaControl::wire()
{
    using Service = MprisService;
    connect(&m_service, &Service::playPauseRequested, this,
            [this] { m_window->actAsKey(HandsetKey::Return); });
    connect(&m_service, &Service::playRequested, this,
            [this] { m_window->request([](Player &player) { return player.setPaused(false); }); });
    connect(&m_service, &Service::pauseRequested, this,
            [this] { m_window->request([](Player &player) { return player.setPaused(true); }); });
    connect(&m_service, &Service::stopRequested, this,
            [this] { m_window->actAsKey(HandsetKey::F2); });
    connect(&m_service, &Service::seekRequested, this, &MediaControl::seek);
    connect(&m_service, &Service::setPositionRequested, this, [this](qint64 us) {
        m_window->request(
            [us](Player &player) { return player.seekTo(double(us) / Microseconds); });
    });
    connect(&m_service, &Service::volumeRequested, this, [this](double volume) {
        m_window->request([volume](Player &player) { return player.setVolume(volume * 100); });
    });
    connect(&m_service, &Service::openRequested, this, &MediaControl::open);
    connect(&m_service, &Service::nextRequested, this, [this] { goTo(1); });
    connect(&m_service, &Service::previousRequested, this, [this] { goTo(-1); });
    connect(&m_service, &Service::raiseRequested, this, &MediaControl::raiseWindow);
    connect(&m_service, &Service::quitRequested, this, [this] { m_window->endProgram(); });
    if (m_neighbours)
        connect(m_neighbours.get(), &NeighbourSearch::found, this, &MediaControl::showNeighbours);
    connect(&m_player, &Player::pausedChanged, this, &MediaControl::showPauseState);
    connect(&m_player, &Player::factsChanged, this, &MediaControl::showFacts);
    connect(&m_player, &Player::seeked, this,
            [this](double position) { m_service.seeked(qint64(position * Microseconds)); });
}

void MediaControl::showFacts(PlayerFacts::Facts changed)
{
    using Fact = PlayerFacts::Fact;
    const PlayerFacts &facts = m_player.facts();
    if ((changed & Fact::Length) && facts.length)
        m_service.setLength(qint64(*facts.length * Microseconds));
    if (changed & (Fact::Tags | Fact::Tracks | Fact::Video))
        m_service.setTags(facts.shownTitle(), facts.artist, facts.album);
    if ((changed & Fact::Volume) && facts.volume)
        m_service.setVolume(*facts.volume / 100);
    if ((changed & Fact::Position) && facts.position)
        m_service.setPosition(qint64(*facts.position * Microseconds));
}

// A file a client asks for plays next, as if chosen in the browser: this run ends for it.
void MediaControl::open(const QByteArray &path)
{
    if (m_window->isEnding())
        return;
    m_next = path;
    m_window->quitPlayer();
}

void MediaControl::seek(int seconds)
{
    m_window->request([seconds](Player &player) { return player.seekBy(seconds); });
}

void MediaControl::goTo(int step)
{
    if (!m_neighbours || !m_neighbours->isDone() || m_window->isEnding())
        return;
    const DirListing::Neighbours &around = m_neighbours->neighbours();
    const QByteArray &target = step > 0 ? around.next : around.previous;
    if (!around.found || target.isEmpty())
        return;
    m_next = m_folder + target;
    m_window->quitPlayer();
}

void MediaControl::showNeighbours()
{
    const DirListing::Neighbours &around = m_neighbours->neighbours();
    m_service.setCanGo(around.found && !around.next.isEmpty(),
                       around.found && !around.previous.isEmpty());
}

void MediaControl::raiseWindow()
{
    QWidget *top = m_window->window();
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
