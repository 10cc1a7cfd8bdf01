// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef EARLYVIDEOWINDOW_H
#define EARLYVIDEOWINDOW_H

#include <QSize>
#include <QtGlobal>

#include <memory>

struct xcb_connection_t;

// An X window for the player to draw into, made on an X connection of its own before the
// application object exists, so that the player can start while Qt is still coming up. It is
// never mapped at the top level, so no window manager ever sees it; the playback screen takes
// it in and puts it inside its video area. The window lives as long as this object.
class EarlyVideoWindow final
{
    Q_DISABLE_COPY_MOVE(EarlyVideoWindow)

public:
    // Makes the window on $DISPLAY and keeps it until take(); returns its id, 0 without a
    // display.
    static quint64 open();
    // The window open() made, handed over once; null when none waits.
    static std::unique_ptr<EarlyVideoWindow> take();

    ~EarlyVideoWindow();

    quint64 id() const { return m_window; }
    // Makes the window a child of parent (a window of the application's own X connection), at
    // its top left corner and of size pixels, and shows it.
    void placeIn(quint64 parent, QSize size);
    // Gives the window size pixels.
    void resize(QSize size);
    // Paints the whole window in its background, black.
    void clear();

private:
    EarlyVideoWindow(xcb_connection_t *connection, quint32 window);

    xcb_connection_t *m_connection;
    quint32 m_window;
};

#endif // EARLYVIDEOWINDOW_H
