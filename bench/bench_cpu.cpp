// SPDX-License-Identifier: GPL-2.0-or-later
// What playing costs the processor, as the user runs it, on the X display of $DISPLAY, with
// the real player and a 720p clip, each side's CPU time (user + system, all threads) taken
// from /proc over the same stretch of playback, all sides interleaved:
// - desktop: the front end's own time while its player plays (it reads and passes on the
//   player's every line), against half a percent of one core over that stretch;
// - desktop: the player in our window against mplayer FILE in its own;
// - the player as the desktop starts it, asked for its position, length and volume three
//   times a second (more often than korvani ever asks), against the same never asked, over
//   the whole clip.
//
// Usage: bench_cpu ROOT CLIP [--reps N]
//   ROOT: an installed tree; CLIP: a 720p clip of 20 s or more.
// Prints tab-separated rows: row, measure, value, baseline, ratio, goal, verdict.
#include "session.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace bench;

namespace {

constexpr int Patience = 30000;
// The stretch measured: past the start, before the end of a 20 s clip.
constexpr int FromMs = 2000;
constexpr int ToMs = 18000;

// CPU time of process pid so far in ms, all its threads; -1 once it is gone.
double cpuMsOf(pid_t pid)
{
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    unsigned long user = 0, system = 0;
    if (close == std::string::npos ||
        std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                    &user, &system) != 2)
        return -1;
    return double(user + system) * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

long long nowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

void sleepUntil(long long startNs, int ms)
{
    const long long left = startNs + ms * 1000000LL - nowNs();
    if (left > 0)
        sleepMs(int(left / 1000000));
}

// The CPU each of pids spent between FromMs and ToMs after startNs.
std::vector<double> spentInStretch(long long startNs, const std::vector<pid_t> &pids)
{
    sleepUntil(startNs, FromMs);
    std::vector<double> from;
    for (const pid_t pid : pids)
        from.push_back(cpuMsOf(pid));
    sleepUntil(startNs, ToMs);
    std::vector<double> spent;
    for (size_t i = 0; i < pids.size(); ++i) {
        const double to = cpuMsOf(pids[i]);
        if (from[i] < 0 || to < 0)
            fail("a process ended before the stretch measured was over");
        spent.push_back(to - from[i]);
    }
    return spent;
}

struct Korvani
{
    double frontEnd, player;
};

// korvani FILE in desktop mode: its own time and its player's.
Korvani korvaniRun(const Session &s, const fs::path &clip)
{
    const Child c = spawn(s, {s.korvani(Mode::Desktop), clip.string()}, s.tmp);
    const Started p = playerOf(c, Patience);
    if (p.pid < 0)
        fail("no player from korvani FILE");
    const std::vector<double> spent = spentInStretch(c.startNs, {c.pid, p.pid});
    end(c);
    return {spent[0], spent[1]};
}

// A player started by us with args; with asked, a thread writes the desktop's queries to its
// standard input three times a second. Its time over the stretch, or with toEnd over the
// whole clip.
double playerRun(const Session &s, const std::vector<std::string> &args,
                 const std::vector<std::string> &env, bool asked, bool toEnd = false)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        fail("cannot make a pipe");
    const Child c = spawn(s, args, s.tmp, env, fds[0]);
    ::close(fds[0]);
    std::atomic<bool> done{false};
    std::thread asking([&] {
        static const char queries[] = "pausing_keep_force get_property time_pos\n"
                                      "pausing_keep_force get_property length\n"
                                      "pausing_keep_force get_property volume\n";
        while (asked && !done) {
            if (::write(fds[1], queries, sizeof queries - 1) < 0)
                break;
            sleepMs(333);
        }
    });
    double spent;
    if (toEnd) {
        // The player's own account, to the microsecond, of playing the whole clip.
        int status = 0;
        rusage usage{};
        if (::wait4(c.pid, &status, 0, &usage) != c.pid || !WIFEXITED(status))
            fail("the player did not play the clip to its end");
        const auto ms = [](const timeval &t) {
            return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
        };
        spent = ms(usage.ru_utime) + ms(usage.ru_stime);
    } else {
        spent = spentInStretch(c.startNs, {c.pid})[0];
    }
    done = true;
    asking.join();
    end(c);
    ::close(fds[1]);
    return spent;
}

// The player as korvani starts it in desktop mode, in a window of its own (without -wid).
Started asTheDesktopStartsIt(const Session &s, const fs::path &clip)
{
    const Child c = spawn(s, {s.korvani(Mode::Desktop), clip.string()}, s.tmp);
    Started p = playerOf(c, Patience);
    end(c);
    if (p.args.empty())
        fail("no player from korvani FILE");
    p.args[0] = "/usr/bin/mplayer";
    for (size_t i = 1; i + 1 < p.args.size(); ++i) {
        if (p.args[i] == "-wid")
            p.args.erase(p.args.begin() + long(i), p.args.begin() + long(i) + 2);
    }
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        fail("usage: bench_cpu ROOT CLIP [--reps N]");
    const fs::path root = fs::absolute(argv[1]);
    const fs::path clip = fs::absolute(argv[2]);
    // Runs of the same player on the same clip differ by 10-20 % in CPU time on a shared
    // machine, so the medians need many runs to tell a few per cent apart.
    int reps = 9;
    if (argc > 4 && std::strcmp(argv[3], "--reps") == 0)
        reps = std::atoi(argv[4]);
    const Session s = makeSession(root, BENCH_STANDINS);
    const Started desktop = asTheDesktopStartsIt(s, clip);
    const std::vector<std::string> desktopEnv{"HOME=" + desktop.home};

    enum Side { FrontEnd, InOurWindow, Plain, Asked, NotAsked, Sides };
    std::vector<double> t[Sides];
    const std::function<void()> runs[] = {
        [&] {
            const Korvani k = korvaniRun(s, clip);
            t[FrontEnd].push_back(k.frontEnd);
            t[InOurWindow].push_back(k.player);
        },
        [&] {
            t[Plain].push_back(playerRun(s, {"/usr/bin/mplayer", clip.string()}, {}, false));
        },
        [&] { t[Asked].push_back(playerRun(s, desktop.args, desktopEnv, true, true)); },
        [&] { t[NotAsked].push_back(playerRun(s, desktop.args, desktopEnv, false, true)); },
    };
    const int n = int(std::size(runs));
    for (int i = 0; i < reps; ++i) {
        for (int k = 0; k < n; ++k)
            runs[(k + i) % n]();
    }
    const char *names[Sides] = {"front end", "player in ours", "mplayer FILE", "asked",
                                "not asked"};
    for (int k = 0; k < Sides; ++k) {
        std::fprintf(stderr, "  %-14s median %7.1f ms:", names[k], median(t[k]));
        for (const double v : t[k])
            std::fprintf(stderr, " %.0f", v);
        std::fprintf(stderr, "\n");
    }
    removeSession(s);

    const double stretch = ToMs - FromMs;
    char load[96];
    std::snprintf(load, sizeof load, " (720p, %.0f s of playback)", stretch / 1000);
    std::vector<Row> rows;
    // The noise a ratio stands in: the baseline's runs of one half of the rounds against
    // the other half.
    const auto halves = [&](Side side, const std::string &measure) {
        std::vector<double> odd, even;
        for (size_t i = 0; i < t[side].size(); ++i)
            (i % 2 ? odd : even).push_back(t[side][i]);
        rows.push_back(timeRow(measure, median(even), median(odd), "-", 0));
    };
    rows.push_back(timeRow(std::string("Front end CPU, desktop, reading the player") + load +
                               " vs 0.5 % of a core",
                           median(t[FrontEnd]), 0.005 * stretch, "<= 1.0x", 1.0));
    rows.push_back(timeRow(std::string("Player CPU, desktop: in our window vs mplayer FILE") + load,
                           median(t[InOurWindow]), median(t[Plain]), "<= 1.02x", 1.02));
    halves(Plain, "  mplayer FILE, even rounds vs odd rounds (the noise between runs)");
    rows.push_back(timeRow("Player CPU, the desktop's arguments: asked 3 times a second vs never "
                           "asked (720p, the whole clip)",
                           median(t[Asked]), median(t[NotAsked]), "<= 1.02x", 1.02));
    halves(NotAsked, "  never asked, even rounds vs odd rounds (the noise between runs)");
    printRows(rows);
    return 0;
}
