// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SETTINGSFILEWRITES_H
#define SETTINGSFILEWRITES_H

#include <QByteArray>
#include <QString>

class ZConfig;

namespace Settings {

// One key to set in a settings file.
struct Change
{
    QString group;
    QString key;
    QString value;
};

// The writes into the settings files, made on the GUI thread. Each changes its keys in the
// file as it is on disk, under the file's lock (SettingsFileLock.h), which is waited for only a
// moment: another program may hold it for as long as it likes. A change that finds the lock
// held is kept, and written with the next write into its file, from a timer on the GUI thread
// as soon as the lock comes free, or by writeKept() at the end of the run. Nothing is ever
// written without the lock.
namespace FileWrites {

enum class Outcome {
    Written,
    Kept,   // the lock is held by another: written later
    Failed, // the file could not be written, or locked; it is left as it was
};

// How long writeKept() waits for a lock by default, short of what a termination signal allows.
constexpr int FinalWaitMs = 1000;

// Sets change in the file at path, after the changes kept for that file. header goes first
// into a file that was not there when the first of them came. A Failed write drops the kept
// changes with it.
Outcome write(const QString &path, const QByteArray &header, const Change &change);

// Puts into config the changes kept for its file, so that it reads the values in force.
void applyKept(ZConfig &config);

// Writes what is kept, waiting for each file's lock at most waitMs; what is still locked then
// is named in a warning and stays kept. Registered as an exit handler once a change is kept.
void writeKept(int waitMs = FinalWaitMs);

} // namespace FileWrites

} // namespace Settings

#endif // SETTINGSFILEWRITES_H
