// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef DESKTOPMODE_H
#define DESKTOPMODE_H

#include <QString>

// Whether the program runs as a desktop application or as it does on the handset. The choice
// is made once at start-up, from the settings file's [Desktop] Enabled and the handset's card;
// a part that behaves differently has a form for each mode, picked by formFor().
namespace DesktopMode {

enum class Choice { Auto, On, Off };

// "true" and "false" (any case, surrounding blanks ignored) are On and Off; "auto", an empty
// value and anything else are Auto.
Choice parseChoice(const QString &value);

// Auto is off on the handset (its card folder exists) and on everywhere else, whatever the Qt
// platform: the handset's own commands for the clock, the light and the player's end belong
// on the handset only. Needs no application object.
bool resolve(Choice choice, bool cardFolderExists);

// The handset's memory card; its presence means we run on a handset.
inline constexpr char CardFolder[] = "/mmc/mmca1";

// The mode of this run: off until start-up sets it.
void setEnabled(bool enabled);
bool isEnabled();

// Of a part's two forms, the one for the mode of this run.
template <typename Form> const Form &formFor(const Form &handset, const Form &desktop)
{
    return isEnabled() ? desktop : handset;
}

} // namespace DesktopMode

#endif // DESKTOPMODE_H
