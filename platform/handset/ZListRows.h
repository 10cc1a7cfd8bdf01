// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZLISTROWS_H
#define ZLISTROWS_H

#include <QPixmap>
#include <QString>

// Rows that a ZListBox asks for one at a time, as the view needs them: for lists too long to
// hold one item per entry.
class ZListRows
{
public:
    virtual ~ZListRows() = default;
    virtual int rowCount() const = 0;
    // What an item's sub-item 1 and picture slot 0 would hold for row.
    virtual QString rowText(int row) const = 0;
    virtual QPixmap rowPixmap(int row) const = 0;
};

#endif // ZLISTROWS_H
