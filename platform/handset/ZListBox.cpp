// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZListBox.h"

#include "core/HandsetKeys.h"
#include "handset/KeyCodes.h"
#include "handset/ZSettingItem.h"

#include <QAbstractListModel>
#include <QHash>
#include <QKeyEvent>
#include <QPointer>
#include <QVector>

#include <utility>

namespace {

// One row per item, or the rows of a ZListRows; the items stay owned by the list box.
class ItemModel final : public QAbstractListModel
{
public:
    explicit ItemModel(QObject *parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent) const override
    {
        if (parent.isValid())
            return 0;
        return rows ? shownRows : int(items.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int row = index.row();
        if (index.column() != 0 || row < 0 || row >= rowCount(QModelIndex()))
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return rows ? rows->rowText(row) : items.at(row)->getSubItemText(1, 0);
        case Qt::DecorationRole: {
            const QPixmap pixmap = rows ? rows->rowPixmap(row) : items.at(row)->pixmap(0);
            return pixmap.isNull() ? QVariant() : QVariant(pixmap);
        }
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    void insert(int row, ZSettingItem *item)
    {
        beginInsertRows(QModelIndex(), row, row);
        items.insert(row, item);
        endInsertRows();
    }

    QVector<ZSettingItem *> takeAll()
    {
        beginResetModel();
        QVector<ZSettingItem *> taken;
        taken.swap(items);
        rows = nullptr;
        shownRows = 0;
        endResetModel();
        return taken;
    }

    void show(const ZListRows *source, QVector<ZSettingItem *> itemsInstead = {})
    {
        beginResetModel();
        items.swap(itemsInstead);
        rows = source;
        shownRows = source ? source->rowCount() : 0;
        endResetModel();
    }

    QVector<ZSettingItem *> items;
    const ZListRows *rows = nullptr;
    int shownRows = 0;
};

} // namespace

struct ZListBox::Private
{
    QString layout;
    ItemModel *model = nullptr;
    // Nesting depth of this list's own signal emissions.
    int emitting = 0;
    // Items cleared during an emission, freed when the outermost one ends.
    QVector<ZSettingItem *> graveyard;
    // Items made from rows on asking, by row.
    QHash<int, ZSettingItem *> made;
    // A current entry chosen while hidden, to scroll to once shown.
    bool scrollWhenShown = false;
    // Counts the clears; a double click only selects in the list its first click was on.
    int contents = 0;
    int contentsAtClick = -1;
};

// Marks a signal emission. A slot may delete the list box itself; the guard then does nothing,
// since the destructor has already freed everything.
class ZListBox::EmitGuard
{
public:
    explicit EmitGuard(ZListBox *box) : m_box(box), m_d(box->d.get()) { ++m_d->emitting; }
    ~EmitGuard()
    {
        if (!m_box || --m_d->emitting > 0)
            return;
        const QVector<ZSettingItem *> dead = std::exchange(m_d->graveyard, {});
        qDeleteAll(dead);
    }
    EmitGuard(const EmitGuard &) = delete;
    EmitGuard &operator=(const EmitGuard &) = delete;

private:
    QPointer<ZListBox> m_box;
    Private *m_d;
};

ZListBox::ZListBox(const QString &layout, QWidget *parent, int flags, int clsId)
    : QListView(parent), d(std::make_unique<Private>())
{
    Q_UNUSED(flags);
    Q_UNUSED(clsId);
    qRegisterMetaType<ZSettingItem *>();
    d->layout = layout;
    d->model = new ItemModel(this);
    setModel(d->model);
    // Every row has the size of the first one: no per-row measuring, whatever the count.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTextElideMode(Qt::ElideRight);
    setIconSize(QSize(20, 20));
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractItemView::clicked, this, &ZListBox::emitClicked);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A first click that opened a folder has refilled the list: the second one must not
        // select whatever now lies under the pointer.
        if (d->contentsAtClick == d->contents)
            emitSelected(index.row());
    });
}

ZListBox::~ZListBox()
{
    qDeleteAll(d->model->takeAll());
    qDeleteAll(d->made);
    qDeleteAll(d->graveyard);
}

void ZListBox::insertItem(ZSettingItem *item, int index, bool autoHighlight)
{
    Q_UNUSED(autoHighlight);
    if (!item || item->m_shownIn)
        return;
    if (d->model->rows) {
        QVector<ZSettingItem *> all;
        all.reserve(count());
        for (int row = 0; row < count(); ++row)
            all.append(this->item(row));
        d->made.clear();
        d->model->show(nullptr, all);
    }
    const int size = int(d->model->items.size());
    if (index < 0 || index > size)
        index = size;
    item->m_shownIn = this;
    d->model->insert(index, item);
}

void ZListBox::clear()
{
    if (count() == 0 && !d->model->rows)
        return;
    ++d->contents;
    QVector<ZSettingItem *> taken = d->model->takeAll();
    for (ZSettingItem *made : std::as_const(d->made))
        taken.append(made);
    d->made.clear();
    for (ZSettingItem *item : std::as_const(taken))
        item->m_shownIn = nullptr;
    if (d->emitting > 0)
        d->graveyard += taken;
    else
        qDeleteAll(taken);
}

void ZListBox::setRows(const ZListRows *rows)
{
    clear();
    if (rows && rows->rowCount() > 0)
        d->model->show(rows);
}

int ZListBox::count() const
{
    return d->model->rowCount(QModelIndex());
}

ZSettingItem *ZListBox::item(int index) const
{
    const ZListRows *rows = d->model->rows;
    if (!rows)
        return d->model->items.value(index);
    if (index < 0 || index >= count())
        return nullptr;
    ZSettingItem *&made = d->made[index];
    if (!made) {
        made = new ZSettingItem(const_cast<ZListBox *>(this), d->layout);
        made->setPixmap(0, rows->rowPixmap(index));
        made->appendSubItem(1, rows->rowText(index), false);
        made->m_shownIn = const_cast<ZListBox *>(this);
    }
    return made;
}

int ZListBox::indexOf(const ZSettingItem *item) const
{
    if (!item)
        return -1;
    if (!d->model->rows)
        return int(d->model->items.indexOf(const_cast<ZSettingItem *>(item)));
    for (auto it = d->made.cbegin(); it != d->made.cend(); ++it) {
        if (it.value() == item)
            return it.key();
    }
    return -1;
}

int ZListBox::currentItem() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ZListBox::setCurrentItem(int index)
{
    if (index < 0 || index >= count())
        return;
    const QModelIndex target = d->model->index(index);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect);
    // A highlighted() slot may have refilled the list; scroll only to what is still there.
    if (!currentIndex().isValid())
        return;
    d->scrollWhenShown = !isVisible();
    if (!d->scrollWhenShown)
        scrollTo(currentIndex());
}

void ZListBox::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    if (std::exchange(d->scrollWhenShown, false) && currentIndex().isValid())
        scrollTo(currentIndex());
}

void ZListBox::keyPressEvent(QKeyEvent *event)
{
    switch (KeyCodes::toHandset(event->key())) {
    case HandsetKey::Return:
    case HandsetKey::Enter:
        if (currentItem() >= 0)
            emitSelected(currentItem());
        event->accept();
        return;
    case HandsetKey::Up:
        moveCurrent(-1);
        event->accept();
        return;
    case HandsetKey::Down:
        moveCurrent(1);
        event->accept();
        return;
    default:
        break;
    }
    const int qtKey = KeyCodes::toQt(event->key());
    if (qtKey == event->key()) {
        QListView::keyPressEvent(event);
        return;
    }
    // A handset code sent straight to the list: let the view see the Qt key it stands for.
    QKeyEvent translated(event->type(), qtKey, event->modifiers(), event->text(),
                         event->isAutoRepeat(), ushort(event->count()));
    QListView::keyPressEvent(&translated);
    event->setAccepted(translated.isAccepted());
}

void ZListBox::focusInEvent(QFocusEvent *event)
{
    if (currentIndex().isValid()) {
        QListView::focusInEvent(event);
        return;
    }
    // QAbstractItemView would make the first row current on focus; here only keys, clicks and
    // setCurrentItem() choose the current entry.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ZListBox::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QListView::currentChanged(current, previous);
    if (!current.isValid())
        return;
    EmitGuard guard(this);
    emit highlighted(current.row());
}

void ZListBox::itemChanged(ZSettingItem *item)
{
    Q_UNUSED(item);
    // data() reads the item directly, so a repaint shows the change; the row size is uniform.
    viewport()->update();
}

void ZListBox::moveCurrent(int step)
{
    const int rows = count();
    if (rows == 0)
        return;
    const int current = currentItem();
    const int target = current < 0 ? 0 : qBound(0, current + step, rows - 1);
    setCurrentItem(target);
}

void ZListBox::emitSelected(int index)
{
    if (index < 0 || index >= count())
        return;
    EmitGuard guard(this);
    emit selected(index);
}

void ZListBox::emitClicked(const QModelIndex &index)
{
    ZSettingItem *clickedItem = item(index.row());
    d->contentsAtClick = d->contents;
    if (!clickedItem)
        return;
    EmitGuard guard(this);
    emit clicked(clickedItem);
}
