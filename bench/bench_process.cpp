// SPDX-License-Identifier: GPL-2.0-or-later
// The installed korvani measured from outside, as a user meets it, on the X display of $DISPLAY
// (Xvfb with a window manager), each figure against a baseline taken in the same run:
// - keys, in each mode: an XTEST key release to the byte read by a recording player, through
//   korvani and through a minimal Qt window that writes to a pipe;
// - the first key after a pick (desktop mode): the same latency for a key sent 70 ms after the
//   last entry of a folder of 1,000,000 entries, a file, was picked in the browser, against
//   the same after a pick in a folder of one file;
// - memory, in each mode: korvani's resident set while a player plays on, after a file was
//   picked in a folder of 1,000,000 entries, against korvani FILE;
// - visible browser (handset mode): launch of "korvani -d DIR" to the browser mapped and
//   painted (the last paint before the window settles), against one small Qt program that
//   lists DIR with the floor lister and paints the names (bench_listpaint); also with DIR as
//   the working folder.
// Keys go to the window that the window manager lists for the process, activated as a task
// bar does.
//
// Usage: bench_process ROOT FOLDERS CLIP [--reps N] [--keys N] [--only ROWS]
//        [--desktop-key KEYSYM]
//   ROOT: an installed tree; FOLDERS: holds entries-N for 10,000, 100,000 and 1,000,000;
//   CLIP: a video clip; ROWS: some of visible,keys,pick,rss; KEYSYM: the key sent in desktop
//   mode (default Right).
//   Prints tab-separated rows: row, measure, value, baseline, ratio, goal, verdict.
#include "lister.h"
#include "proc_status.h"
#include "session.h"
#include "xwatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace bench;

namespace {

std::vector<Row> rows;

void addRow(const std::string &measure, double value, double baseline, const std::string &goal,
            double limit)
{
    rows.push_back(timeRow(measure, value, baseline, goal, limit));
}

// The window the window manager lists for the child, with the keyboard focus.
Window activeWindowOf(XWatch &x, const Child &c, const std::string &what)
{
    const Window window = x.managedWindow(c.pid, 30000);
    if (!window || !x.activate(window, 5000))
        fail("no window with the focus from " + what);
    return window;
}

// ms from the launch to the last paint before the window settled.
double visible(XWatch &x, const Session &s, const std::vector<std::string> &args,
               const fs::path &cwd)
{
    Child c;
    const Paint p = x.watch(
        [&] {
            c = spawn(s, args, cwd);
            return c.startNs;
        },
        {});
    end(c);
    if (p.lastMs < 0)
        fail("no painted window from " + args[0]);
    return p.lastMs;
}

void visibleRows(XWatch &x, const Session &s, const fs::path &folders, int reps)
{
    for (const int n : {10000, 100000, 1000000}) {
        const fs::path dir = folders / ("entries-" + std::to_string(n));
        if (!fs::is_directory(dir))
            fail("no folder " + dir.string());
        const std::vector<std::string> browse = {s.korvani(Mode::Handset), "-d", dir.string()};
        std::vector<std::string> floorArgs = {BENCH_LISTPAINT, dir.string()};
        floorArgs.insert(floorArgs.end(), s.patterns.begin(), s.patterns.end());
        std::vector<double> tFloor, tElse, tInside;
        visible(x, s, browse, s.tmp); // warm-up: the folder into the page cache
        for (int i = 0; i < reps; ++i) {
            // The three take turns at going first: none always follows another's cache effects.
            for (int k = 0; k < 3; ++k) {
                const int side = (k + i) % 3;
                if (side == 0)
                    tFloor.push_back(visible(x, s, floorArgs, s.tmp));
                else if (side == 1)
                    tElse.push_back(visible(x, s, browse, s.tmp));
                else
                    tInside.push_back(visible(x, s, browse, dir));
            }
        }
        const std::string size = n == 1000000 ? "1M" : std::to_string(n / 1000) + "k";
        const std::string measure =
            n == 10000 ? "Visible, browser's fixed cost: korvani -d DIR, 10k entries"
                       : "Visible: korvani -d DIR, " + size + " entries";
        addRow(measure + ", vs a window that lists DIR tightly and paints it", median(tElse),
               median(tFloor), "<= 1.1x", 1.1);
        addRow("  started inside DIR vs started elsewhere, " + size + " entries", median(tInside),
               median(tElse), n == 1000000 ? "<= 1.0x" : "-", n == 1000000 ? 1.0 : 0);
        std::fprintf(stderr, "visible %s: list and paint %.1f, korvani %.1f, inside %.1f\n",
                     size.c_str(), median(tFloor), median(tElse), median(tInside));
    }
}

// Sends key releases to the program's window; returns the latency of each, in ms, from the
// release to the recording player's read.
std::vector<double> keyLatencies(XWatch &x, const Session &s, const std::vector<std::string> &args,
                                 const char *key, int count)
{
    // Opened first without blocking, so that the player's open for writing does not wait.
    const int fifo = ::open(s.keys.c_str(), O_RDONLY | O_NONBLOCK);
    if (fifo < 0)
        fail("cannot open the FIFO");
    Child c;
    const Paint p = x.watch(
        [&] {
            c = spawn(s, args, s.tmp, {"TELVESSA_BENCH_KEYS=" + s.keys.string()});
            return c.startNs;
        },
        {});
    if (!p.window)
        fail("no window to send keys to from " + args[0]);
    const Window window = activeWindowOf(x, c, args[0]);
    std::vector<double> out;
    std::string pending;
    for (int i = 0; i < count; ++i) {
        char buf[256];
        while (::read(fifo, buf, sizeof buf) > 0) {
        }
        pending.clear();
        const long long sent = x.pressAndRelease(window, key, 5);
        const long long deadline = sent + 10LL * 1000000000LL;
        while (pending.find('\n') == std::string::npos) {
            pollfd pf{fifo, POLLIN, 0};
            ::poll(&pf, 1, 100);
            const ssize_t got = ::read(fifo, buf, sizeof buf);
            if (got > 0)
                pending.append(buf, size_t(got));
            if (monotonicNs() > deadline)
                fail(std::string("no byte reached the player from ") + args[0] + " on " + key);
        }
        out.push_back(double(std::stoll(pending) - sent) / 1e6);
        sleepMs(10);
    }
    end(c);
    ::close(fifo);
    return out;
}

// The handset's "1" and the desktop's key against the same minimal window, all three sides
// interleaved so that they see the same load.
void keyRows(XWatch &x, const Session &s, const fs::path &clip, int count, const char *desktopKey)
{
    const auto korvani = [&](Mode mode) {
        return std::vector<std::string>{s.korvani(mode), "-p", BENCH_FAKEPLAYER, clip.string()};
    };
    const std::vector<std::string> minimal = {BENCH_MINIMAL, "--keys", BENCH_FAKEPLAYER};
    std::vector<double> handset, desktop, floor;
    constexpr int Rounds = 10; // short rounds: a busy spell of the machine falls on all sides
    for (int round = 0; round < Rounds; ++round) {
        for (int k = 0; k < 3; ++k) {
            const int side = (k + round) % 3;
            const std::vector<double> got =
                side == 0   ? keyLatencies(x, s, korvani(Mode::Handset), "1", count / Rounds)
                : side == 1 ? keyLatencies(x, s, korvani(Mode::Desktop), desktopKey, count / Rounds)
                            : keyLatencies(x, s, minimal, "1", count / Rounds);
            std::vector<double> &into = side == 0 ? handset : side == 1 ? desktop : floor;
            into.insert(into.end(), got.begin(), got.end());
        }
    }
    addRow("Keys, handset: X key release (1) to player's read, p50, vs minimal window",
           median(handset), median(floor), "<= 1.2x", 1.2);
    addRow("  same, p90", quantile(handset, 0.9), quantile(floor, 0.9), "<= 1.2x", 1.2);
    addRow(std::string("Keys, desktop: X key release (") + desktopKey +
               ") to player's read, p50, vs minimal window",
           median(desktop), median(floor), "<= 1.2x", 1.2);
    addRow("  same, p90", quantile(desktop, 0.9), quantile(floor, 0.9), "<= 1.2x", 1.2);
}

// A folder holding one file, the clip.
fs::path oneFileFolder(const Session &s, const fs::path &clip)
{
    const fs::path one = s.tmp / "one";
    fs::create_directories(one);
    fs::copy_file(clip, one / "clip.avi", fs::copy_options::overwrite_existing);
    return one;
}

// How long after the pick the first key is sent: while the program still settles into the
// playback, as a user who seeks at once meets it.
constexpr int KeyAfterPickMs = 70;
constexpr int PressMs = 5; // from a key's press to its release

// The latency in ms of the first key after the last entry of pickIn, a file, is picked with End
// and Return in the desktop browser: from the key's release to the recording player's read. The
// key goes once the player has started, and no sooner than KeyAfterPickMs after the pick.
double firstKeyAfterPick(XWatch &x, const Session &s, const fs::path &pickIn, const char *key)
{
    fs::remove(s.stamp);
    const int fifo = ::open(s.keys.c_str(), O_RDONLY | O_NONBLOCK);
    if (fifo < 0)
        fail("cannot open the FIFO");
    Child c;
    const Paint p = x.watch(
        [&] {
            c = spawn(s, {s.korvani(Mode::Desktop), "-p", BENCH_FAKEPLAYER, "-d", pickIn.string()},
                      s.tmp, {"TELVESSA_BENCH_KEYS=" + s.keys.string()});
            return c.startNs;
        },
        {});
    if (!p.window)
        fail("no browser window on " + pickIn.string());
    const Window window = activeWindowOf(x, c, "the browser on " + pickIn.string());
    x.pressAndRelease(window, "End", PressMs);
    const long long picked = x.pressAndRelease(window, "Return", PressMs);
    // The desktop plays in the browser's own window, which keeps the focus.
    const long long started = waitStamp(s, c);
    const long long due = picked + (KeyAfterPickMs - PressMs) * 1000000LL;
    while (monotonicNs() < due)
        sleepMs(1);

    char buf[256];
    while (::read(fifo, buf, sizeof buf) > 0) {
    }
    const long long sent = x.pressAndRelease(window, key, PressMs);
    std::string pending;
    while (pending.find('\n') == std::string::npos) {
        pollfd pf{fifo, POLLIN, 0};
        ::poll(&pf, 1, 100);
        const ssize_t got = ::read(fifo, buf, sizeof buf);
        if (got > 0)
            pending.append(buf, size_t(got));
        if (monotonicNs() > sent + 10LL * 1000000000LL)
            fail(std::string("no byte reached the player after the pick on ") + key);
    }
    std::fprintf(
        stderr, "pick in %s: player started %.1f ms, key released %.1f ms after the pick\n",
        pickIn.filename().c_str(), double(started - picked) / 1e6, double(sent - picked) / 1e6);
    end(c);
    ::close(fifo);
    return double(std::stoll(pending) - sent) / 1e6;
}

// Both folders in turn, each first in every other round, the large one in the page cache.
void pickRows(XWatch &x, const Session &s, const fs::path &folders, const fs::path &clip, int reps,
              const char *desktopKey)
{
    const fs::path dir = folders / "entries-1000000";
    const fs::path one = oneFileFolder(s, clip);
    firstKeyAfterPick(x, s, dir, desktopKey); // warm-up
    std::vector<double> large, small;
    for (int i = 0; i < reps; ++i) {
        if (i % 2) {
            small.push_back(firstKeyAfterPick(x, s, one, desktopKey));
            large.push_back(firstKeyAfterPick(x, s, dir, desktopKey));
        } else {
            large.push_back(firstKeyAfterPick(x, s, dir, desktopKey));
            small.push_back(firstKeyAfterPick(x, s, one, desktopKey));
        }
    }
    addRow(std::string("First key after a pick, desktop: 1,000,000-entry folder vs one-file "
                       "folder, key (") +
               desktopKey + ") " + std::to_string(KeyAfterPickMs) + " ms after, p50",
           median(large), median(small), "<= 1.2x", 1.2);
    addRow("  same, worst of " + std::to_string(reps), quantile(large, 1), quantile(small, 1), "-",
           0);
}

// korvani's RSS in MB while a player that plays on runs, after a settle time: started with a
// file, or (pickIn not empty) started on the browser of pickIn, where the last entry, a file,
// is picked with End and Return.
double rssDuringPlayback(XWatch &x, const Session &s, Mode mode, const fs::path &clip,
                         const fs::path &pickIn)
{
    fs::remove(s.stamp);
    const std::vector<std::string> hold = {"TELVESSA_BENCH_HOLD=1"};
    Child c;
    if (pickIn.empty()) {
        c = spawn(s, {s.korvani(mode), "-p", BENCH_FAKEPLAYER, clip.string()}, s.tmp, hold);
    } else {
        const Paint p = x.watch(
            [&] {
                c = spawn(s, {s.korvani(mode), "-p", BENCH_FAKEPLAYER, "-d", pickIn.string()},
                          s.tmp, hold);
                return c.startNs;
            },
            {});
        if (!p.window)
            fail("no browser window on " + pickIn.string());
        const Window window = activeWindowOf(x, c, "the browser on " + pickIn.string());
        x.pressAndRelease(window, "End", 5);
        x.pressAndRelease(window, "Return", 5);
    }
    waitStamp(s, c);
    sleepMs(2000); // the program settles into the playback
    const long kb = statusKb(std::to_string(c.pid), "VmRSS");
    end(c);
    if (kb <= 0)
        fail("no resident set of korvani during the playback");
    return double(kb) / 1024;
}

// Picked in a folder of one file as well: what a shown browser costs with next to no entries.
void rssRows(XWatch &x, const Session &s, const fs::path &folders, const fs::path &clip, int reps)
{
    const fs::path dir = folders / "entries-1000000";
    const fs::path one = oneFileFolder(s, clip);
    for (const Mode mode : {Mode::Handset, Mode::Desktop}) {
        std::vector<double> picked, small, started;
        rssDuringPlayback(x, s, mode, clip, dir); // warm-up: the folder into the page cache
        // Resident sets vary little from run to run; each run settles for seconds.
        for (int i = 0; i < std::min(reps, 3); ++i) {
            picked.push_back(rssDuringPlayback(x, s, mode, clip, dir));
            small.push_back(rssDuringPlayback(x, s, mode, clip, one));
            started.push_back(rssDuringPlayback(x, s, mode, clip, {}));
        }
        const double base = median(started);
        rows.push_back({std::string("Memory, ") + modeName(mode) +
                            ": RSS in playback, picked in 1M folder vs korvani FILE",
                        mb(median(picked)), mb(base), "<= 1.2x", median(picked) / base, 1.2});
        rows.push_back({"  picked in a folder of one file vs korvani FILE", mb(median(small)),
                        mb(base), "-", median(small) / base, 0});
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        fail("usage: bench_process ROOT FOLDERS CLIP [--reps N] [--keys N] [--only ROWS] "
             "[--desktop-key KEYSYM]");
    const fs::path root = fs::absolute(argv[1]);
    const fs::path folders = fs::absolute(argv[2]);
    const fs::path clip = fs::absolute(argv[3]);
    int reps = 7, keys = 400;
    std::string only = "visible,keys,pick,rss";
    const char *desktopKey = "Right";
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--reps") == 0)
            reps = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--keys") == 0)
            keys = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
        else if (std::strcmp(argv[i], "--desktop-key") == 0)
            desktopKey = argv[i + 1];
    }
    const Session s = makeSession(root, BENCH_STANDINS);
    XWatch x;
    if (only.find("keys") != std::string::npos)
        keyRows(x, s, clip, keys, desktopKey);
    if (only.find("pick") != std::string::npos)
        pickRows(x, s, folders, clip, reps, desktopKey);
    if (only.find("rss") != std::string::npos)
        rssRows(x, s, folders, clip, reps);
    if (only.find("visible") != std::string::npos)
        visibleRows(x, s, folders, reps);
    removeSession(s);
    printRows(rows);
    return 0;
}
