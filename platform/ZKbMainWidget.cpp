/*
 * Lays out a fixed-size window as a column of title, content and soft-key bar, and turns two
 * function keys into soft-key clicks. The setters swap a part and then call updateAreas(), which
 * alone decides from the full-screen flags and the title text what is visible. Content and bar are
 * owned by the window, and replacing one deletes its predecessor.
 */
#include "ZKbMainWidget.h"

#include "KeyCodes.h"
#include "ZSoftKey.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int HandsetF1 = 0x1030;
constexpr int HandsetF2 = 0x1031;
} // namespace

ZKbMainWidget::ZKbMainWidget(int headerType, QWidget *parent, const char *name, int flags)
    : ZMainWidget(headerType, parent, name, flags)
    , m_layout(new QVBoxLayout(this))
    , m_title(new QLabel(this))
{
    setFixedSize(ScreenWidth, ScreenHeight);
    setFocusPolicy(Qt::StrongFocus);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setObjectName(QStringLiteral("ZMainWidgetTitle"));
    m_title->setContentsMargins(4, 2, 4, 2);
    m_layout->addWidget(m_title);
    m_layout->addStretch(1);
    updateAreas();
}

ZKbMainWidget::~ZKbMainWidget() = default;

void ZKbMainWidget::setFullScreenMode(bool fullScreen, bool keepSoftKeys)
{
    m_fullScreen = fullScreen;
    m_keepSoftKeys = keepSoftKeys;
    updateAreas();
}

void ZKbMainWidget::setContentWidget(QWidget *content)
{
    if (content == m_content)
        return;
    // Handing over the current widget has returned above, otherwise it would be deleted here and
    // then used. Null just empties the area.
    delete m_content;
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        // Between the title and the soft-key bar; the stretch holds that place while empty.
        m_layout->insertWidget(1, m_content, 1);
        m_content->setFocus();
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
        // Appending puts the bar after the stretch, which keeps it at the bottom.
        m_layout->addWidget(m_softKeys);
    }
    updateAreas();
}

void ZKbMainWidget::setSoftKey(ZSoftKey *softKeys)
{
    setCSTWidget(softKeys);
}

ZSoftKey *ZKbMainWidget::softKey() const
{
    // Null when there is no bar or when setCSTWidget() installed some other kind of widget; the
    // function keys then go to the base class.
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
    // The code may arrive already translated by ZApplication::notify() or still as a Qt key, so
    // toHandset() has to leave handset codes unchanged.
    const int key = KeyCodes::toHandset(event->key());
    if (keys && (key == HandsetF1 || key == HandsetF2)) {
        keys->click(key == HandsetF1 ? ZSoftKey::LEFT : ZSoftKey::RIGHT);
        event->accept();
        return;
    }
    ZMainWidget::keyPressEvent(event);
}

void ZKbMainWidget::updateAreas()
{
    // An empty title takes no space. The keep flag counts only in full screen: (true, true) hides
    // the title but shows the bar, (true, false) hides both.
    m_title->setVisible(!m_fullScreen && !m_title->text().isEmpty());
    if (m_softKeys)
        m_softKeys->setVisible(!m_fullScreen || m_keepSoftKeys);
}
