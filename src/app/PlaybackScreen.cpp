// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/PlaybackScreen.h"

#include "app/StatusStrip.h"
#include "base/Player.h"
#include "desktop/EarlyVideoWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

PlaybackScreen::PlaybackScreen(QWidget *parent)
    : QWidget(parent), m_video(new QWidget(this)), m_strip(new StatusStrip(this)),
      m_text(new QLabel(this)), m_progress(new QProgressBar(this)), m_repaint(new QTimer(this)),
      m_early(EarlyVideoWindow::take())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A window of its own for the player to draw into. The player paints only its picture;
    // the rest of the area is ours and black. Qt paints it whenever the area is shown,
    // resized or uncovered: left unpainted it would show what was there before, the
    // browser's pixels or an old frame.
    m_video->setAttribute(Qt::WA_DontCreateNativeAncestors);
    m_video->setAttribute(Qt::WA_NativeWindow);
    QPalette black = m_video->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_video->setPalette(black);
    m_video->setAutoFillBackground(true);
    m_video->setFocusPolicy(Qt::NoFocus);
    // After a change of size the player may still put out one frame at the old size, which
    // reaches beyond the new picture into the borders; once the size has settled the area is
    // painted again and the player's next frame brings the picture back.
    m_repaint->setSingleShot(true);
    m_repaint->setInterval(RepaintDelayMs);
    connect(m_repaint, &QTimer::timeout, this, &PlaybackScreen::repaintVideo);
    if (m_early)
        m_video->installEventFilter(this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setStyleSheet(QStringLiteral("color: white; background: black;"));
    m_text->hide();
    layout->addWidget(m_text);
    m_progress->setRange(0, ProgressSteps);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);
    m_progress->hide();
    layout->addWidget(m_progress);
    layout->addWidget(m_video, 1);
    layout->addWidget(m_strip);
    setFocusPolicy(Qt::NoFocus);
}

PlaybackScreen::~PlaybackScreen() = default;

quint64 PlaybackScreen::videoId()
{
    const quint64 own = m_video->winId();
    if (!m_early)
        return own;
    if (!m_earlyPlaced) {
        m_early->placeIn(own, videoPixels());
        m_earlyPlaced = true;
    }
    return m_early->id();
}

QSize PlaybackScreen::videoPixels() const
{
    return m_video->size() * m_video->devicePixelRatioF();
}

void PlaybackScreen::repaintVideo()
{
    m_video->update();
    if (m_early)
        m_early->clear();
}

bool PlaybackScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_video && event->type() == QEvent::Resize && m_earlyPlaced)
        m_early->resize(videoPixels());
    return QWidget::eventFilter(watched, event);
}

void PlaybackScreen::showText(const QString &text, std::optional<double> progress)
{
    m_text->setText(text);
    // A native window covers its siblings: the picture goes while the text is shown.
    m_text->setVisible(!text.isEmpty());
    m_video->setVisible(text.isEmpty());
    // The strip is the picture's: a text page says what it has to say itself.
    m_strip->setVisible(text.isEmpty());
    if (progress)
        m_progress->setValue(int(std::clamp(*progress, 0.0, 1.0) * ProgressSteps));
    m_progress->setVisible(!text.isEmpty() && progress.has_value());
}

void PlaybackScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The first size, given before the player starts, leaves no old frame behind.
    if (event->oldSize().isValid())
        m_repaint->start();
}

void PlaybackScreen::follow(Player *player)
{
    m_strip->follow(player);
    connect(player, &Player::factsChanged, this, [this, player](PlayerFacts::Facts changed) {
        if ((changed & PlayerFacts::Fact::PictureSize) && player->facts().pictureSize)
            fitWindowTo(*player->facts().pictureSize);
    });
}

// The area inside the window's frame is what counts: a picture as wide as the screen keeps
// its size when only the frame's border goes beyond the screen's edge.
void PlaybackScreen::fitWindowTo(const QSize &picture)
{
    QWidget *top = window();
    const QScreen *screen = top->screen();
    if (!screen ||
        top->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized))
        return;
    const QRect free = screen->availableGeometry();
    QRect wanted(top->geometry().topLeft(),
                 (top->size() - m_video->size() + picture).boundedTo(free.size()));
    wanted.moveRight(std::min(wanted.right(), free.right()));
    wanted.moveBottom(std::min(wanted.bottom(), free.bottom()));
    wanted.moveTopLeft({std::max(wanted.left(), free.left()), std::max(wanted.top(), free.top())});
    // A window's position is its frame's.
    top->resize(wanted.size());
    top->move(wanted.topLeft() - (top->geometry().topLeft() - top->frameGeometry().topLeft()));
}

QString PlaybackScreen::text() const
{
    return m_text->text();
}
