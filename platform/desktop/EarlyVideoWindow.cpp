// SPDX-License-Identifier: GPL-2.0-or-later
#include "desktop/EarlyVideoWindow.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

std::unique_ptr<EarlyVideoWindow> waiting;

// The application's X connection: requests about our window that go on it come after Qt's own
// (the parent's creation), which a request on another connection might overtake.
xcb_connection_t *applicationConnection(xcb_connection_t *fallback)
{
    if (auto *x11 =
            qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        return x11->connection();
    return fallback;
}

} // namespace

EarlyVideoWindow::EarlyVideoWindow(xcb_connection_t *connection, quint32 window)
    : m_connection(connection), m_window(window)
{
}

EarlyVideoWindow::~EarlyVideoWindow()
{
    // What the application asked about the window is done before it goes: one round trip on
    // its connection, else a late request would meet a window that no longer exists.
    xcb_connection_t *application = applicationConnection(m_connection);
    if (application != m_connection)
        std::free(
            xcb_get_input_focus_reply(application, xcb_get_input_focus(application), nullptr));
    xcb_destroy_window(m_connection, m_window);
    xcb_disconnect(m_connection);
}

quint64 EarlyVideoWindow::open()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return 0;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return 0;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return 0;
    }
    const xcb_screen_t *screen = screens.data;
    const quint32 window = xcb_generate_id(connection);
    // Black where the player does not draw; the server paints it on every exposure.
    const quint32 values[] = {screen->black_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 640, 480, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    xcb_flush(connection);
    waiting.reset(new EarlyVideoWindow(connection, window));
    return window;
}

std::unique_ptr<EarlyVideoWindow> EarlyVideoWindow::take()
{
    return std::move(waiting);
}

void EarlyVideoWindow::placeIn(quint64 parent, QSize size)
{
    xcb_connection_t *connection = applicationConnection(m_connection);
    xcb_reparent_window(connection, m_window, xcb_window_t(parent), 0, 0);
    resize(size);
    xcb_map_window(connection, m_window);
    xcb_flush(connection);
}

void EarlyVideoWindow::resize(QSize size)
{
    xcb_connection_t *connection = applicationConnection(m_connection);
    const quint32 values[] = {quint32(qMax(1, size.width())), quint32(qMax(1, size.height()))};
    xcb_configure_window(connection, m_window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_flush(connection);
}

void EarlyVideoWindow::clear()
{
    xcb_connection_t *connection = applicationConnection(m_connection);
    xcb_clear_area(connection, 0, m_window, 0, 0, 0, 0);
    xcb_flush(connection);
}
