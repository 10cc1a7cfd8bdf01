// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/MyZDialog.h"
#include "app/ClockBoost.h"
#include "app/PlaybackContent.h"
#include "app/PlaybackScreen.h"
#include "app/PlayerEnding.h"
#include "app/RunExit.h"
#include "app/RunForms.h"
#include "app/WindowRules.h"
#include "base/KeyMap.h"
#include "base/Player.h"
#include "base/RunState.h"
#include "base/SlaveChannel.h"
#include "base/TraceOutput.h"
#include "core/HandsetKeys.h"
#include "handset/LightManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QKeyEvent>
#include <QTimer>

#include <sys/wait.h>

namespace {

// Often enough for the seconds to move on as they pass.
constexpr int SoundPageRefreshMs = 500;

// Ends the run's event loop. QCoreApplication::quit() would also close every window, and with
// it the one window that the desktop keeps from run to run.
void endRunLoop()
{
    QCoreApplication::exit(0);
}

} // namespace

// The order in the body matters: content must exist before any event or player report asks it, and
// the light is taken only when audio is false. Installed as its own event filter, the window sees
// its key and focus events before its ordinary handlers do. The references taken from forms, like
// run, are used until the destructor has finished, so their objects must outlive the window.
MyZDialog::MyZDialog(RunState &runState, const RunForms &forms, bool audio, bool followPicture)
    : ZKbMainWidget(3, nullptr, "ZMainWidget", 0), run(runState),
      lightFollowsPicture(followPicture), rules(*forms.windows), playerEnding(*forms.ending),
      clockBoost(*forms.clock)
{
    lightOn = false;
    setFullScreenMode(true, false);
    content = PlaybackContent::forWindow(this, rules.hasScreen);
    if (!audio)
        lightOverride();
    installEventFilter(this);
    RunExit::lightHeldBy(this, [this] { lightOff(); });
}

// Catches a run that ended by some path that did not give back the light and clock. After the exit
// sequence this call finds lightOn false and does nothing more for the light.
MyZDialog::~MyZDialog()
{
    lightOff();
    RunExit::windowGone(this);
}

// A press is only recorded and then passed on; the release is what acts, and it is consumed here
// whatever keyRelease() made of it.
bool MyZDialog::eventFilter(QObject *o, QEvent *e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        pressed.insert(static_cast<QKeyEvent *>(e)->key());
        break;
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(e);
        return keyRelease(key->key(), key->isAutoRepeat());
    }
    case QEvent::FocusOut:
        if (rules.pauseOnFocusOut) {
            TraceOutput::standardOutput().write("FOCUS LOST\n");
            pauseOnce();
        }
        break;
    default:
        break;
    }
    return ZMainWidget::eventFilter(o, e);
}

bool MyZDialog::keyRelease(int key, bool autoRepeat)
{
    // The release of a key pressed elsewhere (the browser's Return) is not ours.
    if (rules.needsPress && !pressed.contains(key))
        return true;
    // Auto-repeat releases keep the key in the set, so a held key acts again with each repeat.
    // Only the real release takes it out, after which a new press is needed where the rules ask
    // for one.
    if (!autoRepeat)
        pressed.remove(key);
    TraceOutput::standardOutput().print("KEY: %x\n", unsigned(key));
    if (ending) {
        // A message about a file that could not be played goes on any key.
        if (!content->showsText())
            return true;
        endRunLoop();
        return true;
    }
    if (sendKey(key, rules.desktopKeys) < 0)
        writeFailure();
    return true;
}

// Unlike the pause key this never toggles: a run that is already paused stays paused, so losing
// the focus and then being minimised pauses once and does not resume.
void MyZDialog::pauseOnce()
{
    if (ending || isPaused())
        return;
    if (player) {
        player->setPaused(true, false);
        return;
    }
    if (SlaveChannel::send(run, "pausing_keep pause\n") != 0)
        run.paused = 1;
}

// Skips the check for an earlier press, since no key event stands behind the request, and looks
// the key up without the desktop rows.
void MyZDialog::actAsKey(int key)
{
    if (!ending && sendKey(key, false) < 0)
        writeFailure();
}

void MyZDialog::request(const std::function<int(Player &)> &verb)
{
    if (!ending && player && verb(*player) < 0)
        writeFailure();
}

// With a player object its own state counts; without one the only record is run.paused, which the
// send paths keep up to date.
bool MyZDialog::isPaused() const
{
    return player ? player->paused() : run.paused != 0;
}

void MyZDialog::windowMinimized()
{
    if (rules.pauseOnMinimise)
        pauseOnce();
}

bool MyZDialog::wantsWholeWindow() const
{
    return content->holdsVideo();
}

void MyZDialog::windowCloseRequested()
{
    endProgram();
}

void MyZDialog::endProgram()
{
    // Set before the loop is told to end, so that whoever started the run can read endsProgram()
    // once the loop returns. While the "Cannot play" text stands, ending is already true and
    // quitPlayer() returns at once, which is why the loop has to be ended here.
    leaving = true;
    if (ending && content->showsText())
        endRunLoop();
    quitPlayer();
}

// Quit and full screen are the window's own affair in both modes and return 0, so callers do not
// take them for a failed write. A key without an entry, or one that does not act in the present
// pause state, also gives 0.
int MyZDialog::sendKey(int key, bool withDesktopKeys)
{
    const KeyMap::Key *entry = KeyMap::find(key, withDesktopKeys);
    if (!entry || !entry->actsWhile(isPaused()))
        return 0;
    switch (entry->action) {
    case KeyMap::Action::Quit:
        quitPlayer();
        return 0;
    case KeyMap::Action::FullScreen:
        toggleWindowFullScreen();
        return 0;
    case KeyMap::Action::Pause:
    case KeyMap::Action::Menu:
    case KeyMap::Action::Command:
        break;
    }
    return player ? askPlayer(*entry) : sendBytes(*entry);
}

// A toggle whose command was dropped leaves the record as the player has it.
int MyZDialog::sendBytes(const KeyMap::Key &entry)
{
    switch (entry.action) {
    case KeyMap::Action::Pause: {
        const int err = int(SlaveChannel::send(run, "pause\n"));
        if (err != 0)
            run.paused = run.paused ? 0 : 1;
        return err;
    }
    case KeyMap::Action::Menu: {
        const int err = int(SlaveChannel::send(run, run.menu_mode ? "pausing_keep menu hide\n"
                                                                  : "pausing_keep menu main\n"));
        if (err != 0)
            run.menu_mode = run.menu_mode ? 0 : 1;
        return err;
    }
    default:
        break;
    }
    // With the menu open a key sends its menu bytes if it has some, else its plain ones. The menu
    // key flips that state above: with menu_mode 1 it sends the hide command and the record
    // becomes 0.
    if (run.menu_mode && entry.menu)
        return int(SlaveChannel::send(run, entry.menu));
    return int(SlaveChannel::send(run, entry.plain));
}

int MyZDialog::askPlayer(const KeyMap::Key &entry)
{
    switch (entry.action) {
    case KeyMap::Action::Pause:
        return player->setPaused(!player->paused());
    case KeyMap::Action::Menu:
        return player->menu(player->menuOpen() ? MenuMove::Close : MenuMove::Open);
    default:
        break;
    }
    if (player->menuOpen() && entry.menuVerb.kind != PlayerVerb::Kind::None)
        return player->act(entry.menuVerb);
    return player->act(entry.verb);
}

void MyZDialog::quitPlayer()
{
    if (run.mfd < 0 || ending)
        return;
    // Set before the player is ended, because ending it may take a while: a second quit, a key or
    // a report of the player's end that arrives meanwhile then finds ending true and does nothing.
    ending = true;
    // The quit key's trace before what the ending player prints, unless nobody reads it.
    TraceOutput::standardOutput().flush(TraceOutput::StallMs);
    lightOff();
    playerEnding.endPlayer(run);
    endRunLoop();
}

// The counterpart of quitPlayer() for a channel that no longer takes commands: the player is not
// asked to quit but ended by endAfterFailure(). The callers test ending first, as there is no
// check here.
void MyZDialog::writeFailure()
{
    ending = true;
    lightOff();
    playerEnding.endAfterFailure(run);
    endRunLoop();
}

quint64 MyZDialog::videoWindowId()
{
    if (!content->holdsVideo())
        return 0;
    show();
    return content->videoId();
}

void MyZDialog::setMediaName(const QString &name)
{
    if (!content->holdsVideo())
        return;
    mediaName = name;
    setDesktopTitle(name);
}

void MyZDialog::setPlayer(Player *runPlayer)
{
    player = runPlayer;
    if (!player || !content->holdsVideo())
        return;
    content->follow(player);
    // The picture area is the player's unless it says that there is no picture; the display
    // stays lit for a picture, whatever the name's suffix said.
    connect(player, &Player::factsChanged, this, [this](PlayerFacts::Facts changed) {
        // Empty until the player has said whether there is a picture; until then neither the light
        // nor the page changes. If the light was taken for a supposed video and the answer is
        // false, only the light is released and the clock boost stays.
        const std::optional<bool> video = player->facts().hasVideo;
        if (lightFollowsPicture && (changed & PlayerFacts::Fact::Video) && video &&
            *video != lightOn && !ending) {
            if (*video)
                lightOverride();
            else
                releaseLight();
        }
        if (!(changed & (PlayerFacts::Fact::Video | PlayerFacts::Fact::Tags)) || !video || *video ||
            ending)
            return;
        showSoundPage();
        // One timer serves the whole run: later tag reports redraw the page at once and leave the
        // timer alone.
        if (!soundPage) {
            soundPage = new QTimer(this);
            connect(soundPage, &QTimer::timeout, this, [this] {
                // The timer keeps running after the end, so without this check its next tick would
                // replace the "Cannot play" text.
                if (!ending)
                    showSoundPage();
            });
            soundPage->start(SoundPageRefreshMs);
        }
    });
}

// Builds the page line by line. Without a title, a file named song.ogg with artist A and album B
// gives "song.ogg", then "A — B", then an empty line and the position; blank tags are left out
// along with their separator.
void MyZDialog::showSoundPage()
{
    const PlayerFacts &facts = player->facts();
    const QString title = facts.shownTitle();
    QStringList lines{title.isEmpty() ? mediaName : title};
    QStringList byWhom;
    for (const QString &tag : {facts.artist, facts.album}) {
        if (!tag.trimmed().isEmpty())
            byWhom << tag;
    }
    if (!byWhom.isEmpty())
        lines << byWhom.join(QStringLiteral(" \u2014 "));
    std::optional<double> progress;
    if (facts.position) {
        // An unknown or zero length leaves progress empty, which avoids a division by zero and
        // shows the page without a bar.
        if (facts.length && *facts.length > 0)
            progress = *facts.position / *facts.length;
        lines << QString() << positionText(facts);
    }
    content->showText(lines.join(QLatin1Char('\n')), progress);
}

void MyZDialog::playerEnded(int waitStatus, bool neverPlayed)
{
    if (!rules.followsPlayer || ending)
        return;
    ending = true;
    lightOff();
    SlaveChannel::close(run);
    // The exit status means something only if the process exited by itself, so WIFEXITED comes
    // first. Exit 0 after playing ends the run with result 0; exit 0 without having played gives
    // result 1 and the message; a player killed by SIGKILL is reported as signal 9.
    const bool exitedWell = WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0;
    if (exitedWell && !neverPlayed) {
        endRunLoop();
        return;
    }
    status = 1;
    if (!WIFEXITED(waitStatus))
        TraceOutput::standardError().print("The player ended by signal %d\n", WTERMSIG(waitStatus));
    else if (!exitedWell)
        TraceOutput::standardError().print("The player ended with status %d\n",
                                           WEXITSTATUS(waitStatus));
    // The message is for a file that never began. A player that broke off in the middle, or a
    // window without a video area, ends the run at once with result 1.
    if (!neverPlayed || !content->holdsVideo()) {
        endRunLoop();
        return;
    }
    TraceOutput::standardError().write("Cannot play " + QFile::encodeName(mediaName) + '\n');
    showCannotPlay();
}

void MyZDialog::cannotPlay()
{
    // With ending set, keyRelease() sends nothing more and lets any key dismiss the message.
    ending = true;
    status = 1;
    lightOff();
    showCannotPlay();
}

// Where there is no place for the message, the run ends at once.
void MyZDialog::showCannotPlay()
{
    if (!content->showText(QStringLiteral("Cannot play ") + mediaName)) {
        endRunLoop();
        return;
    }
    // Bound to this window, so the timer dies with it: if a key ends the run sooner and the window
    // is deleted, the late call cannot end the loop of a following run.
    QTimer::singleShot(3000, this, [] { endRunLoop(); });
}

void MyZDialog::lightOverride()
{
    qDebug("Connect tu LM server");
    fd = LM_app_connect();
    RunExit::busInUse();
    if (fd < 0)
        qDebug("Error init lignt manager");
    if (LM_overrideDisplayTimer(7200) == 0)
        qDebug("Set light on 2 hource");
    // Set even if connecting failed, so that releaseLight() still resets the display timer; the
    // connection itself is judged by fd.
    lightOn = true;
}

void MyZDialog::lightOff()
{
    releaseLight();
    // The clock goes back whenever the boost is in force, audio runs included.
    if (run.maxCPU)
        clockBoost.restore(run);
}

void MyZDialog::releaseLight()
{
    if (lightOn) {
        if (LM_overrideDisplayTimer(0) == 0)
            qDebug("Set normal light");
        if (fd >= 0)
            LM_app_disconnect(fd);
        // Released once: a later call neither disconnects nor resets the timer again.
        fd = -1;
        lightOn = false;
    }
}
