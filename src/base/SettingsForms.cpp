// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/SettingsForms.h"

#include "base/SettingsDesktopForm.h"
#include "base/SettingsHandsetForm.h"
#include "core/DesktopMode.h"

namespace {
// Picks the settings form by mode and lets useForm() fix one for the run; until then each
// formOfTheRun() call follows DesktopMode::current() anew.
const Settings::Form *chosen = nullptr;
}

namespace Settings {

const Form &formFor(DesktopMode::Mode mode)
{
    static const HandsetForm handset;
    static const DesktopForm desktop;
    return DesktopMode::formFor<Form>(mode, handset, desktop);
}

void useForm(const Form &form)
{
    // Only the address is kept; the forms from formFor() are statics and last long enough.
    chosen = &form;
}

const Form &formOfTheRun()
{
    return chosen ? *chosen : formFor(DesktopMode::current());
}

} // namespace Settings
