// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZOptionsMenuPrivate.h"

#include <QPainter>

using namespace OptionsMenuLayout;

namespace {

// Draws the options menu from the state in d, which the painting reads but does not change.
// paintEvent() fills the background, outlines it, then walks the rows in view from d->top
// downward. In each row the highlight goes down first, so that check mark, picture and text lie
// over it. All rows use the same column offsets, so texts line up whether or not an entry has a
// mark or picture.
void drawCheckMark(QPainter &painter, const QRect &box, const QColor &color)
{
    // save() and restore() keep the antialiasing and the thick round pen out of the pictures and
    // text painted next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = QRectF(box).center();
    const QPointF mark[] = {c + QPointF(-5, 0), c + QPointF(-1.5, 4), c + QPointF(5, -4.5)};
    painter.drawPolyline(mark, 3);
    painter.restore();
}

} // namespace

void ZOptionsMenu::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    const QPalette pal = palette();
    painter.fillRect(rect(), pal.color(QPalette::Base));
    painter.setPen(pal.color(QPalette::Dark));
    // A one-pixel outline extends one pixel beyond the rectangle's size, so it is shrunk to stay
    // visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    // With 10 entries, top 7 and room for 5 rows this gives 3, so the loop stays within entries.
    const int rows = qMin(count() - d->top, visibleRows());
    for (int i = 0; i < rows; ++i) {
        const int row = d->top + i;
        const OptionsMenuEntry &entry = d->entries[row];
        const QRect box(Frame, Frame + i * rowHeight(), width() - 2 * Frame, rowHeight());
        const bool current = row == d->current;
        if (current)
            painter.fillRect(box, pal.color(QPalette::Highlight));
        QColor ink = pal.color(current ? QPalette::HighlightedText : QPalette::Text);
        if (!entry.enabled)
            ink = pal.color(QPalette::Disabled, QPalette::Text);
        if (entry.checked)
            drawCheckMark(painter, QRect(box.left() + 2, box.top(), CheckColumn, box.height()),
                          ink);
        if (!entry.pixmap.isNull()) {
            // Pictures are only ever shrunk: 40x20 becomes 20x10, while a 12x12 one keeps its size
            // and is centred in the slot.
            const QPixmap picture =
                entry.pixmap.width() > PictureSize || entry.pixmap.height() > PictureSize
                    ? entry.pixmap.scaled(PictureSize, PictureSize, Qt::KeepAspectRatio,
                                          Qt::SmoothTransformation)
                    : entry.pixmap;
            const QRect slot(box.left() + 4 + CheckColumn, box.top(), PictureSize, box.height());
            QRect place(QPoint(), picture.size());
            place.moveCenter(slot.center());
            painter.drawPixmap(place, picture);
        }
        const QRect textBox = box.adjusted(TextIndent, 0, -4, 0);
        painter.setPen(ink);
        // drawText never reads markup: texts show exactly as given.
        painter.drawText(
            textBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            painter.fontMetrics().elidedText(entry.text, Qt::ElideRight, textBox.width()));
    }
}
