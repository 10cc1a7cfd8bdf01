// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ABOUTFORM_H
#define ABOUTFORM_H

#include <QString>

class ZKbMainWidget;

// The about box's content, as a mode lays it out.
class AboutForm
{
public:
    virtual ~AboutForm() = default;
    // Builds the content widget of box and installs it; progDir is the install root.
    virtual void fill(ZKbMainWidget *box, const QString &progDir) const = 0;

    // The program's name, the box's title.
    static constexpr char Title[] = "Telvessa";

    // The handset's screen, each text at its fixed place.
    static const AboutForm &handset();
    // The desktop window's, centred at any size.
    static const AboutForm &desktop();
};

#endif // ABOUTFORM_H
