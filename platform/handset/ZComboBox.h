// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZCOMBOBOX_H
#define ZCOMBOBOX_H

#include <QComboBox>

// The handset's combo box with the Qt 2 item calls. Items show as plain text.
class ZComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZComboBox)

public:
    explicit ZComboBox(QWidget *parent = nullptr, const char *name = nullptr);
    ~ZComboBox() override;

    // Inserts text at index; -1 or an index past the end appends.
    void insertItem(const QString &text, int index = -1);
    // Makes item index current; an index out of range is ignored.
    void setCurrentItem(int index);
    // Index of the current item, -1 when the box is empty.
    int currentItem() const;
    // Text of item index, or an empty string.
    QString text(int index) const;
};

#endif // ZCOMBOBOX_H
