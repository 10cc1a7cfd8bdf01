// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef RES_ICON_READER_H
#define RES_ICON_READER_H

#include <QPixmap>
#include <QString>

// Reads the handset's icon resources by name ("fm_folder_small.k", "fm_audio_small.g", ...).
//
// The pictures are the project's own, shipped as the Qt resource ":/telvessa/icons/" with the
// name's stem and ".png" (the part after the last '.' is the handset's resource kind and is
// dropped). Every name gives a picture: an unknown name gets the generic media icon, and
// should even that be missing, a drawn placeholder. Pictures are cached for the whole
// process, so every reader and every list entry shares one pixmap per name.
class RES_ICON_Reader final
{
public:
    RES_ICON_Reader();
    ~RES_ICON_Reader();

    // The icon called name; `large` is the framework's size choice and has no effect here.
    QPixmap getIcon(const QString &name, bool large = false);
};

#endif // RES_ICON_READER_H
