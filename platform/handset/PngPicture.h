// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef PNGPICTURE_H
#define PNGPICTURE_H

#include <QPixmap>
#include <QString>

// The PNG picture in file path (a resource path too), or a null pixmap when it cannot be read
// as a PNG. Read as PNG only: asking what format a file is in would load every image format
// plugin there is, and each would stay loaded for the rest of the run.
QPixmap pngPicture(const QString &path);

#endif // PNGPICTURE_H
