#ifndef ZKBMAINWIDGET_H
#define ZKBMAINWIDGET_H

#include "ZMainWidget.h"

class QLabel;
class QVBoxLayout;
class ZSoftKey;

// The handset's keypad main window: one handset screen of 240x320 pixels with a title at the
// top, a content area and a soft-key bar at the bottom. On the desktop it is a window of that
// size; F1 presses the left soft key and F2 the right one.
class ZKbMainWidget : public ZMainWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZKbMainWidget)

public:
    static constexpr int ScreenWidth = 240;
    static constexpr int ScreenHeight = 320;

    ZKbMainWidget(int headerType, QWidget *parent, const char *name, int flags);
    ~ZKbMainWidget() override;

    // Full-screen mode gives the whole handset screen to the content area: no title and,
    // unless keepSoftKeys is true, no soft-key bar. It never covers more than that screen.
    void setFullScreenMode(bool fullScreen, bool keepSoftKeys);
    bool isFullScreenMode() const { return m_fullScreen; }

    // The window takes ownership of the widgets handed to these setters.
    void setContentWidget(QWidget *content);
    QWidget *getContentWidget() const { return m_content; }
    // Installs the soft-key bar ("command soft-key tool"); setSoftKey is the same for a bar
    // given as a ZSoftKey.
    void setCSTWidget(QWidget *softKeys);
    void setSoftKey(ZSoftKey *softKeys);
    ZSoftKey *softKey() const;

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
