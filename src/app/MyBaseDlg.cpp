// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/MyBaseDlg.h"

#include "handset/ZApplication.h"

namespace {
constexpr int HeaderType = 3;
constexpr int DialogFlags = 3; // top-level and modal
} // namespace

MyBaseDlg::MyBaseDlg()
    : ZKbMainWidget(HeaderType, nullptr, "ZMainWidget", DialogFlags), myInLoop(false)
{
}

MyBaseDlg::~MyBaseDlg() = default;

int MyBaseDlg::exec()
{
    setResult(0);
    show();
    myInLoop = true;
    if (ZApplication *app = ZApplication::instance())
        app->enter_loop();
    // The loop may also have ended through quit(); either way this run is over, and a later
    // done() must not end a loop that belongs to someone else.
    myInLoop = false;
    return result();
}

int MyBaseDlg::result() const
{
    return rescode;
}

void MyBaseDlg::done(int r)
{
    hide();
    if (myInLoop) {
        // Only once per run: a second done() before exec() returns would otherwise end a loop
        // that was entered after ours, such as a dialog opened from the same handler.
        myInLoop = false;
        if (ZApplication *app = ZApplication::instance())
            app->exit_loop();
    }
    setResult(r);
    ZApplication *app = ZApplication::instance();
    if (app && app->mainWidget() == this)
        QCoreApplication::quit();
}

void MyBaseDlg::accept()
{
    done(1);
}

void MyBaseDlg::reject()
{
    done(0);
}

void MyBaseDlg::windowCloseRequested()
{
    reject();
}

void MyBaseDlg::setResult(int r)
{
    rescode = r;
}
