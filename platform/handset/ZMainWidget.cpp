// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZMainWidget.h"

#include "core/DesktopMode.h"
#include "desktop/DesktopHost.h"

#include <QCloseEvent>

namespace {

// How a new widget takes its place: a modal one keeps the rest of the program from input.
using WindowRule = void (*)(ZMainWidget *widget, bool topLevel, int flags);

void asOnHandset(ZMainWidget *widget, bool, int flags)
{
    // Set before the first show: Qt applies a modality change to a visible window only after it is
    // hidden and shown again.
    if (flags & ZMainWidget::WTypeModal)
        widget->setWindowModality(Qt::ApplicationModal);
}

// The desktop shows every top-level widget as a page of its one window.
void asOnDesktop(ZMainWidget *widget, bool topLevel, int flags)
{
    // A widget with a parent keeps the handset rule; for a page the modal flag is dropped.
    if (topLevel)
        DesktopHost::instance()->adopt(widget);
    else
        asOnHandset(widget, topLevel, flags);
}

const WindowRule handsetRule = asOnHandset;
const WindowRule desktopRule = asOnDesktop;

} // namespace

ZMainWidget::ZMainWidget(int headerType, QWidget *parent, const char *name, int flags)
    : QWidget(parent, parent ? Qt::Widget : Qt::Window)
{
    Q_UNUSED(headerType);
    if (name)
        setObjectName(QString::fromLatin1(name));
    // The rule runs while the object is still under construction: virtual calls it makes on the
    // widget reach ZMainWidget's versions, not a subclass's.
    DesktopMode::formFor(handsetRule, desktopRule)(this, !parent, flags);
}

ZMainWidget::~ZMainWidget()
{
    // Has to happen here: desktopHost() goes by the parent, which QWidget's destructor takes away.
    if (DesktopHost *host = desktopHost())
        host->pageRemoved(this);
}

bool ZMainWidget::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void ZMainWidget::setVisible(bool visible)
{
    // Read before the state changes. Hiding a page that was already hidden is not reported to the
    // host, while showing one is reported even if it was visible.
    const bool wasHidden = isHidden();
    QWidget::setVisible(visible);
    DesktopHost *host = desktopHost();
    if (host && (visible || !wasHidden))
        host->pageVisibilityChanged(this, visible);
}

void ZMainWidget::setDesktopTitle(const QString &name)
{
    m_desktopTitle = name;
    // A flag of its own, so that an empty name counts as set and does not fall back to the window
    // title.
    m_desktopTitleSet = true;
    if (DesktopHost *host = desktopHost())
        host->updateTitle();
}

QString ZMainWidget::desktopTitle() const
{
    return m_desktopTitleSet ? m_desktopTitle : windowTitle();
}

bool ZMainWidget::wantsWholeWindow() const
{
    return false;
}

QWidget *ZMainWidget::pageWidget()
{
    return this;
}

void ZMainWidget::setWindowFullScreen(bool fullScreen)
{
    if (DesktopHost *host = desktopHost())
        host->setFullScreen(fullScreen);
}

void ZMainWidget::toggleWindowFullScreen()
{
    if (DesktopHost *host = desktopHost())
        host->toggleFullScreen();
}

bool ZMainWidget::isWindowFullScreen() const
{
    const DesktopHost *host = desktopHost();
    return host && host->isFullScreen();
}

DesktopHost *ZMainWidget::desktopHost() const
{
    // Only a direct child of the host counts as a page, so a main widget nested in another one
    // gets null here.
    DesktopHost *host = DesktopHost::existing();
    return host && parentWidget() == host ? host : nullptr;
}

void ZMainWidget::windowCloseRequested()
{
    hide();
}

void ZMainWidget::windowMinimized() {}

void ZMainWidget::closeEvent(QCloseEvent *event)
{
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    // An ignored close event leaves the window open, so windowCloseRequested() alone decides what
    // happens to it.
    event->ignore();
    windowCloseRequested();
}

bool ZMainWidget::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::WindowTitleChange && !m_desktopTitleSet) {
        if (DesktopHost *host = desktopHost())
            host->updateTitle();
    }
    return result;
}
