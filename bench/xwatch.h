// SPDX-License-Identifier: GPL-2.0-or-later
// Watching an X display from outside the program under test: when a new top-level window is
// mapped and painted, what its pixels show, and key releases sent through XTEST.
#ifndef BENCH_XWATCH_H
#define BENCH_XWATCH_H

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <string>

namespace bench {

long long monotonicNs();

// What to wait for after a launch.
struct WatchOptions
{
    // Only windows whose WM_CLASS class or instance is this (empty: any top-level window).
    std::string windowClass;
    // Done at the first paint that leaves a pixel that is not black; otherwise done once the
    // painted window has been quiet for settleMs.
    bool nonBlack = false;
    int settleMs = 500;
    int timeoutMs = 60000;
};

// A colour as the screen shows it, each channel within tolerance.
struct Colour
{
    int red = 0, green = 0, blue = 0;
    int tolerance = 40;
};

// Times, in ms from the launch, of the first and of the last paint before the window settled
// (or of the first non-black paint); window is the painted window (inside a window manager's
// frame when a class was asked for), 0 when nothing was seen.
struct Paint
{
    double firstMs = -1;
    double lastMs = -1;
    Window window = 0;
};

class XWatch
{
public:
    // Opens the display of $DISPLAY; exits with a message when it or an extension is missing.
    XWatch();
    ~XWatch();
    XWatch(const XWatch &) = delete;
    XWatch &operator=(const XWatch &) = delete;

    // Starts watching the root window's children, calls launch (which starts the program and
    // returns the CLOCK_MONOTONIC time it was started at) and waits as the options say.
    Paint watch(const std::function<long long()> &launch, const WatchOptions &options);

    // Watches the whole screen (DAMAGE on the root window reports drawing into every window)
    // and calls launch; returns the ms from the time launch returns to the first drawing
    // whose area shows a run of the colour across its middle row, or -1 after timeoutMs.
    // First waits until no part of the screen shows the colour.
    double untilColour(const std::function<long long()> &launch, const Colour &colour,
                       int timeoutMs);

    // The newest top-level window that the window manager lists (_NET_CLIENT_LIST) for
    // process pid; 0 when there is none within timeoutMs.
    Window managedWindow(long pid, int timeoutMs);
    // Asks the window manager to activate the window, as a task bar does, moves the pointer
    // out of the way and waits until the window has the keyboard focus; false when it did not
    // get it within timeoutMs.
    bool activate(Window window, int timeoutMs);

    // Gives the keyboard focus to the window and sends one press and release of the key.
    // Returns the time just before the release was sent.
    long long pressAndRelease(Window window, const char *keysym, int pressToReleaseMs);
    void focus(Window window);

    // True when some pixel of the window, sampled on a grid, is not black.
    bool showsNonBlack(Window window);
    // The share of sampled pixels that differ between the window now and the given snapshot.
    std::string snapshot(Window window);
    double changedShare(Window window, const std::string &before);

private:
    struct Tracked
    {
        unsigned long damage = 0;
        bool mapped = false;
        Window content = 0; // the window of the wanted class: the tracked one or inside it
    };
    // The window, or the first of its children up to depth levels down, whose class is
    // wanted; 0 when none is.
    Window withClass(Window window, const std::string &wanted, int depth);
    // The next event, waiting for one up to 10 ms; false when none came.
    bool nextEvent(XEvent &event);
    // True when the middle row of the area of the root window shows a run of the colour.
    bool rowShows(int x, int y, int width, int height, const Colour &colour);
    bool screenShows(const Colour &colour);
    void forget();

    Display *m_display = nullptr;
    int m_damageEvent = 0;
    std::map<Window, Tracked> m_windows;
};

} // namespace bench

#endif // BENCH_XWATCH_H
