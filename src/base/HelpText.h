// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef HELPTEXT_H
#define HELPTEXT_H

#include <QByteArray>

// The text of --help: both modes, every option and every key.
QByteArray helpText();

#endif // HELPTEXT_H
