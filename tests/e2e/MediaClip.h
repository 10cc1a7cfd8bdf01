// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MEDIACLIP_H
#define MEDIACLIP_H

#include <QString>
#include <QStringList>

// Makes file with ffmpeg from a lavfi source and the codec options; empty when it worked, else
// what ffmpeg said.
QString makeClip(const QString &file, const QString &source, const QStringList &codec);

#endif // MEDIACLIP_H
