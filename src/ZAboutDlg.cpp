// SPDX-License-Identifier: GPL-2.0-or-later
#include "ZAboutDlg.h"

#include "ZSoftKey.h"

#include "AboutForm.h"
#include "ModeForms.h"

// Builds a dialog whose content is filled in by the form modeForms() supplies, with a left soft
// key to accept it.
ZAboutDialog::ZAboutDialog(const RunState &run, QString ProgDir)
{
    setMainWidgetTitle(QString::fromLatin1(AboutForm::Title));
    modeForms().about.fill(this, ProgDir, run);

    auto *softKey = new ZSoftKey(nullptr, this, this);
    softKey->setText(ZSoftKey::LEFT, QStringLiteral("OK"), 0);
    softKey->setClickedSlot(ZSoftKey::LEFT, this, SLOT(accept()));
    setSoftKey(softKey);
}

ZAboutDialog::~ZAboutDialog() = default;

// Closing the window ends the dialog with the same result as OK.
void ZAboutDialog::windowCloseRequested()
{
    accept();
}
