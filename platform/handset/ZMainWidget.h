// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZMAINWIDGET_H
#define ZMAINWIDGET_H

#include "desktop/DesktopPage.h"

#include <QString>
#include <QWidget>

class DesktopHost;

// Base of the handset's main windows. Its event filter is the one a subclass falls back on
// for the events it does not handle itself.
//
// On the handset (and in handset mode) a main widget without a parent is a window of its own.
// In desktop mode it is a page of the run's one desktop window (DesktopHost) instead: shown,
// it covers the pages below it; hidden or deleted, it uncovers them. isWindow() is then false
// and window() is the desktop window.
class ZMainWidget : public QWidget, public DesktopPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZMainWidget)

public:
    // Qt 2 widget flags, as the framework passes them.
    enum Flags { WTypeTopLevel = 0x1, WTypeModal = 0x2 };

    // headerType and flags are the framework's: WTypeModal makes the window application
    // modal (a page of the desktop window is never modal: it covers the others instead).
    // Without a parent the widget is a window of its own or a desktop page; name becomes the
    // object name.
    ZMainWidget(int headerType, QWidget *parent, const char *name, int flags);
    ~ZMainWidget() override;

    // The base filter: passes every event on (returns false).
    bool eventFilter(QObject *watched, QEvent *event) override;

    void setVisible(bool visible) override;

    // The name the desktop window shows as "NAME - Telvessa" while this page is on top. Until
    // it is set, the page's window title (its title bar text) is used.
    void setDesktopTitle(const QString &name);
    QString desktopTitle() const override;

    // True when the page wants the whole desktop window for itself (a video); a double click
    // then toggles the window's full-screen state. False by default.
    bool wantsWholeWindow() const override;

    QWidget *pageWidget() override;

    // The desktop window's full-screen state while this widget is one of its pages; in
    // handset mode the window is the handset's screen and these do nothing (false).
    void setWindowFullScreen(bool fullScreen);
    void toggleWindowFullScreen();
    bool isWindowFullScreen() const;

    // The desktop window that holds this page, null in handset mode.
    DesktopHost *desktopHost() const;

protected:
    // The window manager's close button (a spontaneous close event) calls this instead of
    // closing. A main window says what its close button means by overriding it; the default
    // hides the window as before.
    void windowCloseRequested() override;
    // The desktop window holding this page on top was minimised (iconified or hidden by the
    // window manager); called once each time. The default does nothing.
    void windowMinimized() override;

    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QString m_desktopTitle;
    bool m_desktopTitleSet = false;
};

#endif // ZMAINWIDGET_H
