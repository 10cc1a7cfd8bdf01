// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SETTINGSDESKTOPFORM_H
#define SETTINGSDESKTOPFORM_H

#include "base/SettingsForm.h"

namespace Settings {

// The desktop: the user's own file is read after the install file and its entries win; every
// write goes to it (it starts with a short comment header) and the install tree is never
// written. The browser opens where the last file was chosen.
class DesktopForm final : public Form
{
public:
    // The user's own file (whether or not it exists): under $XDG_CONFIG_HOME when that is an
    // absolute path, else under $HOME/.config; empty when HOME is not an absolute path either.
    static QString userFile();

    QString ownFile() const override;
    QString writableFile(const QString &installFile) const override;
    QByteArray headerOfNewFile() const override;
    bool remembersFolder() const override;
    // lastFolder if it still is a folder, else the user's Videos folder if it exists, else
    // HOME.
    QByteArray startFolder(const QString &lastFolder) const override;
};

} // namespace Settings

#endif // SETTINGSDESKTOPFORM_H
