// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ABOUTFORM_H
#define ABOUTFORM_H

#include <QString>

class ZAboutDialog;

// The about box's content, as a mode lays it out (the forms are in ZAboutDlg.cpp).
class AboutForm
{
public:
    virtual ~AboutForm() = default;
    // Builds the content widget of box and installs it; progDir is the install root.
    virtual void fill(ZAboutDialog *box, const QString &progDir) const = 0;

    // The handset's screen, each text at its fixed place.
    static const AboutForm &handset();
    // The desktop window's, centred at any size.
    static const AboutForm &desktop();
};

#endif // ABOUTFORM_H
