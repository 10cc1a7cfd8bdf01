// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ABOUTFORM_H
#define ABOUTFORM_H

#include <QString>

class RunState;
class ZKbMainWidget;

// The about box's content, as a mode lays it out.
class AboutForm
{
public:
    virtual ~AboutForm() = default;
    // Builds the content widget of box and installs it; progDir is the install root, run the
    // state of the run (its language strings).
    virtual void fill(ZKbMainWidget *box, const QString &progDir, const RunState &run) const = 0;

    // The program's name, the box's title.
    static constexpr char Title[] = "Telvessa";

    // The handset's screen, each text at its fixed place.
    static const AboutForm &handset();
    // The desktop window's, centred at any size.
    static const AboutForm &desktop();
};

#endif // ABOUTFORM_H
