// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZKbMainWidget.h"

#include "core/HandsetKeys.h"
#include "handset/KeyCodes.h"
#include "handset/ZSoftKey.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int TitleHeight = 22;
constexpr int ContentPlace = 1;

void styleTitle(QLabel *title)
{
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("ZMainWidgetTitle"));
    title->setFixedHeight(TitleHeight);
    title->setContentsMargins(6, 0, 6, 0);
    title->setAlignment(Qt::AlignCenter);
    title->setAutoFillBackground(true);
    QPalette palette = title->palette();
    palette.setColor(QPalette::Window, QColor(34, 62, 110));
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
}
} // namespace

ZKbMainWidget::ZKbMainWidget(int headerType, QWidget *parent, const char *name, int flags)
    : ZMainWidget(headerType, parent, name, flags), m_layout(new QVBoxLayout(this)),
      m_title(new QLabel(this))
{
    // A window of its own is the handset's screen; a desktop page takes the desktop window's
    // size and keeps the handset layout in it.
    if (isWindow())
        setFixedSize(ScreenWidth, ScreenHeight);
    else
        setMinimumSize(ScreenWidth, ScreenHeight);
    setFocusPolicy(Qt::StrongFocus);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    styleTitle(m_title);
    m_layout->addWidget(m_title);
    m_layout->addStretch(1);
    updateAreas();
}

ZKbMainWidget::~ZKbMainWidget() = default;

void ZKbMainWidget::setFullScreenMode(bool fullScreen, bool keepSoftKeys)
{
    m_fullScreen = fullScreen;
    m_keepSoftKeys = keepSoftKeys;
    // The playback window is empty and full screen: black, as the player's picture will be.
    setAutoFillBackground(fullScreen);
    QPalette black;
    if (fullScreen)
        black.setColor(QPalette::Window, Qt::black);
    // A palette with nothing set hands the window back to the application's palette.
    setPalette(black);
    updateAreas();
}

void ZKbMainWidget::setContentWidget(QWidget *content)
{
    if (content == m_content)
        return;
    // Place 1, between the title and the soft-key bar, holds the content or, while there is
    // none, a stretch that keeps the bar at the bottom.
    if (m_content)
        delete m_content;
    else
        delete m_layout->takeAt(ContentPlace);
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        m_layout->insertWidget(ContentPlace, m_content, 1);
        m_content->setFocus();
    } else {
        m_layout->insertStretch(ContentPlace, 1);
    }
    updateAreas();
}

void ZKbMainWidget::setCSTWidget(QWidget *softKeys)
{
    if (softKeys == m_softKeys)
        return;
    delete m_softKeys;
    m_softKeys = softKeys;
    if (m_softKeys) {
        m_softKeys->setParent(this);
        m_layout->addWidget(m_softKeys);
    }
    updateAreas();
}

void ZKbMainWidget::setSoftKey(ZSoftKey *softKeys)
{
    setCSTWidget(softKeys);
}

bool ZKbMainWidget::wantsWholeWindow() const
{
    return m_fullScreen;
}

ZSoftKey *ZKbMainWidget::softKey() const
{
    return qobject_cast<ZSoftKey *>(m_softKeys);
}

void ZKbMainWidget::setMainWidgetTitle(const QString &title)
{
    m_title->setText(title);
    setWindowTitle(title);
    updateAreas();
}

QString ZKbMainWidget::mainWidgetTitle() const
{
    return m_title->text();
}

void ZKbMainWidget::keyPressEvent(QKeyEvent *event)
{
    ZSoftKey *keys = softKey();
    const int key = KeyCodes::toHandset(event->key());
    if (keys && keys->isVisibleTo(this) && (key == HandsetKey::F1 || key == HandsetKey::F2)) {
        keys->click(key == HandsetKey::F1 ? ZSoftKey::LEFT : ZSoftKey::RIGHT);
        event->accept();
        return;
    }
    ZMainWidget::keyPressEvent(event);
}

void ZKbMainWidget::updateAreas()
{
    m_title->setVisible(!m_fullScreen && !m_title->text().isEmpty());
    if (m_softKeys)
        m_softKeys->setVisible(!m_fullScreen || m_keepSoftKeys);
}
