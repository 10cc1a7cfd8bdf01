// Start-up time and peak memory of korvani as a child process, each against a baseline run in
// the same session:
// - start-up: from just before posix_spawn to the player's start (a fake player that writes
//   its start time), against bench_minimal showing one window, and against the fake player
//   started directly;
// - memory: VmHWM with the file browser open on a folder, against bench_minimal's window.
// Every child runs on the offscreen platform, with the recording stand-ins of the handset
// commands first on PATH and no session bus.
//
// Usage: bench_process FOLDER [--reps N] [--mem-reps N]
// Prints tab-separated rows: row, measure, value, baseline, ratio, goal, verdict.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace fs = std::filesystem;

namespace {

long long monotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "bench_process: %s\n", what.c_str());
    std::exit(1);
}

struct Session
{
    fs::path tmp;
    fs::path root;
    fs::path korvani; // ROOT/bin/korvani, a link to the built program
    fs::path media;
    fs::path stamp;
    std::vector<std::string> env;
};

void writeFile(const fs::path &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    if (!out)
        fail("cannot write " + path.string());
}

// An installed-like tree: ROOT/bin/korvani, ROOT/bin/mplayer (the fake player, so that it is
// what runs whichever way the player path is chosen), the settings file without the CPU boost,
// the English strings and the menu pictures.
Session makeSession()
{
    Session s;
    char pattern[] = "/tmp/telvessa-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        fail("cannot make a temporary folder");
    s.tmp = pattern;
    s.root = s.tmp / "root";
    fs::create_directories(s.root / "bin");
    fs::create_symlink(BENCH_KORVANI, s.root / "bin" / "korvani");
    fs::create_symlink(BENCH_FAKEPLAYER, s.root / "bin" / "mplayer");
    writeFile(s.root / "Telvessa.ini", "[Main]\nmaxCPU = false\n");
    const fs::path data = BENCH_DATA;
    std::error_code ec;
    if (fs::exists(data / "lng" / "en.lng")) {
        fs::create_directories(s.root / "lng");
        fs::copy_file(data / "lng" / "en.lng", s.root / "lng" / "en.lng", ec);
    }
    if (fs::is_directory(data / "img"))
        fs::copy(data / "img", s.root / "img", fs::copy_options::recursive, ec);
    if (fs::exists(data / "mplayer_big_usr.png"))
        fs::copy_file(data / "mplayer_big_usr.png", s.root / "mplayer_big_usr.png", ec);
    s.korvani = s.root / "bin" / "korvani";
    s.media = s.tmp / "clip.mp3";
    writeFile(s.media, "");
    s.stamp = s.tmp / "stamp";

    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    const auto replaced = [](const std::string &entry) {
        for (const char *name : {"QT_QPA_PLATFORM=", "DBUS_SESSION_BUS_ADDRESS=", "PATH=",
                                 "TELVESSA_BENCH_STAMP=", "TELVESSA_STANDIN_LOG="}) {
            if (entry.rfind(name, 0) == 0)
                return true;
        }
        return false;
    };
    for (char **e = environ; *e; ++e) {
        if (!replaced(*e))
            s.env.emplace_back(*e);
    }
    s.env.push_back("QT_QPA_PLATFORM=offscreen");
    s.env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent");
    s.env.push_back(std::string("PATH=") + BENCH_STANDINS + ":" + path);
    s.env.push_back("TELVESSA_BENCH_STAMP=" + s.stamp.string());
    // The browser lists the working folder before the chosen one; keep that one small.
    if (::chdir(s.tmp.c_str()) != 0)
        fail("cannot enter " + s.tmp.string());
    return s;
}

struct Child
{
    pid_t pid = -1;
    long long startNs = 0; // taken just before the spawn
};

// Starts argv with standard output on /dev/null and standard error on errFd (or /dev/null).
Child spawn(const Session &s, const std::vector<std::string> &args, int errFd = -1)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : s.env)
        envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (errFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    Child child;
    child.startNs = monotonicNs();
    const int rc = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        fail(std::string("cannot start ") + argv[0] + ": " + std::strerror(rc));
    return child;
}

// The time a child wrote into the stamp file, once it has.
long long waitStamp(const Session &s, const Child &child)
{
    const long long deadline = monotonicNs() + 20LL * 1000000000LL;
    while (monotonicNs() < deadline) {
        std::ifstream in(s.stamp);
        std::string line;
        if (std::getline(in, line) && !in.eof())
            return std::stoll(line);
        int status;
        if (::waitpid(child.pid, &status, WNOHANG) == child.pid)
            fail("a child ended before writing its start time");
        sleepMs(1);
    }
    ::kill(child.pid, SIGKILL);
    fail("no start time within 20 s");
}

void reap(pid_t pid)
{
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

double startMinimal(const Session &s)
{
    fs::remove(s.stamp);
    const Child c = spawn(s, {BENCH_MINIMAL});
    const long long t = waitStamp(s, c);
    reap(c.pid);
    return double(t - c.startNs) / 1e6;
}

double startDirect(const Session &s)
{
    fs::remove(s.stamp);
    const Child c = spawn(s, {BENCH_FAKEPLAYER, "-slave", s.media.string()});
    const long long t = waitStamp(s, c);
    reap(c.pid);
    return double(t - c.startNs) / 1e6;
}

double startKorvani(const Session &s)
{
    fs::remove(s.stamp);
    const Child c = spawn(s, {s.korvani.string(), s.media.string(), "-p", BENCH_FAKEPLAYER});
    const long long t = waitStamp(s, c);
    // Let it reach its event loop, then end it through its own exit sequence (untimed).
    sleepMs(100);
    ::kill(c.pid, SIGTERM);
    reap(c.pid);
    return double(t - c.startNs) / 1e6;
}

// VmHWM in kB, and the CPU time used so far in clock ticks; -1 when the process is gone.
long readHwm(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

long readCpuTicks(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        else if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

// Waits until the child is idle (no CPU time and no growth of VmHWM for 300 ms), draining
// errFd meanwhile; returns VmHWM in kB.
long settledHwm(pid_t pid, int errFd)
{
    long hwm = -1, ticks = -1;
    int stableFor = 0;
    const long long deadline = monotonicNs() + 30LL * 1000000000LL;
    while (stableFor < 300 && monotonicNs() < deadline) {
        if (errFd >= 0) {
            char buf[4096];
            while (::read(errFd, buf, sizeof buf) > 0) {
            }
        }
        sleepMs(20);
        const long h = readHwm(pid);
        const long t = readCpuTicks(pid);
        if (h < 0)
            fail("the child ended before its memory was read");
        stableFor = h == hwm && t == ticks ? stableFor + 20 : 0;
        hwm = h;
        ticks = t;
    }
    return hwm;
}

double memoryMinimal(const Session &s)
{
    fs::remove(s.stamp);
    const Child c = spawn(s, {BENCH_MINIMAL, "--stay"});
    waitStamp(s, c);
    const long hwm = settledHwm(c.pid, -1);
    ::kill(c.pid, SIGKILL);
    reap(c.pid);
    return double(hwm) / 1024;
}

double memoryKorvani(const Session &s, const std::string &folder)
{
    int err[2];
    if (::pipe(err) != 0)
        fail("pipe");
    const Child c = spawn(s, {s.korvani.string(), "-d", folder}, err[1]);
    ::close(err[1]);
    // The dialog announces itself on standard error before it lists the folder.
    std::string seen;
    const long long deadline = monotonicNs() + 20LL * 1000000000LL;
    while (seen.find("ZFileOpenDialog") == std::string::npos) {
        pollfd p = {err[0], POLLIN, 0};
        if (monotonicNs() > deadline || ::poll(&p, 1, 1000) < 0)
            fail("korvani did not open its file dialog");
        if (p.revents == 0)
            continue;
        char buf[4096];
        const ssize_t got = ::read(err[0], buf, sizeof buf);
        if (got <= 0 && (p.revents & POLLHUP))
            fail("korvani ended before opening its file dialog: " + seen);
        if (got > 0)
            seen.append(buf, size_t(got));
    }
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    const long hwm = settledHwm(c.pid, err[0]);
    ::kill(c.pid, SIGKILL);
    reap(c.pid);
    ::close(err[0]);
    return double(hwm) / 1024;
}

std::string fixed(double v, const char *unit)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %s", v, unit);
    return buf;
}

void row(const std::string &measure, const std::string &value, const std::string &baseline,
         double ratio, const std::string &goal, double limit)
{
    const char *verdict = limit <= 0 ? "info" : ratio <= limit ? "met" : "NOT met";
    std::printf("row\t%s\t%s\t%s\t%.2fx\t%s\t%s\n", measure.c_str(), value.c_str(),
                baseline.c_str(), ratio, goal.c_str(), verdict);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_process FOLDER [--reps N] [--mem-reps N]\n");
        return 2;
    }
    const std::string folder = fs::absolute(argv[1]).string();
    int reps = 11;
    int memReps = 5;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--reps") == 0)
            reps = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--mem-reps") == 0)
            memReps = std::atoi(argv[i + 1]);
    }
    if (!fs::is_directory(folder))
        fail("no folder " + folder);

    const Session s = makeSession();

    // Warm-up: libraries, fonts and the folder into the page cache.
    for (int i = 0; i < 2; ++i) {
        startMinimal(s);
        startKorvani(s);
        startDirect(s);
    }
    std::vector<double> tMinimal, tKorvani, tDirect;
    for (int i = 0; i < reps; ++i) {
        tMinimal.push_back(startMinimal(s));
        tKorvani.push_back(startKorvani(s));
        tDirect.push_back(startDirect(s));
    }
    const double minimal = median(tMinimal);
    const double korvani = median(tKorvani);
    const double direct = median(tDirect);
    std::fprintf(stderr, "start-up: korvani %.2f ms, minimal %.2f ms, direct %.2f ms (%d runs)\n",
                 korvani, minimal, direct, reps);

    memoryKorvani(s, folder);
    std::vector<double> mMinimal, mKorvani;
    for (int i = 0; i < memReps; ++i) {
        mMinimal.push_back(memoryMinimal(s));
        mKorvani.push_back(memoryKorvani(s, folder));
    }
    const double memMinimal = median(mMinimal);
    const double memKorvani = median(mKorvani);
    std::fprintf(stderr, "memory: korvani %.1f MiB, minimal %.1f MiB (%d runs)\n", memKorvani,
                 memMinimal, memReps);

    std::error_code ec;
    fs::remove_all(s.tmp, ec);

    row("Start-up: korvani FILE to player start vs minimal Qt window shown",
        fixed(korvani, "ms"), fixed(minimal, "ms"), korvani / minimal, "<= 1.3x", 1.3);
    row("  korvani FILE to player start vs player started directly", fixed(korvani, "ms"),
        fixed(direct, "ms"), korvani / direct, "-", 0);
    row("Memory: peak RSS, korvani -d on 10,000 entries vs minimal Qt window",
        fixed(memKorvani, "MiB"), fixed(memMinimal, "MiB"), memKorvani / memMinimal, "<= 2x",
        2.0);
    return 0;
}
