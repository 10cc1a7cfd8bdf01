// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZABOUTDIALOG_H
#define ZABOUTDIALOG_H

#include "app/MyBaseDlg.h"

#include <QString>

class AboutForm;
class RunState;

// The about box: program picture, name, version and platform, the author, a contact line and
// the player credits, closed with the "OK" soft key (accept). Built anew for each showing.
//
// In the handset mode it is the handset's screen, each text at its fixed place. In the desktop
// mode its content is laid out for the desktop window instead: the name, "Version" and the
// version, a summary and the licence with the author and contact lines, centred in the window
// at any size.
class ZAboutDialog final : public MyBaseDlg
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZAboutDialog)

public:
    // run: the state of the run, whose language strings the desktop's box speaks. ProgDir: the
    // install root, ending in "/"; the picture is ProgDir + "/mplayer_big_usr.png".
    // form lays the content out, as the mode of the run does.
    ZAboutDialog(const RunState &run, QString ProgDir, const AboutForm &form);
    ~ZAboutDialog() override;

protected:
    // The close button means OK here.
    void windowCloseRequested() override;
};

#endif // ZABOUTDIALOG_H
