// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/SettingsStore.h"

#include "base/SettingsFileWrites.h"
#include "base/SettingsForms.h"
#include "core/ZConfig.h"

#include <QFile>

namespace {

// No stored value can hold a line break, so this never comes back from a file.
const QString Missing = QStringLiteral("\n");

QString latin1(const char *text)
{
    return QString::fromLatin1(text);
}

} // namespace

namespace Settings {

Store::Store(const QString &installRoot) : m_installFile(installRoot + latin1(FileName)) {}

Store::~Store() = default;

const Form &Store::form()
{
    // The form is fixed at the first call that needs it. A later useForm() no longer reaches this
    // store, so the mode has to be settled before any read or write other than desktopChoice().
    if (!m_form)
        m_form = &formOfTheRun();
    return *m_form;
}

ZConfig &Store::installConfig()
{
    if (!m_install) {
        m_install = std::make_unique<ZConfig>(m_installFile);
        // Changes still waiting for the file's lock are not on disk yet; without this the store
        // would read the older values.
        FileWrites::applyKept(*m_install);
    }
    return *m_install;
}

ZConfig *Store::ownConfig()
{
    if (!m_ownRead) {
        // Set before the path is known, so that a form without an own file is asked only once as
        // well; m_own then stays null.
        m_ownRead = true;
        const QString path = form().ownFile();
        if (!path.isEmpty()) {
            m_own = std::make_unique<ZConfig>(path);
            FileWrites::applyKept(*m_own);
        }
    }
    return m_own.get();
}

DesktopMode::Choice Store::desktopChoice()
{
    // Goes to the install file without calling form(), so it can run before the mode is known and
    // does not pin the store to a form too early.
    return DesktopMode::parseChoice(installConfig().readEntry(
        latin1(DesktopGroup), latin1(EnabledKey), QStringLiteral("auto")));
}

Snapshot Store::snapshot()
{
    // The fresh snapshot holds the defaults, and each read below gets its own field as the value
    // to fall back on.
    Snapshot values;
    values.audio = readEntry(MainGroup, AudioKey, values.audio);
    values.video = readEntry(MainGroup, VideoKey, values.video);
    values.maxCpu = readBool(MainGroup, MaxCpuKey, values.maxCpu);
    values.enabled = desktopChoice();
    values.lastFolder = lastFolder();
    // Resume is the user's own choice, made in the user's file alone.
    if (ZConfig *own = ownConfig())
        values.resume = own->readBoolEntry(latin1(DesktopGroup), latin1(ResumeKey), values.resume);
    return values;
}

QString Store::readEntry(const char *group, const char *key, const QString &defaultValue)
{
    if (ZConfig *own = ownConfig()) {
        // Missing as the default marks an absent key. An empty answer differs from it, so it is
        // returned as the user's value and the install file is not asked.
        const QString value = own->readEntry(latin1(group), latin1(key), Missing);
        if (value != Missing)
            return value;
    }
    return installConfig().readEntry(latin1(group), latin1(key), defaultValue);
}

bool Store::readBool(const char *group, const char *key, bool defaultValue)
{
    // A user's value that is no boolean leaves the installed one in force.
    bool value = installConfig().readBoolEntry(latin1(group), latin1(key), defaultValue);
    // The installed value is the fallback here: with maxCPU=false installed and no such key in the
    // user's file, the result is false although MaxCpuDefault is true.
    if (ZConfig *own = ownConfig())
        value = own->readBoolEntry(latin1(group), latin1(key), value);
    return value;
}

bool Store::write(const char *group, const char *key, const QString &value)
{
    const QString path = form().writableFile(m_installFile);
    if (path.isEmpty())
        return false;
    const Change change{latin1(group), latin1(key), value};
    // Kept counts as success: the change is queued and written once the lock comes free, so true
    // does not mean that it is on disk already.
    if (FileWrites::write(path, form().headerOfNewFile(), change) == FileWrites::Outcome::Failed)
        return false;
    // What was read stays what was read, with this value in force.
    ZConfig *read = path == m_installFile ? m_install.get() : m_own.get();
    // Null when that file has not been read yet. Nothing needs updating then, since the first read
    // finds the value on disk or gets it from applyKept().
    if (read)
        read->writeEntry(change.group, change.key, change.value);
    return true;
}

bool Store::writeEntry(const char *group, const char *key, const QString &value)
{
    return write(group, key, value);
}

bool Store::writeBool(const char *group, const char *key, bool value)
{
    return write(group, key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

QString Store::lastFolder()
{
    // A form that remembers no folder gives an empty string here, even if a file holds a
    // LastFolder entry.
    return form().remembersFolder() ? readEntry(DesktopGroup, LastFolderKey, QString()) : QString();
}

QByteArray Store::startFolder()
{
    return form().startFolder(lastFolder());
}

void Store::rememberFolder(const QByteArray &folder)
{
    // The path's bytes become text for the file; DesktopForm::startFolder() turns them back with
    // encodeName().
    if (form().remembersFolder())
        writeEntry(DesktopGroup, LastFolderKey, QFile::decodeName(folder));
}

} // namespace Settings
