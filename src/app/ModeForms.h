// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MODEFORMS_H
#define MODEFORMS_H

#include "app/RunForms.h"
#include "base/LaunchRequest.h"

class RunPlan;
namespace Settings {
class Form;
}

// The forms of one mode, which start-up picks once (HandsetForms, DesktopForms) and hands on:
// how the operands go into the request, which settings files are read, the run plan, and what
// the plan hands to its runs. Filled by name, so that no two can change places unseen.
struct ModeForms
{
    OperandRule takeOperands = nullptr;
    // Which settings files are read and written, and where the browser opens.
    const Settings::Form *settings = nullptr;
    const RunPlan *plan = nullptr;
    RunForms run;
};

#endif // MODEFORMS_H
