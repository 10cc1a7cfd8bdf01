// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZLabel.h"

#include <QEvent>

// Shows plain text in a label that can wrap to a preferred width and size itself to its content. A
// new text, width, resize mode, font or style leads to fitText(), which resizes to sizeHint() only
// while automatic resizing is on.
ZLabel::ZLabel(const QString &text, QWidget *parent, int clsId) : QLabel(parent)
{
    Q_UNUSED(clsId);
    // Texts come from files and settings: never let them be read as markup.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    QLabel::setText(text);
}

ZLabel::~ZLabel() = default;

void ZLabel::setText(const QString &text)
{
    QLabel::setText(text);
    fitText();
}

void ZLabel::setPreferredWidth(int width)
{
    // Zero and negative widths are all stored as -1, so preferredWidth() returns -1 for them and
    // wrapping goes off.
    m_preferredWidth = width > 0 ? width : -1;
    setWordWrap(m_preferredWidth > 0);
    updateGeometry();
    fitText();
}

void ZLabel::setAutoResize(bool on)
{
    m_autoResize = on;
    fitText();
}

void ZLabel::setAlignment(int flags)
{
    QLabel::setAlignment(Qt::Alignment(flags));
}

QSize ZLabel::sizeHint() const
{
    if (m_preferredWidth <= 0)
        return QLabel::sizeHint();
    return QSize(m_preferredWidth, heightForWidth(m_preferredWidth));
}

void ZLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitText();
}

void ZLabel::fitText()
{
    if (m_autoResize)
        resize(sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize()));
}
