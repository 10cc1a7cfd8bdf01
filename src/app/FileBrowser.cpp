// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/FileBrowser.h"

#include "base/Settings.h"
#include "handset/RES_ICON_Reader.h"
#include "handset/ZSettingItem.h"

#include <QFile>
#include <QPixmap>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int ListClassId = 40;
const QString BackEntry = QStringLiteral("..");

constexpr char FolderIcon[] = "fm_folder_small.k";
constexpr char BackIcon[] = "gen_back_to_arrw_small.k";
constexpr char AudioIcon[] = "fm_audio_small.g";
constexpr char VideoIcon[] = "fm_vid_small.g";
constexpr char OtherIcon[] = "multimedia_small.g";

// The path's kind (S_IFREG, S_IFDIR, ...) with links followed; 0 when it names nothing.
mode_t kindOf(const QByteArray &path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// The path with links, "." and ".." resolved; the path itself when that fails.
QByteArray canonicalPath(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return path;
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

QByteArray workingFolder()
{
    char *cwd = ::getcwd(nullptr, 0);
    QByteArray result = cwd ? QByteArray(cwd) : QByteArray("/");
    std::free(cwd);
    return result;
}

} // namespace

FileBrowser::FileBrowser(const QString &filter, QString ProgDir, QString layout, QWidget *parent,
                         unsigned int flags)
    : ZListBox(layout, parent, int(flags), ListClassId), nameFilter(filter), patterns(filter)
{
    const FileIcons read = iconsOf(ProgDir);
    Audio = read.audio;
    Video = read.video;
    setDirBytes(workingFolder());
    connectOwnSignals();
}

FileBrowser::FileBrowser(const QString &filter, QString ProgDir, QString layout, QWidget *parent,
                         unsigned int flags, const QByteArray &startDir)
    : FileBrowser(filter, iconsOf(ProgDir), layout, parent, flags, startDir)
{
}

FileBrowser::FileBrowser(const QString &filter, const FileIcons &iconPatterns, QString layout,
                         QWidget *parent, unsigned int flags, const QByteArray &startDir)
    : ZListBox(layout, parent, int(flags), ListClassId), nameFilter(filter),
      Audio(iconPatterns.audio), Video(iconPatterns.video), patterns(filter)
{
    // The working folder would only be listed to be replaced at once; its path is what a
    // start folder that is no folder leaves.
    basePath = canonicalPath(workingFolder());
    setDirBytes(startDir);
    connectOwnSignals();
}

FileBrowser::~FileBrowser()
{
    // The view must not ask for rows of a listing that is going.
    setRows(nullptr);
}

FileIcons FileBrowser::iconsOf(const QString &progDir)
{
    // One file object for both keys (one for each file in desktop mode).
    Settings::Store settings(progDir);
    return {settings.readEntry(Settings::MainGroup, Settings::AudioKey,
                               QLatin1String(Settings::AudioDefault)),
            settings.readEntry(Settings::MainGroup, Settings::VideoKey,
                               QLatin1String(Settings::VideoDefault))};
}

void FileBrowser::connectOwnSignals()
{
    connect(this, &ZListBox::selected, this, &FileBrowser::itemSelected);
    connect(this, &ZListBox::highlighted, this, &FileBrowser::itemHighlighted);
    connect(this, &ZListBox::clicked, this, &FileBrowser::itemClicked);
}

void FileBrowser::setDir(const QString &path)
{
    setDirBytes(QFile::encodeName(path));
}

void FileBrowser::setDirBytes(const QByteArray &path)
{
    // The list lets go of the old listing before it is replaced.
    clear();
    const DirListing::Result result = listing.list(path, patterns, dirOnly);
    if (result == DirListing::Result::NotAFolder) {
        hasBack = false;
        return;
    }
    basePath = canonicalPath(path);
    hasBack = basePath != "/" && basePath.length() > 1;
    setRows(this);

    // In "/" no entry is made current.
    if (hasBack && count() > 1) {
        setCurrentItem(1);
        if (isFileEntry(1))
            fileName = entryPathBytes(1);
    }
}

int FileBrowser::rowCount() const
{
    return listing.size() + (hasBack ? 1 : 0);
}

QString FileBrowser::rowText(int row) const
{
    if (isBackEntry(row))
        return BackEntry;
    return QFile::decodeName(listing.name(row - (hasBack ? 1 : 0)));
}

QPixmap FileBrowser::rowPixmap(int row) const
{
    if (isBackEntry(row))
        return icon(BackIcon);
    const int at = row - (hasBack ? 1 : 0);
    if (at < listing.folderCount())
        return icon(FolderIcon);
    return icon(iconFor(QFile::decodeName(listing.name(at))));
}

QPixmap FileBrowser::icon(const char *name) const
{
    auto it = icons.find(name);
    if (it == icons.end())
        it = icons.insert(name, RES_ICON_Reader().getIcon(QLatin1String(name), false));
    return it.value();
}

QString FileBrowser::getIconName(QString fname)
{
    return QLatin1String(iconFor(fname));
}

const char *FileBrowser::iconFor(const QString &fname) const
{
    // Too short to carry an ending such as "mp3".
    if (fname.length() < 3)
        return OtherIcon;
    const QString key = fname.right(3).toLower();
    // Over the whole pattern string; position 0 would be the start of a pattern ("*"), never
    // an ending.
    if (Audio.indexOf(key, 0, Qt::CaseSensitive) > 0)
        return AudioIcon;
    if (Video.indexOf(key, 0, Qt::CaseSensitive) > 0)
        return VideoIcon;
    return OtherIcon;
}

QString FileBrowser::getFilePath()
{
    return QFile::decodeName(basePath);
}

QString FileBrowser::getFileName()
{
    return QFile::decodeName(fileName);
}

void FileBrowser::setDirOnly(bool on)
{
    dirOnly = on;
}

QByteArray FileBrowser::entryPathBytes(int index) const
{
    if (index < 0 || index >= rowCount())
        return QByteArray();
    const QByteArray name =
        isBackEntry(index) ? QByteArray("..") : listing.nameBytes(index - (hasBack ? 1 : 0));
    return basePath + '/' + name;
}

bool FileBrowser::isFileEntry(int index) const
{
    const QByteArray path = entryPathBytes(index);
    return !path.isEmpty() && kindOf(path) == S_IFREG;
}

QByteArray FileBrowser::parentPath() const
{
    const int slash = int(basePath.lastIndexOf('/'));
    return slash > 0 ? basePath.left(slash) : QByteArray("/");
}

QByteArray FileBrowser::targetOf(int index) const
{
    return isBackEntry(index) ? parentPath() : entryPathBytes(index);
}

bool FileBrowser::setCurrentName(const QByteArray &name)
{
    const int at = listing.indexOf(name);
    if (at < 0)
        return false;
    setCurrentItem(at + (hasBack ? 1 : 0));
    return true;
}

void FileBrowser::itemHighlighted(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    if (isFileEntry(index)) {
        fileName = entryPathBytes(index);
        emit isFilePicked(true);
    } else {
        fileName.clear();
        emit isFilePicked(false);
    }
}

void FileBrowser::itemSelected(int index)
{
    const QByteArray path = targetOf(index);
    if (path.isEmpty())
        return;
    const mode_t kind = kindOf(path);
    if (kind == S_IFDIR) {
        // The list frees the entries taken out here only after this signal has returned.
        clear();
        setDirBytes(path);
    } else if (kind == S_IFREG) {
        fileName = path;
        emit picked(QFile::decodeName(path));
    }
}

void FileBrowser::itemClicked(ZSettingItem *entry)
{
    const QByteArray path = targetOf(indexOf(entry));
    if (!path.isEmpty() && kindOf(path) == S_IFDIR)
        setDirBytes(path);
}
