// SPDX-License-Identifier: GPL-2.0-or-later
// Loads the language as start-up does and prints the play text, for tests that need the
// process's own locale environment: lng_probe MODE PROGDIR SYSTEMFILE, MODE "desktop" or
// "handset".
#include "app/ZLng.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const bool desktop = qstrcmp(argv[1], "desktop") == 0;
    ZLng::setSystemConfigPath(QString::fromLocal8Bit(argv[3]));
    ZLng lng;
    lng.ProgDir = QString::fromLocal8Bit(argv[2]);
    // As the desktop's file choice sets it up.
    lng.setLocaleLanguage(desktop);
    lng.autoLoadLng(true);
    std::fputs(lng.LNG_PLAY.toUtf8().constData(), stdout);
    return 0;
}
