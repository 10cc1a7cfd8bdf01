// SPDX-License-Identifier: GPL-2.0-or-later
// The installed korvani measured from outside, as a user meets it, on the X display of $DISPLAY
// (Xvfb), each figure against a baseline taken in the same run:
// - visible browser: launch of "korvani -d DIR" to the browser mapped and painted (the last
//   paint before the window settles), against a minimal Qt window's first paint plus a plain
//   d_type listing of DIR; also with DIR as the working folder;
// - keys: an XTEST key release to the byte read by a recording player, through korvani and
//   through a minimal Qt window that writes to a pipe;
// - start-up: launch of "korvani FILE" to the player's exec, against a minimal Qt window's
//   first paint; and to the player's first video frame on screen, against the player alone.
// Every child runs on xcb with the installed settings (CPU boost on, handset mode), the
// recording stand-ins of the handset commands first on PATH and no session bus.
//
// Usage: bench_process ROOT FOLDERS CLIP [--reps N] [--keys N]
//   ROOT: an installed tree; FOLDERS: holds entries-N for 10,000, 100,000 and 1,000,000;
//   CLIP: a video clip. Prints tab-separated rows: row, measure, value, baseline, ratio, goal,
//   verdict.
#include "lister.h"
#include "proc_status.h"
#include "xwatch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;
using bench::monotonicNs;

namespace {

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "bench_process: %s\n", what.c_str());
    std::exit(1);
}

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t lo = size_t(at);
    const size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}
double median(const std::vector<double> &v)
{
    return quantile(v, 0.5);
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void writeFile(const fs::path &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    if (!out)
        fail("cannot write " + path.string());
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Session
{
    fs::path tmp;
    fs::path root;    // a copy of the installed tree: its own settings file
    fs::path korvani; // ROOT/bin/korvani
    fs::path stamp;
    fs::path keys;
    fs::path emptyHome;                // HOME of the player alone: no settings of its own
    std::vector<std::string> patterns; // Audio and Video of the settings file
    std::vector<std::string> env;
};

// The installed tree with its settings file copied and put in handset mode; everything else
// is linked.
Session makeSession(const fs::path &installed)
{
    Session s;
    char pattern[] = "/tmp/telvessa-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        fail("cannot make a temporary folder");
    s.tmp = pattern;
    s.root = s.tmp / "root";
    fs::create_directories(s.root / "bin");
    for (const auto &entry : fs::directory_iterator(installed)) {
        if (entry.path().filename() != "bin" && entry.path().filename() != "Telvessa.ini")
            fs::create_symlink(entry.path(), s.root / entry.path().filename());
    }
    for (const auto &entry : fs::directory_iterator(installed / "bin"))
        fs::create_symlink(entry.path(), s.root / "bin" / entry.path().filename());
    const std::string ini = readFile(installed / "Telvessa.ini");
    if (ini.empty())
        fail("no settings file in " + installed.string());
    writeFile(s.root / "Telvessa.ini", ini + "\n[Desktop]\nEnabled = false\n");
    s.patterns = bench::iniPatterns(ini);
    s.korvani = s.root / "bin" / "korvani";
    s.stamp = s.tmp / "stamp";
    s.keys = s.tmp / "keys";
    s.emptyHome = s.tmp / "home";
    fs::create_directories(s.emptyHome);
    if (::mkfifo(s.keys.c_str(), 0600) != 0)
        fail("cannot make a FIFO");

    const char *path = std::getenv("PATH");
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const char *name :
             {"QT_QPA_PLATFORM=", "DBUS_SESSION_BUS_ADDRESS=", "PATH=", "TELVESSA_", "HOME="})
            replaced = replaced || entry.rfind(name, 0) == 0;
        if (!replaced)
            s.env.push_back(entry);
    }
    s.env.push_back("QT_QPA_PLATFORM=xcb");
    s.env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
    s.env.push_back(std::string("PATH=") + BENCH_STANDINS + ":" + (path ? path : "/usr/bin:/bin"));
    s.env.push_back("HOME=" + s.emptyHome.string());
    s.env.push_back("TELVESSA_BENCH_STAMP=" + s.stamp.string());
    s.env.push_back("TELVESSA_STANDIN_LOG=" + (s.tmp / "standins.log").string());
    return s;
}

struct Child
{
    pid_t pid = -1;
    long long startNs = 0; // taken just before the spawn
};

// The child's standard input is /dev/null, or the read end of a pipe when input is one.
Child spawn(const Session &s, const std::vector<std::string> &args, const fs::path &cwd,
            const std::vector<std::string> &extraEnv = {}, int input = -1)
{
    std::vector<char *> argv, envp;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env = s.env;
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    for (const std::string &e : env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attrs;
    posix_spawnattr_init(&attrs);
    posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETPGROUP); // its own group, ended as one
    const std::string oldCwd = fs::current_path().string();
    fs::current_path(cwd);
    Child child;
    child.startNs = monotonicNs();
    const int rc = posix_spawn(&child.pid, argv[0], &actions, &attrs, argv.data(), envp.data());
    fs::current_path(oldCwd);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attrs);
    if (rc != 0)
        fail(std::string("cannot start ") + argv[0] + ": " + std::strerror(rc));
    return child;
}

// Ends the child's whole group (korvani and its player) and waits for the child.
void end(const Child &c)
{
    ::kill(-c.pid, SIGKILL);
    int status;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The time the fake player wrote into the stamp file, once it has.
long long waitStamp(const Session &s, const Child &child)
{
    const long long deadline = monotonicNs() + 30LL * 1000000000LL;
    while (monotonicNs() < deadline) {
        std::ifstream in(s.stamp);
        std::string line;
        if (std::getline(in, line) && !in.eof())
            return std::stoll(line);
        int status;
        if (::waitpid(child.pid, &status, WNOHANG) == child.pid)
            fail("a child ended before its player started");
        sleepMs(1);
    }
    end(child);
    fail("no player start within 30 s");
}

struct Row
{
    std::string measure, value, baseline, goal;
    double ratio = 0, limit = 0; // limit 0: for information
};
std::vector<Row> rows;

std::string ms(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, v < 10 ? "%.2f ms" : "%.0f ms", v);
    return buf;
}

void addRow(const std::string &measure, double value, double baseline, const std::string &goal,
            double limit)
{
    rows.push_back({measure, ms(value), ms(baseline), goal, value / baseline, limit});
}

// ms from the launch to the last paint before the window settled.
double visible(bench::XWatch &x, const Session &s, const std::vector<std::string> &args,
               const fs::path &cwd)
{
    Child c;
    const bench::Paint p = x.watch(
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

void visibleRows(bench::XWatch &x, const Session &s, const fs::path &folders, int reps)
{
    for (const int n : {10000, 100000, 1000000}) {
        const fs::path dir = folders / ("entries-" + std::to_string(n));
        if (!fs::is_directory(dir))
            fail("no folder " + dir.string());
        const std::vector<std::string> browse = {s.korvani.string(), "-d", dir.string()};
        const bench::Suffixes patterns(s.patterns);
        std::vector<double> tMin, tList, tElse, tInside;
        visible(x, s, browse, s.tmp); // warm-up: the folder into the page cache
        for (int i = 0; i < reps; ++i) {
            tMin.push_back(visible(x, s, {BENCH_MINIMAL, "--stay"}, s.tmp));
            const long long t0 = monotonicNs();
            bench::FloorListing floor;
            if (!floor.list(dir.string(), patterns) || floor.files() == 0)
                fail("the floor lister found nothing in " + dir.string());
            tList.push_back(double(monotonicNs() - t0) / 1e6);
            // Each of the two goes first in every other round: neither always follows the
            // floor lister's cache effects.
            if (i % 2) {
                tInside.push_back(visible(x, s, browse, dir));
                tElse.push_back(visible(x, s, browse, s.tmp));
            } else {
                tElse.push_back(visible(x, s, browse, s.tmp));
                tInside.push_back(visible(x, s, browse, dir));
            }
        }
        const double floor = median(tMin) + median(tList);
        const std::string size = n == 1000000 ? "1M" : std::to_string(n / 1000) + "k";
        const bool goal = n == 1000000;
        addRow("Visible: korvani -d DIR, " + size + " entries, vs minimal window + floor listing",
               median(tElse), floor, goal ? "<= 1.5x" : "-", goal ? 1.5 : 0);
        addRow("  started inside DIR vs started elsewhere, " + size, median(tInside), median(tElse),
               goal ? "<= 1.0x" : "-", goal ? 1.0 : 0);
        std::fprintf(stderr, "visible %s: minimal %.1f, listing %.1f, korvani %.1f, inside %.1f\n",
                     size.c_str(), median(tMin), median(tList), median(tElse), median(tInside));
    }
}

// Sends key releases to the program's window; returns the latency of each, in ms, from the
// release to the recording player's read.
std::vector<double> keyLatencies(bench::XWatch &x, const Session &s,
                                 const std::vector<std::string> &args, int count)
{
    // Opened first without blocking, so that the player's open for writing does not wait.
    const int fifo = ::open(s.keys.c_str(), O_RDONLY | O_NONBLOCK);
    if (fifo < 0)
        fail("cannot open the FIFO");
    Child c;
    const bench::Paint p = x.watch(
        [&] {
            c = spawn(s, args, s.tmp, {"TELVESSA_BENCH_KEYS=" + s.keys.string()});
            return c.startNs;
        },
        {});
    if (!p.window)
        fail("no window to send keys to from " + args[0]);
    x.focus(p.window);
    std::vector<double> out;
    std::string pending;
    for (int i = 0; i < count; ++i) {
        char buf[256];
        while (::read(fifo, buf, sizeof buf) > 0) {
        }
        pending.clear();
        const long long sent = x.pressAndRelease(p.window, "1", 5);
        const long long deadline = sent + 10LL * 1000000000LL;
        while (pending.find('\n') == std::string::npos) {
            pollfd pf{fifo, POLLIN, 0};
            ::poll(&pf, 1, 100);
            const ssize_t got = ::read(fifo, buf, sizeof buf);
            if (got > 0)
                pending.append(buf, size_t(got));
            if (monotonicNs() > deadline)
                fail("no byte reached the player from " + args[0]);
        }
        out.push_back(double(std::stoll(pending) - sent) / 1e6);
        sleepMs(10);
    }
    end(c);
    ::close(fifo);
    return out;
}

void keyRows(bench::XWatch &x, const Session &s, const fs::path &clip, int count)
{
    const std::vector<std::string> korvani = {s.korvani.string(), "-p", BENCH_FAKEPLAYER,
                                              clip.string()};
    const std::vector<std::string> minimal = {BENCH_MINIMAL, "--keys", BENCH_FAKEPLAYER};
    std::vector<double> k, m;
    for (int round = 0; round < 4; ++round) { // interleaved, so that both see the same load
        const auto a = keyLatencies(x, s, korvani, count / 4);
        const auto b = keyLatencies(x, s, minimal, count / 4);
        k.insert(k.end(), a.begin(), a.end());
        m.insert(m.end(), b.begin(), b.end());
    }
    addRow("Keys: X key release to player's read, p50, korvani vs minimal window", median(k),
           median(m), "<= 1.2x", 1.2);
    addRow("Keys: same, p90", quantile(k, 0.9), quantile(m, 0.9), "<= 1.2x", 1.2);
}

double toPlayerExec(const Session &s, const fs::path &clip)
{
    fs::remove(s.stamp);
    const Child c = spawn(s, {s.korvani.string(), "-p", BENCH_FAKEPLAYER, clip.string()}, s.tmp);
    const long long t = waitStamp(s, c);
    end(c);
    return double(t - c.startNs) / 1e6;
}

// ms from the launch to the first frame of the player's window that is not black. With
// pipeInput the child reads a pipe held open until it ends, as the player under korvani does.
double toFirstFrame(bench::XWatch &x, const Session &s, const std::vector<std::string> &args,
                    const std::string &home, bool pipeInput)
{
    int fds[2] = {-1, -1};
    if (pipeInput && ::pipe2(fds, O_CLOEXEC) != 0)
        fail("cannot make a pipe");
    Child c;
    bench::WatchOptions o;
    o.windowClass = "MPlayer";
    o.nonBlack = true;
    o.timeoutMs = 30000;
    const bench::Paint p = x.watch(
        [&] {
            c = spawn(s, args, s.tmp, {"HOME=" + home}, fds[0]);
            return c.startNs;
        },
        o);
    end(c);
    for (const int fd : fds) {
        if (fd >= 0)
            ::close(fd);
    }
    if (p.firstMs < 0)
        fail("no video frame on screen from " + args[0]);
    return p.firstMs;
}

double minimalFirstPaint(bench::XWatch &x, const Session &s)
{
    Child c;
    const bench::Paint p = x.watch(
        [&] {
            c = spawn(s, {BENCH_MINIMAL, "--stay"}, s.tmp);
            return c.startNs;
        },
        {});
    end(c);
    return p.firstMs;
}

// The first-frame row splits korvani's cost from the cost of the player's settings: the player
// as korvani starts it (-slave, the file twice, HOME in the program folder, a pipe as input),
// the same without the settings, and the player alone as a user starts it.
void startupRows(bench::XWatch &x, const Session &s, const fs::path &clip, int reps)
{
    const std::string bin = (s.root / "bin").string();
    const std::string empty = s.emptyHome.string();
    const std::string file = clip.string();
    const std::vector<std::string> asKorvani = {"/usr/bin/mplayer", "-slave", file, file};
    const std::vector<std::function<double()>> sides = {
        [&] {
            return toFirstFrame(x, s, {s.korvani.string(), file}, empty, false);
        },
        [&] { return toFirstFrame(x, s, asKorvani, bin, true); },
        [&] { return toFirstFrame(x, s, asKorvani, empty, true); },
        [&] {
            return toFirstFrame(x, s, {"/usr/bin/mplayer", file}, empty, false);
        },
        [&] { return toPlayerExec(s, clip); },
        [&] { return minimalFirstPaint(x, s); },
    };
    std::vector<std::vector<double>> t(sides.size());
    for (const auto &side : sides) // warm-up: the program, the player and the clip in the cache
        side();
    for (int i = 0; i < reps; ++i) {
        // Interleaved, each round starting at another side, so that all see the same load.
        for (size_t k = 0; k < sides.size(); ++k) {
            const size_t at = (k + size_t(i)) % sides.size();
            t[at].push_back(sides[at]());
        }
    }
    const double korvani = median(t[0]), installed = median(t[1]), bare = median(t[2]),
                 player = median(t[3]);
    addRow("Start-up: korvani FILE to player exec vs minimal window's first paint", median(t[4]),
           median(t[5]), "<= 1.3x", 1.3);
    addRow("Start-up: korvani FILE to first video frame vs mplayer FILE", korvani, player,
           "<= 1.05x", 1.05);
    addRow("  mplayer as korvani starts it (-slave FILE FILE, its settings) vs mplayer FILE",
           installed, player, "-", 0);
    addRow("  the same without the program's player settings vs mplayer FILE", bare, player, "-",
           0);
    addRow("  korvani FILE vs mplayer as korvani starts it", korvani, installed, "-", 0);
    std::fprintf(stderr,
                 "first frame (%d runs): korvani %.1f, as korvani %.1f, bare %.1f, "
                 "plain %.1f\n",
                 reps, korvani, installed, bare, player);
    const char *names[] = {"korvani", "as korvani", "bare", "plain", "to exec", "minimal"};
    for (size_t k = 0; k < t.size(); ++k) {
        std::fprintf(stderr, "  %-10s", names[k]);
        for (const double v : t[k])
            std::fprintf(stderr, " %.0f", v);
        std::fprintf(stderr, "\n");
    }
}

// korvani's RSS in MB while a player that plays on runs, after a settle time: started with a
// file, or (pickIn not empty) started on the browser of pickIn, where the last entry, a file,
// is picked with End and Return.
double rssDuringPlayback(bench::XWatch &x, const Session &s, const fs::path &clip,
                         const fs::path &pickIn)
{
    fs::remove(s.stamp);
    const std::vector<std::string> hold = {"TELVESSA_BENCH_HOLD=1"};
    Child c;
    if (pickIn.empty()) {
        c = spawn(s, {s.korvani.string(), "-p", BENCH_FAKEPLAYER, clip.string()}, s.tmp, hold);
    } else {
        const bench::Paint p = x.watch(
            [&] {
                c = spawn(s, {s.korvani.string(), "-p", BENCH_FAKEPLAYER, "-d", pickIn.string()},
                          s.tmp, hold);
                return c.startNs;
            },
            {});
        if (!p.window)
            fail("no browser window on " + pickIn.string());
        x.pressAndRelease(p.window, "End", 5);
        x.pressAndRelease(p.window, "Return", 5);
    }
    waitStamp(s, c);
    sleepMs(2000); // the program settles into the playback
    const long kb = bench::statusKb(std::to_string(c.pid), "VmRSS");
    end(c);
    if (kb <= 0)
        fail("no resident set of korvani during the playback");
    return double(kb) / 1024;
}

// Picked in a folder of one file as well: what a shown browser costs with next to no entries.
void rssRows(bench::XWatch &x, const Session &s, const fs::path &folders, const fs::path &clip,
             int reps)
{
    const fs::path dir = folders / "entries-100000";
    const fs::path one = s.tmp / "one";
    fs::create_directories(one);
    fs::copy_file(clip, one / "clip.avi", fs::copy_options::overwrite_existing);
    std::vector<double> picked, small, started;
    rssDuringPlayback(x, s, clip, dir); // warm-up: the folder into the page cache
    // Resident sets vary little from run to run; each run settles for seconds.
    for (int i = 0; i < std::min(reps, 3); ++i) {
        picked.push_back(rssDuringPlayback(x, s, clip, dir));
        small.push_back(rssDuringPlayback(x, s, clip, one));
        started.push_back(rssDuringPlayback(x, s, clip, {}));
    }
    const auto mb = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.1f MB", v);
        return std::string(buf);
    };
    const double base = median(started);
    rows.push_back({"Memory: RSS in playback, file picked in 100k folder vs korvani FILE",
                    mb(median(picked)), mb(base), "<= 1.2x", median(picked) / base, 1.2});
    rows.push_back({"  file picked in a folder of one file vs korvani FILE", mb(median(small)),
                    mb(base), "-", median(small) / base, 0});
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4)
        fail("usage: bench_process ROOT FOLDERS CLIP [--reps N] [--keys N] [--only ROWS]");
    const fs::path root = fs::absolute(argv[1]);
    const fs::path folders = fs::absolute(argv[2]);
    const fs::path clip = fs::absolute(argv[3]);
    int reps = 7, keys = 200;
    std::string only = "visible,keys,startup,rss";
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--reps") == 0)
            reps = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--keys") == 0)
            keys = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }
    const Session s = makeSession(root);
    bench::XWatch x;
    // A first frame comes 20 ms earlier or later from one run to the next (the player's own
    // start), so these medians take more runs.
    if (only.find("startup") != std::string::npos)
        startupRows(x, s, clip, std::max(reps, 15));
    if (only.find("keys") != std::string::npos)
        keyRows(x, s, clip, keys);
    if (only.find("rss") != std::string::npos)
        rssRows(x, s, folders, clip, reps);
    if (only.find("visible") != std::string::npos)
        visibleRows(x, s, folders, reps);
    std::error_code ec;
    fs::remove_all(s.tmp, ec);
    for (const Row &r : rows) {
        const char *verdict = r.limit <= 0 ? "info" : r.ratio <= r.limit ? "met" : "NOT met";
        std::printf("row\t%s\t%s\t%s\t%.2fx\t%s\t%s\n", r.measure.c_str(), r.value.c_str(),
                    r.baseline.c_str(), r.ratio, r.goal.c_str(), verdict);
    }
    return 0;
}
