// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/CommandLine.h"

#include "TelvessaVersion.h"

#include <cerrno>
#include <cstring>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

const char usageLine[] =
    "Usage: korvani [ -d DIR ] [ -u URL ] [ -l LIGHT(O-AUTO, 1-ON) ] [ -- MPLAYER_OPTIONS]\n";

namespace {

const char valueOptions[] = "dhpul";

enum LongOption { HelpOption = 1000, VersionOption };

const option longOptions[] = {
    {"help", no_argument, nullptr, HelpOption},
    {"version", no_argument, nullptr, VersionOption},
    {nullptr, 0, nullptr, 0},
};

// Qt's own options (QGuiApplication, QApplication and the xcb platform), which the
// application object takes out of its vector wherever they stand.
struct QtOption
{
    const char *name;
    bool hasValue;
};

const QtOption qtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"ncols", true},
    {"cmap", true},
    {"style", true},
    {"stylesheet", true},
    {"session", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"sync", false},
    {"nograb", false},
    {"dograb", false},
    {"testability", false},
};

// The Qt option arg is, or null. Qt accepts one or two dashes, and "name=value".
const QtOption *qtOption(const char *arg)
{
    if (arg[0] != '-' || arg[1] == '\0')
        return nullptr;
    const char *name = arg[1] == '-' ? arg + 2 : arg + 1;
    for (const QtOption &o : qtOptions) {
        const size_t length = std::strlen(o.name);
        if (std::strncmp(name, o.name, length) == 0 &&
            (name[length] == '\0' || (o.hasValue && name[length] == '=')))
            return &o;
    }
    return nullptr;
}

// How many arguments our option arg takes up: 2 when its last letter wants a separate value.
int ownOptionLength(const char *arg)
{
    if (arg[1] == '-')
        return 1; // a long option
    for (const char *c = arg + 1; *c; ++c) {
        if (std::strchr(valueOptions, *c))
            return c[1] == '\0' ? 2 : 1;
    }
    return 1;
}

// Splits argv at the first operand or "--": Qt's options before it go to qtArgv, the rest
// (argv[0] first) to ours.
void splitForQt(int argc, char **argv, CommandLine &cmd, std::vector<char *> &ours)
{
    cmd.qtArgv.push_back(argv[0]);
    ours.push_back(argv[0]);
    int i = 1;
    while (i < argc) {
        const char *arg = argv[i];
        if (arg[0] != '-' || arg[1] == '\0' || std::strcmp(arg, "--") == 0)
            break;
        if (const QtOption *o = qtOption(arg)) {
            const bool separate = o->hasValue && !std::strchr(arg, '=');
            cmd.platformGiven = cmd.platformGiven || std::strcmp(o->name, "platform") == 0;
            const int length = separate && i + 1 < argc ? 2 : 1;
            for (int k = 0; k < length; ++k)
                cmd.qtArgv.push_back(argv[i + k]);
            i += length;
            continue;
        }
        const int length = std::min(ownOptionLength(arg), argc - i);
        for (int k = 0; k < length; ++k)
            ours.push_back(argv[i + k]);
        i += length;
    }
    for (; i < argc; ++i)
        ours.push_back(argv[i]);
    cmd.qtArgv.push_back(nullptr);
}

// Runs the option parser over args; marks in isValue the arguments that are an option's
// separate value. Returns the index of the first operand, or -1 after an error, which the
// parser reports on stderr when report is true.
int parseOptions(std::vector<char *> &args, CommandLine &cmd, std::vector<bool> &isValue,
                 bool report)
{
    const int count = int(args.size());
    args.push_back(nullptr);
    isValue.assign(size_t(count), false);
    optind = 0; // a full restart of the parser
    opterr = report ? 1 : 0;
    int c;
    while ((c = getopt_long(count, args.data(), "+fd:h:p:u:l:", longOptions, nullptr)) != -1) {
        if (optarg && optind >= 1 && optind - 1 < count && optarg == args[size_t(optind - 1)])
            isValue[size_t(optind - 1)] = true;
        switch (c) {
        case 'f':
            cmd.faster = true;
            break;
        case 'd':
            cmd.base = optarg;
            break;
        case 'h':
            cmd.home = optarg;
            cmd.homeGiven = true;
            break;
        case 'p':
            cmd.playerPath = optarg;
            cmd.playerPathGiven = true;
            break;
        case 'u':
            cmd.url = optarg;
            break;
        case 'l':
            cmd.audio = optarg[0] != '0';
            break;
        case HelpOption:
            cmd.action = CommandLine::Action::Help;
            return -1;
        case VersionOption:
            cmd.action = CommandLine::Action::Version;
            return -1;
        default:
            cmd.action = CommandLine::Action::UsageError;
            return -1;
        }
    }
    return optind;
}

} // namespace

bool isPlayableFile(const QByteArray &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool isFolder(const QByteArray &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

void reportOptionError(int argc, char **argv)
{
    CommandLine cmd;
    std::vector<char *> args;
    splitForQt(argc, argv, cmd, args);
    std::vector<bool> isValue;
    parseOptions(args, cmd, isValue, true);
}

int fileReadError(const QByteArray &path)
{
    struct stat st;
    if (path.isEmpty())
        return ENOENT;
    if (::stat(path.constData(), &st) != 0)
        return errno;
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    return ::access(path.constData(), R_OK) == 0 ? 0 : errno;
}

CommandLine parseCommandLine(int argc, char **argv)
{
    CommandLine cmd;
    std::vector<char *> args;
    splitForQt(argc, argv, cmd, args);
    std::vector<bool> isValue;
    const int first = parseOptions(args, cmd, isValue, false);
    opterr = 1;
    if (first < 0)
        return cmd;
    const int count = int(isValue.size());

    // The first or second argument names the file, unless it is an option's value.
    int fileIndex = 0;
    for (int i = 1; i <= 2 && i < count && !fileIndex; ++i) {
        if (!isValue[size_t(i)] && isPlayableFile(args[size_t(i)]))
            fileIndex = i;
    }
    // With an address no browser runs: the operands are all the player's.
    int rest = first;
    if (rest < count && !fileIndex && cmd.url.isEmpty()) {
        if (isFolder(args[size_t(rest)]))
            cmd.base = args[size_t(rest++)];
        else if (isPlayableFile(args[size_t(rest)]))
            fileIndex = rest;
    }
    if (fileIndex)
        cmd.file = args[size_t(fileIndex)];
    cmd.fileIsFirstOperand = fileIndex && fileIndex == rest;
    for (int i = rest; i < count; ++i)
        cmd.operands.emplace_back(args[size_t(i)]);
    return cmd;
}

QByteArray versionText()
{
    return QByteArrayLiteral("korvani " TELVESSA_VERSION "\n");
}
