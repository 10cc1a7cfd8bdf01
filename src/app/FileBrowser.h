// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef FILEBROWSER_H
#define FILEBROWSER_H

#include "app/FileIcons.h"
#include "base/DirListing.h"
#include "handset/ZListBox.h"

#include <QByteArray>
#include <QHash>
#include <QPixmap>
#include <QString>

// A list of one folder: the back entry ".." (except in "/"), the sub-folders, then the files
// matching the name filter, each group in code-unit order. Selecting a folder opens it in
// place; selecting a file emits picked() with its full path (folder + "/" + name); the back
// entry opens the folder above, found from the path alone.
//
// Paths are file-name bytes throughout and need not be UTF-8: a name that does not decode is
// shown with replacement characters, and the *Bytes() calls give its exact bytes. The entries
// are kept as one compact listing and handed to the view row by row.
class FileBrowser final : public ZListBox, private ZListRows
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileBrowser)

public:
    // filter: blank-separated wildcard patterns of the files to list. The audio and video
    // patterns that choose the file icons come from ProgDir + "Telvessa.ini". Lists the
    // current working folder.
    FileBrowser(const QString &filter, QString ProgDir, QString layout, QWidget *parent,
                unsigned int flags);
    // The same, listing startDir instead of the working folder; when startDir is no folder,
    // the list stays empty on the working folder's path.
    FileBrowser(const QString &filter, QString ProgDir, QString layout, QWidget *parent,
                unsigned int flags, const QByteArray &startDir);
    // The same with the icons' patterns given, as a run has already read them: no settings
    // file is opened again.
    FileBrowser(const QString &filter, const FileIcons &icons, QString layout, QWidget *parent,
                unsigned int flags, const QByteArray &startDir);
    ~FileBrowser() override;

    // Lists path. A folder that cannot be read shows the back entry alone (none in "/"); a
    // path that is no folder leaves the list empty and the folder path unchanged.
    void setDir(const QString &path);
    void setDirBytes(const QByteArray &path);
    // Icon resource name for a file, chosen by the last three characters of its name.
    QString getIconName(QString fname);
    // Canonical path of the folder listed last.
    QString getFilePath();
    // Full path of the file highlighted or chosen last; "" when the last highlight was not
    // on a file.
    QString getFileName();
    QByteArray getFilePathBytes() const { return basePath; }
    QByteArray getFileNameBytes() const { return fileName; }
    // The full path of entry index as bytes (folder + "/" + its name), or empty.
    QByteArray entryPathBytes(int index) const;
    // True when entry index names a regular file, links followed.
    bool isFileEntry(int index) const;
    // Makes the entry named name (bare, as bytes) current; false when there is none.
    bool setCurrentName(const QByteArray &name);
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
    // The icons' patterns as the settings of progDir give them.
    static FileIcons iconsOf(const QString &progDir);
    void connectOwnSignals();
    bool isBackEntry(int index) const { return hasBack && index == 0; }
    // The folder the back entry leads to: basePath without its last part.
    QByteArray parentPath() const;
    // What a row opens: the parent for the back entry, else entryPathBytes().
    QByteArray targetOf(int index) const;
    const char *iconFor(const QString &fname) const;
    QPixmap icon(const char *name) const;

    int rowCount() const override;
    QString rowText(int row) const override;
    QPixmap rowPixmap(int row) const override;

    QString nameFilter;
    QByteArray basePath;
    QByteArray fileName;
    QString Audio;
    QString Video;
    bool dirOnly = false;
    NamePatterns patterns;
    DirListing listing;
    bool hasBack = false;
    mutable QHash<const char *, QPixmap> icons;
};

#endif // FILEBROWSER_H
