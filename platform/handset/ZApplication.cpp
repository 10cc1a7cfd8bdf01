// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZApplication.h"

#include "desktop/DesktopHost.h"
#include "handset/KeyCodes.h"
#include "handset/ZKbMainWidget.h"

#include <QEventLoop>
#include <QKeyEvent>

ZApplication::ZApplication(int &argc, char **argv, int type) : QApplication(argc, argv)
{
    Q_UNUSED(type);
    // The handset has no notion of closing the last window; quitting is always explicit.
    setQuitOnLastWindowClosed(false);
    // Docks and task bars match the window to telvessa.desktop by this name.
    setDesktopFileName(QStringLiteral("telvessa"));
    installEventFilter(this);
}

ZApplication::~ZApplication()
{
    DesktopHost::destroy();
}

ZApplication *ZApplication::instance()
{
    return qobject_cast<ZApplication *>(QCoreApplication::instance());
}

namespace {

bool isKeyEvent(const QEvent *event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

// The same key event with the handset's key code, delivered to receiver.
void deliverAsHandsetKey(QObject *receiver, QKeyEvent *key, int handsetKey)
{
    QKeyEvent handset(key->type(), handsetKey, key->modifiers(), key->nativeScanCode(),
                      key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                      key->isAutoRepeat(), ushort(key->count()), key->device());
    handset.setAccepted(key->isAccepted());
    QCoreApplication::sendEvent(receiver, &handset);
    key->setAccepted(handset.isAccepted());
}

} // namespace

bool ZApplication::notify(QObject *receiver, QEvent *event)
{
    // Keys that reach the desktop window itself, with no widget of a page holding the focus,
    // are the top page's: on the handset there is nothing around the main widget.
    if (auto *host = isKeyEvent(event) ? qobject_cast<DesktopHost *>(receiver) : nullptr) {
        if (DesktopPage *page = host->currentPage())
            receiver = page->pageWidget();
    }
    return QApplication::notify(receiver, event);
}

bool ZApplication::eventFilter(QObject *watched, QEvent *event)
{
    // Every step of a key event's way up the widget tree passes here, so a handset main
    // widget gets the handset code also for a key that a child of it left unaccepted.
    if (isKeyEvent(event) && qobject_cast<ZKbMainWidget *>(watched)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int handsetKey = KeyCodes::toHandset(key->key());
        if (handsetKey != key->key()) {
            deliverAsHandsetKey(watched, key, handsetKey);
            // The copy has gone on up from here: the original stops.
            key->accept();
            return true;
        }
    }
    return QApplication::eventFilter(watched, event);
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
    QEventLoop loop;
    m_loops.append(&loop);
    loop.exec();
    m_loops.removeOne(&loop);
}

void ZApplication::exit_loop()
{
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
