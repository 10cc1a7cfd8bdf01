// SPDX-License-Identifier: GPL-2.0-or-later
#include "PlaybackScreen.h"

#include "DesktopMode.h"
#include "HandsetKeys.h"

#include <QLabel>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using Key = WindowRules::ExtraKey;

using HandsetKey::LetterF;
using HandsetKey::LetterQ;
using HandsetKey::MediaPause;
using HandsetKey::MediaPlay;
using HandsetKey::MediaPlayPause;
using HandsetKey::MediaStop;
using HandsetKey::Space;

constexpr Key desktopKeys[] = {
    {Space, HandsetKey::Return, Key::Always},
    {HandsetKey::Escape, HandsetKey::F2, Key::Always},
    {LetterQ, HandsetKey::F2, Key::Always},
    {LetterF, Key::FullScreen, Key::Always},
    {MediaPlayPause, HandsetKey::Return, Key::Always},
    {MediaPlay, HandsetKey::Return, Key::WhilePaused},
    {MediaPause, HandsetKey::Return, Key::WhilePlaying},
    {MediaStop, HandsetKey::F2, Key::Always},
};

constexpr WindowRules handsetRules{true, false, false, false, false, nullptr, 0};
constexpr WindowRules desktopRules{
    false, true, true, true, true, desktopKeys, int(std::size(desktopKeys))};

} // namespace

int WindowRules::translate(int key, bool isPaused) const
{
    for (int i = 0; i < extraKeyCount; ++i) {
        const ExtraKey &extra = extraKeys[i];
        if (extra.key != key)
            continue;
        const bool applies =
            extra.when == Key::Always || (extra.when == Key::WhilePaused) == isPaused;
        return applies ? extra.actsAs : 0;
    }
    return 0;
}

const WindowRules &windowRules()
{
    return DesktopMode::isEnabled() ? desktopRules : handsetRules;
}

PlaybackScreen::PlaybackScreen(QWidget *parent)
    : QWidget(parent), m_video(new QWidget(this)), m_text(new QLabel(this)),
      m_repaint(new QTimer(this))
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
    connect(m_repaint, &QTimer::timeout, m_video, qOverload<>(&QWidget::update));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setStyleSheet(QStringLiteral("color: white; background: black;"));
    m_text->hide();
    layout->addWidget(m_text);
    layout->addWidget(m_video);
    setFocusPolicy(Qt::NoFocus);
}

PlaybackScreen::~PlaybackScreen() = default;

quint64 PlaybackScreen::videoId()
{
    return m_video->winId();
}

void PlaybackScreen::showText(const QString &text)
{
    m_text->setText(text);
    // A native window covers its siblings: the picture goes while the text is shown.
    m_text->setVisible(!text.isEmpty());
    m_video->setVisible(text.isEmpty());
}

void PlaybackScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The first size, given before the player starts, leaves no old frame behind.
    if (event->oldSize().isValid())
        m_repaint->start();
}

QString PlaybackScreen::text() const
{
    return m_text->text();
}
