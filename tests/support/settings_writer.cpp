// SPDX-License-Identifier: GPL-2.0-or-later
// Writes keys through the program's settings, as one of many instances of the program would:
//   settings_writer INSTALL_ROOT desktop|handset PREFIX COUNT
// sets [Main] PREFIX1 ... PREFIXCOUNT to their numbers, one write each, and ends as the program
// does, so that its exit handlers write what still waits for the file's lock. Exit status 1
// when a write failed, 2 on a bad command line.
#include "base/Settings.h"
#include "core/DesktopMode.h"

#include <QFile>

#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    const bool desktop = std::strcmp(argv[2], "desktop") == 0;
    DesktopMode::set(desktop ? DesktopMode::Mode::Desktop : DesktopMode::Mode::Handset);
    Settings::setInstallRoot(QFile::decodeName(argv[1]));
    Settings::useFormFor(desktop ? DesktopMode::Mode::Desktop : DesktopMode::Mode::Handset);
    const QByteArray prefix = argv[3];
    const int count = std::atoi(argv[4]);
    int failed = 0;
    for (int i = 1; i <= count; ++i) {
        const QByteArray key = prefix + QByteArray::number(i);
        if (!Settings::writeEntry(Settings::MainGroup, key.constData(), QString::number(i)))
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
