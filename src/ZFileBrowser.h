#ifndef ZFILEBROWSER_H
#define ZFILEBROWSER_H

#include "BaseDlg.h"
#include "ZListBox.h"

#include <QString>

class ZOptionsMenu;
class ZSettingItem;

// The settings file under the install root (install root + FileName), group Main.
namespace TelvessaIni {
inline constexpr char FileName[] = "Telvessa.ini";
inline constexpr char Group[] = "Main";
inline constexpr char AudioKey[] = "Audio";   // blank-separated audio file patterns
inline constexpr char VideoKey[] = "Video";   // blank-separated video file patterns
inline constexpr char MaxCpuKey[] = "maxCPU"; // boolean: CPU boost while playing
inline constexpr char AudioDefault[] = "*.mp3";
inline constexpr char VideoDefault[] = "*.avi";
} // namespace TelvessaIni

// A list of one folder: the back entry ".." (except in "/"), the sub-folders, then the files
// matching the name filter, each group in code-unit order. Selecting a folder opens it in
// place; selecting a file emits picked() with its full path (folder + "/" + name).
class FileBrowser final : public ZListBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileBrowser)

public:
    // filter: blank-separated wildcard patterns of the files to list. The audio and video
    // patterns that choose the file icons come from ProgDir + "Telvessa.ini". Lists the
    // current working folder.
    FileBrowser(const QString &filter, QString ProgDir, QString layout, QWidget *parent,
                unsigned int flags);
    ~FileBrowser() override;

    // Lists path. An unreadable folder leaves the list empty and the folder path unchanged.
    void setDir(const QString &path);
    // Icon resource name for a file, chosen by the last three characters of its name.
    QString getIconName(QString fname);
    // Canonical path of the folder listed last.
    QString getFilePath();
    // Full path of the file highlighted or chosen last; "" when the last highlight was not
    // on a file.
    QString getFileName();
    // With on, setDir() lists folders only.
    void setDirOnly(bool on);

signals:
    void picked(const QString &path);
    void isFilePicked(bool isFile);

private slots:
    void itemHighlighted(int index);
    void itemSelected(int index);
    void itemClicked(ZSettingItem *item);

private:
    // basePath + "/" + the entry's text, or "" when there is no such entry.
    QString entryPath(const ZSettingItem *item) const;

    QString nameFilter;
    QString basePath;
    QString fileName;
    QString Audio;
    QString Video;
    bool dirOnly = false;
};

// The file open dialog: a FileBrowser on a start folder with an options menu (Play, About,
// CPU boost, Exit) on the left soft key and Exit on the right one. It is accepted once a file
// has been chosen, by selecting it or with Play; getFileName() then holds its path.
//
// The menu and soft-key texts come from the global lng.
class ZFileOpenDialog final : public MyBaseDlg
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZFileOpenDialog)

public:
    // Menu entry ids, equal to their positions.
    enum MenuId { MenuPlay = 0, MenuAbout = 1, MenuMaxCpu = 2, MenuExit = 3 };

    // initDir: the start folder; progDir: the install root, ending in "/"; exts: the
    // blank-separated patterns of the files to list.
    ZFileOpenDialog(QString initDir, QString progDir, QString exts);
    ~ZFileOpenDialog() override;

    QString getFileName();

private slots:
    void filePicked(const QString &file);
    void menu_appAbout();
    void menu_appPlay();
    void menu_maxCPU();

private:
    QString fileName;
    QString basePath;
    FileBrowser *fb;
    QString ProgDir;
    ZOptionsMenu *menu;
};

#endif // ZFILEBROWSER_H
