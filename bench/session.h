// SPDX-License-Identifier: GPL-2.0-or-later
// What the process benchmarks share: a copy of the installed tree per mode, the children they
// start and end, the fake player's stamp, and the rows they print.
#ifndef BENCH_SESSION_H
#define BENCH_SESSION_H

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

enum class Mode { Handset, Desktop };
const char *modeName(Mode mode); // "handset" or "desktop"

[[noreturn]] void fail(const std::string &what);
double quantile(std::vector<double> v, double q);
double median(const std::vector<double> &v);
void sleepMs(int ms);
std::string readFile(const std::filesystem::path &path);

struct Session
{
    std::filesystem::path tmp;
    std::filesystem::path root[2]; // by Mode: a copy of the installed tree in that mode
    std::filesystem::path stamp;   // where the fake player writes its start time
    std::filesystem::path keys;    // a FIFO: the fake player's read times
    std::filesystem::path home;    // HOME of every child: the user's, with no settings
    // XDG_STATE_HOME of every child that does not name its own: emptied before each start, so
    // that no start resumes where an earlier one was ended.
    std::filesystem::path state;
    std::vector<std::string> patterns; // Audio and Video of the settings file
    std::vector<std::string> env;

    std::string korvani(Mode mode) const { return (root[int(mode)] / "bin/korvani").string(); }
};

// The installed tree twice, each copy with its own settings file ([Desktop] Enabled = false
// or true); everything else is linked. Children run on xcb with the recording stand-ins of
// the handset commands first on PATH and the session bus of $DBUS_SESSION_BUS_ADDRESS (none
// when that is unset).
Session makeSession(const std::filesystem::path &installed, const char *standins);
void removeSession(const Session &s);

struct Child
{
    pid_t pid = -1;
    long long startNs = 0; // taken just before the spawn
};

// Starts args[0] in a process group of its own, in cwd, with the session's environment where
// extraEnv ("NAME=value") replaces or adds entries. Its standard input is /dev/null, or the
// read end of a pipe when input is one; its output goes to /dev/null.
Child spawn(const Session &s, const std::vector<std::string> &args,
            const std::filesystem::path &cwd, const std::vector<std::string> &extraEnv = {},
            int input = -1);
// Ends the child's whole group (korvani, and its player, which dies with it): asked first
// (SIGTERM), killed after 2 s or once the child has gone; and waits.
void end(const Child &c);
// The time the fake player wrote into the stamp file, once it has.
long long waitStamp(const Session &s, const Child &child);

// The process that child started as the player (a child of it named mplayer): its arguments
// and its HOME; empty when none appeared within timeoutMs.
struct Started
{
    pid_t pid = -1;
    std::vector<std::string> args;
    std::string home;
};
Started playerOf(const Child &child, int timeoutMs);

// One row of the table: measure, value, baseline, goal; limit 0 is for information.
struct Row
{
    std::string measure, value, baseline, goal;
    double ratio = 0, limit = 0;
};
std::string ms(double v);
std::string mb(double v);
Row timeRow(const std::string &measure, double value, double baseline, const std::string &goal,
            double limit);
void printRows(const std::vector<Row> &rows);

} // namespace bench

#endif // BENCH_SESSION_H
