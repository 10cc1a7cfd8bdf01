// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef MYBASEDLG_H
#define MYBASEDLG_H

#include "handset/ZKbMainWidget.h"

// A handset main window run as a modal dialog: exec() shows it and runs a nested event loop
// until done() (or accept()/reject()) ends it, then returns the result code.
//
// Dialogs are top-level windows without a parent; the code that runs one deletes it after
// exec() has returned. Dialogs nest: a slot of a running dialog may exec() another one.
class MyBaseDlg : public ZKbMainWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MyBaseDlg)

public:
    // Hidden, with the result 0.
    MyBaseDlg();
    ~MyBaseDlg() override;

    // Shows the dialog and returns once done() has ended it: 1 after accept(), 0 after
    // reject(), r after done(r).
    int exec();
    int result() const;

protected slots:
    // Hides the dialog, ends its modal run if one is going on, records r, and quits the
    // application when this dialog is its main widget.
    virtual void done(int r);
    // done(1) and done(0), through the virtual done().
    virtual void accept();
    virtual void reject();

protected:
    void setResult(int r);
    // The window manager's close button: reject(), so a dialog's close is its Exit. Only this
    // dialog's own run ends, also when it runs inside another dialog's.
    void windowCloseRequested() override;

private:
    bool myInLoop;
    int rescode = 0;
};

#endif // MYBASEDLG_H
