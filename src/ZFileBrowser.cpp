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
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>
#include <QRegularExpression>

#include <memory>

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

bool isDotEntry(const QString &name)
{
    return name == QLatin1String(".") || name == QLatin1String("..");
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
    : ZListBox(layout, parent, int(flags), ListClassId), nameFilter(filter)
{
    ZConfig cfg(settingsPath(ProgDir), false);
    const QString group = QLatin1String(TelvessaIni::Group);
    Audio = cfg.readEntry(group, QLatin1String(TelvessaIni::AudioKey),
                          QLatin1String(TelvessaIni::AudioDefault));
    Video = cfg.readEntry(group, QLatin1String(TelvessaIni::VideoKey),
                          QLatin1String(TelvessaIni::VideoDefault));
    cfg.flush();

    setDir(QDir::currentPath());

    connect(this, &ZListBox::selected, this, &FileBrowser::itemSelected);
    connect(this, &ZListBox::highlighted, this, &FileBrowser::itemHighlighted);
    connect(this, &ZListBox::clicked, this, &FileBrowser::itemClicked);
}

FileBrowser::~FileBrowser() = default;

void FileBrowser::setDir(const QString &path)
{
    RES_ICON_Reader reader;
    // Folders hold thousands of entries with a handful of icons: fetch each icon once.
    QHash<QString, QPixmap> icons;
    const auto icon = [&reader, &icons](const QString &name) {
        auto it = icons.find(name);
        if (it == icons.end())
            it = icons.insert(name, reader.getIcon(name, false));
        return it.value();
    };
    const auto append = [this](const QPixmap &pixmap, const QString &text, int index) {
        auto *entry = new ZSettingItem(this, ItemLayout);
        entry->setPixmap(0, pixmap);
        entry->appendSubItem(1, text, false);
        insertItem(entry, index, true);
    };

    clear();

    // Unsorted: the code-unit sort below decides the order alone, so a case-insensitive sort
    // by the listing first would only cost time.
    QDir dir(path, QString(), QDir::Unsorted, QDir::Dirs | QDir::Files | QDir::Drives);
    dir.setFilter(QDir::Dirs | QDir::Hidden);
    // A path that names a file is no folder to list either.
    if (!dir.exists() || !dir.isReadable())
        return;

    // The entry list knows each entry's kind from the listing itself, so no entry is looked
    // at twice; the final order is by UTF-16 code units, upper case before lower case.
    QStringList folders = dir.entryList();
    folders.sort(Qt::CaseSensitive);
    const QPixmap folderIcon = icon(QLatin1String(FolderIcon));
    for (const QString &name : std::as_const(folders)) {
        if (!isDotEntry(name))
            append(folderIcon, name, -1);
    }

    if (!dirOnly) {
        static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
        dir.setFilter(QDir::Files | QDir::Hidden);
        dir.setNameFilters(nameFilter.split(blanks, Qt::SkipEmptyParts));
        QStringList files = dir.entryList();
        files.sort(Qt::CaseSensitive);
        for (const QString &name : std::as_const(files)) {
            if (!isDotEntry(name))
                append(icon(getIconName(name)), name, -1);
        }
    }

    basePath = dir.canonicalPath();

    if (basePath != QLatin1String("/") && basePath.length() > 1) {
        append(icon(QLatin1String(BackIcon)), BackEntry, 0);
        if (count() > 1) {
            setCurrentItem(1);
            const QString first = entryPath(item(1));
            if (QFileInfo(first).isFile())
                fileName = first;
        }
    }
}

QString FileBrowser::getIconName(QString fname)
{
    // Too short to carry an ending such as "mp3".
    if (fname.length() < 3)
        return QLatin1String(OtherIcon);
    const QString key = fname.right(3).toLower();
    // Over the whole pattern string; position 0 would be the start of a pattern ("*"), never
    // an ending.
    if (Audio.indexOf(key, 0, Qt::CaseSensitive) > 0)
        return QLatin1String(AudioIcon);
    if (Video.indexOf(key, 0, Qt::CaseSensitive) > 0)
        return QLatin1String(VideoIcon);
    return QLatin1String(OtherIcon);
}

QString FileBrowser::getFilePath()
{
    return basePath;
}

QString FileBrowser::getFileName()
{
    return fileName;
}

void FileBrowser::setDirOnly(bool on)
{
    dirOnly = on;
}

QString FileBrowser::entryPath(const ZSettingItem *entry) const
{
    if (!entry)
        return QString();
    return basePath + QLatin1Char('/') + entry->getSubItemText(1, 0);
}

void FileBrowser::itemHighlighted(int index)
{
    const QString path = entryPath(item(index));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isFile()) {
        fileName = path;
        emit isFilePicked(true);
    } else {
        fileName.clear();
        emit isFilePicked(false);
    }
}

void FileBrowser::itemSelected(int index)
{
    const QString path = entryPath(item(index));
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    if (info.isDir()) {
        // The list frees the entries taken out here only after this signal has returned.
        clear();
        setDir(path);
    } else if (info.isFile()) {
        fileName = path;
        emit picked(path);
    }
}

void FileBrowser::itemClicked(ZSettingItem *entry)
{
    const QString path = entryPath(entry);
    if (!path.isEmpty() && QFileInfo(path).isDir())
        setDir(path);
}

ZFileOpenDialog::ZFileOpenDialog(QString initDir, QString progDir, QString exts)
    : fb(nullptr), ProgDir(progDir), menu(nullptr)
{
    qDebug("ZFileOpenDialog");

    fb = new FileBrowser(exts, ProgDir, ItemLayout, this, 0);
    fb->setDir(initDir);
    connect(fb, &FileBrowser::picked, this, &ZFileOpenDialog::filePicked);
    setContentWidget(fb);

    auto *softKey = new ZSoftKey(nullptr, this, this);
    menu =
        new ZOptionsMenu(QRect(0, 0, ScreenWidth, ScreenHeight), softKey, nullptr, 0, MenuClassId);

    const QString indent = QStringLiteral("   ");
    QPixmap picture;
    picture.load(ProgDir + QLatin1String("/img/play.png"));
    menu->insertItem(indent + lngText(&ZLng::LNG_PLAY, ZLng::KeyPlay), nullptr, &picture, true,
                     MenuPlay, MenuPlay, false, false, false);
    picture.load(ProgDir + QLatin1String("/img/about.png"));
    menu->insertItem(indent + lngText(&ZLng::LNG_ABOUT, ZLng::KeyAbout), nullptr, &picture, true,
                     MenuAbout, MenuAbout, false, false, false);
    menu->insertItem(indent + lngText(&ZLng::LNG_MAXCPU, ZLng::KeyMaxCpu), nullptr, nullptr, true,
                     MenuMaxCpu, MenuMaxCpu, false, false, false);
    if (maxCPU)
        menu->setItemChecked(MenuMaxCpu, true);
    picture.load(ProgDir + QLatin1String("/img/exit.png"));
    menu->insertItem(indent + lngText(&ZLng::LNG_EXIT, ZLng::KeyExit), nullptr, &picture, true,
                     MenuExit, MenuExit, false, false, false);

    menu->connectItem(MenuPlay, this, SLOT(menu_appPlay()));
    menu->connectItem(MenuAbout, this, SLOT(menu_appAbout()));
    menu->connectItem(MenuMaxCpu, this, SLOT(menu_maxCPU()));
    menu->connectItem(MenuExit, this, SLOT(reject()));

    const QString menuText = lngText(&ZLng::LNG_MENU, ZLng::KeyMenu);
    softKey->setText(ZSoftKey::LEFT, menuText, 0);
    softKey->setText(ZSoftKey::RIGHT, lngText(&ZLng::LNG_EXIT, ZLng::KeyExit), 0);
    softKey->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(reject()));
    softKey->setTextForOptMenuHide(menuText);
    softKey->setOptMenu(ZSoftKey::LEFT, menu);
    setCSTWidget(softKey);
}

ZFileOpenDialog::~ZFileOpenDialog() = default;

QString ZFileOpenDialog::getFileName()
{
    return fileName;
}

void ZFileOpenDialog::filePicked(const QString &file)
{
    fileName = file;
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
    // An unreadable folder leaves the list without entries; Play then does nothing, as on a
    // folder.
    const ZSettingItem *current = fb->item(fb->currentItem());
    if (!current)
        return;
    const QString path = basePath + QLatin1Char('/') + current->getSubItemText(1, 0);
    if (QFileInfo(path).isFile()) {
        fileName = path;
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
