#ifndef ZLISTBOX_H
#define ZLISTBOX_H

#include <QListView>
#include <QString>

class ZSettingItem;

// The handset's list box: a model/view list of ZSettingItem entries, one row per entry.
//
// It emits highlighted(int) when the current entry changes, selected(int) on Return, Enter or
// a double click, and clicked(ZSettingItem*) on a click. A slot connected to any of them may
// clear and refill the list: items taken out while a signal is being emitted are freed only
// once the emission is over.
class ZListBox : public QListView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZListBox)

public:
    ZListBox(const QString &layout, QWidget *parent, int flags, int clsId);
    ~ZListBox() override;

    // Takes ownership of item and inserts it at index (-1 or past the end appends, 0 puts it
    // on top). autoHighlight is the framework's and has no effect here.
    void insertItem(ZSettingItem *item, int index = -1, bool autoHighlight = true);
    void clear();
    int count() const;
    // The entry at index, or null.
    ZSettingItem *item(int index) const;
    // Index of the current entry, -1 when there is none.
    int currentItem() const;
    void setCurrentItem(int index);

signals:
    void selected(int index);
    void highlighted(int index);
    void clicked(ZSettingItem *item);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Private;
    Private *d;
};

#endif // ZLISTBOX_H
