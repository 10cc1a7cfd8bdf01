// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/DrawingCaches.h"

#include <QFontDatabase>
#include <QString>
#include <QThreadPool>

namespace {
// Installed with the program (the player's menu draws with it too).
constexpr char InstalledFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
} // namespace

namespace DrawingCaches {

void limitHelperThreads()
{
    // The raster engine splits its large fills over the global pool; nothing else of ours
    // runs there.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

void release()
{
    // Qt drops its loaded font engines whenever the set of application fonts changes: adding
    // one font and removing it again asks for that through public calls. Fonts still in use
    // keep their engines by reference.
    const int font = QFontDatabase::addApplicationFont(QLatin1String(InstalledFont));
    if (font >= 0)
        QFontDatabase::removeApplicationFont(font);
    // Idle pool threads would otherwise live on for half a minute. Only idle ones are waited
    // for: the fills that used them are done.
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace DrawingCaches
