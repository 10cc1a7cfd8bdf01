// SPDX-License-Identifier: GPL-2.0-or-later
#include "MediaClip.h"

#include <QProcess>

// Runs ffmpeg once and waits for it, with its error stream merged into its output so that one read
// gives the whole message.
QString makeClip(const QString &file, const QString &source, const QStringList &codec)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // ffmpeg applies options to the file named after them, so codec stands between source and
    // file.
    ffmpeg.start(QStringLiteral(FFMPEG_BINARY),
                 QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                             QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                             QStringLiteral("-i"), source} +
                     codec + QStringList{file});
    if (!ffmpeg.waitForFinished(120000))
        return QStringLiteral("ffmpeg did not finish");
    return ffmpeg.exitCode() == 0 ? QString() : QString::fromUtf8(ffmpeg.readAll());
}
