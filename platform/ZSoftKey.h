#ifndef ZSOFTKEY_H
#define ZSOFTKEY_H

#include <QString>
#include <QWidget>

class ZOptionsMenu;
class QPushButton;

// The soft-key bar at the bottom of a handset screen: a left key (0) and a right key (1).
// A key either calls a slot when clicked or opens an options menu. Texts are plain text.
class ZSoftKey : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZSoftKey)

public:
    enum Key { LEFT = 0, RIGHT = 1 };

    // text is the framework's bar style name (null on this handset); receiver is the window
    // the keys act for.
    ZSoftKey(const char *text, QWidget *parent, QObject *receiver);
    ~ZSoftKey() override;

    void setText(int key, const QString &text, int priority = 0);
    QString text(int key) const;

    // Connects the key's click to receiver's slot, given with SLOT(...).
    void setClickedSlot(int key, QObject *receiver, const char *slot);

    // The key opens (and closes) the menu; the bar does not own it.
    void setOptMenu(int key, ZOptionsMenu *menu);
    ZOptionsMenu *optMenu(int key) const;

    // The text the menu key shows again after its menu has closed.
    void setTextForOptMenuHide(const QString &text);

    // What pressing the key does: opens its menu, or emits its click.
    void click(int key);

signals:
    void leftClicked();
    void rightClicked();

private:
    struct Private;
    Private *d;
};

#endif // ZSOFTKEY_H
