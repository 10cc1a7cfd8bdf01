// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/SettingsFileWrites.h"

#include "base/SettingsFileLock.h"
#include "core/ZConfig.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cstdlib>

namespace Settings::FileWrites {

namespace {

// What a write may hold up the GUI thread for while another program writes.
constexpr int MomentMs = 40;
// How often a kept change tries the lock again, without waiting for it.
constexpr int RetryMs = 200;

struct KeptFile
{
    QByteArray header;
    bool isNew = false;
    QList<Change> changes;
};

QMap<QString, KeptFile> kept;
QPointer<QTimer> retryTimer;

// Puts header into the file at path, which is empty and locked by the caller.
bool writeHeader(const QString &path, const QByteArray &header)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) &&
           file.write(header) == header.size();
}

Outcome writeLocked(const QString &path, const KeptFile &entry, int waitMs)
{
    const FileLock lock(path, waitMs);
    if (lock.state() == FileLock::State::Busy)
        return Outcome::Kept;
    if (!lock.isHeld())
        return Outcome::Failed;
    // Another instance may have written the new file while this one waited for the lock.
    if (entry.isNew && !entry.header.isEmpty() && QFileInfo(path).size() == 0 &&
        !writeHeader(path, entry.header))
        return Outcome::Failed;
    ZConfig file(path);
    for (const Change &change : entry.changes)
        file.writeEntry(change.group, change.key, change.value);
    return file.flush() ? Outcome::Written : Outcome::Failed;
}

void retryKept();

void writeKeptAtExit()
{
    writeKept(FinalWaitMs);
}

void keepTrying()
{
    static bool atExit = false;
    if (!atExit) {
        atExit = true;
        std::atexit(writeKeptAtExit);
        std::at_quick_exit(writeKeptAtExit);
    }
    // The timer needs the GUI thread's event loop; without one the end of the run writes.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    if (!retryTimer) {
        retryTimer = new QTimer(app);
        retryTimer->setInterval(RetryMs);
        QObject::connect(retryTimer, &QTimer::timeout, retryTimer, &retryKept);
    }
    if (!retryTimer->isActive())
        retryTimer->start();
}

// Writes what is kept for path, once its lock comes within waitMs.
Outcome writeFile(const QString &path, int waitMs)
{
    const auto entry = kept.find(path);
    if (entry == kept.end())
        return Outcome::Written;
    const Outcome outcome = writeLocked(path, *entry, waitMs);
    if (outcome == Outcome::Kept)
        keepTrying();
    else
        kept.erase(entry);
    return outcome;
}

void retryKept()
{
    for (const QString &path : kept.keys())
        writeFile(path, 0);
    if (kept.isEmpty() && retryTimer)
        retryTimer->stop();
}

} // namespace

Outcome write(const QString &path, const QByteArray &header, const Change &change)
{
    auto entry = kept.find(path);
    if (entry == kept.end()) {
        entry = kept.insert(path, KeptFile());
        entry->header = header;
        entry->isNew = !QFileInfo::exists(path);
    }
    entry->changes.append(change);
    return writeFile(path, MomentMs);
}

void applyKept(ZConfig &config)
{
    const auto entry = kept.constFind(config.path());
    if (entry == kept.constEnd())
        return;
    for (const Change &change : entry->changes)
        config.writeEntry(change.group, change.key, change.value);
}

void writeKept(int waitMs)
{
    for (const QString &path : kept.keys()) {
        if (writeFile(path, waitMs) != Outcome::Kept)
            continue;
        for (const Change &change : kept.value(path).changes)
            qWarning("Settings: %s stays locked by another program: [%s] %s is not stored",
                     qUtf8Printable(path), qUtf8Printable(change.group),
                     qUtf8Printable(change.key));
    }
}

} // namespace Settings::FileWrites
