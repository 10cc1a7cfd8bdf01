// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZSettingItem.h"

#include "handset/ZListBox.h"

// Stores pictures and text lines in two vectors that grow when a higher index is written, and
// passes each accepted change to the list through changed(). Reading an index or line that was
// never filled gives a default value and leaves the vectors alone.
ZSettingItem::ZSettingItem(ZListBox *container, const QString &layout)
{
    Q_UNUSED(container);
    Q_UNUSED(layout);
}

ZSettingItem::~ZSettingItem() = default;

void ZSettingItem::setPixmap(int index, const QPixmap &pixmap)
{
    if (index < 0)
        return;
    // Writing slot 3 of an empty item makes four slots, with 0 to 2 left as null pixmaps.
    if (index >= m_pixmaps.size())
        m_pixmaps.resize(index + 1);
    m_pixmaps[index] = pixmap;
    changed();
}

QPixmap ZSettingItem::pixmap(int index) const
{
    return m_pixmaps.value(index);
}

void ZSettingItem::appendSubItem(int index, const QString &text, bool highlighted)
{
    Q_UNUSED(highlighted);
    if (index < 0)
        return;
    if (index >= m_subItems.size())
        m_subItems.resize(index + 1);
    m_subItems[index].append(text);
    changed();
}

QString ZSettingItem::getSubItemText(int index, int line, bool highlighted) const
{
    Q_UNUSED(highlighted);
    return m_subItems.value(index).value(line);
}

void ZSettingItem::changed()
{
    // Changes before insertion cost nothing; later ones repaint the list that shows the item.
    if (m_shownIn)
        m_shownIn->itemChanged(this);
}
