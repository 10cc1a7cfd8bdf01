// SPDX-License-Identifier: GPL-2.0-or-later
#include "xwatch.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <poll.h>
#include <thread>

namespace bench {

// Measures from outside, over an X connection, when a program's windows appear, are painted or
// show a given colour, and drives them with focus changes and made-up keys. watch and untilColour
// prepare their event selection first, then call launch, which returns the start time, and take
// the events from nextEvent until a result or a deadline. Both begin with forget, so that nothing
// tracked or queued from an earlier run counts. Times are nanoseconds of the monotonic clock,
// which processes on one machine share, so launch must use that clock too.
long long monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "xwatch: %s\n", what);
    std::exit(1);
}

constexpr int Grid = 24; // sampled pixels per row and per column

// A drawing shows the colour when this many pixels of its middle row, every RowStep-th, have
// it: a run at least 64 pixels wide, which no text or icon of the browser makes.
constexpr int RowStep = 4;
// 16 samples 4 pixels apart: in a row exactly 64 wide they lie at 0, 4 and so on to 60, and all
// must match.
constexpr int RowRun = 16;

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, so the screen needs that
// pixel layout. The tolerance is inclusive and holds per channel: with a wanted red of 255 and a
// tolerance of 20, 235 passes and 234 does not.
bool near(unsigned long pixel, const Colour &c)
{
    const auto off = [&](int shift, int want) {
        return std::abs(int((pixel >> shift) & 0xFF) - want) > c.tolerance;
    };
    return !off(16, c.red) && !off(8, c.green) && !off(0, c.blue);
}

} // namespace

XWatch::XWatch()
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        fail("cannot open the display of $DISPLAY");
    int error = 0, major = 0, minor = 0, base = 0;
    // m_damageEvent receives the extension's first event number, which the server assigns; the
    // event loops add XDamageNotify to it to recognise a damage event.
    if (!XDamageQueryExtension(m_display, &m_damageEvent, &error))
        fail("the display has no DAMAGE extension");
    if (!XTestQueryExtension(m_display, &base, &error, &major, &minor))
        fail("the display has no XTEST extension");
}

XWatch::~XWatch()
{
    forget();
    XCloseDisplay(m_display);
}

void XWatch::forget()
{
    // Windows of an ended program are gone with their damage objects; ignore those errors.
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    for (auto &entry : m_windows) {
        if (entry.second.damage)
            XDamageDestroy(m_display, entry.second.damage);
    }
    // Errors arrive later than the requests that cause them. Waiting for the server here makes
    // them reach the ignoring handler before the old one is put back.
    XSync(m_display, False);
    XSetErrorHandler(old);
    m_windows.clear();
    XSelectInput(m_display, DefaultRootWindow(m_display), NoEventMask);
    XSync(m_display, True); // drops what is still queued
}

// Looks at the window, then down to depth levels below it; watch passes 2. Returns the window with
// the wanted instance or class name, or 0. An empty name accepts the window as it is.
Window XWatch::withClass(Window window, const std::string &wanted, int depth)
{
    if (wanted.empty())
        return window;
    XClassHint hint{nullptr, nullptr};
    if (XGetClassHint(m_display, window, &hint)) {
        const bool match = (hint.res_name && wanted == hint.res_name) ||
                           (hint.res_class && wanted == hint.res_class);
        XFree(hint.res_name);
        XFree(hint.res_class);
        // A window that has a class but the wrong one ends the search on this branch: its children
        // are not looked at.
        return match ? window : 0;
    }
    // A window manager's frame has no class; the program's window lies inside it.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (depth <= 0 || !XQueryTree(m_display, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = withClass(children[i], wanted, depth - 1);
    XFree(children);
    return found;
}

bool XWatch::nextEvent(XEvent &event)
{
    // Events may already sit in Xlib's own queue, where poll on the connection would not see them,
    // so XPending is asked first. The wait is at most 10 ms, which lets the callers check their
    // deadlines even when nothing happens.
    if (!XPending(m_display)) {
        pollfd p{ConnectionNumber(m_display), POLLIN, 0};
        ::poll(&p, 1, 10);
        if (!XPending(m_display))
            return false;
    }
    XNextEvent(m_display, &event);
    return true;
}

Paint XWatch::watch(const std::function<long long()> &launch, const WatchOptions &options)
{
    forget();
    // A window can vanish between its event and a request about it. Xlib's default handler would
    // end the program then.
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    // The selection has to be in force at the server before the launch, or the first window could
    // be missed.
    XSync(m_display, False);
    const long long started = launch();
    const auto msSince = [started](long long t) { return double(t - started) / 1e6; };
    Paint paint;
    long long lastNs = 0;
    const long long deadline = started + options.timeoutMs * 1000000LL;
    for (;;) {
        const long long now = monotonicNs();
        // Without nonBlack, the watch ends once nothing was painted for settleMs. With 500 and a
        // last paint at 320 ms it ends near 820 ms, while lastMs stays 320. With nonBlack the
        // first lit picture ends it instead.
        if (lastNs && !options.nonBlack && now - lastNs >= options.settleMs * 1000000LL)
            break;
        if (now > deadline)
            break;
        XEvent event;
        if (!nextEvent(event))
            continue;
        // Taken before the checks below, so the time spent on reading the screen is not counted.
        const long long at = monotonicNs();
        if (event.type == CreateNotify &&
            event.xcreatewindow.parent == DefaultRootWindow(m_display)) {
            Tracked &t = m_windows[event.xcreatewindow.window];
            // Only windows created after the launch get into the map, so those already there do
            // not count when they are painted or mapped.
            t.damage = XDamageCreate(m_display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && m_windows.count(event.xmap.window)) {
            Tracked &t = m_windows[event.xmap.window];
            t.mapped = true;
            // The class is looked up at the mapping, not at the creation, when a program may not
            // have set it yet. If none matches, content is 0 and the window's damage is ignored.
            t.content = withClass(event.xmap.window, options.windowClass, 2);
        } else if (event.type == m_damageEvent + XDamageNotify) {
            const auto *d = reinterpret_cast<XDamageNotifyEvent *>(&event);
            // A damage object of this kind reports again only after its region was emptied. It is
            // therefore emptied before the checks, also for events that are then skipped.
            XDamageSubtract(m_display, d->damage, None, None);
            auto it = m_windows.find(d->drawable);
            if (it == m_windows.end() || !it->second.mapped || !it->second.content)
                continue;
            if (options.nonBlack && !showsNonBlack(it->second.content))
                continue;
            if (paint.firstMs < 0)
                paint.firstMs = msSince(at);
            paint.lastMs = msSince(at);
            paint.window = it->second.content;
            lastNs = at;
            if (options.nonBlack)
                break;
        }
    }
    // Lets errors still on their way reach the ignoring handler before the old one returns.
    XSync(m_display, False);
    XSetErrorHandler(old);
    return paint;
}

// Reads a single row of the screen, the middle one of the area: y = 40 and height = 20 give row
// 50. One row keeps the check quick enough to run for each drawing.
bool XWatch::rowShows(int x, int y, int width, int height, const Colour &colour)
{
    const int screenWidth = DisplayWidth(m_display, DefaultScreen(m_display));
    const int screenHeight = DisplayHeight(m_display, DefaultScreen(m_display));
    x = std::max(x, 0);
    width = std::min(width, screenWidth - x);
    const int row = y + height / 2;
    // Too narrow an area could never give RowRun matches. A row outside the screen would make
    // XGetImage fail with BadMatch.
    if (width < RowStep * RowRun || row < 0 || row >= screenHeight)
        return false;
    XImage *image = XGetImage(m_display, DefaultRootWindow(m_display), x, row, unsigned(width), 1,
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    int found = 0;
    for (int i = 0; i < width && found < RowRun; i += RowStep)
        found += near(XGetPixel(image, i, 0), colour) ? 1 : 0;
    XDestroyImage(image);
    return found >= RowRun;
}

// Checks the middle rows of Grid equal bands. On a screen 1080 high these are 45 apart, from row
// 22 to row 1057, so something lower than that may fall between two of them.
bool XWatch::screenShows(const Colour &colour)
{
    const int height = DisplayHeight(m_display, DefaultScreen(m_display));
    const int width = DisplayWidth(m_display, DefaultScreen(m_display));
    for (int y = 0; y < Grid; ++y) {
        if (rowShows(0, (2 * y + 1) * height / (2 * Grid), width, 1, colour))
            return true;
    }
    return false;
}

// Returns the milliseconds from launch to the first drawing whose middle row has the colour, or -1
// when none came in time.
double XWatch::untilColour(const std::function<long long()> &launch, const Colour &colour,
                           int timeoutMs)
{
    forget();
    // What the last run left on screen goes first: a player's queued frames can still be drawn
    // after it has ended.
    for (int waited = 0; screenShows(colour) && waited < 5000; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Window root = DefaultRootWindow(m_display);
    // Raw rectangles report each drawing with its area and need no subtracting, unlike the objects
    // in watch. Being on the root window, the areas are in screen coordinates, as rowShows
    // expects.
    const Damage damage = XDamageCreate(m_display, root, XDamageReportRawRectangles);
    // Drops damage from before the launch, so an old drawing cannot be taken for the new
    // program's.
    XSync(m_display, True);
    const long long started = launch();
    const long long deadline = started + timeoutMs * 1000000LL;
    double shownMs = -1;
    while (shownMs < 0 && monotonicNs() < deadline) {
        XEvent event;
        if (!nextEvent(event) || event.type != m_damageEvent + XDamageNotify)
            continue;
        const long long at = monotonicNs();
        const auto *d = reinterpret_cast<XDamageNotifyEvent *>(&event);
        if (rowShows(d->area.x, d->area.y, d->area.width, d->area.height, colour))
            shownMs = double(at - started) / 1e6;
    }
    XDamageDestroy(m_display, damage);
    XSync(m_display, True);
    return shownMs;
}

// Finds the window that the window manager lists for the process, by asking each listed window for
// its pid. Returns 0 when none shows up; the timeout counts only the sleeps, so the real wait is a
// little longer.
Window XWatch::managedWindow(long pid, int timeoutMs)
{
    const Atom clients = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    const auto property = [this](Window w, Atom name, Atom type, unsigned long *count) {
        Atom actual;
        int format;
        unsigned long after;
        unsigned char *data = nullptr;
        // 65536 is a length in units of 32 bits. A property that is not set has format 0 and so
        // ends up as null with a count of 0.
        if (XGetWindowProperty(m_display, w, name, 0, 65536, False, type, &actual, &format, count,
                               &after, &data) != Success ||
            format != 32) {
            XFree(data);
            *count = 0;
            return std::unique_ptr<unsigned char, int (*)(void *)>(nullptr, XFree);
        }
        return std::unique_ptr<unsigned char, int (*)(void *)>(data, XFree);
    };
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    Window found = 0;
    for (int waited = 0; !found && waited <= timeoutMs; waited += 20) {
        unsigned long n = 0;
        const auto list = property(DefaultRootWindow(m_display), clients, XA_WINDOW, &n);
        // Xlib hands out items of format 32 as longs, even where a long has 64 bits, so a 32-bit
        // type would read the wrong places.
        const auto *windows = reinterpret_cast<const unsigned long *>(list.get());
        // Goes from the last entry to the first, so of several windows with this pid the one
        // latest in the list wins. i is tested before it is lowered: an empty list ends at once
        // and 3 entries give 2, 1, 0.
        for (unsigned long i = n; !found && i-- > 0;) {
            unsigned long one = 0;
            const auto owner = property(Window(windows[i]), pidAtom, XA_CARDINAL, &one);
            // The count is tested first because owner is null when the window has no pid property.
            if (one == 1 && long(*reinterpret_cast<const unsigned long *>(owner.get())) == pid)
                found = Window(windows[i]);
        }
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XSetErrorHandler(old);
    return found;
}

// Asks the window manager for the focus, then polls until the window itself has it; a focused
// child window does not count. Returns false when that does not happen in time.
bool XWatch::activate(Window window, int timeoutMs)
{
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = 2; // from a pager or task bar
    message.xclient.data.l[1] = CurrentTime;
    // The request goes to the root window with both masks, as the window manager protocol wants,
    // because the manager listens there.
    XSendEvent(m_display, DefaultRootWindow(m_display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
    // Keys go to the window under the pointer when that lies inside the focused one.
    const int screen = DefaultScreen(m_display);
    XTestFakeMotionEvent(m_display, screen, DisplayWidth(m_display, screen) - 1,
                         DisplayHeight(m_display, screen) - 1, CurrentTime);
    XSync(m_display, False);
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focused, &revert);
        if (focused == window)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Sets the focus directly, without asking the window manager or checking the outcome. The window
// has to be viewable, or the server answers with BadMatch.
void XWatch::focus(Window window)
{
    XRaiseWindow(m_display, window);
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
}

// The key goes to whatever has the focus, as from a real keyboard, so activate or focus must come
// first. Returns the time just before the release is sent, not the time of the press.
long long XWatch::pressAndRelease(Window window, const char *keysym, int pressToReleaseMs)
{
    (void)window;
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(keysym));
    if (!code)
        fail("no key code for the key");
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    // Sends the press now; left in the buffer, it would go out together with the release and the
    // pause between them would be lost.
    XSync(m_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(pressToReleaseMs));
    const long long at = monotonicNs();
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XFlush(m_display);
    return at;
}

// Returns 24 by 24 samples of 3 bytes, 1728 in all, or an empty string when nothing of the window
// can be read.
std::string XWatch::snapshot(Window window)
{
    // Read from the screen: what the user sees of the window, and no BadMatch for a window
    // that reaches past the screen's edge.
    XWindowAttributes attrs;
    const Window root = DefaultRootWindow(m_display);
    int x = 0, y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(m_display, window, &attrs) ||
        !XTranslateCoordinates(m_display, window, root, 0, 0, &x, &y, &child))
        return {};
    const int screen = DefaultScreen(m_display);
    const int left = std::max(x, 0), top = std::max(y, 0);
    // Clips to the screen on both sides: x = -50 with a width of 400 gives left 0 and width 350. A
    // window wholly outside gives 0 or less.
    const int width = std::min(x + attrs.width, DisplayWidth(m_display, screen)) - left;
    const int height = std::min(y + attrs.height, DisplayHeight(m_display, screen)) - top;
    if (width <= 0 || height <= 0)
        return {};
    XImage *image = XGetImage(m_display, root, left, top, unsigned(width), unsigned(height),
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::string samples;
    for (int row = 0; row < Grid; ++row) {
        for (int column = 0; column < Grid; ++column) {
            // Samples the middle of each grid cell: a width of 480 gives columns 10, 30 and so on
            // to 470, never the edge itself.
            const unsigned long pixel = XGetPixel(image, (2 * column + 1) * width / (2 * Grid),
                                                  (2 * row + 1) * height / (2 * Grid));
            // Keeps the three low bytes on a little-endian machine, which hold the colour, and
            // leaves out the fourth, which is padding.
            samples.append(reinterpret_cast<const char *>(&pixel), 3);
        }
    }
    XDestroyImage(image);
    return samples;
}

// One channel of one sample above 40 is enough. An empty snapshot counts as black.
bool XWatch::showsNonBlack(Window window)
{
    const std::string samples = snapshot(window);
    for (const char c : samples) {
        // Not quite black: video black is 16 in limited range, and dithering adds a little.
        if (static_cast<unsigned char>(c) > 40)
            return true;
    }
    return false;
}

// The share of samples that differ at all from the earlier snapshot, without tolerance: 144 of 576
// give 0.25.
double XWatch::changedShare(Window window, const std::string &before)
{
    const std::string now = snapshot(window);
    // Without two snapshots to compare, the window counts as wholly changed.
    if (now.size() != before.size() || now.empty())
        return 1.0;
    int changed = 0;
    for (size_t i = 0; i + 2 < now.size(); i += 3) {
        if (now.compare(i, 3, before, i, 3) != 0)
            ++changed;
    }
    return double(changed) / double(now.size() / 3);
}

} // namespace bench
