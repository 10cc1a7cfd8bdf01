#ifndef ZMAINWIDGET_H
#define ZMAINWIDGET_H

#include <QWidget>

// Base of the handset's main windows. Its event filter is the one a subclass falls back on
// for the events it does not handle itself.
class ZMainWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZMainWidget)

public:
    // Qt 2 widget flags, as the framework passes them.
    enum Flags { WTypeTopLevel = 0x1, WTypeModal = 0x2 };

    // headerType and flags are the framework's: WTypeModal makes the window application
    // modal. Without a parent the widget is a window of its own; name becomes the object name.
    ZMainWidget(int headerType, QWidget *parent, const char *name, int flags);
    ~ZMainWidget() override;

    // The base filter: passes every event on (returns false).
    bool eventFilter(QObject *watched, QEvent *event) override;

    int headerType() const { return m_headerType; }

protected:
    // The window manager's close button (a spontaneous close event) calls this instead of
    // closing. A main window says what its close button means by overriding it; the default
    // closes the window as before.
    virtual void windowCloseRequested();
    void closeEvent(QCloseEvent *event) override;

private:
    int m_headerType;
};

#endif // ZMAINWIDGET_H
