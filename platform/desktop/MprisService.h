// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MPRISSERVICE_H
#define MPRISSERVICE_H

#include "desktop/BusWorker.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <optional>

class MprisPlayerAdaptor;

// The player as desktop media keys and media widgets see it: once started, owns
// org.mpris.MediaPlayer2.telvessa on the session bus (or, when another run holds that name,
// org.mpris.MediaPlayer2.telvessa.instance<pid>) and serves the org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player interfaces at /org/mpris/MediaPlayer2, until stop().
//
// The caller describes what plays (setTrack() and the facts that follow: length, tags,
// position, volume, status) and the service reports it; each request from the bus becomes one
// of the signals below, which the caller turns into what a key would do. Requests that do not
// fit the track (a foreign track id, a position outside it, a file that is not one) are dropped
// here, or answered with a bus error, and never reach the caller.
//
// The bus is the one DBUS_SESSION_BUS_ADDRESS names, reached as BusConnection does. Nothing here
// waits for the bus: the connect runs on a thread of its own (BusWorker), and the name is asked
// for without waiting for the answer. Lives on the GUI thread; requests and answers arrive
// through its event loop. The bus context (QDBusContext) is the adaptors': it lets them answer a
// request with an error.
class MprisService final : public QObject, public QDBusContext
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MprisService)

public:
    enum class Status { Playing, Paused, Stopped };

    explicit MprisService(QObject *parent = nullptr);
    // Releases the name.
    ~MprisService() override;

    // Describes the file as setTrack() does, with status Playing, and sets out to claim the name
    // unless it is already had or being had; returns at once, and the service is active once
    // the name is had. Without a session bus, or when the name cannot be had, the service stays
    // inactive.
    void start(const QString &name, const QByteArray &location, bool canGoNext, bool canGoPrevious);

    // A new file to report: a new track id, its name (the title while there is no title tag),
    // location (a local file's absolute path as bytes, or an address as it was given), and
    // whether Next/Previous lead anywhere (while they do not, those requests are ignored).
    // Length, tags and position start unknown, 0 and empty. Listeners hear what changed; the
    // status is left as it is.
    void setTrack(const QString &name, const QByteArray &location, bool canGoNext,
                  bool canGoPrevious);
    // Whether Next/Previous lead anywhere from the current track, once that is known after
    // setTrack(); listeners hear what changed.
    void setCanGo(bool canGoNext, bool canGoPrevious);
    // The track's length in microseconds once known; 0 or less while it is not.
    void setLength(qint64 us);
    // The track's tags as far as known; an empty one is left out.
    void setTags(const QString &title, const QString &artist, const QString &album);
    // Where the track is, in microseconds. Read by clients on demand, never announced.
    void setPosition(qint64 us);
    // The track jumped to us (a seek by anyone): sets the position and tells clients.
    void seeked(qint64 us);
    // The player's volume, 0 to 1; listeners hear of a change.
    void setVolume(double volume);
    // The status as the caller knows it from the player; listeners hear of a change. Stopped
    // between files keeps the name.
    void setPlaybackStatus(Status status);

    // Releases the name; requests stop arriving.
    void stop();

    // True once the name is had, until stop().
    bool isActive() const { return !m_serviceName.isEmpty(); }
    // True while the connect started by start() is under way.
    bool isConnecting() const { return m_connecting.isRunning(); }
    // The bus name owned while active.
    QString serviceName() const { return m_serviceName; }

    // What the bus interfaces report.
    Status playbackStatus() const { return m_status; }
    QString title() const;
    // xesam:url: file:// and the path percent-encoded byte for byte, or the address as given.
    QString url() const;
    qint64 length() const { return m_length; }
    qint64 position() const { return m_position; }
    double volume() const { return m_volume; }
    bool canGoNext() const { return m_canGoNext; }
    bool canGoPrevious() const { return m_canGoPrevious; }
    // True while a track of known length is playing or paused.
    bool canSeek() const { return m_status != Status::Stopped && m_length > 0; }
    QString trackId() const;
    // mpris:trackid, xesam:title and xesam:url; mpris:length, xesam:artist and xesam:album
    // when known.
    QVariantMap metadata() const;
    static QString statusName(Status status);

signals:
    void playPauseRequested();
    void playRequested();
    void pauseRequested();
    void stopRequested();
    // Relative seek by whole seconds (the bus gives microseconds; rounded, never 0).
    void seekRequested(int seconds);
    // To us microseconds into the current track, within it.
    void setPositionRequested(qint64 us);
    // A volume of 0 to 1; the caller reports the player's own through setVolume().
    void volumeRequested(double volume);
    // An existing local regular file, by its absolute path's bytes, to play as if picked in
    // the browser. Not a command: the caller hands it to the player as an argument.
    void openRequested(const QByteArray &absolutePath);
    void nextRequested();
    void previousRequested();
    void raiseRequested();
    void quitRequested();

private:
    void connected(bool ok);
    // attempt counts the tries of this name that found it taken.
    void claimName(int index, int attempt = 0);
    void notifyChanged(const QVariantMap &changed);
    // Sets where Next and Previous lead; returns the properties that changed.
    QVariantMap changeCanGo(bool canGoNext, bool canGoPrevious);
    // Announces Metadata, and CanSeek if it changed from canSeekBefore.
    void notifyTrackChanged(bool canSeekBefore, QVariantMap changed = {});

    QString m_connectionName;
    BusWorker m_worker;
    QFutureWatcher<bool> m_connecting;
    bool m_started = false;
    std::optional<QDBusConnection> m_bus;
    QString m_serviceName;
    MprisPlayerAdaptor *m_player = nullptr;
    Status m_status = Status::Stopped;
    QString m_name;
    QByteArray m_location;
    qint64 m_length = 0;
    QString m_tagTitle;
    QString m_artist;
    QString m_album;
    qint64 m_position = 0;
    double m_volume = 1.0;
    bool m_canGoNext = false;
    bool m_canGoPrevious = false;
    int m_track = 0;
};

#endif // MPRISSERVICE_H
