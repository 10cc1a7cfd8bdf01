// SPDX-License-Identifier: GPL-2.0-or-later
#include "base/SettingsHandsetForm.h"

#include "base/SettingsKeys.h"

namespace Settings {

// Keeps the handset to the install file: the empty path here means nothing is read over it, and
// writes go back to the path handed in. No folder is remembered, so the browser's first folder is
// fixed.
QString HandsetForm::ownFile() const
{
    return QString();
}

QString HandsetForm::writableFile(const QString &installFile) const
{
    return installFile;
}

QByteArray HandsetForm::headerOfNewFile() const
{
    return QByteArray();
}

bool HandsetForm::remembersFolder() const
{
    return false;
}

QByteArray HandsetForm::startFolder(const QString &) const
{
    return QByteArray(HandsetStartFolder);
}

} // namespace Settings
