// SPDX-License-Identifier: GPL-2.0-or-later
#include "MprisAdaptors.h"

#include "MprisService.h"

#include <QDBusObjectPath>

#include <cmath>
#include <limits>

// Answers media-player calls from the bus by passing them on to one MprisService. Property reads
// return fixed lists or ask the service at that moment, so no playback state is kept here. Control
// calls become signals emitted on the service, and whoever is connected to them does the work; the
// bus caller gets no result back.
MprisRootAdaptor::MprisRootAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service), m_service(service)
{
}

QStringList MprisRootAdaptor::supportedUriSchemes() const
{
    return {QStringLiteral("file"), QStringLiteral("http"), QStringLiteral("https"),
            QStringLiteral("ftp"),  QStringLiteral("rtsp"), QStringLiteral("mms")};
}

QStringList MprisRootAdaptor::supportedMimeTypes() const
{
    return {QStringLiteral("audio/mpeg"),       QStringLiteral("audio/ogg"),
            QStringLiteral("audio/x-wav"),      QStringLiteral("audio/flac"),
            QStringLiteral("audio/aac"),        QStringLiteral("video/mp4"),
            QStringLiteral("video/x-matroska"), QStringLiteral("video/x-msvideo"),
            QStringLiteral("video/mpeg"),       QStringLiteral("video/webm"),
            QStringLiteral("video/3gpp")};
}

void MprisRootAdaptor::Raise()
{
    emit m_service->raiseRequested();
}

void MprisRootAdaptor::Quit()
{
    emit m_service->quitRequested();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service), m_service(service)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return MprisService::statusName(m_service->playbackStatus());
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_service->metadata();
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_service->canGoNext();
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_service->canGoPrevious();
}

void MprisPlayerAdaptor::PlayPause()
{
    emit m_service->playPauseRequested();
}

void MprisPlayerAdaptor::Play()
{
    emit m_service->playRequested();
}

void MprisPlayerAdaptor::Pause()
{
    emit m_service->pauseRequested();
}

void MprisPlayerAdaptor::Stop()
{
    emit m_service->stopRequested();
}

void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    // The offset comes in microseconds and leaves as whole seconds, halves rounded away from zero:
    // 2600000 becomes 3, -500000 becomes -1, and 400000 becomes 0, which emits nothing.
    const double seconds = std::round(double(offset) / 1e6);
    const double limit = std::numeric_limits<int>::max();
    // The clamp is done in double, before the cast: a 64-bit offset can reach about 9.2e12
    // seconds, and converting a double outside int's range is undefined.
    if (seconds != 0)
        emit m_service->seekRequested(int(qBound(-limit, seconds, limit)));
}

void MprisPlayerAdaptor::Next()
{
    // A bus client can call Next without reading CanGoNext, so the state is tested again here;
    // without a next item the call does nothing.
    if (m_service->canGoNext())
        emit m_service->nextRequested();
}

void MprisPlayerAdaptor::Previous()
{
    if (m_service->canGoPrevious())
        emit m_service->previousRequested();
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &, qlonglong) {}

void MprisPlayerAdaptor::OpenUri(const QString &) {}
