// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QByteArray>

#include <vector>

// The command line, read before the application object exists:
//   korvani [Qt options] [-d DIR] [-f] [-h DIR] [-l VALUE] [-p PATH] [-u URL] [--]
//           [FILE ... | FOLDER] [arguments for the player ...]
// plus --help and --version. Every text is kept as the bytes given.
struct CommandLine
{
    enum class Action {
        Run,        // go on with the fields below
        Help,       // print helpText() on stdout, status 0
        Version,    // print versionText() on stdout, status 0
        UsageError, // report the option (reportOptionError), usageLine on stderr, status 255
    };
    Action action = Action::Run;

    // What Qt's application object is given: argv[0] and Qt's own options, those that stand
    // before the first operand or "--". Points into the original argv; null-terminated.
    std::vector<char *> qtArgv;
    bool platformGiven = false; // -platform among Qt's options

    QByteArray file;                 // the file the pre-check took, empty when none
    bool fileIsFirstOperand = false; // file is operands[0], not an argument before them
    bool faster = false;
    bool audio = false;
    QByteArray url;
    QByteArray base; // -d, or a first operand that is a folder (without -u); empty when neither
    QByteArray home;
    bool homeGiven = false;
    QByteArray playerPath;
    bool playerPathGiven = false;

    // The arguments from the first operand on (after "--" when it ends the options), in
    // order; a folder taken as base is not among them.
    std::vector<QByteArray> operands;
};

// Reads argv without a word on stderr; the files it names are looked at only for a command
// line that runs.
CommandLine parseCommandLine(int argc, char **argv);
// For a command line whose action is UsageError: the option parser's own report of the bad
// option on stderr.
void reportOptionError(int argc, char **argv);

// The usage line and the version text. The usage line is the handset's own, written on a bad
// option; the help text is HelpText's.
extern const char usageLine[];
QByteArray versionText();

// True when path names an existing entry that is not a folder (tested on the bytes).
bool isPlayableFile(const QByteArray &path);
// True when path names an existing folder (tested on the bytes).
bool isFolder(const QByteArray &path);
// 0 when path names an entry other than a folder that this process may read; otherwise the
// error number that says why not (EISDIR for a folder). The entry is not opened.
int fileReadError(const QByteArray &path);

#endif // COMMANDLINE_H
