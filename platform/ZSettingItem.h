#ifndef ZSETTINGITEM_H
#define ZSETTINGITEM_H

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVector>

class ZListBox;

// One entry of a ZListBox: pictures and texts in numbered slots, drawn by the list's layout
// string ("%I%M": the picture of slot 0, then the text of sub-item 1). An item belongs to the
// list it has been inserted into. It is plain data, not a widget, so that long lists stay cheap.
class ZSettingItem
{
public:
    ZSettingItem(ZListBox *container, const QString &layout);
    ~ZSettingItem();

    void setPixmap(int index, const QPixmap &pixmap);
    QPixmap pixmap(int index) const;

    // Appends a text to sub-item index; several calls add lines.
    void appendSubItem(int index, const QString &text, bool highlighted = false);
    // Line `line` of sub-item index, or an empty string.
    QString getSubItemText(int index, int line, bool highlighted = false) const;

    ZListBox *listBox() const { return m_container; }

private:
    friend class ZListBox;
    ZListBox *m_container;
    QString m_layout;
    QVector<QPixmap> m_pixmaps;
    QVector<QStringList> m_subItems;
};

#endif // ZSETTINGITEM_H
