// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef SETTINGSHANDSETFORM_H
#define SETTINGSHANDSETFORM_H

#include "base/SettingsForm.h"

namespace Settings {

// The handset: the install file alone, read and written; the browser opens on the card.
class HandsetForm final : public Form
{
public:
    QString ownFile() const override;
    QString writableFile(const QString &installFile) const override;
    QByteArray headerOfNewFile() const override;
    bool remembersFolder() const override;
    QByteArray startFolder(const QString &lastFolder) const override;
};

} // namespace Settings

#endif // SETTINGSHANDSETFORM_H
