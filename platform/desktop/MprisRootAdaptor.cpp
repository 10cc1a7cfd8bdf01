// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/MprisRootAdaptor.h"

#include "desktop/MprisService.h"

// Answers questions about the application as a whole for MprisService. The lists of what can be
// opened are fixed, and the two commands are passed on as signals of the service, so no window is
// raised and nothing is ended here. The service is both the QObject parent that deletes this
// adaptor and the sender of those signals.
MprisRootAdaptor::MprisRootAdaptor(MprisService *service)
    : QDBusAbstractAdaptor(service), m_service(service)
{
}

QStringList MprisRootAdaptor::supportedUriSchemes() const
{
    // Agrees with MprisPlayerAdaptor::OpenUri(), which answers other schemes with NotSupported;
    // the two must change together.
    return {QStringLiteral("file")};
}

// The menu entry's MimeType list (data/packaging/telvessa.desktop), kept here as it stands
// there: the service must not depend on where, or whether, the entry is installed.
QStringList MprisRootAdaptor::supportedMimeTypes() const
{
    return {
        QStringLiteral("audio/mpeg"),         QStringLiteral("audio/ogg"),
        QStringLiteral("audio/x-vorbis+ogg"), QStringLiteral("audio/x-flac+ogg"),
        QStringLiteral("audio/x-speex+ogg"),  QStringLiteral("audio/x-opus+ogg"),
        QStringLiteral("audio/x-wav"),        QStringLiteral("audio/flac"),
        QStringLiteral("audio/mp4"),          QStringLiteral("audio/aac"),
        QStringLiteral("audio/x-ms-wma"),     QStringLiteral("audio/AMR"),
        QStringLiteral("audio/x-matroska"),   QStringLiteral("video/x-msvideo"),
        QStringLiteral("video/mp4"),          QStringLiteral("video/3gpp"),
        QStringLiteral("video/x-matroska"),   QStringLiteral("video/quicktime"),
        QStringLiteral("video/x-ms-wmv"),     QStringLiteral("video/x-flv"),
        QStringLiteral("video/mpeg"),         QStringLiteral("video/webm"),
        QStringLiteral("video/ogg"),          QStringLiteral("video/x-theora+ogg"),
    };
}

void MprisRootAdaptor::Raise()
{
    emit m_service->raiseRequested();
}

void MprisRootAdaptor::Quit()
{
    // Only a request: it does not call stop(), so the service keeps its name until its owner acts.
    emit m_service->quitRequested();
}
