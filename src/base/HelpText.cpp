// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/HelpText.h"

#include "base/CommandLine.h"

#include "TelvessaVersion.h"
#include "base/KeyDocs.h"

// The text of --help. Each key line stands two blanks in, its keys separated by ", " or
// " / ", then at least two blanks and what the keys do; a longer description goes on below,
// further in. The playback keys are the key map's (KeyDocs), as in the manual page
// (data/packaging/korvani.1), which says the rest at more length.

namespace {

// Gives the fixed first part of the help: the usage lines, then one entry for each option. Option
// names stand two blanks in and their descriptions start 15 characters in, which is also where the
// usage text continues, since "Usage: korvani " is 15 characters long. A new entry or a wrapped
// line has to keep that column by hand, because nothing pads this text.
QByteArray usageAndOptions()
{
    // The adjacent literals are joined with nothing between them, so each line carries its own \n;
    // without one, two lines of the help would run together. The last \n matters too: helpText()
    // relies on it to turn its own '\n' into a blank line.
    return QByteArrayLiteral(
        "Usage: korvani [-d DIR] [-f] [-h DIR] [-l VALUE] [-p PATH] [-u URL] [--]\n"
        "               [FILE ... | FOLDER] [player options ...]\n"
        "       korvani --help | --version\n"
        "Shows a file browser of audio and video files and plays the file picked there,\n"
        "or FILE, with mplayer -slave; every key released becomes one player command.\n"
        "\n"
        "Options:\n"
        "  -d DIR       open the file browser in DIR\n"
        "  -f           fast decoding: the player gets\n"
        "               -lavdopts fast=1:lowres=1:skiploopfilter=nonkey\n"
        "  -h DIR       the player's HOME in handset mode (default: the program folder)\n"
        "  -l VALUE     a VALUE that begins with 0 (zero) holds the display light on\n"
        "               while a video plays; any other VALUE leaves it to its timer\n"
        "  -p PATH      the player to run (default: mplayer in the program folder)\n"
        "  -u URL       play a stream address, without the file browser\n"
        "  --           the end of the options: what follows goes to the player\n"
        "  --help       show this help and exit\n"
        "  --version    show the version and exit\n"
        "  FILE         play FILE at once, without the file browser; in desktop mode the\n"
        "               files right after it are played after it, in the same run\n"
        "  FOLDER       open the file browser in FOLDER (after -u URL: for the player)\n"
        "Arguments after FILE, or after --, go to the player unchanged. A bad option\n"
        "prints the handset's usage line and ends with status 255.\n");
}

// Fixed text like the options, laid out by hand to the same 15-character column. It tells what
// auto resolves to under both modes, so the two entries have to agree: with /mmc/mmca1 present,
// auto means handset, and without it desktop.
QByteArray modesAndSettings()
{
    // The lone "\n" line in the middle leaves the blank line between the modes and the settings,
    // as both sections are one literal.
    return QByteArrayLiteral(
        "Modes, chosen by [Desktop] Enabled in the installed Telvessa.ini:\n"
        "  desktop      true, or auto (the default) anywhere but on the handset: one\n"
        "               resizable window holds the file browser, the about box and the\n"
        "               video; when a file ends, the browser comes back (or the run ends,\n"
        "               after korvani FILE); a file the player rejects shows \"Cannot play\n"
        "               NAME\"; the player's on-screen display shows pause, volume and\n"
        "               seeks; the CPU boost asks the power-profiles daemon; the player\n"
        "               gets your HOME; media keys and desktop widgets reach the player\n"
        "               over MPRIS (org.mpris.MediaPlayer2.telvessa) while a file plays\n"
        "  handset      false, or auto where the handset's card /mmc/mmca1 exists: the\n"
        "               handset's 240x320 screen; the player shows the picture in a\n"
        "               window of its own, is paused once when ours loses the focus, and\n"
        "               gets FILE twice; one file per run; the CPU clock is raised with\n"
        "               pmtool, and stopping ends every mplayer through busybox killall\n"
        "\n"
        "Settings: the installed Telvessa.ini ([Main] Audio, Video, maxCPU); in desktop\n"
        "mode also $XDG_CONFIG_HOME/telvessa/Telvessa.ini (by default\n"
        "~/.config/telvessa/Telvessa.ini), whose entries win and where every choice is\n"
        "written.\n");
}

// The file browser's keys, then the playback keys of the key map.
QByteArray keys()
{
    // These browser keys are spaced by hand so that their words begin 20 characters in, the value
    // of KeyDocs::WordsColumn, and line up with the generated lines below. If that constant
    // changes, the blanks here have to change with it.
    QByteArray text = QByteArrayLiteral(
        "Keys in the file browser:\n"
        "  Up, Down          move in the list\n"
        "  Return, Enter     open the folder, or play the file\n"
        "  F1                the options menu: Play, About, CPU boost, Exit\n"
        "  F2                leave without playing\n"
        "\n"
        "Keys while playing (in the player's menu, opened with F1, as said in brackets):\n");
    // The heading above ends in a newline and so does every generated line, so the parts can be
    // appended without separators. A key added to the key map with a description shows up here
    // with no change to this function.
    text += KeyDocs::helpLines(KeyDocs::Keys::BothModes);
    text += "Desktop mode only:\n";
    text += KeyDocs::helpLines(KeyDocs::Keys::DesktopOnly);
    return text;
}

} // namespace

// Puts the parts together in reading order: options, modes and settings, keys, then the version
// line. Only the playback keys are made at run time; the rest is literal text.
QByteArray helpText()
{
    // Each part already ends in a newline, so one more '\n' gives exactly one blank line between
    // sections. The version is joined to the words around it as adjacent string literals, which
    // works only while TELVESSA_VERSION expands to a string literal.
    return usageAndOptions() + '\n' + modesAndSettings() + '\n' + keys() + '\n' +
           "korvani " TELVESSA_VERSION ", free software under the GNU GPL, version 2 or later.\n";
}
