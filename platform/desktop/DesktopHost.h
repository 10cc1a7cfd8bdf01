// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef DESKTOPHOST_H
#define DESKTOPHOST_H

#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

class DesktopPage;

// The one top-level window of a desktop run. The handset has one screen that every main
// widget covers; here that screen is this window and every main widget without a parent is
// a page of it (a DesktopPage). The page shown last is on top and has the keyboard; hiding or
// deleting it uncovers the one below. The window is placed and sized once and keeps its size and
// place from page to page.
//
// Pages fill the window. The window's title is the top page's desktop title followed by
// " - Telvessa" ("Telvessa" alone when that title is empty or is the program's name).
// The window manager's close button calls the top page's windowCloseRequested(); minimising
// calls its windowMinimized() once. A double click that no page takes toggles full screen
// when the top page fills the whole window (DesktopPage::wantsWholeWindow()); a page that does
// not coming on top ends full screen.
class DesktopHost final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopHost)

public:
    static constexpr int DefaultWidth = 640;
    static constexpr int DefaultHeight = 480;

    // The host of this run, created on the first call (hidden, at the default size).
    static DesktopHost *instance();
    // The host when one has been created, else null.
    static DesktopHost *existing();
    // Deletes the host, if any (the application does this before it goes).
    static void destroy();

    // The program's name as the window shows it.
    static QString programName();

    // Makes page a hidden page of this window (the page's constructor does this).
    void adopt(DesktopPage *page);
    // Called by a page when it is shown or hidden, and when it goes.
    void pageVisibilityChanged(DesktopPage *page, bool visible);
    void pageRemoved(DesktopPage *page);

    // The page on top, or null when none is shown.
    DesktopPage *currentPage() const;
    // The shown pages, bottom first.
    QVector<DesktopPage *> pages() const;

    // Recomputes the title from the top page.
    void updateTitle();

    void setFullScreen(bool fullScreen);
    void toggleFullScreen();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    DesktopHost();
    ~DesktopHost() override;

    void focusMoved(QWidget *old, QWidget *now);
    void raiseTop();
    void minimized();
    void hideWhenEmpty();

    // A shown page; gone once its widget is.
    struct Shown
    {
        DesktopPage *page;
        QPointer<QWidget> widget;
    };
    void forget(const DesktopPage *page);

    QVector<Shown> m_pages;
    bool m_minimized = false;
};

#endif // DESKTOPHOST_H
