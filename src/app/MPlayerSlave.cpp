// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/MPlayerSlave.h"

#include "app/LocaleCodePage.h"
#include "base/PlayerOutput.h"
#include "base/SlaveChannel.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr char Keep[] = "pausing_keep ";
// What the picture shows after a verb, for a moment.
constexpr char ShowPosition[] = "pausing_keep osd_show_progression\n";
constexpr char ShowPlayingOn[] = "osd_show_progression\n";
// The level only where there is sound to have one.
constexpr char ShowVolume[] =
    "pausing_keep osd_show_property_text \"Volume ?(volume:${volume}%)\" 1500\n";

// A number as the player reads it; signed always says "+" before a positive one.
QByteArray number(double value, bool signedAlways = false)
{
    QByteArray text = QByteArray::number(value);
    return signedAlways && value >= 0 ? '+' + text : text;
}

QByteArray kept(const QByteArray &command)
{
    return Keep + command + '\n';
}

// The player's own levels of its display: 1 shows bars only while a value changes, 2 adds the
// time, 3 the length (0, no bars at all, would hide what a key shows).
QByteArray osdLevel(TimeDisplay level)
{
    return QByteArray::number(int(level) + 1);
}

// Text for the player's display: one argument in its own syntax, so no quote or line end may
// end it early.
QByteArray quoted(const QString &text)
{
    QByteArray words = text.toUtf8();
    for (char &c : words) {
        if (c == '"' || c == '\\' || c == '\n' || c == '\r')
            c = ' ';
    }
    return '"' + words + '"';
}

// Long enough to outlast any pause; the display after playing on takes its place.
constexpr int WhilePausedMs = 24 * 3600 * 1000;

} // namespace

MPlayerSlave::MPlayerSlave(RunState &run, PlayerOutput *output, TimeDisplay timeDisplay,
                           Display display, QObject *parent)
    : Player(parent), m_run(run), m_output(output), m_display(display), m_timeDisplay(timeDisplay)
{
    if (output) {
        connect(output, &PlayerOutput::pauseReported, this, &MPlayerSlave::reported);
        connect(output, &PlayerOutput::factsChanged, this, &MPlayerSlave::heard);
    }
    setCurrent(this);
}

// A query goes only to a player that reads what it is sent: one that does not would have it
// take the place of a command in the channel's queue.
void MPlayerSlave::ask(QByteArrayView query)
{
    if (SlaveChannel::pending() == 0)
        SlaveChannel::send(m_run, query.data());
}

const PlayerFacts &MPlayerSlave::facts() const
{
    static const PlayerFacts none;
    return m_output ? m_output->facts() : none;
}

void MPlayerSlave::heard(PlayerFacts::Facts changed)
{
    // What it does not say unasked: its volume, and a length its file does not give.
    if (changed & PlayerFacts::Fact::Started) {
        ask(PlayerReport::VolumeQuery);
        if (!facts().length)
            ask(PlayerReport::LengthQuery);
    }
    emit factsChanged(changed);
}

MPlayerSlave::~MPlayerSlave()
{
    if (current() == this)
        setCurrent(nullptr);
}

// The player draws into our window and reads the user's own settings; ours come on its
// command line: the program's player settings, then, when the picture goes into our window,
// the desktop's own (the picture fitted into the window). Subtitles are read in the code page
// of the user's locale.
std::vector<QByteArray> MPlayerSlave::options(quint64 videoWindow, const QByteArray &settings,
                                              double startAt, TimeDisplay timeDisplay)
{
    std::vector<QByteArray> list;
    const bool intoOurWindow = videoWindow != 0;
    if (intoOurWindow)
        list = {"-wid", QByteArray::number(videoWindow)};
    list.insert(list.end(), {"-include", settings + "config"});
    if (intoOurWindow)
        list.insert(list.end(), {"-include", settings + "desktop.conf"});
    list.insert(list.end(), {"-menu-cfg", settings + "menu.conf"});
    // In its own window the on-screen display is drawn into each frame by a filter (a frame
    // of the same size): the player's outputs draw it only into a frame they show, and while
    // paused they show none. In ours the window shows it: no work for the player per frame,
    // and no bars of its own over the picture (level 0: subtitles only).
    if (intoOurWindow)
        list.insert(list.end(), {"-osdlevel", "0"});
    else
        list.insert(list.end(), {"-vf-add", "expand=0:0:-1:-1:1"});
    list.insert(list.end(), std::begin(PlayerOutput::Options), std::end(PlayerOutput::Options));
    const QByteArray codePage = localeCodePage();
    if (!codePage.isEmpty())
        list.insert(list.end(), {"-subcp", codePage});
    // Where a file was left: the player seeks there before its first frame.
    if (startAt > 0)
        list.insert(list.end(), {"-ss", number(startAt)});
    // What the user chose to see of the time in an earlier file of the run.
    if (!intoOurWindow && timeDisplay != TimeDisplay::Off)
        list.insert(list.end(), {"-osdlevel", osdLevel(timeDisplay)});
    return list;
}

int MPlayerSlave::setPaused(bool nowPaused, bool show)
{
    if (nowPaused == m_paused)
        return 0;
    if (!show)
        return send("pausing_keep pause\n", Leaves::Paused);
    return nowPaused ? send("pause\n" + onPicture(pausedDisplay()), Leaves::Paused)
                     : send("pause\n" + onPicture(ShowPlayingOn), Leaves::Playing);
}

QByteArray MPlayerSlave::onPicture(const QByteArray &shown) const
{
    return m_display == Display::OnPicture ? shown : QByteArray();
}

// Where the picture stands, as far as known, for as long as the pause lasts: a paused player
// draws no frame that would take the text away.
QByteArray MPlayerSlave::pausedDisplay() const
{
    return kept("osd_show_text " + quoted(pausedText(facts())) + ' ' +
                QByteArray::number(WhilePausedMs));
}

int MPlayerSlave::seekBy(double seconds)
{
    const double from = facts().position.value_or(0);
    return sendSeek(kept("seek " + number(seconds, true)) + onPicture(ShowPosition),
                    from + seconds);
}

int MPlayerSlave::seekTo(double seconds)
{
    return sendSeek(kept("seek " + number(seconds) + " 2") + onPicture(ShowPosition), seconds);
}

int MPlayerSlave::sendSeek(const QByteArray &line, double target)
{
    const int sent = send(line);
    if (sent > 0) {
        if (m_paused)
            askWhereItStands();
        const std::optional<double> length = facts().length;
        emit seeked(std::max(0.0, length ? std::min(target, *length) : target));
    }
    return sent;
}

int MPlayerSlave::setVolume(double percent)
{
    return sendVolume(number(std::clamp(percent, 0.0, 100.0)) + " 1");
}

// The level changes, shows, and is asked for: the player says it only when asked.
int MPlayerSlave::sendVolume(const QByteArray &arguments)
{
    const int sent = send(kept("volume " + arguments) + onPicture(ShowVolume));
    if (sent > 0) {
        ask(PlayerReport::VolumeQuery);
        emit volumeShown();
    }
    return sent;
}

// In our window the message is shown there, which counts as done.
int MPlayerSlave::showMessage(const QString &text, int ms)
{
    emit messageShown(text, ms);
    if (m_display == Display::InOurWindow)
        return 1;
    return send(kept("osd_show_text " + quoted(text) + ' ' + QByteArray::number(ms)));
}

int MPlayerSlave::menu(MenuMove move)
{
    static constexpr const char *names[] = {"main", "hide",  "up", "down",
                                            "left", "right", "ok", "cancel"};
    const int sent = send(kept(QByteArray("menu ") + names[int(move)]));
    if (sent != 0 && (move == MenuMove::Open || move == MenuMove::Close))
        m_menuOpen = move == MenuMove::Open;
    return sent;
}

int MPlayerSlave::act(const PlayerVerb &verb)
{
    using Kind = PlayerVerb::Kind;
    switch (verb.kind) {
    case Kind::SubtitleDelay:
        return send(kept("sub_delay " + number(verb.amount)));
    case Kind::AudioDelay:
        return send(kept("audio_delay " + number(verb.amount)));
    case Kind::CycleDisplay:
        return cycleTimeDisplay();
    case Kind::SeekBy:
        return seekBy(verb.amount);
    case Kind::SeekTo:
        return seekTo(verb.amount);
    case Kind::Volume:
        return sendVolume(number(verb.amount));
    case Kind::FrameStep:
        // Nothing shown: any command after it would step the picture on once more.
        return send(kept("frame_step"), Leaves::Paused);
    case Kind::Mute:
        return send(kept("mute"));
    case Kind::Menu:
        return menu(MenuMove(int(verb.amount)));
    case Kind::None:
        break;
    }
    return 0;
}

int MPlayerSlave::cycleTimeDisplay()
{
    const TimeDisplay next = nextTimeDisplay(m_timeDisplay);
    const int sent = m_display == Display::InOurWindow ? 1 : send(kept("osd " + osdLevel(next)));
    if (sent > 0) {
        m_timeDisplay = next;
        emit timeDisplayChanged(next);
    }
    return sent;
}

void MPlayerSlave::quit()
{
    SlaveChannel::send(m_run, "quit\n");
}

int MPlayerSlave::send(const QByteArray &line, Leaves leaves)
{
    const int result = int(SlaveChannel::send(m_run, line.constData()));
    // Dropped: the player never hears of it.
    if (result == 0 || leaves == Leaves::State)
        return result;
    m_awaitingReport = true;
    m_sinceCommand.start();
    m_expectedPause = leaves == Leaves::Paused;
    setPausedState(m_expectedPause);
    if (m_expectedPause)
        askWhereItStands();
    return result;
}

// Where a paused player stands, to the frame: its status line, from before the pause or the
// last step, can be a frame or a piece of sound behind.
void MPlayerSlave::askWhereItStands()
{
    ask(PlayerReport::PositionQuery);
}

void MPlayerSlave::reported(bool nowPaused)
{
    // Older news comes within a moment of the command; past it, the player's word counts even
    // when it never said what the command did (a step of a player already paused says nothing
    // new).
    if (m_awaitingReport && nowPaused != m_expectedPause && !m_sinceCommand.hasExpired(StaleMs))
        return;
    m_awaitingReport = false;
    setPausedState(nowPaused);
}

void MPlayerSlave::setPausedState(bool nowPaused)
{
    if (m_paused == nowPaused)
        return;
    m_paused = nowPaused;
    emit pausedChanged(nowPaused);
}
