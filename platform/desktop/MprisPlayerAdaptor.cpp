// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/MprisPlayerAdaptor.h"

#include "desktop/MprisService.h"

#include <QDBusError>
#include <QDBusObjectPath>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

#include <sys/stat.h>

namespace {

// What OpenUri makes of an address: the file's path, or the bus error that refuses it.
struct OpenTarget
{
    // Filled in only when error stays NoError; refused() leaves it empty.
    QByteArray path;
    QDBusError::ErrorType error = QDBusError::NoError;
    QString why;
};

OpenTarget refused(QDBusError::ErrorType error, const char *why)
{
    return {{}, error, QString::fromLatin1(why)};
}

// The bytes a percent-encoded text stands for; nothing for a malformed escape.
std::optional<QByteArray> percentDecoded(const QByteArray &text)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != '%') {
            bytes += text.at(i);
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2, so 0 + 2 >= 2 refuses it, while
        // "%41" passes and gives "A". The uchar casts are needed because isxdigit() is undefined
        // for negative char values, which bytes above 0x7F may be.
        if (i + 2 >= text.size() || !std::isxdigit(uchar(text.at(i + 1))) ||
            !std::isxdigit(uchar(text.at(i + 2))))
            return std::nullopt;
        bytes += QByteArray::fromHex(text.mid(i + 1, 2));
        // Skips the two digits, and the loop's own step skips the percent sign. Decoded bytes are
        // not looked at again, so "%2541" gives "%41" and not "A".
        i += 2;
    }
    return bytes;
}

// file:///path, file://localhost/path or file:/path, naming an existing regular file. The path
// is decoded to the bytes it names, whatever they are: no character set is assumed.
OpenTarget openTargetOf(const QString &uri)
{
    const QByteArray text = uri.toUtf8();
    const qsizetype colon = text.indexOf(':');
    // Catches both a missing colon (-1) and an empty scheme (0).
    if (colon <= 0)
        return refused(QDBusError::InvalidArgs, "not an address");
    if (text.left(colon).toLower() != "file")
        return refused(QDBusError::NotSupported, "only file:// addresses are opened");
    QByteArray rest = text.mid(colon + 1);
    if (rest.startsWith("//")) {
        const qsizetype slash = rest.indexOf('/', 2);
        // For "//localhost/a" the slash is at 11, so the host is the 9 bytes from 2 on and rest
        // becomes "/a". Without a slash the host runs to the end and rest becomes empty, which the
        // absolute path check below refuses.
        const QByteArray host = rest.mid(2, slash < 0 ? -1 : slash - 2).toLower();
        if (!host.isEmpty() && host != "localhost")
            return refused(QDBusError::InvalidArgs, "not a file of this machine");
        rest = slash < 0 ? QByteArray() : rest.mid(slash);
    }
    if (!rest.startsWith('/'))
        return refused(QDBusError::InvalidArgs, "not an absolute path");
    // Tested before decoding, so a file name that really holds these characters can still be given
    // with %3F or %23.
    if (rest.contains('?') || rest.contains('#'))
        return refused(QDBusError::InvalidArgs, "a query or fragment names no file");
    const std::optional<QByteArray> path = percentDecoded(rest);
    // A decoded %00 would end the C string early, and stat() would then look at a shorter path
    // than the one handed on.
    if (!path || path->contains('\0'))
        return refused(QDBusError::InvalidArgs, "malformed percent-encoding");
    struct stat st = {};
    // stat() follows symbolic links, so a link to a regular file is accepted.
    if (::stat(path->constData(), &st) != 0)
        return refused(QDBusError::InvalidArgs, "no such file");
    if (!S_ISREG(st.st_mode))
        return refused(QDBusError::InvalidArgs, "not a regular file");
    return {*path, QDBusError::NoError, {}};
}

} // namespace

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

double MprisPlayerAdaptor::volume() const
{
    return m_service->volume();
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    // NaN needs its own test: it compares false with both bounds, so clamp() would hand it
    // through.
    if (!std::isnan(volume))
        emit m_service->volumeRequested(std::clamp(volume, 0.0, 1.0));
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_service->position();
}

bool MprisPlayerAdaptor::canSeek() const
{
    return m_service->canSeek();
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
    // Microseconds to the nearest whole second, halves away from zero: 1400000 gives 1, -500000
    // gives -1, and 400000 gives 0, which is dropped. The bound keeps the conversion to int
    // defined for huge offsets.
    const double seconds = std::round(double(offset) / 1e6);
    const double limit = std::numeric_limits<int>::max();
    if (seconds != 0)
        emit m_service->seekRequested(int(qBound(-limit, seconds, limit)));
}

void MprisPlayerAdaptor::Next()
{
    // Checked here as well as published as a property, since a client may call without reading
    // CanGoNext first.
    if (m_service->canGoNext())
        emit m_service->nextRequested();
}

void MprisPlayerAdaptor::Previous()
{
    if (m_service->canGoPrevious())
        emit m_service->previousRequested();
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    // A length of 0 means unknown, which turns the upper limit off. A position equal to the length
    // is still accepted. The id comparison drops requests made for an earlier track, because
    // setTrack() gives each track a new number.
    const qint64 length = m_service->length();
    if (trackId.path() != m_service->trackId() ||
        m_service->playbackStatus() == MprisService::Status::Stopped || position < 0 ||
        (length > 0 && position > length))
        return;
    emit m_service->setPositionRequested(position);
}

void MprisPlayerAdaptor::OpenUri(const QString &uri)
{
    const OpenTarget target = openTargetOf(uri);
    // An error reply needs a bus call to answer; when called directly from C++ there is none, and
    // a refused address is dropped silently.
    if (target.error == QDBusError::NoError)
        emit m_service->openRequested(target.path);
    else if (m_service->calledFromDBus())
        m_service->sendErrorReply(target.error, target.why);
}
