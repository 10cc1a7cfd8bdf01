// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MPRISSERVICE_H
#define MPRISSERVICE_H

#include "BusWorker.h"

#include <QDBusConnection>
#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <optional>

// The player as desktop media keys and media widgets see it: while started, owns
// org.mpris.MediaPlayer2.telvessa on the session bus (or, when another run holds that name,
// org.mpris.MediaPlayer2.telvessa.instance<pid>) and serves the org.mpris.MediaPlayer2 and
// org.mpris.MediaPlayer2.Player interfaces at /org/mpris/MediaPlayer2.
//
// Each request from the bus becomes one of the signals below; the caller turns it into what a
// key would do and reports the resulting status through setPlaybackStatus(). The bus is the one
// DBUS_SESSION_BUS_ADDRESS names, reached as BusConnection does. Nothing here waits for the
// bus: the connect runs on a thread of its own (BusWorker), and the name is asked for without
// waiting for the answer. Lives on the GUI thread; requests and answers arrive through its
// event loop.
class MprisService final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MprisService)

public:
    enum class Status { Playing, Paused, Stopped };

    explicit MprisService(QObject *parent = nullptr);
    // Releases the name.
    ~MprisService() override;

    // Sets out to claim the name for a run of the file called title at url (a local path or an
    // address), with status Playing; returns at once, and the service is active once the name
    // is had. canGoNext/canGoPrevious say whether Next/Previous lead anywhere; while they are
    // false those requests are ignored. Called again while started, describes a new file and
    // tells listeners what changed. Without a session bus, or when the name cannot be had, the
    // service stays inactive.
    void start(const QString &title, const QString &url, bool canGoNext, bool canGoPrevious);

    // The status as the caller knows it from its own commands; listeners hear of a change.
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
    QString title() const { return m_title; }
    QString url() const { return m_url; }
    bool canGoNext() const { return m_canGoNext; }
    bool canGoPrevious() const { return m_canGoPrevious; }
    QString trackId() const;
    // mpris:trackid, xesam:title and xesam:url.
    QVariantMap metadata() const;
    static QString statusName(Status status);

signals:
    void playPauseRequested();
    void playRequested();
    void pauseRequested();
    void stopRequested();
    // Relative seek by whole seconds (the bus gives microseconds; rounded, never 0).
    void seekRequested(int seconds);
    void nextRequested();
    void previousRequested();
    void raiseRequested();
    void quitRequested();

private:
    void connected(bool ok);
    // attempt counts the tries of this name that found it taken.
    void claimName(int index, int attempt = 0);
    void notifyChanged(const QVariantMap &changed);

    QString m_connectionName;
    BusWorker m_worker;
    QFutureWatcher<bool> m_connecting;
    bool m_started = false;
    std::optional<QDBusConnection> m_bus;
    QString m_serviceName;
    Status m_status = Status::Stopped;
    QString m_title;
    QString m_url;
    bool m_canGoNext = false;
    bool m_canGoPrevious = false;
    int m_track = 0;
};

#endif // MPRISSERVICE_H
