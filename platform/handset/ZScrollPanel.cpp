// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZScrollPanel.h"

#include <QEvent>
#include <QResizeEvent>

// Keeps one canvas widget inside the scroll area and sizes it to cover both the viewport and the
// children. Adding a child, a child's move or resize, and the panel's own resize or show all lead
// to updateCanvasSize(), which recomputes the extent from scratch.
ZScrollPanel::ZScrollPanel(QWidget *parent, const char *name, int flags, int clsId)
    : QScrollArea(parent), m_canvas(new QWidget)
{
    Q_UNUSED(flags);
    Q_UNUSED(clsId);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Otherwise the scroll area would resize the canvas itself and override updateCanvasSize().
    setWidgetResizable(false);
    setWidget(m_canvas);
    updateCanvasSize();
}

ZScrollPanel::~ZScrollPanel() = default;

void ZScrollPanel::addChild(QWidget *child, int x, int y)
{
    if (!child)
        return;
    child->setParent(m_canvas);
    if (!child->testAttribute(Qt::WA_Resized))
        child->adjustSize();
    child->move(x, y);
    child->installEventFilter(this);
    // Reparenting hides a widget; a child placed on the panel is meant to be seen.
    child->show();
    updateCanvasSize();
}

bool ZScrollPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The parent check skips events of widgets that have since moved to another parent. The event
    // is passed on, so the child still handles it.
    if (watched->parent() == m_canvas &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        updateCanvasSize();
    return QScrollArea::eventFilter(watched, event);
}

void ZScrollPanel::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateCanvasSize();
}

void ZScrollPanel::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // Children resized while the panel was hidden report it only now.
    updateCanvasSize();
}

void ZScrollPanel::updateCanvasSize()
{
    // Starting at viewport width and height 1 keeps an empty canvas valid. QRect's right() and
    // bottom() are inclusive, hence the + 1: a child at y 300, 20 high, has bottom 319 and gives
    // height 320.
    QRect bounds(0, 0, viewport()->width(), 1);
    for (const QObject *object : m_canvas->children()) {
        if (object->isWidgetType())
            bounds |= static_cast<const QWidget *>(object)->geometry();
    }
    m_canvas->resize(qMax(viewport()->width(), bounds.right() + 1), bounds.bottom() + 1);
}
