// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SETTINGSKEYS_H
#define SETTINGSKEYS_H

// The names in the settings files and the values that stand when a key is missing.
namespace Settings {

inline constexpr char FileName[] = "Telvessa.ini";
inline constexpr char UserFolder[] = "telvessa"; // under the user's configuration folder

inline constexpr char MainGroup[] = "Main";
inline constexpr char AudioKey[] = "Audio";   // blank-separated audio file patterns
inline constexpr char VideoKey[] = "Video";   // blank-separated video file patterns
inline constexpr char MaxCpuKey[] = "maxCPU"; // boolean: CPU boost while playing
inline constexpr char AudioDefault[] = "*.mp3";
inline constexpr char VideoDefault[] = "*.avi";
inline constexpr bool MaxCpuDefault = true;

inline constexpr char DesktopGroup[] = "Desktop";
inline constexpr char EnabledKey[] = "Enabled";       // true, false or auto (the default)
inline constexpr char LastFolderKey[] = "LastFolder"; // the folder of the file chosen last
inline constexpr char ResumeKey[] = "Resume"; // boolean: files start where they were stopped
inline constexpr bool ResumeDefault = true;

inline constexpr char HandsetStartFolder[] = "/mmc/mmca1";

} // namespace Settings

#endif // SETTINGSKEYS_H
