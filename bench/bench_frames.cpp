// SPDX-License-Identifier: GPL-2.0-or-later
// The first video frame as the user sees it: the time from a launch (or from the release of
// the key that picks the file in the browser) to the first drawing on the X display of
// $DISPLAY that shows the clip's colour, found through DAMAGE on the root window and read back
// from the screen. The same detector for every side, in both modes, all sides interleaved:
// - korvani FILE against mplayer FILE, in each mode (desktop: the video in our window);
// - where the time goes: the player as korvani starts it (its arguments and HOME, read from
//   the running player; in desktop mode without -wid, in a window of its own), the player's
//   exec after our start (a fake player's stamp), a minimal Qt window's first paint;
// - a file picked in the browser (Return released through XTEST) against korvani FILE;
// - desktop: a file that starts where it was left (its position in the user's state file)
//   against the same file from its start;
// - korvani without a file, in each mode, to its browser mapped and painted, against a minimal
//   Qt window's (the last paint before the window has been quiet for 500 ms).
//
// Usage: bench_frames ROOT CLIP [--reps N]
//   ROOT: an installed tree; CLIP: a clip of one colour, magenta (255, 0, 255), without sound.
// Prints tab-separated rows: row, measure, value, baseline, ratio, goal, verdict.
#include "session.h"
#include "xwatch.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace bench;

namespace {

const Colour Magenta{255, 0, 255, 48};
constexpr int Patience = 30000;

// ms from the launch to the clip's colour on screen. With pipeInput the child reads a pipe held
// open until it ends, as the player under korvani does.
double toColour(XWatch &x, const Session &s, const std::vector<std::string> &args,
                const std::vector<std::string> &env, bool pipeInput)
{
    int fds[2] = {-1, -1};
    if (pipeInput && ::pipe2(fds, O_CLOEXEC) != 0)
        fail("cannot make a pipe");
    Child c;
    const double shown = x.untilColour(
        [&] {
            c = spawn(s, args, s.tmp, env, fds[0]);
            return c.startNs;
        },
        Magenta, Patience);
    end(c);
    for (const int fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
    if (shown < 0)
        fail("no video frame on screen from " + args[0]);
    return shown;
}

// ms from the release of Return on the browser of folder, whose one entry is the clip, to the
// clip's colour on screen.
double pickToColour(XWatch &x, const Session &s, Mode mode, const fs::path &folder)
{
    Child c;
    const Paint browser = x.watch(
        [&] {
            c = spawn(s, {s.korvani(mode), "-d", folder.string()}, s.tmp);
            return c.startNs;
        },
        {});
    const Window window = browser.window ? x.managedWindow(c.pid, Patience) : 0;
    if (!window || !x.activate(window, 5000))
        fail(std::string("no browser window to pick in, ") + modeName(mode) + " mode");
    x.pressAndRelease(window, "End", 5);
    sleepMs(100);
    const double shown =
        x.untilColour([&] { return x.pressAndRelease(window, "Return", 5); }, Magenta, Patience);
    end(c);
    if (shown < 0)
        fail(std::string("no video frame after the pick, ") + modeName(mode) + " mode");
    return shown;
}

// A state folder whose positions file says that clip was left at seconds: korvani starts it
// there. Written before each run, since a stop within the first seconds forgets the position.
std::string leftAt(const Session &s, const fs::path &clip, double seconds)
{
    const fs::path folder = s.tmp / "state";
    fs::create_directories(folder / "telvessa");
    std::string path;
    for (const unsigned char c : clip.string()) {
        if (std::isalnum(c) || std::strchr("-._~/", c)) {
            path += char(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            path += hex;
        }
    }
    std::FILE *f = std::fopen((folder / "telvessa/positions").c_str(), "w");
    if (!f)
        fail("cannot write the positions file");
    std::fprintf(f, "telvessa-positions 1\n%g %s\n", seconds, path.c_str());
    std::fclose(f);
    return "XDG_STATE_HOME=" + folder.string();
}

// ms from the launch to the last paint before the new top-level window settled.
double toSettledWindow(XWatch &x, const Session &s, const std::vector<std::string> &args)
{
    Child c;
    const Paint p = x.watch(
        [&] {
            c = spawn(s, args, s.tmp);
            return c.startNs;
        },
        {});
    end(c);
    if (p.lastMs < 0)
        fail("no painted window from " + args[0]);
    return p.lastMs;
}

// ms from the launch of korvani FILE to the fake player's exec.
double toPlayerExec(const Session &s, Mode mode, const fs::path &clip)
{
    fs::remove(s.stamp);
    const Child c = spawn(s, {s.korvani(mode), "-p", BENCH_FAKEPLAYER, clip.string()}, s.tmp);
    const long long t = waitStamp(s, c);
    end(c);
    return double(t - c.startNs) / 1e6;
}

// ms from the launch of the minimal Qt window to its first paint, as it stamps it.
double minimalFirstPaint(const Session &s)
{
    fs::remove(s.stamp);
    const Child c = spawn(s, {BENCH_MINIMAL}, s.tmp);
    const long long t = waitStamp(s, c);
    end(c);
    return double(t - c.startNs) / 1e6;
}

// The player as korvani starts it in this mode, read from a run with the real player; in
// desktop mode without -wid, so that it opens a window of its own.
Started asKorvaniStartsIt(const Session &s, Mode mode, const fs::path &clip)
{
    const Child c = spawn(s, {s.korvani(mode), clip.string()}, s.tmp);
    Started p = playerOf(c, Patience);
    end(c);
    if (p.args.empty())
        fail(std::string("no player from korvani FILE, ") + modeName(mode) + " mode");
    p.args[0] = "/usr/bin/mplayer"; // the installed bin/mplayer links to it
    for (size_t i = 1; i + 1 < p.args.size(); ++i) {
        if (p.args[i] == "-wid")
            p.args.erase(p.args.begin() + long(i), p.args.begin() + long(i) + 2);
    }
    std::fprintf(stderr, "%s mode: the player as korvani starts it, HOME=%s:", modeName(mode),
                 p.home.c_str());
    for (const std::string &a : p.args)
        std::fprintf(stderr, " %s", a.c_str());
    std::fprintf(stderr, "\n");
    return p;
}

std::vector<Row> frameRows(XWatch &x, const Session &s, const fs::path &clip, int reps)
{
    const fs::path folder = s.tmp / "pick";
    fs::create_directories(folder);
    fs::copy_file(clip, folder / clip.filename(), fs::copy_options::overwrite_existing);
    const std::string file = clip.string();
    const Started handset = asKorvaniStartsIt(s, Mode::Handset, clip);
    const Started desktop = asKorvaniStartsIt(s, Mode::Desktop, clip);
    const std::string home = "HOME=" + s.home.string();
    {
        // The resumed side must really start part-way.
        const Child c = spawn(s, {s.korvani(Mode::Desktop), file}, s.tmp, {leftAt(s, clip, 5)});
        const Started p = playerOf(c, Patience);
        end(c);
        if (std::find(p.args.begin(), p.args.end(), "-ss") == p.args.end())
            fail("korvani FILE did not resume the file left at 0:05");
    }
    enum Side {
        KorvaniH,
        AsStartedH,
        AsStartedUserHomeH,
        KorvaniD,
        AsStartedOwnWindowD,
        Plain,
        ExecH,
        ExecD,
        Minimal,
        PickH,
        PickD,
        ResumedD,
        BrowserH,
        BrowserD,
        MinimalShown,
        Sides
    };
    const std::function<double()> sides[Sides] = {
        [&] {
            return toColour(x, s, {s.korvani(Mode::Handset), file}, {}, false);
        },
        [&] { return toColour(x, s, handset.args, {"HOME=" + handset.home}, true); },
        [&] { return toColour(x, s, handset.args, {home}, true); },
        [&] {
            return toColour(x, s, {s.korvani(Mode::Desktop), file}, {}, false);
        },
        [&] { return toColour(x, s, desktop.args, {"HOME=" + desktop.home}, true); },
        [&] {
            return toColour(x, s, {"/usr/bin/mplayer", file}, {}, false);
        },
        [&] { return toPlayerExec(s, Mode::Handset, clip); },
        [&] { return toPlayerExec(s, Mode::Desktop, clip); },
        [&] { return minimalFirstPaint(s); },
        [&] { return pickToColour(x, s, Mode::Handset, folder); },
        [&] { return pickToColour(x, s, Mode::Desktop, folder); },
        [&] {
            return toColour(x, s, {s.korvani(Mode::Desktop), file}, {leftAt(s, clip, 5)}, false);
        },
        [&] { return toSettledWindow(x, s, {s.korvani(Mode::Handset)}); },
        [&] { return toSettledWindow(x, s, {s.korvani(Mode::Desktop)}); },
        [&] {
            return toSettledWindow(x, s, {BENCH_MINIMAL, "--stay"});
        },
    };
    std::vector<double> t[Sides];
    for (const auto &side : sides) // warm-up: programs, player and clip into the page cache
        side();
    for (int i = 0; i < reps; ++i) {
        // Interleaved, each round starting at another side, so that all see the same load.
        for (int k = 0; k < Sides; ++k) {
            const int at = (k + i) % Sides;
            t[at].push_back(sides[at]());
        }
    }
    double m[Sides];
    const char *names[Sides] = {"korvani H",    "as started H", "user HOME H",  "korvani D",
                                "own window D", "plain",        "exec H",       "exec D",
                                "minimal",      "pick H",       "pick D",       "resumed D",
                                "browser H",    "browser D",    "minimal shown"};
    for (int k = 0; k < Sides; ++k) {
        m[k] = median(t[k]);
        std::fprintf(stderr, "  %-13s median %6.1f:", names[k], m[k]);
        for (const double v : t[k])
            std::fprintf(stderr, " %.0f", v);
        std::fprintf(stderr, "\n");
    }
    struct PerMode
    {
        Mode mode;
        int korvani, asStarted, exec, pick;
        const char *asStartedIs;
    };
    const PerMode modes[] = {
        {Mode::Handset, KorvaniH, AsStartedH, ExecH, PickH, "its arguments and HOME"},
        {Mode::Desktop, KorvaniD, AsStartedOwnWindowD, ExecD, PickD, "its arguments, own window"},
    };
    std::vector<Row> rows;
    for (const PerMode &p : modes) {
        const bool isHandset = p.mode == Mode::Handset;
        const std::string asStarted =
            std::string("the player as korvani starts it (") + p.asStartedIs + ")";
        // The desktop's player starts before Qt's application object, into a window of ours,
        // so that Qt's start overlaps the player's.
        rows.push_back(timeRow(
            std::string("First frame, ") + modeName(p.mode) + ": korvani FILE vs mplayer FILE",
            m[p.korvani], m[Plain], isHandset ? "<= 1.05x" : "<= 1.0x", isHandset ? 1.05 : 1.0));
        rows.push_back(
            timeRow("  " + asStarted + " vs mplayer FILE", m[p.asStarted], m[Plain], "-", 0));
        if (isHandset) {
            rows.push_back(timeRow("  the same with the user's HOME (no program settings)",
                                   m[AsStartedUserHomeH], m[Plain], "-", 0));
        }
        rows.push_back(
            timeRow("  korvani FILE vs " + asStarted, m[p.korvani], m[p.asStarted], "-", 0));
        // The desktop mode shows its window first, to give the player its id.
        rows.push_back(timeRow("  korvani FILE to player exec vs minimal window's first paint",
                               m[p.exec], m[Minimal], isHandset ? "<= 1.3x" : "-",
                               isHandset ? 1.3 : 0));
        rows.push_back(timeRow("  korvani FILE to player exec vs mplayer FILE's first frame",
                               m[p.exec], m[Plain], "-", 0));
        rows.push_back(timeRow(std::string("Pick, ") + modeName(p.mode) +
                                   ": Return released to first frame vs korvani FILE",
                               m[p.pick], m[p.korvani], "<= 1.1x", 1.1));
    }
    rows.push_back(timeRow("Resumed start, desktop: korvani FILE left at 0:05 vs from its start",
                           m[ResumedD], m[KorvaniD], "<= 1.1x", 1.1));
    // Each browser lists its mode's start folder: the desktop's is the one its last pick was
    // made in (the pick rows' folder of one clip), the handset's is the memory card's, absent
    // here. The minimal window lists nothing and reads no settings.
    for (const auto &[mode, side] : {std::pair{Mode::Handset, BrowserH}, {Mode::Desktop, BrowserD}})
        rows.push_back(timeRow(std::string("No-file start, ") + modeName(mode) +
                                   ": korvani to browser painted vs minimal window's",
                               m[side], m[MinimalShown], "-", 0));
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        fail("usage: bench_frames ROOT CLIP [--reps N]");
    const fs::path root = fs::absolute(argv[1]);
    const fs::path clip = fs::absolute(argv[2]);
    // A first frame comes 20 ms earlier or later from one run to the next (the player's own
    // start), so the medians take many runs.
    int reps = 15;
    if (argc > 4 && std::strcmp(argv[3], "--reps") == 0)
        reps = std::atoi(argv[4]);
    const Session s = makeSession(root, BENCH_STANDINS);
    XWatch x;
    const std::vector<Row> rows = frameRows(x, s, clip, reps);
    removeSession(s);
    printRows(rows);
    return 0;
}
