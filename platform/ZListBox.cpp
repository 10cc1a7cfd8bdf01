#include "ZListBox.h"

#include "KeyCodes.h"
#include "ZSettingItem.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QPointer>
#include <QVector>

#include <utility>

namespace {

constexpr int HandsetReturn = 0x1004;
constexpr int HandsetEnter = 0x1005;
constexpr int HandsetUp = 0x1013;
constexpr int HandsetDown = 0x1015;

// One row per item; the items themselves stay owned by the list box.
class ItemModel final : public QAbstractListModel
{
public:
    explicit ItemModel(QObject *parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(items.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const ZSettingItem *item = items.value(index.row());
        if (!item || index.column() != 0)
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return item->getSubItemText(1, 0);
        case Qt::DecorationRole: {
            const QPixmap pixmap = item->pixmap(0);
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
        endResetModel();
        return taken;
    }

    QVector<ZSettingItem *> items;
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
    // Counts the clears; a double click only selects in the list its first click was on.
    int contents = 0;
    int contentsAtClick = -1;
};

// Marks a signal emission. A slot may delete the list box itself; the guard then does nothing,
// since the destructor has already freed everything.
class ZListBox::EmitGuard
{
public:
    explicit EmitGuard(ZListBox *box) : m_box(box), m_d(box->d) { ++m_d->emitting; }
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
    : QListView(parent), d(new Private)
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
    qDeleteAll(d->graveyard);
    delete d;
}

void ZListBox::insertItem(ZSettingItem *item, int index, bool autoHighlight)
{
    Q_UNUSED(autoHighlight);
    if (!item || item->m_shownIn)
        return;
    const int size = int(d->model->items.size());
    if (index < 0 || index > size)
        index = size;
    item->m_shownIn = this;
    d->model->insert(index, item);
}

void ZListBox::clear()
{
    if (d->model->items.isEmpty())
        return;
    ++d->contents;
    const QVector<ZSettingItem *> taken = d->model->takeAll();
    for (ZSettingItem *item : taken)
        item->m_shownIn = nullptr;
    if (d->emitting > 0)
        d->graveyard += taken;
    else
        qDeleteAll(taken);
}

int ZListBox::count() const
{
    return int(d->model->items.size());
}

ZSettingItem *ZListBox::item(int index) const
{
    return d->model->items.value(index);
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
    if (currentIndex().isValid())
        scrollTo(currentIndex());
}

QString ZListBox::layoutString() const
{
    return d->layout;
}

void ZListBox::keyPressEvent(QKeyEvent *event)
{
    switch (KeyCodes::toHandset(event->key())) {
    case HandsetReturn:
    case HandsetEnter:
        if (currentItem() >= 0)
            emitSelected(currentItem());
        event->accept();
        return;
    case HandsetUp:
        moveCurrent(-1);
        event->accept();
        return;
    case HandsetDown:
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
