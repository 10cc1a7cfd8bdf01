// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZImage.h"

// Sizes a label to its picture, and to 0x0 while there is none.
ZImage::ZImage(QWidget *parent, const char *name, int flags) : QLabel(parent)
{
    Q_UNUSED(flags);
    if (name)
        setObjectName(QString::fromLatin1(name));
    setTextFormat(Qt::PlainText);
    resize(0, 0);
}

ZImage::~ZImage() = default;

void ZImage::setPixmap(const QPixmap &pixmap)
{
    if (pixmap.isNull()) {
        clear();
        resize(0, 0);
        return;
    }
    QLabel::setPixmap(pixmap);
    // The logical size: 40x40 pixels at a device pixel ratio of 2 give 20x20.
    resize(pixmap.deviceIndependentSize().toSize());
}
