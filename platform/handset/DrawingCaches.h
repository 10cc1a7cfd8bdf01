// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef DRAWINGCACHES_H
#define DRAWINGCACHES_H

// What drawing windows leaves behind in the process, kept small: the program draws one small
// screen at a time and then spends long stretches in a playback with nothing to draw.
namespace DrawingCaches {

// Lets the raster engine spread a large fill over one helper thread at most, for the rest of
// the run. On a screen this size more threads gain nothing, and each one started leaves a
// stack and a malloc arena behind once it has ended.
void limitHelperThreads();

// Drops the loaded font engines with their glyph caches (and so the font files and the
// FreeType faces they hold open) and the idle helper threads of large fills. Both come back
// on their own the next time something is drawn. Call it from the GUI thread with no painter
// active.
void release();

} // namespace DrawingCaches

#endif // DRAWINGCACHES_H
