// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef FILEICONS_H
#define FILEICONS_H

#include <QString>

// The audio and video patterns that choose the file icons, as the settings give them.
struct FileIcons
{
    QString audio;
    QString video;
};

#endif // FILEICONS_H
