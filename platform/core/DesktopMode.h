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

// How the program runs: as on the handset, or as a desktop application.
enum class Mode { Handset, Desktop };

// Auto is the handset on the handset (its card folder exists) and the desktop everywhere else,
// whatever the Qt platform: the handset's own commands for the clock, the light and the
// player's end belong on the handset only. Needs no application object.
Mode resolve(Choice choice, bool cardFolderExists);

// The handset's memory card; its presence means we run on a handset.
inline constexpr char CardFolder[] = "/mmc/mmca1";

// The mode of this run: the handset until start-up sets it.
void set(Mode mode);
Mode current();

// Of a part's two forms, the one for mode.
template <typename Form> const Form &formFor(Mode mode, const Form &handset, const Form &desktop)
{
    return mode == Mode::Desktop ? desktop : handset;
}
// Of a part's two forms, the one for the mode of this run.
template <typename Form> const Form &formFor(const Form &handset, const Form &desktop)
{
    return formFor(current(), handset, desktop);
}

} // namespace DesktopMode

#endif // DESKTOPMODE_H
