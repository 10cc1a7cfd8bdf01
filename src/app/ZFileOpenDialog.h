// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZFILEOPENDIALOG_H
#define ZFILEOPENDIALOG_H

#include "app/FileIcons.h"
#include "app/MyBaseDlg.h"

#include <QByteArray>
#include <QString>

class AboutForm;
class FileBrowser;
class RunState;
class ZOptionsMenu;
class ZSoftKey;
struct FileIcons;
namespace Settings {
class Store;
}

// The file open dialog: a FileBrowser on a start folder with an options menu (Play, About,
// CPU boost, Exit) on the left soft key and Exit on the right one. It is accepted once a file
// has been chosen, by selecting it or with Play; getFileName() then holds its path.
//
// The menu and soft-key texts come from the run's lng; the CPU boost entry toggles the run's
// maxCPU and writes it through the run's settings store.
class ZFileOpenDialog final : public MyBaseDlg
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZFileOpenDialog)

public:
    // Menu entry ids; the menu's order is that of the entry table.
    enum MenuId { MenuPlay = 0, MenuAbout = 1, MenuMaxCpu = 2, MenuExit = 3 };

    // run: the state of the run; settings: its settings store (both must outlive the dialog).
    // initDir: the start folder; progDir: the install root, ending in "/"; exts: the
    // blank-separated patterns of the files to list.
    ZFileOpenDialog(RunState &run, Settings::Store &settings, QString initDir, QString progDir,
                    QString exts);
    // The same with the start folder as bytes, and current: the bare name of the entry to
    // make current (empty: the usual first entry).
    ZFileOpenDialog(RunState &run, Settings::Store &settings, const QByteArray &initDir,
                    QString progDir, QString exts, const QByteArray &current);
    // The same with the icons' patterns given (FileBrowser); null reads them from progDir.
    ZFileOpenDialog(RunState &run, Settings::Store &settings, const QByteArray &initDir,
                    QString progDir, QString exts, const QByteArray &current,
                    const FileIcons *icons);
    ~ZFileOpenDialog() override;

    // The about box's layout: the handset's unless the run says otherwise.
    void setAboutForm(const AboutForm &form) { aboutForm = &form; }

    QString getFileName();
    // The chosen path's exact bytes.
    QByteArray getFileNameBytes() const { return filePath; }

private slots:
    void filePicked(const QString &file);
    void menu_appAbout();
    void menu_appPlay();
    void menu_maxCPU();

private:
    void fillMenu();
    void setUpSoftKeys(ZSoftKey *softKey);

    RunState &run;
    Settings::Store &settings;
    QString fileName;
    QByteArray filePath;
    QString basePath;
    FileBrowser *fb;
    QString ProgDir;
    ZOptionsMenu *menu;
    const AboutForm *aboutForm;
};

#endif // ZFILEOPENDIALOG_H
