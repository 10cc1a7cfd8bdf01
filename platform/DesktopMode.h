// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef DESKTOPMODE_H
#define DESKTOPMODE_H

#include <QString>

#include <optional>

// Whether the program runs as a desktop application or as it does on the handset. The choice
// is made once at start-up, from the settings file's [Desktop] Enabled and the environment;
// every part that behaves differently asks isEnabled() and nothing else.
namespace DesktopMode {

enum class Choice { Auto, On, Off };

// "true" and "false" (any case, surrounding blanks ignored) are On and Off; "auto", an empty
// value and anything else are Auto.
Choice parseChoice(const QString &value);

// Auto is on when the Qt platform is a desktop window system (xcb or wayland) and the
// handset's card folder does not exist, off otherwise.
bool resolve(Choice choice, const QString &qpaPlatform, bool cardFolderExists);

// The mode when it does not depend on the Qt platform (On, Off, or Auto on a handset with its
// card), so that it is known before the application object exists; empty otherwise.
std::optional<bool> resolveWithoutPlatform(Choice choice, bool cardFolderExists);

// The handset's memory card; its presence means we run on a handset.
inline constexpr char CardFolder[] = "/mmc/mmca1";

// The mode of this run: off until start-up sets it.
void setEnabled(bool enabled);
bool isEnabled();

} // namespace DesktopMode

#endif // DESKTOPMODE_H
