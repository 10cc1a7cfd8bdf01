// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZAPPLICATION_H
#define ZAPPLICATION_H

#include <QApplication>
#include <QByteArray>
#include <QPointer>
#include <QVector>

class QEventLoop;

// The handset framework's application object over QApplication.
//
// It delivers key events to handset main windows (ZKbMainWidget and its subclasses) with the
// handset's key codes (see KeyCodes), whether a window is the event's receiver or gets it from
// a child that did not take it; the widgets inside get Qt's own codes. In desktop mode a key
// that reaches the desktop window itself goes to its top page. It also keeps the Qt 2 notions
// the program relies on: a main widget, and enter_loop()/exit_loop() for the nested event
// loops of modal dialogs.
class ZApplication : public QApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZApplication)

public:
    // Qt 2 application types; only GuiClient is used.
    enum Type { Tty = 0, GuiClient = 1, GuiServer = 2 };

    ZApplication(int &argc, char **argv, int type = GuiClient);
    ~ZApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;
    // Installed on the application: sees each widget a key event reaches (see above).
    bool eventFilter(QObject *watched, QEvent *event) override;

    // The main widget: the window whose dialog base quits the application in done().
    void setMainWidget(QWidget *widget);
    QWidget *mainWidget() const;

    // Runs a nested event loop until exit_loop() (or quit()) ends it.
    void enter_loop();
    // Ends the innermost loop started by enter_loop(), once the current event has been handled.
    void exit_loop();
    int loopLevel() const;

    static ZApplication *instance();

public slots:
    // Called by the framework on a quick-quit request and on a message to the application.
    virtual void slotQuickQuit();
    virtual void slotAppMessage(const QByteArray &message, const QByteArray &data);

private:
    QPointer<QWidget> m_mainWidget;
    QVector<QEventLoop *> m_loops;
};

#endif // ZAPPLICATION_H
