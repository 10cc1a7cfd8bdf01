// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/PngPicture.h"

#include <QImage>
#include <QImageReader>

// Decodes with the named PNG handler alone; a failed read yields a null image and pixmap.
QPixmap pngPicture(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}
