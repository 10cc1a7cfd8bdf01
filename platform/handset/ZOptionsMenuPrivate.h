// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZOPTIONSMENUPRIVATE_H
#define ZOPTIONSMENUPRIVATE_H

// The options menu's state, shared by its behaviour (ZOptionsMenu.cpp) and its drawing
// (ZOptionsMenuPaint.cpp).

#include "handset/ZOptionsMenu.h"

#include <QMetaMethod>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVector>

// Sizes of the menu's rows, in pixels.
namespace OptionsMenuLayout {

constexpr int Frame = 2;
constexpr int PictureSize = 20;
constexpr int CheckColumn = 18;
constexpr int TextIndent = 4 + CheckColumn + PictureSize + 4;

} // namespace OptionsMenuLayout

// One entry: what insertItem() was given, its state and the slot connectItem() found.
struct OptionsMenuEntry
{
    int id = -1;
    QString text;
    QPixmap pixmap;
    bool enabled = true;
    bool checked = false;
    QPointer<QObject> receiver;
    QMetaMethod method;
};

struct ZOptionsMenu::Private
{
    QRect screen;
    QVector<OptionsMenuEntry> entries;
    int current = -1;
    int top = 0;
    int pressed = -1;
    QString selectText = QStringLiteral("Select");
    QString cancelText = QStringLiteral("Cancel");
};

#endif // ZOPTIONSMENUPRIVATE_H
