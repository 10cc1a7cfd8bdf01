// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZApplication.h"

#include "DesktopHost.h"
#include "KeyCodes.h"
#include "ZKbMainWidget.h"

#include <QEventLoop>
#include <QKeyEvent>

ZApplication::ZApplication(int &argc, char **argv, int type) : QApplication(argc, argv)
{
    Q_UNUSED(type);
    // The handset has no notion of closing the last window; quitting is always explicit.
    setQuitOnLastWindowClosed(false);
    // Docks and task bars match the window to telvessa.desktop by this name.
    setDesktopFileName(QStringLiteral("telvessa"));
}

ZApplication::~ZApplication()
{
    // The destructor body runs before the QApplication base is torn down, so the desktop host is
    // destroyed while the application object still works.
    DesktopHost::destroy();
}

ZApplication *ZApplication::instance()
{
    return qobject_cast<ZApplication *>(QCoreApplication::instance());
}

bool ZApplication::notify(QObject *receiver, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Only key events addressed to the main window are translated here; other widgets receive the
    // Qt code. A key that a child ignores climbs to its parents inside QApplication::notify()
    // without coming back through this override, so the window can still see an untranslated code.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && receiver->isWidgetType() &&
        qobject_cast<ZKbMainWidget *>(receiver)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int handsetKey = KeyCodes::toHandset(key->key());
        if (handsetKey != key->key()) {
            QKeyEvent handset(type, handsetKey, key->modifiers(), key->nativeScanCode(),
                              key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                              key->isAutoRepeat(), ushort(key->count()), key->device());
            // The sender looks at the original event, so the accepted flag is carried into the
            // copy and back out.
            handset.setAccepted(key->isAccepted());
            const bool result = QApplication::notify(receiver, &handset);
            key->setAccepted(handset.isAccepted());
            return result;
        }
    }
    return QApplication::notify(receiver, event);
}

void ZApplication::setMainWidget(QWidget *widget)
{
    m_mainWidget = widget;
}

QWidget *ZApplication::mainWidget() const
{
    return m_mainWidget;
}

void ZApplication::enter_loop()
{
    // The loop lives on this stack frame and the call blocks until exit_loop() ends it. Calls
    // nest: after two of them loopLevel() is 2, and exit_loop() ends the second first.
    QEventLoop loop;
    m_loops.append(&loop);
    loop.exec();
    m_loops.removeOne(&loop);
}

void ZApplication::exit_loop()
{
    // Does nothing when no loop runs. A loop stays listed until its exec() has returned, so a
    // second call before that reaches the same loop.
    if (!m_loops.isEmpty())
        m_loops.last()->exit(0);
}

int ZApplication::loopLevel() const
{
    return int(m_loops.size());
}

void ZApplication::slotQuickQuit() {}

void ZApplication::slotAppMessage(const QByteArray &message, const QByteArray &data)
{
    Q_UNUSED(message);
    Q_UNUSED(data);
}
