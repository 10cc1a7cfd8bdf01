// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZComboBox.h"

// Maps the Qt 2 item calls onto QComboBox, changing how out-of-range indexes are treated.
ZComboBox::ZComboBox(QWidget *parent, const char *name) : QComboBox(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

ZComboBox::~ZComboBox() = default;

void ZComboBox::insertItem(const QString &text, int index)
{
    // QComboBox prepends for negative indexes; here -1 means "at the end".
    QComboBox::insertItem(index < 0 ? count() : index, text);
}

void ZComboBox::setCurrentItem(int index)
{
    // QComboBox would clear the selection for -1; the check leaves the current item as it was.
    if (index >= 0 && index < count())
        setCurrentIndex(index);
}

int ZComboBox::currentItem() const
{
    return currentIndex();
}

QString ZComboBox::text(int index) const
{
    return itemText(index);
}
