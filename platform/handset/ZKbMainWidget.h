// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZKBMAINWIDGET_H
#define ZKBMAINWIDGET_H

#include "core/HandsetScreen.h"
#include "handset/ZMainWidget.h"

class QLabel;
class QVBoxLayout;
class ZSoftKey;

// The handset's keypad main window: one handset screen of 240x320 pixels with a title bar at
// the top (shown while there is a title), a content area and a soft-key bar at the bottom. As a
// window of its own it has exactly that size; as a page of the desktop window it fills that
// window (at least the handset's size) and its content area grows with it. F1 presses the
// left soft key and F2 the right one, whether they arrive with handset or Qt key codes.
class ZKbMainWidget : public ZMainWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZKbMainWidget)

public:
    static constexpr int ScreenWidth = HandsetScreen::Width;
    static constexpr int ScreenHeight = HandsetScreen::Height;

    ZKbMainWidget(int headerType, QWidget *parent, const char *name, int flags);
    ~ZKbMainWidget() override;

    // Full-screen mode gives the whole handset screen to the content area, on black: no title
    // and, unless keepSoftKeys is true, no soft-key bar (whose keys then do not react to F1
    // and F2 either). It never covers more than that screen; on the desktop the screen is the
    // whole desktop window, and a double click there toggles the window's full-screen state.
    void setFullScreenMode(bool fullScreen, bool keepSoftKeys);
    bool isFullScreenMode() const { return m_fullScreen; }
    // True in full-screen mode.
    bool wantsWholeWindow() const override;

    // The window takes ownership of the widgets handed to these setters and deletes the one
    // it replaces.
    void setContentWidget(QWidget *content);
    QWidget *getContentWidget() const { return m_content; }
    // Installs the soft-key bar ("command soft-key tool"); setSoftKey is the same for a bar
    // given as a ZSoftKey.
    void setCSTWidget(QWidget *softKeys);
    void setSoftKey(ZSoftKey *softKeys);
    ZSoftKey *softKey() const;

    // The title bar text (plain text), also the desktop window's title.
    void setMainWidgetTitle(const QString &title);
    QString mainWidgetTitle() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateAreas();

    QVBoxLayout *m_layout;
    QLabel *m_title;
    QWidget *m_content = nullptr;
    QWidget *m_softKeys = nullptr;
    bool m_fullScreen = false;
    bool m_keepSoftKeys = false;
};

#endif // ZKBMAINWIDGET_H
