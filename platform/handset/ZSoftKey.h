// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZSOFTKEY_H
#define ZSOFTKEY_H

#include <QString>
#include <QWidget>

#include <memory>

class ZOptionsMenu;

// The soft-key bar at the bottom of a handset screen: a left key (0) and a right key (1),
// each with a text, pressed by F1 and F2 on the window or by a click on its half of the bar.
// A key either calls a slot when clicked or opens an options menu. Texts are plain text.
//
// While a key's menu is open the bar shows the menu's select text (default "Select") on the
// left and its cancel text ("Cancel") on the right:
// the left key activates the menu's highlighted entry and the right key closes the menu.
// Once the menu has closed the left key shows the text given by setTextForOptMenuHide() (or
// its earlier text when none was given) and the right key its earlier text.
class ZSoftKey final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZSoftKey)

public:
    enum Key { LEFT = 0, RIGHT = 1 };
    static constexpr int BarHeight = 26;

    // text is the framework's bar style name (null on this handset); receiver is the window
    // the keys act for.
    ZSoftKey(const char *text, QWidget *parent, QObject *receiver);
    ~ZSoftKey() override;

    // priority is the framework's and has no effect here. Set while a menu is open, the text
    // is shown once the menu has closed.
    void setText(int key, const QString &text, int priority = 0);
    // The text the key shows now.
    QString text(int key) const;

    // Connects the key's click to receiver's slot, given with SLOT(...), replacing the slot an
    // earlier call connected. Private slots work too.
    void setClickedSlot(int key, QObject *receiver, const char *slot);

    // The key opens the menu; the bar does not own it.
    void setOptMenu(int key, ZOptionsMenu *menu);
    ZOptionsMenu *optMenu(int key) const;
    // The menu of either key that is open now, or null.
    ZOptionsMenu *openMenu() const;

    // The text the menu key shows again after its menu has closed.
    void setTextForOptMenuHide(const QString &text);

    // What pressing the key does: with a menu open, Select (left) or Cancel (right);
    // otherwise opens the key's menu, or emits its click.
    void click(int key);

    // The key whose half of the bar holds pos (in the bar's coordinates).
    int keyAt(const QPoint &pos) const;

    QSize sizeHint() const override;

signals:
    void leftClicked();
    void rightClicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Private;

    void menuShown(const ZOptionsMenu *menu);
    void menuHidden();

    std::unique_ptr<Private> d;
};

#endif // ZSOFTKEY_H
