// SPDX-License-Identifier: GPL-2.0-or-later
// The player's CPU cost under the program's player settings: the real player's user + system
// time while it plays a clip on the X display of $DISPLAY, with the installed settings (HOME is
// the program folder, as korvani starts it) against the player with no settings of its own.
// Then the menu check: with the installed settings the player opens its on-screen menu ("menu
// main", what F1 sends), the picture changes, and it is still running after a walk through
// the menu (the menu filter once corrupted the player's memory on video).
//
// Usage: bench_player ROOT CLIP [--reps N] [--variants]
//   --variants also measures other filter chains for the menu, each as an info row, with the
//   menu check of each.
// Prints tab-separated rows: row, measure, value, baseline, ratio, goal, verdict.
#include "xwatch.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "bench_player: %s\n", what.c_str());
    std::exit(1);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Player
{
    pid_t pid = -1;
    int input = -1; // the write end of its standard input
};

Player start(const std::string &home, const fs::path &clip)
{
    int fds[2];
    if (::pipe(fds) != 0)
        fail("pipe");
    Player p;
    p.pid = ::fork();
    if (p.pid == 0) {
        ::dup2(fds[0], 0);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        for (int fd = 3; fd < 256; ++fd)
            ::close(fd);
        ::setenv("HOME", home.c_str(), 1);
        ::execl("/usr/bin/mplayer", "mplayer", "-slave", clip.c_str(),
                static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(fds[0]);
    p.input = fds[1];
    return p;
}

void send(const Player &p, const char *line)
{
    if (::write(p.input, line, std::strlen(line)) < 0)
        std::fprintf(stderr, "bench_player: the player has gone\n");
}

// Plays the clip to its end; returns the player's user + system time in ms, or -1 when it
// failed or had not ended after a minute (a player whose memory was corrupted may hang).
double cpuMs(const std::string &home, const fs::path &clip)
{
    const Player p = start(home, clip);
    int status = 0;
    rusage usage{};
    pid_t got = 0;
    for (int waited = 0; got == 0 && waited < 60000; waited += 20) {
        got = ::wait4(p.pid, &status, WNOHANG, &usage);
        if (got == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (got == 0) {
        ::kill(p.pid, SIGKILL);
        ::waitpid(p.pid, &status, 0);
    }
    ::close(p.input);
    if (got != p.pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    const auto ms = [](const timeval &t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Opens the menu, walks it and closes it; true when the menu changed the picture and the
// player is still running afterwards.
bool menuWorks(bench::XWatch &x, const std::string &home, const fs::path &clip)
{
    Player p;
    bench::WatchOptions o;
    o.windowClass = "MPlayer";
    o.nonBlack = true;
    const bench::Paint shown = x.watch(
        [&] {
            p = start(home, clip);
            return bench::monotonicNs();
        },
        o);
    bool works = shown.window != 0;
    if (works) {
        send(p, "pausing_keep pause\n"); // a still picture, so that only the menu changes it
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string before = x.snapshot(shown.window);
        send(p, "pausing_keep menu main\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        works = x.changedShare(shown.window, before) > 0.02;
        for (const char *line :
             {"pausing_keep menu down\n", "pausing_keep menu down\n", "pausing_keep menu hide\n",
              "pause\n", "pausing_keep menu main\n", "pausing_keep menu ok\n",
              "pausing_keep menu main\n", "pausing_keep menu cancel\n"}) {
            send(p, line);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        int status;
        works = works && ::waitpid(p.pid, &status, WNOHANG) == 0;
    }
    ::kill(p.pid, SIGKILL);
    int status;
    ::waitpid(p.pid, &status, 0);
    ::close(p.input);
    return works;
}

struct Variant
{
    std::string name;
    std::string home;
};

void printRow(const std::string &measure, double value, double baseline, const char *goal,
              double limit)
{
    const double ratio = value / baseline;
    const char *verdict = limit <= 0 ? "info" : ratio <= limit ? "met" : "NOT met";
    std::printf("row\t%s\t%.0f ms\t%.0f ms\t%.2fx\t%s\t%s\n", measure.c_str(), value, baseline,
                ratio, goal, verdict);
}

// Player settings for another filter chain in front of the menu, in a folder of their own.
std::string variantHome(const fs::path &tmp, const fs::path &menuConf, const std::string &name,
                        const std::string &lines)
{
    const fs::path home = tmp / name;
    fs::create_directories(home / ".mplayer");
    std::ofstream(home / ".mplayer" / "config") << "menu=yes\n" << lines;
    fs::copy_file(menuConf, home / ".mplayer" / "menu.conf");
    return home.string();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        fail("usage: bench_player ROOT CLIP [--reps N] [--variants]");
    const fs::path root = fs::absolute(argv[1]);
    const fs::path clip = fs::absolute(argv[2]);
    int reps = 5;
    bool variants = false;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--reps") == 0 && i + 1 < argc)
            reps = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--variants") == 0)
            variants = true;
    }
    char pattern[] = "/tmp/telvessa-player-XXXXXX";
    if (!::mkdtemp(pattern))
        fail("cannot make a temporary folder");
    const fs::path tmp = pattern;
    const std::string plain = (tmp / "plain").string();
    fs::create_directories(plain);
    const fs::path menuConf = root / "bin" / ".mplayer" / "menu.conf";
    std::vector<Variant> list = {{"installed settings", (root / "bin").string()}};
    if (variants) {
        // The menu's font as the installed settings give it, so that only the filters differ.
        const std::string font =
            "fontconfig=no\nfont=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n";
        for (const auto &v : std::vector<std::pair<std::string, std::string>>{
                 {"menu, vf-pre=eq, font through fontconfig", "vf-pre=eq\n"},
                 {"vf-pre=eq without the menu", "menu=no\nvf-pre=eq\n" + font},
                 {"menu alone", font},
                 {"vf-pre=scale", "vf-pre=scale\n" + font},
                 {"vf-pre=scale,format=yv12", "vf-pre=scale,format=yv12\n" + font},
                 {"vf-pre=format=yv12", "vf-pre=format=yv12\n" + font}})
            list.push_back(
                {v.first, variantHome(tmp, menuConf, "v" + std::to_string(list.size()), v.second)});
    }
    std::vector<double> base;
    std::vector<std::vector<double>> cost(list.size());
    cpuMs(plain, clip); // warm-up
    // Interleaved, each round starting at another side, so that all see the same load.
    for (int i = 0; i < reps; ++i) {
        for (size_t k = 0; k <= list.size(); ++k) {
            const size_t v = (k + size_t(i)) % (list.size() + 1);
            if (v == list.size()) {
                base.push_back(cpuMs(plain, clip));
                if (base.back() < 0)
                    fail("the player with no settings did not play the clip to its end");
            } else {
                cost[v].push_back(cpuMs(list[v].home, clip));
            }
        }
    }
    bench::XWatch x;
    for (size_t v = 0; v < list.size(); ++v) {
        const bool installed = v == 0;
        const bool plays = std::count(cost[v].begin(), cost[v].end(), -1.0) == 0;
        const bool menu = plays && menuWorks(x, list[v].home, clip);
        if (!plays) {
            std::printf("row\tPlayer CPU, %s: the player failed or hung while playing\t-\t-\t-"
                        "\t%s\t%s\n",
                        list[v].name.c_str(), installed ? "<= 1.05x" : "-",
                        installed ? "NOT met" : "info");
            continue;
        }
        printRow("Player CPU, " + list[v].name + " vs no settings" +
                     (installed ? "" : (menu ? " (menu works)" : " (menu FAILS)")),
                 median(cost[v]), median(base), installed ? "<= 1.05x" : "-", installed ? 1.05 : 0);
        if (installed) {
            std::printf("row\tF1 menu opens and the player survives it (installed settings)"
                        "\t%s\t-\t-\tworks\t%s\n",
                        menu ? "yes" : "no", menu ? "met" : "NOT met");
        }
    }
    std::error_code ec;
    fs::remove_all(tmp, ec);
    return 0;
}
