// SPDX-License-Identifier: GPL-2.0-or-later
// A stand-in for the media player that records how it was started and what it was sent.
//
// It appends to the file named by TELVESSA_STANDIN_LOG (standard error without it), one line
// per fact, each line written with one write() so that other recorders may share the file:
//   PID <n>
//   ARG <i> <argument>         one per argument, argv[0] included
//   HOME <value> | HOME-UNSET
//   STDIN pipe|other
//   SIGPIPE default|ignored|handled
//   FD <n>                     one per open descriptor
//   READY
//   IN <bytes>                 one per read from standard input
//   EOF
// Texts are escaped: backslash, and bytes outside printable ASCII as \n, \t or \xHH.
// After READY, when its command line asks for the messages of the start ("-msglevel
// cplayer=4"), it says on standard output what the real player says: "Playing NAME." for its
// last argument as its file, then "Starting playback..." once it plays that file.
// TELVESSA_PLAYER_MODE chooses what it does after READY:
//   read (default)  read standard input until end of file, then exit 0
//   linger          read until end of file, then wait to be killed
//   exit            exit 0 at once
//   reject          exit 0 once it has named its file, with no word of a start, as with a file
//                   it cannot open
//   closestdin      close standard input, then wait to be killed
//   background      leave a child in its process group (which records CHILD <n> and waits to
//                   be killed), then exit 0
// SIGUSR1 ends it with status 0 in every mode, as the end of its file would.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int logFd = 2;

std::string escaped(const char *data, size_t size)
{
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c >= 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

void record(const std::string &line)
{
    const std::string text = line + "\n";
    ssize_t written = ::write(logFd, text.data(), text.size());
    (void)written;
}

// On standard output, as the real player's messages.
void say(const std::string &text)
{
    ssize_t written = ::write(1, text.data(), text.size());
    (void)written;
}

void endOfFile(int)
{
    ::_exit(0);
}

bool asksForStartMessages(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-msglevel") == 0 && std::strstr(argv[i + 1], "cplayer"))
            return true;
    }
    return false;
}

void waitToBeKilled()
{
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char **argv)
{
    // Open the log before looking at descriptors, and above the range being recorded.
    if (const char *path = std::getenv("TELVESSA_STANDIN_LOG")) {
        const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            logFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 1000);
            ::close(fd);
            if (logFd < 0)
                logFd = 2;
        }
    }

    record("PID " + std::to_string(::getpid()));
    for (int i = 0; i < argc; ++i)
        record("ARG " + std::to_string(i) + " " + escaped(argv[i], std::strlen(argv[i])));
    if (const char *home = std::getenv("HOME"))
        record("HOME " + escaped(home, std::strlen(home)));
    else
        record("HOME-UNSET");

    struct stat in;
    record(std::string("STDIN ") +
           (::fstat(0, &in) == 0 && S_ISFIFO(in.st_mode) ? "pipe" : "other"));

    struct sigaction action;
    ::sigaction(SIGPIPE, nullptr, &action);
    record(std::string("SIGPIPE ") + (action.sa_handler == SIG_DFL   ? "default"
                                      : action.sa_handler == SIG_IGN ? "ignored"
                                                                     : "handled"));

    for (int fd = 0; fd < 1024; ++fd) {
        if (fd != logFd && ::fcntl(fd, F_GETFD) != -1)
            record("FD " + std::to_string(fd));
    }
    std::signal(SIGUSR1, endOfFile);
    record("READY");

    const char *modeValue = std::getenv("TELVESSA_PLAYER_MODE");
    const std::string mode = modeValue ? modeValue : "read";
    const bool messages = asksForStartMessages(argc, argv);
    if (messages)
        say("\nPlaying " + std::string(argv[argc - 1]) + ".\n");
    if (mode == "reject")
        return 0;
    if (messages)
        say("Starting playback...\n");
    if (mode == "exit")
        return 0;
    if (mode == "background") {
        // The player exits once the child has said who it is.
        int told[2];
        if (::pipe(told) != 0)
            return 1;
        const pid_t child = ::fork();
        if (child == 0) {
            record("CHILD " + std::to_string(::getpid()));
            ::close(told[1]);
            waitToBeKilled();
        }
        ::close(told[1]);
        char byte;
        while (::read(told[0], &byte, 1) < 0 && errno == EINTR) {
        }
        return child > 0 ? 0 : 1;
    }
    if (mode == "closestdin") {
        ::close(0);
        waitToBeKilled();
    }

    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(0, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        record("IN " + escaped(buffer, size_t(got)));
    }
    record("EOF");
    if (mode == "linger")
        waitToBeKilled();
    return 0;
}
