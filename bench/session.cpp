// SPDX-License-Identifier: GPL-2.0-or-later
#include "session.h"

#include "lister.h"
#include "xwatch.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Gives the benchmark programs a throwaway session to run in, starts and stops them there, and
// formats their figures. makeSession builds the temporary folder and the environment that spawn
// hands to a child; waitStamp or playerOf can then follow the child's player until end stops them.
// Each child leads its own process group, and its pid stays in one shared list from spawn to end.
// fail walks that list, so an error on the way still takes the started programs down.
extern char **environ;

namespace fs = std::filesystem;

namespace bench {

namespace {

void writeFile(const fs::path &path, const std::string &text)
{
    std::ofstream out(path);
    out << text;
    if (!out)
        fail("cannot write " + path.string());
}

std::string nameOf(const std::string &entry)
{
    // Without a '=' find gives npos, and the whole entry counts as the name.
    return entry.substr(0, entry.find('='));
}

// The NUL-separated fields of a /proc file.
std::vector<std::string> fields(const fs::path &path)
{
    const std::string text = readFile(path);
    std::vector<std::string> out;
    for (size_t at = 0; at < text.size();) {
        // A last field without its NUL runs to the end of the text, and two NULs in a row give an
        // empty field: "a\0\0b\0" yields "a", "" and "b".
        const size_t nul = std::min(text.find('\0', at), text.size());
        out.push_back(text.substr(at, nul - at));
        at = nul + 1;
    }
    return out;
}

// Children not yet ended: a failing benchmark ends them before it exits.
std::vector<pid_t> &running()
{
    static std::vector<pid_t> pids;
    return pids;
}

} // namespace

const char *modeName(Mode mode)
{
    return mode == Mode::Desktop ? "desktop" : "handset";
}

void fail(const std::string &what)
{
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    // The negative pid addresses the whole group, so a player still in it goes along with the
    // program that started it.
    for (const pid_t pid : running())
        ::kill(-pid, SIGKILL);
    std::exit(1);
}

// Interpolates between the two nearest ranks, for q from 0 to 1: for 10, 20, 40 and q = 0.9 the
// rank is 1.8, so 20 + 20 * 0.8 = 36. Taken by value because it sorts; the caller's samples keep
// their order.
double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const size_t lo = size_t(at);
    // For q = 1, lo is already the last index, and hi must not pass it.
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

std::string readFile(const fs::path &path)
{
    // A file that cannot be opened reads as empty text; makeSession and playerOf rely on that
    // instead of an error.
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Session makeSession(const fs::path &installed, const char *standins)
{
    Session s;
    char pattern[] = "/tmp/telvessa-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        fail("cannot make a temporary folder");
    s.tmp = pattern;
    const std::string ini = readFile(installed / "Telvessa.ini");
    if (ini.empty())
        fail("no settings file in " + installed.string());
    for (const Mode mode : {Mode::Handset, Mode::Desktop}) {
        const fs::path root = s.tmp / (std::string("root-") + modeName(mode));
        s.root[int(mode)] = root;
        fs::create_directories(root / "bin");
        for (const auto &entry : fs::directory_iterator(installed)) {
            // These two are left out because they must be real here: writing the settings through
            // a link would change the installed file.
            if (entry.path().filename() != "bin" && entry.path().filename() != "Telvessa.ini")
                fs::create_symlink(entry.path(), root / entry.path().filename());
        }
        for (const auto &entry : fs::directory_iterator(installed / "bin"))
            fs::create_symlink(entry.path(), root / "bin" / entry.path().filename());
        // The leading newline keeps the section header on a line of its own when the settings do
        // not end in one.
        writeFile(root / "Telvessa.ini", ini + "\n[Desktop]\nEnabled = " +
                                             (mode == Mode::Desktop ? "true" : "false") + "\n");
    }
    s.patterns = iniPatterns(ini);
    s.stamp = s.tmp / "stamp";
    s.keys = s.tmp / "keys";
    s.home = s.tmp / "home";
    fs::create_directories(s.home);
    if (::mkfifo(s.keys.c_str(), 0600) != 0)
        fail("cannot make a FIFO");

    const char *path = std::getenv("PATH");
    const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // A prefix test: names with '=' match one variable, while "TELVESSA_" drops the whole
        // family, so a setting left in the caller's shell does not reach a child. XDG_CONFIG_HOME
        // is not set again, which by convention leaves .config under the new HOME.
        for (const char *name : {"QT_QPA_PLATFORM=", "DBUS_SESSION_BUS_ADDRESS=", "PATH=",
                                 "TELVESSA_", "HOME=", "XDG_CONFIG_HOME=", "XDG_STATE_HOME="})
            replaced = replaced || entry.rfind(name, 0) == 0;
        if (!replaced)
            s.env.push_back(entry);
    }
    s.env.push_back("QT_QPA_PLATFORM=xcb");
    s.env.push_back(std::string("DBUS_SESSION_BUS_ADDRESS=") +
                    (bus && *bus ? bus : "unix:path=/nonexistent"));
    s.env.push_back(std::string("PATH=") + standins + ":" + (path ? path : "/usr/bin:/bin"));
    s.env.push_back("HOME=" + s.home.string());
    s.state = s.tmp / "state";
    s.env.push_back("XDG_STATE_HOME=" + s.state.string());
    s.env.push_back("TELVESSA_BENCH_STAMP=" + s.stamp.string());
    s.env.push_back("TELVESSA_STANDIN_LOG=" + (s.tmp / "standins.log").string());
    return s;
}

void removeSession(const Session &s)
{
    std::error_code ec;
    fs::remove_all(s.tmp, ec);
}

Child spawn(const Session &s, const std::vector<std::string> &args, const fs::path &cwd,
            const std::vector<std::string> &extraEnv, int input)
{
    std::vector<char *> argv, envp;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (const std::string &e : s.env) {
        // The session's entry is dropped rather than followed by a second one, since getenv
        // usually returns the first match.
        const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(),
                                          [&](const auto &x) { return nameOf(x) == nameOf(e); });
        if (!replaced)
            env.push_back(e);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    // Each run starts without saved state, unless the caller names a state folder of its own and
    // so decides what carries over.
    if (std::none_of(extraEnv.begin(), extraEnv.end(),
                     [](const auto &x) { return nameOf(x) == "XDG_STATE_HOME"; })) {
        std::error_code ec;
        fs::remove_all(s.state, ec);
    }
    // Pointers are taken only once env is complete; a later push_back could move the strings.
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
    // With the group attribute left at 0, the child leads a new group numbered by its own pid,
    // which the kill(-pid) calls in end and fail depend on.
    posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETPGROUP);
    const std::string oldCwd = fs::current_path().string();
    // The child inherits the working folder, so it is switched around the call. It belongs to the
    // whole process: no other thread may depend on it meanwhile.
    fs::current_path(cwd);
    Child child;
    // Read after the preparations, so that the measured launch holds the process creation but not
    // the set-up.
    child.startNs = monotonicNs();
    const int rc = posix_spawn(&child.pid, argv[0], &actions, &attrs, argv.data(), envp.data());
    fs::current_path(oldCwd);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attrs);
    if (rc != 0)
        fail(std::string("cannot start ") + argv[0] + ": " + std::strerror(rc));
    running().push_back(child.pid);
    return child;
}

void end(const Child &c)
{
    // Asked to end first, as a session ends its programs, and killed only when it does not:
    // a client killed outright while openbox was still taking its window in (seen with the
    // player's full-screen window) left a frame of a window that no longer exists over the
    // whole screen, and every later window on the display waited under it, never exposed.
    ::kill(-c.pid, SIGTERM);
    int status;
    bool ended = false;
    for (int waited = 0; waited < 2000 && !ended; waited += 2) {
        const pid_t got = ::waitpid(c.pid, &status, WNOHANG);
        // ECHILD means there is nothing left to wait for.
        ended = got == c.pid || (got < 0 && errno == ECHILD);
        if (!ended)
            sleepMs(2);
    }
    // What is left of its group (the player, when it outlives korvani) goes now.
    ::kill(-c.pid, SIGKILL);
    if (!ended) {
        while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    auto &pids = running();
    // A collected pid can be reused, so fail must no longer find it here.
    pids.erase(std::remove(pids.begin(), pids.end(), c.pid), pids.end());
}

// The caller removes an old stamp before the spawn; otherwise the previous run's time is returned
// at once.
long long waitStamp(const Session &s, const Child &child)
{
    const long long deadline = monotonicNs() + 30LL * 1000000000LL;
    while (monotonicNs() < deadline) {
        std::ifstream in(s.stamp);
        std::string line;
        // eof is set when the line has no newline yet, so a half-written number is read again on
        // the next turn.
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

Started playerOf(const Child &child, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        for (const auto &entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const std::string stat = readFile(entry.path() / "stat");
            // The command name may itself hold blanks or brackets, so fields are counted from the
            // last ')': after "77 (mplayer)", " S 42" gives parent 42.
            const size_t close = stat.rfind(')');
            if (close == std::string::npos || stat.find("(mplayer)") == std::string::npos)
                continue;
            int ppid = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &ppid) != 1 || ppid != child.pid)
                continue;
            Started found;
            found.pid = std::stoi(name);
            found.args = fields(entry.path() / "cmdline");
            for (const std::string &e : fields(entry.path() / "environ")) {
                if (e.rfind("HOME=", 0) == 0)
                    found.home = e.substr(5);
            }
            // A zombie's command line reads as empty; the search then goes on.
            if (!found.args.empty())
                return found;
        }
        sleepMs(20);
    }
    return {};
}

std::string ms(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, v < 10 ? "%.2f ms" : "%.0f ms", v);
    return buf;
}

std::string mb(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", v);
    return buf;
}

Row timeRow(const std::string &measure, double value, double baseline, const std::string &goal,
            double limit)
{
    return {measure, ms(value), ms(baseline), goal, value / baseline, limit};
}

void printRows(const std::vector<Row> &rows)
{
    for (const Row &r : rows) {
        // A limit of 0 marks a row without a goal. The unrounded ratio decides: 1.104 against 1.1
        // prints as 1.10x and is not met.
        const char *verdict = r.limit <= 0 ? "info" : r.ratio <= r.limit ? "met" : "NOT met";
        std::printf("row\t%s\t%s\t%s\t%.2fx\t%s\t%s\n", r.measure.c_str(), r.value.c_str(),
                    r.baseline.c_str(), r.ratio, r.goal.c_str(), verdict);
    }
    std::fflush(stdout);
}

} // namespace bench
