// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SETTINGSSNAPSHOT_H
#define SETTINGSSNAPSHOT_H

#include "base/SettingsKeys.h"
#include "core/DesktopMode.h"

#include <QString>

namespace Settings {

// The values a run takes from the settings files, read once the mode is known. A snapshot
// made without any reads holds what no settings file at all gives.
struct Snapshot
{
    QString audio = QString::fromLatin1(AudioDefault); // [Main] Audio
    QString video = QString::fromLatin1(VideoDefault); // [Main] Video
    bool maxCpu = MaxCpuDefault;                       // [Main] maxCPU
    // [Desktop] Enabled of the install file alone: it is needed before the user's file is.
    DesktopMode::Choice enabled = DesktopMode::Choice::Auto;
    QString lastFolder;          // [Desktop] LastFolder; empty when none is stored
    bool resume = ResumeDefault; // [Desktop] Resume
};

} // namespace Settings

#endif // SETTINGSSNAPSHOT_H
