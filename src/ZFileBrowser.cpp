#include "ZFileBrowser.h"

#include "RES_ICON_Reader.h"
#include "ZAboutDlg.h"
#include "ZConfig.h"
#include "ZOptionsMenu.h"
#include "ZSettingItem.h"
#include "ZSoftKey.h"
#include "korvani.h"
#include "lng.h"

#include <QDebug>
#include <QFile>
#include <QPixmap>

#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int ListClassId = 40;
constexpr int MenuClassId = 55;
const QString ItemLayout = QStringLiteral("%I%M");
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

QString settingsPath(const QString &progDir)
{
    return progDir + QLatin1String(TelvessaIni::FileName);
}

// The text of a menu entry or soft key: the loaded language string, or its key text when no
// language strings have been loaded.
QString lngText(QString ZLng::*field, const char *key)
{
    return lng ? lng->*field : QString::fromLatin1(key);
}
} // namespace

FileBrowser::FileBrowser(const QString &filter, QString ProgDir, QString layout, QWidget *parent,
                         unsigned int flags)
    : ZListBox(layout, parent, int(flags), ListClassId), nameFilter(filter), patterns(filter)
{
    readSettings(ProgDir);
    setDirBytes(workingFolder());
    connectOwnSignals();
}

FileBrowser::FileBrowser(const QString &filter, QString ProgDir, QString layout, QWidget *parent,
                         unsigned int flags, const QByteArray &startDir)
    : ZListBox(layout, parent, int(flags), ListClassId), nameFilter(filter), patterns(filter)
{
    readSettings(ProgDir);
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

void FileBrowser::readSettings(const QString &progDir)
{
    ZConfig cfg(settingsPath(progDir), false);
    const QString group = QLatin1String(TelvessaIni::Group);
    Audio = cfg.readEntry(group, QLatin1String(TelvessaIni::AudioKey),
                          QLatin1String(TelvessaIni::AudioDefault));
    Video = cfg.readEntry(group, QLatin1String(TelvessaIni::VideoKey),
                          QLatin1String(TelvessaIni::VideoDefault));
    cfg.flush();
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
        const QByteArray first = entryPathBytes(1);
        if (kindOf(first) == S_IFREG)
            fileName = first;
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
    const QByteArray path = entryPathBytes(index);
    if (path.isEmpty())
        return;
    if (kindOf(path) == S_IFREG) {
        fileName = path;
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

ZFileOpenDialog::ZFileOpenDialog(QString initDir, QString progDir, QString exts)
    : ZFileOpenDialog(QFile::encodeName(initDir), progDir, exts, QByteArray())
{
}

ZFileOpenDialog::ZFileOpenDialog(const QByteArray &initDir, QString progDir, QString exts,
                                 const QByteArray &current)
    : fb(nullptr), ProgDir(progDir), menu(nullptr)
{
    qDebug("ZFileOpenDialog");
    fb = new FileBrowser(exts, ProgDir, ItemLayout, this, 0, initDir);
    if (!current.isEmpty())
        fb->setCurrentName(current);
    connect(fb, &FileBrowser::picked, this, &ZFileOpenDialog::filePicked);
    setContentWidget(fb);

    auto *softKey = new ZSoftKey(nullptr, this, this);
    menu =
        new ZOptionsMenu(QRect(0, 0, ScreenWidth, ScreenHeight), softKey, nullptr, 0, MenuClassId);
    fillMenu();
    setUpSoftKeys(softKey);
}

namespace {
// One entry of the options menu, in menu order.
struct MenuEntry
{
    ZFileOpenDialog::MenuId id;
    QString ZLng::*text;
    const char *key;     // shown when no language strings are loaded
    const char *picture; // under the install root; null for none
    const char *slot;
};

const MenuEntry MenuEntries[] = {
    {ZFileOpenDialog::MenuPlay, &ZLng::LNG_PLAY, ZLng::KeyPlay, "/img/play.png",
     SLOT(menu_appPlay())},
    {ZFileOpenDialog::MenuAbout, &ZLng::LNG_ABOUT, ZLng::KeyAbout, "/img/about.png",
     SLOT(menu_appAbout())},
    {ZFileOpenDialog::MenuMaxCpu, &ZLng::LNG_MAXCPU, ZLng::KeyMaxCpu, nullptr, SLOT(menu_maxCPU())},
    {ZFileOpenDialog::MenuExit, &ZLng::LNG_EXIT, ZLng::KeyExit, "/img/exit.png", SLOT(reject())},
};
} // namespace

void ZFileOpenDialog::fillMenu()
{
    const QString indent = QStringLiteral("   ");
    int index = 0;
    for (const MenuEntry &entry : MenuEntries) {
        // A picture that fails to load is left out; the entry is there all the same.
        QPixmap picture;
        if (entry.picture)
            picture.load(ProgDir + QLatin1String(entry.picture));
        menu->insertItem(indent + lngText(entry.text, entry.key), nullptr,
                         entry.picture ? &picture : nullptr, true, entry.id, index++, false, false,
                         false);
        menu->connectItem(entry.id, this, entry.slot);
    }
    if (maxCPU)
        menu->setItemChecked(MenuMaxCpu, true);
}

void ZFileOpenDialog::setUpSoftKeys(ZSoftKey *softKey)
{
    const QString menuText = lngText(&ZLng::LNG_MENU, ZLng::KeyMenu);
    softKey->setText(ZSoftKey::LEFT, menuText, 0);
    softKey->setText(ZSoftKey::RIGHT, lngText(&ZLng::LNG_EXIT, ZLng::KeyExit), 0);
    softKey->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(reject()));
    softKey->setTextForOptMenuHide(menuText);
    softKey->setOptMenu(ZSoftKey::LEFT, menu);
    if (lng)
        menu->setSoftKeyTexts(lng->LNG_SELECT, lng->LNG_CANCEL);
    setCSTWidget(softKey);
}

ZFileOpenDialog::~ZFileOpenDialog()
{
    // A large folder's listing goes with the list: hand its memory back for the playback.
    delete fb;
    fb = nullptr;
    malloc_trim(0);
}

QString ZFileOpenDialog::getFileName()
{
    return fileName;
}

void ZFileOpenDialog::filePicked(const QString &file)
{
    fileName = file;
    // The list's own signal: its bytes are exact, where the text may not be.
    const QByteArray bytes = fb->getFileNameBytes();
    filePath = QFile::decodeName(bytes) == file ? bytes : QFile::encodeName(file);
    accept();
}

void ZFileOpenDialog::menu_appAbout()
{
    auto about = std::make_unique<ZAboutDialog>(ProgDir);
    about->exec();
}

void ZFileOpenDialog::menu_appPlay()
{
    basePath = fb->getFilePath();
    // An empty list (a path that is no folder) has no current entry; Play then does nothing,
    // as on a folder.
    const QByteArray path = fb->entryPathBytes(fb->currentItem());
    if (!path.isEmpty() && kindOf(path) == S_IFREG) {
        filePath = path;
        fileName = QFile::decodeName(path);
        accept();
    }
}

void ZFileOpenDialog::menu_maxCPU()
{
    maxCPU = !maxCPU;
    menu->setItemChecked(MenuMaxCpu, maxCPU);
    // A failed write goes unnoticed: the new value holds for this run all the same.
    ZConfig cfg(settingsPath(ProgDir), false);
    cfg.writeEntry(QLatin1String(TelvessaIni::Group), QLatin1String(TelvessaIni::MaxCpuKey),
                   maxCPU);
    cfg.flush();
}
