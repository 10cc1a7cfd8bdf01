// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SETTINGSFORMS_H
#define SETTINGSFORMS_H

#include "base/SettingsForm.h"
#include "core/DesktopMode.h"

namespace Settings {

// The form of the handset or of the desktop.
const Form &formFor(DesktopMode::Mode mode);
// From now on every store takes form, whatever the mode says: start-up calls it once the
// mode is resolved, with the form of the mode's forms.
void useForm(const Form &form);
inline void useFormFor(DesktopMode::Mode mode)
{
    useForm(formFor(mode));
}
// The form useForm() chose; before that, the one of the mode in force.
const Form &formOfTheRun();

} // namespace Settings

#endif // SETTINGSFORMS_H
