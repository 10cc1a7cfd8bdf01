// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZSETTINGITEM_H
#define ZSETTINGITEM_H

#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

class ZListBox;

// One entry of a ZListBox: pictures and texts in numbered slots, drawn by the list's layout
// string ("%I%M": the picture of slot 0, then the first line of sub-item 1). An item belongs
// to the list it has been inserted into. It is plain data, not a widget, so that long lists
// stay cheap; pictures are implicitly shared, so entries made from one cached icon share it.
class ZSettingItem final
{
public:
    // container is the list the item is made for, which takes it with insertItem(); layout is
    // that list's. Both are the framework's: the list alone decides how items are drawn.
    ZSettingItem(ZListBox *container, const QString &layout);
    ~ZSettingItem();

    ZSettingItem(const ZSettingItem &) = delete;
    ZSettingItem &operator=(const ZSettingItem &) = delete;

    void setPixmap(int index, const QPixmap &pixmap);
    // The picture of slot index, or a null pixmap.
    QPixmap pixmap(int index) const;

    // Appends a text line to sub-item index; several calls add lines. highlighted is the
    // framework's and has no effect here.
    void appendSubItem(int index, const QString &text, bool highlighted = false);
    // Line `line` of sub-item index, or an empty string.
    QString getSubItemText(int index, int line, bool highlighted = false) const;

private:
    friend class ZListBox;
    void changed();

    // The list showing the item, set by ZListBox::insertItem(); null while not in a list.
    ZListBox *m_shownIn = nullptr;
    QVector<QPixmap> m_pixmaps;
    QVector<QStringList> m_subItems;
};

// ZListBox::clicked() carries items; this lets QVariant, QSignalSpy and queued connections
// hold them.
Q_DECLARE_METATYPE(ZSettingItem *)

#endif // ZSETTINGITEM_H
