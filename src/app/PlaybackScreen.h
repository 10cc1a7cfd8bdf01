// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PLAYBACKSCREEN_H
#define PLAYBACKSCREEN_H

#include <QWidget>

#include <memory>
#include <optional>

class EarlyVideoWindow;
class Player;
class QLabel;
class StatusStrip;
class QProgressBar;
class QTimer;

// The desktop playback window's content: a native child window the player draws the video
// into, black wherever the player does not draw, with the name of an audio file or a short
// message in its place when there is no picture, and a status strip under the picture
// (StatusStrip). The first screen of a run whose player was started before the application
// object takes in the window that player draws into (EarlyVideoWindow) and keeps it over its
// own video area, at the area's size.
// Once the player says at what size it shows its picture, the window takes the size that
// shows it at that size, within the screen's free area: scaling it costs the player far more
// than the picture itself. The user may resize it after.
class PlaybackScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaybackScreen)

public:
    explicit PlaybackScreen(QWidget *parent = nullptr);
    ~PlaybackScreen() override;

    // The native window id of the video area: the early window, once placed there, when this
    // screen took one in.
    quint64 videoId();
    // Shows text in place of the picture (empty: the picture again), with a bar below it at
    // progress (0 to 1) when there is one.
    void showText(const QString &text, std::optional<double> progress = std::nullopt);
    QString text() const;
    // Shows what player does in the strip, and gives the window the size of its picture.
    void follow(Player *player);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // How long after the last change of size the video area is painted black once more.
    static constexpr int RepaintDelayMs = 300;
    static constexpr int ProgressSteps = 1000;

    QSize videoPixels() const;
    void repaintVideo();
    void fitWindowTo(const QSize &picture);

    QWidget *m_video;
    StatusStrip *m_strip;
    QLabel *m_text;
    QProgressBar *m_progress;
    QTimer *m_repaint;
    std::unique_ptr<EarlyVideoWindow> m_early;
    bool m_earlyPlaced = false;
};

#endif // PLAYBACKSCREEN_H
