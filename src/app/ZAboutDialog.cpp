// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/ZAboutDialog.h"

#include "handset/ZSoftKey.h"

#include "app/AboutForm.h"

// Puts together the about box: the form passed in fills the dialog, and both the left soft key and
// a request to close the window end it through accept().
ZAboutDialog::ZAboutDialog(const RunState &run, QString ProgDir, const AboutForm &form)
{
    setMainWidgetTitle(QString::fromLatin1(AboutForm::Title));
    form.fill(this, ProgDir, run);

    auto *softKey = new ZSoftKey(nullptr, this, this);
    softKey->setText(ZSoftKey::LEFT, QStringLiteral("OK"), 0);
    softKey->setClickedSlot(ZSoftKey::LEFT, this, SLOT(accept()));
    setSoftKey(softKey);
}

ZAboutDialog::~ZAboutDialog() = default;

void ZAboutDialog::windowCloseRequested()
{
    accept();
}
