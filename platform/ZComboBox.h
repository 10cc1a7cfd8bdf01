#ifndef ZCOMBOBOX_H
#define ZCOMBOBOX_H

#include <QComboBox>

// The handset's combo box with the Qt 2 item calls.
class ZComboBox : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZComboBox)

public:
    explicit ZComboBox(QWidget *parent = nullptr, const char *name = nullptr);
    ~ZComboBox() override;

    // Inserts text at index (-1 appends).
    void insertItem(const QString &text, int index = -1);
    void setCurrentItem(int index);
    int currentItem() const;
    QString text(int index) const;
};

#endif // ZCOMBOBOX_H
