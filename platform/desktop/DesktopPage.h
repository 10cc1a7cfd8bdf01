// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef DESKTOPPAGE_H
#define DESKTOPPAGE_H

#include <QPointer>
#include <QString>
#include <QWidget>

class DesktopHost;

// A page of the desktop window (DesktopHost), as the window sees it: a widget it holds as a
// child, with a title, a wish for the whole window, and answers to the window manager's
// close button and to minimising. The handset's main widgets are the pages.
class DesktopPage
{
public:
    // The page itself.
    virtual QWidget *pageWidget() = 0;
    // The name the window shows as "NAME - Telvessa" while this page is on top.
    virtual QString desktopTitle() const = 0;
    // True when the page wants the whole window for itself (a video).
    virtual bool wantsWholeWindow() const = 0;

protected:
    DesktopPage() = default;
    virtual ~DesktopPage() = default;
    Q_DISABLE_COPY_MOVE(DesktopPage)

    // The window manager's close button, while this page is on top.
    virtual void windowCloseRequested() = 0;
    // The window was minimised while this page was on top; once each time.
    virtual void windowMinimized() = 0;

private:
    friend class DesktopHost;

    // Where the keyboard was on this page when another one covered it.
    QPointer<QWidget> m_pageFocus;
};

#endif // DESKTOPPAGE_H
