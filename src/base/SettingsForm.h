// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SETTINGSFORM_H
#define SETTINGSFORM_H

#include <QByteArray>
#include <QString>

namespace Settings {

// What the settings do differently by mode: which files are read and written, and where the
// file browser opens. One form serves a whole run.
class Form
{
public:
    virtual ~Form() = default;

    // The user's own file, read over the install file with its entries winning; empty for none.
    virtual QString ownFile() const = 0;
    // The file that takes the writes, its folder made when missing; empty when there is none.
    virtual QString writableFile(const QString &installFile) const = 0;
    // Written into the writable file first while it is empty; empty for nothing.
    virtual QByteArray headerOfNewFile() const = 0;
    // Whether the chosen file's folder is stored, and then opens the next start's browser.
    virtual bool remembersFolder() const = 0;
    // The folder the file browser opens in without -d; lastFolder is the one stored.
    virtual QByteArray startFolder(const QString &lastFolder) const = 0;
};

} // namespace Settings

#endif // SETTINGSFORM_H
