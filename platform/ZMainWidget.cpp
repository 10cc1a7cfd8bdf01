/*
 * Separates two ways of closing: the program's own close() keeps Qt's normal handling, while a
 * close from the window system is turned into a call of windowCloseRequested().
 */
#include "ZMainWidget.h"

#include <QCloseEvent>

ZMainWidget::ZMainWidget(int headerType, QWidget *parent, const char *name, int flags)
    : QWidget(parent, parent ? Qt::Widget : Qt::Window), m_headerType(headerType)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (flags & WTypeModal)
        setWindowModality(Qt::ApplicationModal);
}

ZMainWidget::~ZMainWidget() = default;

bool ZMainWidget::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void ZMainWidget::windowCloseRequested()
{
    hide();
}

void ZMainWidget::closeEvent(QCloseEvent *event)
{
    if (!event->spontaneous()) {
        QWidget::closeEvent(event);
        return;
    }
    // Refused first, so the window stays open unless windowCloseRequested() hides it.
    event->ignore();
    windowCloseRequested();
}
