// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZSoftKey.h"

#include "handset/ZOptionsMenu.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
// Runs a two-key bar whose keys emit a click signal or pop up an options menu. Mouse input goes
// from press to release to click(), which first serves an open menu, then the key's own menu, then
// the signal. The menus' aboutToShow and aboutToHide signals drive menuShown() and menuHidden(),
// which swap the key texts and put them back. Private's arrays are indexed by key, so the public
// methods taking a key check it first.
constexpr int KeyCount = 2;
constexpr int Margin = 6;

bool validKey(int key)
{
    return key == ZSoftKey::LEFT || key == ZSoftKey::RIGHT;
}
} // namespace

struct ZSoftKey::Private
{
    QPointer<QObject> receiver;
    QString texts[KeyCount];
    // The texts to show again once the open menu has closed.
    QString saved[KeyCount];
    QString hideText;
    // Tells an empty text set on purpose from no text set at all.
    bool hideTextSet = false;
    // Guarded pointers, because the bar does not own the menus: a deleted menu reads as null here.
    QPointer<ZOptionsMenu> menus[KeyCount];
    // For each key, slot 0 holds the aboutToShow connection and slot 1 the aboutToHide one, kept
    // so that setOptMenu() can drop them.
    QMetaObject::Connection menuConnections[KeyCount][2];
    QMetaObject::Connection clickConnections[KeyCount];
    bool menuOpen = false;
    // Key held down by the mouse, or -1; it selects the half paintEvent() tints.
    int pressed = -1;
};

ZSoftKey::ZSoftKey(const char *text, QWidget *parent, QObject *receiver)
    : QWidget(parent), d(std::make_unique<Private>())
{
    Q_UNUSED(text);
    d->receiver = receiver;
    setFixedHeight(BarHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ZSoftKey::~ZSoftKey() = default;

void ZSoftKey::setText(int key, const QString &text, int priority)
{
    Q_UNUSED(priority);
    if (!validKey(key))
        return;
    if (d->menuOpen) {
        d->saved[key] = text;
        return;
    }
    d->texts[key] = text;
    update();
}

QString ZSoftKey::text(int key) const
{
    return validKey(key) ? d->texts[key] : QString();
}

void ZSoftKey::setClickedSlot(int key, QObject *receiver, const char *slot)
{
    if (!validKey(key))
        return;
    // Without this, each further call would add a slot and one click would run them all. Passing a
    // null receiver or slot therefore just clears the key.
    disconnect(d->clickConnections[key]);
    d->clickConnections[key] = {};
    if (!receiver || !slot)
        return;
    d->clickConnections[key] = key == LEFT ? connect(this, SIGNAL(leftClicked()), receiver, slot)
                                           : connect(this, SIGNAL(rightClicked()), receiver, slot);
}

void ZSoftKey::setOptMenu(int key, ZOptionsMenu *menu)
{
    if (!validKey(key))
        return;
    // The former menu must stop changing this bar's texts before another takes its place.
    for (auto &connection : d->menuConnections[key])
        disconnect(connection);
    d->menus[key] = menu;
    if (!menu)
        return;
    // Capturing the raw pointer works because the connection ends when the menu is destroyed.
    d->menuConnections[key][0] =
        connect(menu, &ZOptionsMenu::aboutToShow, this, [this, menu] { menuShown(menu); });
    d->menuConnections[key][1] =
        connect(menu, &ZOptionsMenu::aboutToHide, this, &ZSoftKey::menuHidden);
}

ZOptionsMenu *ZSoftKey::optMenu(int key) const
{
    return validKey(key) ? d->menus[key].data() : nullptr;
}

ZOptionsMenu *ZSoftKey::openMenu() const
{
    for (const auto &menu : d->menus) {
        if (menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

void ZSoftKey::setTextForOptMenuHide(const QString &text)
{
    d->hideText = text;
    d->hideTextSet = true;
}

void ZSoftKey::click(int key)
{
    if (!validKey(key))
        return;
    // An open menu takes both keys, whichever key it belongs to. The left key with nothing
    // highlighted closes it, just as the right key does.
    if (ZOptionsMenu *menu = openMenu()) {
        if (key == LEFT && menu->currentId() >= 0)
            menu->activateItem(menu->currentId());
        else
            menu->hide();
        return;
    }
    if (ZOptionsMenu *menu = d->menus[key]) {
        menu->popup();
        return;
    }
    if (key == LEFT)
        emit leftClicked();
    else
        emit rightClicked();
}

int ZSoftKey::keyAt(const QPoint &pos) const
{
    // On a bar 240 wide, x 119 is the left key and x 120 the right one.
    return pos.x() < width() / 2 ? LEFT : RIGHT;
}

QSize ZSoftKey::sizeHint() const
{
    return QSize(240, BarHeight);
}

void ZSoftKey::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, QColor(72, 76, 84));
    shade.setColorAt(1, QColor(28, 30, 34));
    painter.fillRect(rect(), shade);
    if (d->pressed >= 0) {
        // The right half takes the remainder, so an odd width such as 241 splits into 120 and 121
        // with no gap.
        const int half = width() / 2;
        painter.fillRect(d->pressed == LEFT ? QRect(0, 0, half, height())
                                            : QRect(half, 0, width() - half, height()),
                         QColor(255, 255, 255, 40));
    }
    painter.setPen(QColor(110, 116, 128));
    painter.drawLine(0, 0, width(), 0);

    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QRect inner = rect().adjusted(Margin, 0, -Margin, 0);
    const int half = inner.width() / 2;
    const QFontMetrics metrics(font);
    // drawText never reads markup: texts show exactly as given.
    painter.drawText(QRect(inner.left(), 0, half, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(d->texts[LEFT], Qt::ElideRight, half));
    // At width 240 the inner area spans 6 to 233 and half is 114, so this rectangle starts at 120,
    // right where the left one ends.
    painter.drawText(QRect(inner.right() - half + 1, 0, half, height()),
                     Qt::AlignVCenter | Qt::AlignRight,
                     metrics.elidedText(d->texts[RIGHT], Qt::ElideRight, half));
}

void ZSoftKey::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    d->pressed = keyAt(event->position().toPoint());
    update();
}

void ZSoftKey::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || d->pressed < 0)
        return QWidget::mouseReleaseEvent(event);
    // The pressed state is cleared before click(), since a slot run from there may take over for a
    // while. Releasing outside the bar or on the other half cancels the press.
    const int key = d->pressed;
    d->pressed = -1;
    update();
    if (rect().contains(event->position().toPoint()) && keyAt(event->position().toPoint()) == key)
        click(key);
}

void ZSoftKey::menuShown(const ZOptionsMenu *menu)
{
    // Texts are saved only on the first show; saving again while a menu is open would store the
    // menu's own texts as the ones to restore.
    if (!d->menuOpen) {
        d->saved[LEFT] = d->texts[LEFT];
        d->saved[RIGHT] = d->texts[RIGHT];
        d->menuOpen = true;
    }
    d->texts[LEFT] = menu->selectText();
    d->texts[RIGHT] = menu->cancelText();
    update();
}

void ZSoftKey::menuHidden()
{
    if (!d->menuOpen)
        return;
    // From here on setText() writes to the visible texts again instead of the saved ones.
    d->menuOpen = false;
    d->texts[LEFT] = d->hideTextSet ? d->hideText : d->saved[LEFT];
    d->texts[RIGHT] = d->saved[RIGHT];
    update();
}
