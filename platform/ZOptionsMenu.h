#ifndef ZOPTIONSMENU_H
#define ZOPTIONSMENU_H

#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

// The options menu a soft key opens: a list of entries, each with a text, an optional picture
// and an optional check mark, popped up over the content of its handset screen. Up and Down
// move, Return activates, Escape or F2 closes it. Texts are plain text.
class ZOptionsMenu : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZOptionsMenu)

public:
    ZOptionsMenu(const QRect &rect, QWidget *parent, const char *name, int flags, int clsId);
    ~ZOptionsMenu() override;

    // Inserts an entry at index (-1 appends) and returns its id. The picture is copied; a null
    // pointer or a null picture gives an entry without one. subMenu is not supported and
    // ignored; the three trailing flags are the framework's and have no effect here.
    int insertItem(const QString &text, ZOptionsMenu *subMenu, const QPixmap *pixmap,
                   bool enabled, int id, int index, bool flag1, bool flag2, bool flag3);

    // Connects the entry's activation to receiver's slot, given with SLOT(...).
    bool connectItem(int id, QObject *receiver, const char *member);

    void setItemChecked(int id, bool checked);
    bool isItemChecked(int id) const;

    int count() const;
    QString text(int id) const;
    bool hasPixmap(int id) const;
    // Id of the highlighted entry, -1 without one.
    int currentId() const;

    // Pops the menu up over its window, the first entry highlighted; hide() closes it.
    void popup();
    // Activates an entry as Return on it would: closes the menu and calls its slot.
    void activateItem(int id);

signals:
    void activated(int id);
    void aboutToShow();
    void aboutToHide();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    struct Private;
    Private *d;
};

#endif // ZOPTIONSMENU_H
