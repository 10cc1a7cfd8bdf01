// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/SettingsForm.h"

#include "base/DesktopMode.h"
#include "base/SettingsDesktopForm.h"
#include "base/SettingsHandsetForm.h"

namespace {
// Hands out the settings form: the one given to useForm(), or until then whichever of the two
// static forms DesktopMode::formFor() picks, asked again on each call.
const Settings::Form *chosen = nullptr;
}

namespace Settings {

const Form &formFor(bool desktop)
{
    static const HandsetForm handset;
    static const DesktopForm desktopForm;
    if (desktop)
        return desktopForm;
    return handset;
}

void useForm(const Form &form)
{
    // Only the address is kept, so form must outlive every later use.
    chosen = &form;
}

const Form &formOfTheRun()
{
    return chosen ? *chosen : DesktopMode::formFor(formFor(false), formFor(true));
}

} // namespace Settings
