// SPDX-License-Identifier: GPL-2.0-or-later
#include "xwatch.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <poll.h>
#include <thread>

namespace bench {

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

} // namespace

XWatch::XWatch()
{
    m_display = XOpenDisplay(nullptr);
    if (!m_display)
        fail("cannot open the display of $DISPLAY");
    int error = 0, major = 0, minor = 0, base = 0;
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
    XSync(m_display, False);
    XSetErrorHandler(old);
    m_windows.clear();
    XSelectInput(m_display, DefaultRootWindow(m_display), NoEventMask);
    XSync(m_display, True); // drops what is still queued
}

bool XWatch::classMatches(Window window, const std::string &wanted)
{
    if (wanted.empty())
        return true;
    XClassHint hint{nullptr, nullptr};
    if (!XGetClassHint(m_display, window, &hint))
        return false;
    const bool match =
        (hint.res_name && wanted == hint.res_name) || (hint.res_class && wanted == hint.res_class);
    XFree(hint.res_name);
    XFree(hint.res_class);
    return match;
}

Paint XWatch::watch(const std::function<long long()> &launch, const WatchOptions &options)
{
    forget();
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
    XSync(m_display, False);
    const long long started = launch();
    const auto msSince = [started](long long t) { return double(t - started) / 1e6; };
    Paint paint;
    long long lastNs = 0;
    const long long deadline = started + options.timeoutMs * 1000000LL;
    for (;;) {
        const long long now = monotonicNs();
        if (lastNs && !options.nonBlack && now - lastNs >= options.settleMs * 1000000LL)
            break;
        if (now > deadline)
            break;
        if (!XPending(m_display)) {
            pollfd p{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&p, 1, 10);
            continue;
        }
        XEvent event;
        XNextEvent(m_display, &event);
        const long long at = monotonicNs();
        if (event.type == CreateNotify &&
            event.xcreatewindow.parent == DefaultRootWindow(m_display)) {
            Tracked &t = m_windows[event.xcreatewindow.window];
            t.damage = XDamageCreate(m_display, event.xcreatewindow.window, XDamageReportNonEmpty);
        } else if (event.type == MapNotify && m_windows.count(event.xmap.window)) {
            Tracked &t = m_windows[event.xmap.window];
            t.mapped = true;
            t.accepted = classMatches(event.xmap.window, options.windowClass);
        } else if (event.type == m_damageEvent + XDamageNotify) {
            const auto *d = reinterpret_cast<XDamageNotifyEvent *>(&event);
            XDamageSubtract(m_display, d->damage, None, None);
            auto it = m_windows.find(d->drawable);
            if (it == m_windows.end() || !it->second.mapped || !it->second.accepted)
                continue;
            if (options.nonBlack && !showsNonBlack(d->drawable))
                continue;
            if (paint.firstMs < 0)
                paint.firstMs = msSince(at);
            paint.lastMs = msSince(at);
            paint.window = d->drawable;
            lastNs = at;
            if (options.nonBlack)
                break;
        }
    }
    XSync(m_display, False);
    XSetErrorHandler(old);
    return paint;
}

void XWatch::focus(Window window)
{
    XRaiseWindow(m_display, window);
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    XSync(m_display, False);
}

long long XWatch::pressAndRelease(Window window, const char *keysym, int pressToReleaseMs)
{
    (void)window;
    const KeyCode code = XKeysymToKeycode(m_display, XStringToKeysym(keysym));
    if (!code)
        fail("no key code for the key");
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XSync(m_display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(pressToReleaseMs));
    const long long at = monotonicNs();
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    XFlush(m_display);
    return at;
}

std::string XWatch::snapshot(Window window)
{
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(m_display, window, &attrs) || attrs.width <= 0)
        return {};
    XErrorHandler old = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XImage *image = XGetImage(m_display, window, 0, 0, unsigned(attrs.width),
                              unsigned(attrs.height), AllPlanes, ZPixmap);
    XSetErrorHandler(old);
    if (!image)
        return {};
    std::string samples;
    for (int y = 0; y < Grid; ++y) {
        for (int x = 0; x < Grid; ++x) {
            const unsigned long pixel = XGetPixel(image, (2 * x + 1) * attrs.width / (2 * Grid),
                                                  (2 * y + 1) * attrs.height / (2 * Grid));
            samples.append(reinterpret_cast<const char *>(&pixel), 3);
        }
    }
    XDestroyImage(image);
    return samples;
}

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

double XWatch::changedShare(Window window, const std::string &before)
{
    const std::string now = snapshot(window);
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
