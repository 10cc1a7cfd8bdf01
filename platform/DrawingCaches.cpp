// SPDX-License-Identifier: GPL-2.0-or-later
#include "DrawingCaches.h"

#include <QThreadPool>
#include <QtGui/private/qfont_p.h>

namespace DrawingCaches {

void limitHelperThreads()
{
    // The raster engine splits its large fills over the global pool; nothing else of ours
    // runs there.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

void release()
{
    // The same clear the font database makes when the set of fonts changes; fonts still in
    // use keep their engines by reference.
    QFontCache::instance()->clear();
    // Idle pool threads would otherwise live on for half a minute. Only idle ones are waited
    // for: the fills that used them are done.
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace DrawingCaches
