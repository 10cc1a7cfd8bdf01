// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZLISTBOX_H
#define ZLISTBOX_H

#include "handset/ZListRows.h"

#include <QListView>
#include <QPixmap>
#include <QString>

#include <memory>

class ZSettingItem;

// The handset's list box: a model/view list of ZSettingItem entries, one row per entry, each
// row drawn as the picture of slot 0 followed by the first line of sub-item 1 (plain text).
//
// Signals:
// - highlighted(int) when the current entry changes to another entry (keys, a click or
//   setCurrentItem); never for "no current entry".
// - selected(int) on Return or Enter (Qt and handset key codes alike) or a double click.
// - clicked(ZSettingItem*) on a mouse click on an entry.
// A slot connected to any of them may clear and refill the list: items taken out while a
// signal is being emitted are freed only once the outermost emission is over, so the item a
// clicked() slot received stays valid until that slot returns.
//
// Up and Down move the current entry and stop at the ends; with no current entry either key
// makes the first entry current. Inserting does not choose a current entry.
//
// The entries are either items inserted one by one, or rows of a ZListRows (setRows()).
class ZListBox : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZListBox)

public:
    // layout is the item layout ("%I%M"); flags and clsId are the framework's.
    ZListBox(const QString &layout, QWidget *parent, int flags, int clsId);
    ~ZListBox() override;

    // Takes ownership of item and inserts it at index (-1 or past the end appends, 0 puts it
    // on top). Appending is amortised O(1), so long lists fill quickly. A null item, or one
    // already in a list, is ignored. autoHighlight is the framework's and has no effect here.
    // Inserting into a list shown from rows first turns every row into an item.
    void insertItem(ZSettingItem *item, int index = -1, bool autoHighlight = true);
    // Removes and frees every entry (deferred while a signal of this list is being emitted).
    void clear();
    // Clears the list, then shows the rows of rows (not owned; null shows nothing). Their
    // count is taken now: rows must stay as they are until the next clear() or setRows().
    void setRows(const ZListRows *rows);
    int count() const;
    // The entry at index, or null. Of a list shown from rows, an item made from the row on
    // first asking and kept until the next clear() or setRows().
    ZSettingItem *item(int index) const;
    // The index of item in this list, or -1.
    int indexOf(const ZSettingItem *item) const;
    // Index of the current entry, -1 when there is none.
    int currentItem() const;
    // Makes entry index current and scrolls to it, or, while the list is hidden, once it is
    // shown (a hidden list does not have its final size yet); an index out of range is
    // ignored.
    void setCurrentItem(int index);

signals:
    void selected(int index);
    void highlighted(int index);
    void clicked(ZSettingItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class ZSettingItem;
    struct Private;
    class EmitGuard;

    void itemChanged(ZSettingItem *item);
    void moveCurrent(int step);
    void emitSelected(int index);
    void emitClicked(const QModelIndex &index);

    std::unique_ptr<Private> d;
};

#endif // ZLISTBOX_H
