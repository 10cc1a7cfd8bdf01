// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZMYAPPLICATION_H
#define ZMYAPPLICATION_H

#include "handset/ZApplication.h"

// The program's application object. It answers the framework's quick-quit request and
// application messages by handling pending events, and otherwise ignores both.
class ZMyApplication final : public ZApplication
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZMyApplication)

public:
    // Always a GUI client, whatever type is given.
    ZMyApplication(int &argc, char **argv, int type = GuiClient);
    ~ZMyApplication() override;

protected slots:
    void slotQuickQuit() override;
    void slotAppMessage(const QByteArray &message, const QByteArray &data) override;
};

#endif // ZMYAPPLICATION_H
