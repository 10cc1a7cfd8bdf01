// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ZMyApplication.h"

ZMyApplication::ZMyApplication(int &argc, char **argv, int type)
    : ZApplication(argc, argv, GuiClient)
{
    Q_UNUSED(type);
    // Docks and task bars match our windows to the desktop entry by this name.
    setDesktopFileName(QStringLiteral("telvessa"));
}

ZMyApplication::~ZMyApplication() = default;

void ZMyApplication::slotQuickQuit()
{
    processEvents();
}

void ZMyApplication::slotAppMessage(const QByteArray &message, const QByteArray &data)
{
    Q_UNUSED(message);
    Q_UNUSED(data);
    processEvents();
}
