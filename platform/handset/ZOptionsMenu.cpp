// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZOptionsMenu.h"

#include "core/HandsetKeys.h"
#include "handset/KeyCodes.h"
#include "handset/ZMainWidget.h"
#include "handset/ZOptionsMenuPrivate.h"
#include "handset/ZSoftKey.h"

#include <QKeyEvent>
#include <QMetaMethod>

using namespace OptionsMenuLayout;

// The menu starts without entries and stays hidden until popup(). rect is only stored: sizeHint()
// takes its width and place() works out the real position each time.
ZOptionsMenu::ZOptionsMenu(const QRect &rect, QWidget *parent, const char *name, int flags,
                           int clsId)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint), d(std::make_unique<Private>())
{
    Q_UNUSED(flags);
    Q_UNUSED(clsId);
    d->screen = rect;
    if (name)
        setObjectName(QString::fromLatin1(name));
    // A click outside only closes the menu; it must not reach (and re-press) the soft key.
    setAttribute(Qt::WA_NoMouseReplay);
    // Move events then arrive with no button held, so the current entry follows the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

ZOptionsMenu::~ZOptionsMenu() = default;

int ZOptionsMenu::insertItem(const QString &text, ZOptionsMenu *subMenu, const QPixmap *pixmap,
                             bool enabled, int id, int index, bool flag1, bool flag2, bool flag3)
{
    Q_UNUSED(subMenu);
    Q_UNUSED(flag1);
    Q_UNUSED(flag2);
    Q_UNUSED(flag3);
    OptionsMenuEntry entry;
    // A negative id asks for a free one, one above the highest in use: with ids 3 and 7 the new
    // entry gets 8, in an empty menu 0.
    if (id < 0) {
        id = 0;
        for (const OptionsMenuEntry &other : qAsConst(d->entries))
            id = qMax(id, other.id + 1);
    }
    entry.id = id;
    entry.text = text;
    if (pixmap && !pixmap->isNull())
        entry.pixmap = *pixmap;
    entry.enabled = enabled;
    const int size = int(d->entries.size());
    if (index < 0 || index > size)
        index = size;
    d->entries.insert(index, entry);
    // Keeps the same entry current when it is pushed down: with row 2 current, inserting at 1
    // makes it row 3. With no current entry (-1) nothing shifts.
    if (d->current >= index)
        ++d->current;
    if (isVisible())
        place();
    update();
    return id;
}

bool ZOptionsMenu::connectItem(int id, QObject *receiver, const char *member)
{
    const int row = indexOf(id);
    if (row < 0 || !receiver || !member || !*member)
        return false;
    // SLOT() and SIGNAL() put a code digit in front of the signature.
    const char *signature = (*member >= '0' && *member <= '9') ? member + 1 : member;
    // indexOfMethod() compares exact text, so "pick( int )" has to become "pick(int)" first.
    const QByteArray normalised = QMetaObject::normalizedSignature(signature);
    const QMetaObject *meta = receiver->metaObject();
    const int methodIndex = meta->indexOfMethod(normalised.constData());
    const QMetaMethod method = methodIndex >= 0 ? meta->method(methodIndex) : QMetaMethod();
    // Only these two forms can be called by activateItem(), which passes either nothing or the
    // entry's id.
    const bool usable =
        method.isValid() &&
        (method.parameterCount() == 0 ||
         (method.parameterCount() == 1 && method.parameterType(0) == QMetaType::Int));
    if (!usable) {
        qWarning("ZOptionsMenu::connectItem: %s has no usable slot %s", meta->className(),
                 normalised.constData());
        return false;
    }
    // An entry has one target: connecting the same id again replaces the earlier one.
    d->entries[row].receiver = receiver;
    d->entries[row].method = method;
    return true;
}

void ZOptionsMenu::setItemChecked(int id, bool checked)
{
    const int row = indexOf(id);
    if (row >= 0 && d->entries[row].checked != checked) {
        d->entries[row].checked = checked;
        update();
    }
}

bool ZOptionsMenu::isItemChecked(int id) const
{
    const int row = indexOf(id);
    return row >= 0 && d->entries[row].checked;
}

void ZOptionsMenu::setItemEnabled(int id, bool enabled)
{
    const int row = indexOf(id);
    if (row < 0)
        return;
    d->entries[row].enabled = enabled;
    // The entry is already marked disabled here, so the search cannot settle on it again when it
    // wraps round; if no other entry is enabled, none is current.
    if (!enabled && d->current == row)
        moveCurrent(1);
    update();
}

int ZOptionsMenu::count() const
{
    return int(d->entries.size());
}

int ZOptionsMenu::idAt(int index) const
{
    return index >= 0 && index < count() ? d->entries[index].id : -1;
}

QString ZOptionsMenu::text(int id) const
{
    const int row = indexOf(id);
    return row >= 0 ? d->entries[row].text : QString();
}

bool ZOptionsMenu::hasPixmap(int id) const
{
    return !pixmap(id).isNull();
}

QPixmap ZOptionsMenu::pixmap(int id) const
{
    const int row = indexOf(id);
    return row >= 0 ? d->entries[row].pixmap : QPixmap();
}

int ZOptionsMenu::currentId() const
{
    return idAt(d->current);
}

void ZOptionsMenu::setSoftKeyTexts(const QString &select, const QString &cancel)
{
    d->selectText = select;
    d->cancelText = cancel;
}

QString ZOptionsMenu::selectText() const
{
    return d->selectText;
}

QString ZOptionsMenu::cancelText() const
{
    return d->cancelText;
}

QRect ZOptionsMenu::itemRect(int id) const
{
    const int row = indexOf(id);
    // An unknown id gives row -1, which lies above the first visible row and so also yields an
    // empty rectangle.
    if (row < d->top || row >= d->top + visibleRows())
        return {};
    return QRect(Frame, Frame + (row - d->top) * rowHeight(), width() - 2 * Frame, rowHeight());
}

void ZOptionsMenu::popup()
{
    if (d->entries.isEmpty())
        return;
    // Emitted before a row is chosen and the menu is measured, so entries changed by a slot are
    // taken into account. A menu that is empty at the call returns without the signal.
    emit aboutToShow();
    // Starting from no entry makes moveCurrent(1) pick the first enabled one, wherever the menu
    // was left last time.
    d->current = -1;
    d->top = 0;
    moveCurrent(1);
    place();
    show();
    setFocus(Qt::PopupFocusReason);
}

void ZOptionsMenu::activateItem(int id)
{
    const int row = indexOf(id);
    if (row < 0 || !d->entries[row].enabled)
        return;
    // Copied first: closing runs aboutToHide() slots, and the slot may delete this menu.
    const QPointer<QObject> receiver = d->entries[row].receiver;
    const QMetaMethod method = d->entries[row].method;
    const QPointer<ZOptionsMenu> self(this);
    hide();
    if (!self)
        return;
    // No member is used from here on, so a slot may delete the menu. The receiver is checked only
    // afterwards because a slot may delete that as well.
    emit activated(id);
    if (!receiver || !method.isValid())
        return;
    if (method.parameterCount() == 1)
        method.invoke(receiver.data(), Qt::DirectConnection, Q_ARG(int, id));
    else
        method.invoke(receiver.data(), Qt::DirectConnection);
}

QSize ZOptionsMenu::sizeHint() const
{
    // Not limited to the screen height; place() cuts it down and the remaining rows are reached by
    // scrolling.
    return QSize(d->screen.width(), 2 * Frame + qMax(1, count()) * rowHeight());
}

void ZOptionsMenu::keyPressEvent(QKeyEvent *event)
{
    const int key = KeyCodes::toHandset(event->key());
    switch (key) {
    case HandsetKey::Up:
        moveCurrent(-1);
        break;
    case HandsetKey::Down:
        moveCurrent(1);
        break;
    case HandsetKey::Return:
    case HandsetKey::Enter:
    case HandsetKey::F1:
    case Qt::Key_Select:
        // With every entry disabled there is no current id, and the select key just closes the
        // menu.
        if (currentId() >= 0)
            activateItem(currentId());
        else
            hide();
        break;
    case HandsetKey::Escape:
    case HandsetKey::F2:
    case HandsetKey::Back:
        hide();
        break;
    default:
        // A popup holds the keyboard: other keys stop here rather than reach the window.
        break;
    }
    event->accept();
}

void ZOptionsMenu::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Forgets a press that was not released before closing, so it cannot pair with a release after
    // the next popup().
    d->pressed = -1;
    emit aboutToHide();
}

void ZOptionsMenu::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    event->accept();
    if (rect().contains(pos)) {
        // A press only marks the row and highlights it if enabled; the entry is activated on
        // release.
        d->pressed = rowAt(pos);
        if (d->pressed >= 0 && d->entries[d->pressed].enabled)
            setCurrentRow(d->pressed);
        return;
    }
    // Outside the menu: the soft-key bar below keeps working, anything else closes the menu.
    auto *bar = qobject_cast<ZSoftKey *>(parentWidget());
    const QPoint global = event->globalPosition().toPoint();
    // While open, the popup receives this press instead of the bar, so it is passed on as a click
    // on the key under the pointer. The menu is not hidden here.
    if (bar && bar->isVisible() && bar->rect().contains(bar->mapFromGlobal(global))) {
        bar->click(bar->keyAt(bar->mapFromGlobal(global)));
        return;
    }
    hide();
}

void ZOptionsMenu::mouseMoveEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    if (row >= 0 && d->entries[row].enabled)
        setCurrentRow(row);
}

void ZOptionsMenu::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = rowAt(event->position().toPoint());
    // Releasing on another row than the pressed one activates nothing. The pressed row is reset
    // before activateItem(), which may end with the menu deleted.
    const bool same = row >= 0 && row == d->pressed;
    d->pressed = -1;
    if (same)
        activateItem(d->entries[row].id);
}

int ZOptionsMenu::rowHeight() const
{
    // Whichever is taller decides: a font 30 pixels high asks for 38, even where the picture needs
    // less.
    return qMax(PictureSize + 4, fontMetrics().height() + 8);
}

int ZOptionsMenu::visibleRows() const
{
    // A hidden menu has not been placed yet, so its wanted height counts, which has room for every
    // entry. When shown, the division drops a row that fits only partly.
    const int inner = (isVisible() ? height() : sizeHint().height()) - 2 * Frame;
    return qMax(1, inner / rowHeight());
}

int ZOptionsMenu::indexOf(int id) const
{
    for (int row = 0; row < count(); ++row) {
        if (d->entries[row].id == id)
            return row;
    }
    return -1;
}

int ZOptionsMenu::rowAt(const QPoint &pos) const
{
    if (pos.x() < Frame || pos.x() >= width() - Frame || pos.y() < Frame)
        return -1;
    // With rows 28 pixels high and row 2 on top, a point 30 pixels below the frame is in row 3.
    // Space below the last whole row gives -1.
    const int row = d->top + (pos.y() - Frame) / rowHeight();
    return row < qMin(count(), d->top + visibleRows()) ? row : -1;
}

void ZOptionsMenu::moveCurrent(int step)
{
    const int rows = count();
    int row = d->current;
    // Visits each row at most once, wrapping at the ends. Adding rows keeps the remainder from
    // going negative: up from row 0 of 4 is (0 - 1 + 4) % 4 = 3.
    for (int tried = 0; tried < rows; ++tried) {
        // From "no entry" the first step lands on the first (or, going up, the last) entry.
        row = row < 0 ? (step > 0 ? 0 : rows - 1) : (row + step + rows) % rows;
        if (d->entries[row].enabled) {
            setCurrentRow(row);
            return;
        }
    }
    setCurrentRow(-1);
}

void ZOptionsMenu::setCurrentRow(int row)
{
    d->current = row;
    if (row >= 0) {
        // Scrolls no further than needed: with 5 visible rows and row 0 on top, going to row 7
        // puts row 3 on top and row 7 last.
        if (row < d->top)
            d->top = row;
        else if (row >= d->top + visibleRows())
            d->top = row - visibleRows() + 1;
    }
    update();
}

void ZOptionsMenu::place()
{
    QRect area = d->screen;
    QPoint origin = area.topLeft();
    QWidget *bar = parentWidget();
    if (bar) {
        // The handset screen is the main window the bar belongs to: a window of its own, or
        // a page of the desktop window, whose whole width the menu then takes.
        QWidget *screen = bar;
        // The climb ends at a window at the latest, so it does not run out of parents.
        while (!screen->isWindow() && !qobject_cast<ZMainWidget *>(screen))
            screen = screen->parentWidget();
        area = screen->isWindow() ? area & screen->rect() : screen->rect();
        if (bar != screen && bar->isVisible()) {
            // Stand on the soft-key bar, over the content.
            const int barTop = bar->mapTo(screen, QPoint(0, 0)).y();
            // QRect::bottom() is the last row of pixels inside, so a bar starting at 290 leaves an
            // area ending at 289.
            area.setBottom(qMin(area.bottom(), barTop - 1));
        }
        // A popup is positioned in global coordinates, while the area is relative to the screen
        // widget.
        origin = screen->mapToGlobal(area.topLeft());
    }
    // The menu sits at the bottom of the area: 100 pixels high in an area of 290, it starts 190
    // below the area's top.
    const int height = qMin(sizeHint().height(), area.height());
    setGeometry(origin.x(), origin.y() + area.height() - height, area.width(), height);
}
