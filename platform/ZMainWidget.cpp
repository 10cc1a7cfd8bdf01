#include "ZMainWidget.h"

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
