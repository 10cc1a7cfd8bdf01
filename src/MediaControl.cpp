// SPDX-License-Identifier: GPL-2.0-or-later
#include "MediaControl.h"

#include "DesktopMode.h"
#include "DirListing.h"
#include "HandsetKeys.h"
#include "StartUp.h"
#include "korvani.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

QString titleOf(const QByteArray &media)
{
    return QFileInfo(QFile::decodeName(media)).fileName();
}

QString urlOf(const LaunchRequest &req)
{
    if (req.mfile.isEmpty())
        return QString::fromUtf8(req.url);
    const QString path = QFileInfo(QFile::decodeName(req.mfile)).absoluteFilePath();
    return QString::fromUtf8(QUrl::fromLocalFile(path).toEncoded());
}

// The files the browser lists in the folder of the run, in its order.
std::vector<QByteArray> browserFiles(const LaunchRequest &req)
{
    if (!req.fromBrowser)
        return {};
    return DirListing::playableFiles(req.browserFolder, browserPatterns(req));
}

} // namespace

std::unique_ptr<MediaControl> MediaControl::forRun(MyZDialog *window, const LaunchRequest &req)
{
    if (!DesktopMode::isEnabled())
        return nullptr;
    return std::make_unique<MediaControl>(window, req);
}

MediaControl::MediaControl(MyZDialog *window, const LaunchRequest &req)
    : m_window(window), m_files(browserFiles(req))
{
    const auto found = std::find(m_files.begin(), m_files.end(), req.mfile);
    if (found != m_files.end())
        m_index = int(found - m_files.begin());
    wire();
    const bool known = m_index >= 0;
    m_service.start(titleOf(req.mfile.isEmpty() ? req.url : req.mfile), urlOf(req),
                    known && m_index + 1 < int(m_files.size()), known && m_index > 0);
    showPauseState();
}

MediaControl::~MediaControl()
{
    m_service.setPlaybackStatus(MprisService::Status::Stopped);
    m_service.stop();
}

void MediaControl::wire()
{
    using Service = MprisService;
    connect(&m_service, &Service::playPauseRequested, this,
            [this] { m_window->actAsKey(HandsetKey::Return); });
    connect(&m_service, &Service::playRequested, this, [this] { pauseIf(false); });
    connect(&m_service, &Service::pauseRequested, this, [this] { pauseIf(true); });
    connect(&m_service, &Service::stopRequested, this,
            [this] { m_window->actAsKey(HandsetKey::F2); });
    connect(&m_service, &Service::seekRequested, this, &MediaControl::seek);
    connect(&m_service, &Service::nextRequested, this, [this] { goTo(1); });
    connect(&m_service, &Service::previousRequested, this, [this] { goTo(-1); });
    connect(&m_service, &Service::raiseRequested, this, &MediaControl::raiseWindow);
    connect(&m_service, &Service::quitRequested, this, [this] { m_window->endProgram(); });
    connect(m_window, &MyZDialog::pausedChanged, this, &MediaControl::showPauseState);
}

void MediaControl::pauseIf(bool wantPaused)
{
    if ((paused != 0) != wantPaused)
        m_window->actAsKey(HandsetKey::Return);
}

void MediaControl::seek(int seconds)
{
    char command[48];
    std::snprintf(command, sizeof command, "pausing_keep seek %+d\n", seconds);
    m_window->sendCommand(command);
}

void MediaControl::goTo(int step)
{
    const int target = m_index + step;
    if (m_index < 0 || target < 0 || target >= int(m_files.size()) || m_window->isEnding())
        return;
    m_next = m_files[size_t(target)];
    m_window->quitPlayer();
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
    m_service.setPlaybackStatus(paused ? MprisService::Status::Paused
                                       : MprisService::Status::Playing);
}
