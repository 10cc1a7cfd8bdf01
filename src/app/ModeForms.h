// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MODEFORMS_H
#define MODEFORMS_H

#include "base/LaunchRequest.h"

#include <QByteArray>

#include <vector>

class AboutForm;
class RunPlan;
struct CommandLine;
struct WindowRules;
namespace Settings {
class Form;
}

// The parts of a run that differ between the handset and the desktop, one small interface
// each, and the forms of the mode of this run together (modeForms()).

// The CPU clock boost of a run.
class ClockBoost
{
public:
    virtual ~ClockBoost() = default;
    // At launch, when maxCPU is set.
    virtual void raise() = 0;
    // With the light, when maxCPU is set; may come more than once per run. The handset form
    // also clears maxCPU; the desktop form keeps it for the next run.
    virtual void restore() = 0;
};

// Ending the player of this run.
class PlayerEnding
{
public:
    virtual ~PlayerEnding() = default;
    // The exit sequence's part after the light: the player told to quit, the channel closed,
    // the player ended for sure.
    virtual void endPlayer() = 0;
    // After a failed write: the player ended at once.
    virtual void endAfterFailure() = 0;
};

// How the player is started.
class PlayerSetup
{
public:
    virtual ~PlayerSetup() = default;
    // True when the window must exist before the player (it draws into it).
    virtual bool windowFirst() const = 0;
    // The mode's own player options for req's run, placed before the media; videoWindow is
    // the native id of the X window the player draws into, 0 when it opens its own.
    virtual std::vector<QByteArray> options(const LaunchRequest &req,
                                            quint64 videoWindow) const = 0;
    // The player's HOME, or null to leave it as ours.
    virtual const QByteArray *home(const LaunchRequest &req) const = 0;
    // True when the player's standard output comes to us (PlayerOutput), to learn whether it
    // could play its file, and the run's player speaks in verbs (Player).
    virtual bool followsOutput() const = 0;
};

// How the operands after the options go into the request (LaunchRequest.h).
using OperandRule = void (*)(const CommandLine &cmd, LaunchRequest &req);

// The forms of one mode. A part that differs by mode has its member here.
struct ModeForms
{
    ClockBoost &clock;
    PlayerEnding &ending;
    const PlayerSetup &setup;
    const RunPlan &plan;
    OperandRule takeOperands;
    const AboutForm &about;
    const WindowRules &windows;
    // Which settings files are read and written, and where the browser opens.
    const Settings::Form &settings;
    // Without the handset's system settings, the user-interface language stands in for them.
    bool localeLanguage;
    // A run serves the media keys and media widgets (MediaControl).
    bool mediaControl;
};

// The forms of the mode of this run.
const ModeForms &modeForms();

#endif // MODEFORMS_H
