// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/DesktopHost.h"

#include "core/HandsetScreen.h"
#include "desktop/DesktopPage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace {
QPointer<DesktopHost> theHost;
constexpr char ProgramName[] = "Telvessa";
} // namespace

DesktopHost::DesktopHost() : QWidget(nullptr, Qt::Window)
{
    setObjectName(QStringLiteral("DesktopHost"));
    setMinimumSize(HandsetScreen::Width, HandsetScreen::Height);
    resize(DefaultWidth, DefaultHeight);
    setWindowTitle(programName());
    // The handset screen behind the pages, seen only while no page is shown.
    setAutoFillBackground(true);
    connect(qApp, &QApplication::focusChanged, this, &DesktopHost::focusMoved);
}

DesktopHost::~DesktopHost()
{
    // The pages go with the window as its children; they must not report back to it then.
    theHost.clear();
    m_pages.clear();
}

DesktopHost *DesktopHost::instance()
{
    if (!theHost)
        theHost = new DesktopHost;
    return theHost;
}

DesktopHost *DesktopHost::existing()
{
    return theHost;
}

void DesktopHost::destroy()
{
    delete theHost.data();
}

QString DesktopHost::programName()
{
    return QString::fromLatin1(ProgramName);
}

void DesktopHost::adopt(DesktopPage *page)
{
    QWidget *widget = page->pageWidget();
    widget->setParent(this, Qt::Widget);
    widget->setGeometry(rect());
    // Hidden until shown, like a window of its own; otherwise showing the host would show it.
    widget->hide();
}

void DesktopHost::forget(const DesktopPage *page)
{
    m_pages.removeIf([page](const Shown &shown) { return shown.page == page || !shown.widget; });
}

void DesktopHost::pageVisibilityChanged(DesktopPage *page, bool visible)
{
    forget(page);
    if (visible) {
        QWidget *widget = page->pageWidget();
        m_pages.append({page, widget});
        widget->setGeometry(rect());
        if (isHidden())
            show();
    }
    raiseTop();
    if (m_pages.isEmpty())
        // A run goes from one page to the next without a pass through the event loop (the
        // file dialog goes, the playback window comes): keep the window for that moment.
        QTimer::singleShot(0, this, &DesktopHost::hideWhenEmpty);
}

void DesktopHost::pageRemoved(DesktopPage *page)
{
    const auto isPage = [page](const Shown &shown) { return shown.page == page; };
    if (std::none_of(m_pages.cbegin(), m_pages.cend(), isPage))
        return;
    pageVisibilityChanged(page, false);
}

DesktopPage *DesktopHost::currentPage() const
{
    for (auto it = m_pages.crbegin(); it != m_pages.crend(); ++it) {
        if (it->widget)
            return it->page;
    }
    return nullptr;
}

QVector<DesktopPage *> DesktopHost::pages() const
{
    QVector<DesktopPage *> shown;
    for (const Shown &page : m_pages) {
        if (page.widget)
            shown.append(page.page);
    }
    return shown;
}

void DesktopHost::updateTitle()
{
    const DesktopPage *top = currentPage();
    const QString name = top ? top->desktopTitle() : QString();
    if (name.isEmpty() || name == programName())
        setWindowTitle(programName());
    else
        setWindowTitle(name + QStringLiteral(" - ") + programName());
}

void DesktopHost::setFullScreen(bool fullScreen)
{
    if (fullScreen == isFullScreen())
        return;
    setWindowState(fullScreen ? windowState() | Qt::WindowFullScreen
                              : windowState() & ~Qt::WindowFullScreen);
}

void DesktopHost::toggleFullScreen()
{
    setFullScreen(!isFullScreen());
}

void DesktopHost::closeEvent(QCloseEvent *event)
{
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    // The window manager's close button means what the page on top says it means.
    event->ignore();
    if (DesktopPage *top = currentPage())
        top->windowCloseRequested();
}

void DesktopHost::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        if (windowState() & Qt::WindowMinimized)
            minimized();
        else
            m_minimized = false;
    }
}

void DesktopHost::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Hidden by the window manager (iconified), not by the program.
    if (event->spontaneous())
        minimized();
}

void DesktopHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!(windowState() & Qt::WindowMinimized))
        m_minimized = false;
}

void DesktopHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QObject *child : children()) {
        if (auto *page = dynamic_cast<DesktopPage *>(child))
            page->pageWidget()->setGeometry(rect());
    }
}

void DesktopHost::mouseDoubleClickEvent(QMouseEvent *event)
{
    const DesktopPage *top = currentPage();
    if (top && top->wantsWholeWindow() && event->button() == Qt::LeftButton) {
        toggleFullScreen();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void DesktopHost::focusMoved(QWidget *old, QWidget *now)
{
    Q_UNUSED(old);
    // Only the page on top counts: a page being built or hidden moves the focus on its own.
    DesktopPage *top = currentPage();
    if (now && top && top->pageWidget()->isAncestorOf(now))
        top->m_pageFocus = now;
}

void DesktopHost::raiseTop()
{
    updateTitle();
    DesktopPage *top = currentPage();
    if (!top)
        return;
    // Full screen is the video's: a page that does not fill the window by itself (the
    // browser after a video) comes back in the window's normal size.
    if (!top->wantsWholeWindow())
        setFullScreen(false);
    QWidget *widget = top->pageWidget();
    widget->raise();
    // The page on top gets the keyboard back where it left it.
    QWidget *focus = top->m_pageFocus;
    if (!focus)
        focus = widget->focusWidget();
    if (focus && widget->isAncestorOf(focus) && focus->isVisible())
        focus->setFocus(Qt::OtherFocusReason);
    else
        widget->setFocus(Qt::OtherFocusReason);
}

void DesktopHost::minimized()
{
    if (m_minimized)
        return;
    m_minimized = true;
    if (DesktopPage *top = currentPage())
        top->windowMinimized();
}

void DesktopHost::hideWhenEmpty()
{
    if (!currentPage())
        hide();
}
