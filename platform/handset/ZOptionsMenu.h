// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZOPTIONSMENU_H
#define ZOPTIONSMENU_H

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

// The options menu a soft key opens: a list of entries, each with a text, an optional picture
// and an optional check mark. Texts are plain text.
//
// The menu is a popup window that stays owned by its parent (the soft-key bar). It opens over
// the content of the parent's handset screen: full width, bottom-aligned just above the
// soft-key bar, as tall as its entries need and never taller than the screen rectangle given
// at construction. While it is open:
// - Up and Down move the highlight (wrapping round, skipping disabled entries);
// - Return, Enter, Select and F1 (the left soft key, shown as "Select") activate the
//   highlighted entry;
// - Escape, Back and F2 (the right soft key, shown as "Cancel") close it;
// (the soft-key texts are the owner's, see setSoftKeyTexts);
// - a click on an entry activates it, a click on the soft-key bar presses that soft key and a
//   click anywhere else closes the menu.
// Activating closes the menu first, then emits activated(id), then calls the entry's slot, so
// the slot may run a nested modal dialog with the menu already gone.
class ZOptionsMenu final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZOptionsMenu)

public:
    // rect is the handset screen in the coordinates of the parent's window (0, 0, 240, 320);
    // name, flags and clsId are the framework's and only name is kept (as the object name).
    ZOptionsMenu(const QRect &rect, QWidget *parent, const char *name, int flags, int clsId);
    ~ZOptionsMenu() override;

    // Inserts an entry at index (-1 or past the end appends) and returns its id; a negative id
    // gets the next free one. The picture is copied; a null pointer or a null picture gives
    // an entry without one. A disabled entry is shown but cannot be highlighted or activated.
    // subMenu is not supported and ignored; the three trailing flags are the framework's and
    // have no effect here.
    int insertItem(const QString &text, ZOptionsMenu *subMenu, const QPixmap *pixmap, bool enabled,
                   int id, int index, bool flag1, bool flag2, bool flag3);

    // Connects the entry's activation to receiver's slot, given with SLOT(...): a slot with no
    // parameters or one int parameter (which receives the id). Private slots work too. An
    // entry has one slot; a new call replaces it. Returns false when there is no such entry or
    // no such slot.
    bool connectItem(int id, QObject *receiver, const char *member);

    void setItemChecked(int id, bool checked);
    bool isItemChecked(int id) const;
    void setItemEnabled(int id, bool enabled);

    int count() const;
    // Id of the entry at index, -1 when out of range.
    int idAt(int index) const;
    QString text(int id) const;
    bool hasPixmap(int id) const;
    // The entry's own copy of its picture (null when it has none).
    QPixmap pixmap(int id) const;
    // Id of the highlighted entry, -1 without one.
    int currentId() const;
    // Where entry id is drawn, in the menu's coordinates (empty when not in view).
    QRect itemRect(int id) const;

    // The texts the soft-key bar shows on its left and right key while this menu is open
    // ("Select" and "Cancel" until set).
    void setSoftKeyTexts(const QString &select, const QString &cancel);
    QString selectText() const;
    QString cancelText() const;

    // Pops the menu up over its window, the first enabled entry highlighted; hide() closes it.
    // A menu without entries does not open.
    void popup();
    // Activates an entry as Return on it would: closes the menu and calls its slot. Does
    // nothing for an unknown or disabled entry.
    void activateItem(int id);

    QSize sizeHint() const override;

signals:
    void activated(int id);
    void aboutToShow();
    // Emitted once the menu has closed, whatever closed it.
    void aboutToHide();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Private;

    int rowHeight() const;
    int visibleRows() const;
    int indexOf(int id) const;
    int rowAt(const QPoint &pos) const;
    void moveCurrent(int step);
    void setCurrentRow(int row);
    void place();

    std::unique_ptr<Private> d;
};

#endif // ZOPTIONSMENU_H
