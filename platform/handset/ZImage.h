// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZIMAGE_H
#define ZIMAGE_H

#include <QLabel>

// Shows one picture at its own size, unscaled; empty (and 0x0) until a picture is set.
class ZImage final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZImage)

public:
    // name and flags are the framework's and have no effect here.
    explicit ZImage(QWidget *parent, const char *name = nullptr, int flags = 0);
    ~ZImage() override;

    // Shows pixmap and takes its size; a null pixmap empties the image.
    void setPixmap(const QPixmap &pixmap);
};

#endif // ZIMAGE_H
