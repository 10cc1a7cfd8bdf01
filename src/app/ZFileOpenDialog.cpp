// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/FileBrowser.h"

#include "app/AboutForm.h"
#include "app/ZAboutDialog.h"
#include "app/ZFileOpenDialog.h"
#include "app/ZLng.h"
#include "base/RunState.h"
#include "base/Settings.h"
#include "handset/DrawingCaches.h"
#include "handset/PngPicture.h"
#include "handset/ZOptionsMenu.h"
#include "handset/ZSoftKey.h"

#include <QDebug>
#include <QFile>
#include <QPixmap>

#include <malloc.h>
#include <memory>

namespace {
constexpr int MenuClassId = 55;
const QString ItemLayout = QStringLiteral("%I%M");

// The text of a menu entry or soft key: the language string of lng, or its key text when no
// language strings have been loaded.
QString lngText(const ZLng *lng, QString ZLng::*field, const char *key)
{
    return lng ? lng->*field : QString::fromLatin1(key);
}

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

ZFileOpenDialog::ZFileOpenDialog(RunState &runState, Settings::Store &store, QString initDir,
                                 QString progDir, QString exts)
    : ZFileOpenDialog(runState, store, QFile::encodeName(initDir), progDir, exts, QByteArray())
{
}

ZFileOpenDialog::ZFileOpenDialog(RunState &runState, Settings::Store &store,
                                 const QByteArray &initDir, QString progDir, QString exts,
                                 const QByteArray &current)
    : ZFileOpenDialog(runState, store, initDir, progDir, exts, current, nullptr)
{
}

ZFileOpenDialog::ZFileOpenDialog(RunState &runState, Settings::Store &store,
                                 const QByteArray &initDir, QString progDir, QString exts,
                                 const QByteArray &current, const FileIcons *icons)
    : run(runState), settings(store), fb(nullptr), ProgDir(progDir), menu(nullptr),
      aboutForm(&AboutForm::handset())
{
    qDebug("ZFileOpenDialog");
    DrawingCaches::limitHelperThreads();
    fb = icons ? new FileBrowser(exts, *icons, ItemLayout, this, 0, initDir)
               : new FileBrowser(exts, ProgDir, ItemLayout, this, 0, initDir);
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

void ZFileOpenDialog::fillMenu()
{
    const QString indent = QStringLiteral("   ");
    int index = 0;
    for (const MenuEntry &entry : MenuEntries) {
        // A picture that fails to load is left out; the entry is there all the same.
        const QPixmap picture =
            entry.picture ? pngPicture(ProgDir + QLatin1String(entry.picture)) : QPixmap();
        menu->insertItem(indent + lngText(run.lng, entry.text, entry.key), nullptr,
                         entry.picture ? &picture : nullptr, true, entry.id, index++, false, false,
                         false);
        menu->connectItem(entry.id, this, entry.slot);
    }
    if (run.maxCPU)
        menu->setItemChecked(MenuMaxCpu, true);
}

void ZFileOpenDialog::setUpSoftKeys(ZSoftKey *softKey)
{
    const QString menuText = lngText(run.lng, &ZLng::LNG_MENU, ZLng::KeyMenu);
    softKey->setText(ZSoftKey::LEFT, menuText, 0);
    softKey->setText(ZSoftKey::RIGHT, lngText(run.lng, &ZLng::LNG_EXIT, ZLng::KeyExit), 0);
    softKey->setClickedSlot(ZSoftKey::RIGHT, this, SLOT(reject()));
    softKey->setTextForOptMenuHide(menuText);
    softKey->setOptMenu(ZSoftKey::LEFT, menu);
    if (run.lng)
        menu->setSoftKeyTexts(run.lng->LNG_SELECT, run.lng->LNG_CANCEL);
    setCSTWidget(softKey);
}

ZFileOpenDialog::~ZFileOpenDialog()
{
    // A large folder's listing goes with the list: hand its memory back for the playback.
    delete fb;
    fb = nullptr;
    // So do the fonts and helper threads its drawing took; the heap shrinks only after that.
    DrawingCaches::release();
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
    auto about = std::make_unique<ZAboutDialog>(run, ProgDir, *aboutForm);
    about->exec();
}

void ZFileOpenDialog::menu_appPlay()
{
    basePath = fb->getFilePath();
    // An empty list (a path that is no folder) has no current entry; Play then does nothing,
    // as on a folder.
    const int current = fb->currentItem();
    if (fb->isFileEntry(current)) {
        filePath = fb->entryPathBytes(current);
        fileName = QFile::decodeName(filePath);
        accept();
    }
}

void ZFileOpenDialog::menu_maxCPU()
{
    run.maxCPU = !run.maxCPU;
    menu->setItemChecked(MenuMaxCpu, run.maxCPU);
    // A failed write goes unnoticed: the new value holds for this run all the same.
    settings.writeBool(Settings::MainGroup, Settings::MaxCpuKey, run.maxCPU);
}
