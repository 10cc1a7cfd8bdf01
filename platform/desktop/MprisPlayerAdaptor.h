// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MPRISPLAYERADAPTOR_H
#define MPRISPLAYERADAPTOR_H

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

class MprisService;

// The player bus interface of MprisService (org.mpris.MediaPlayer2.Player), as an adaptor of
// it, which owns it.
class MprisPlayerAdaptor final : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ rate)
    Q_PROPERTY(double MaximumRate READ rate)
    Q_PROPERTY(bool CanGoNext READ canGoNext)
    Q_PROPERTY(bool CanGoPrevious READ canGoPrevious)
    Q_PROPERTY(bool CanPlay READ canControl)
    Q_PROPERTY(bool CanPause READ canControl)
    Q_PROPERTY(bool CanSeek READ canSeek)
    Q_PROPERTY(bool CanControl READ canControl)
    Q_DISABLE_COPY_MOVE(MprisPlayerAdaptor)

public:
    explicit MprisPlayerAdaptor(MprisService *service);

    QString playbackStatus() const;
    QVariantMap metadata() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    // The player plays at its own rate only: 1, as the interface requires, and writes are
    // ignored.
    double rate() const { return 1.0; }
    void setRate(double) {}
    double volume() const;
    // Asks for the volume, held to 0..1; NaN is ignored (a property write from the bus cannot
    // be answered with an error here). The property keeps the player's volume until the caller
    // reports the new one.
    void setVolume(double volume);
    qlonglong position() const;
    bool canSeek() const;
    bool canControl() const { return true; }

public slots:
    void PlayPause();
    void Play();
    void Pause();
    void Stop();
    void Seek(qlonglong offset);
    void Next();
    void Previous();
    // Only for the current track, while it plays or is paused, and within it (0 to its length
    // when that is known); anything else is ignored, as the interface says. Arguments of other
    // types are refused by the bus layer (UnknownMethod) before they get here.
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position);
    // Only a file:// address (host empty or localhost) of an existing local regular file;
    // anything else is refused: another scheme with NotSupported, the rest with InvalidArgs.
    void OpenUri(const QString &uri);

signals:
    void Seeked(qlonglong position);

private:
    MprisService *m_service;
};

#endif // MPRISPLAYERADAPTOR_H
