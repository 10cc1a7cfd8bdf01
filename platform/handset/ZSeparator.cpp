// SPDX-License-Identifier: GPL-2.0-or-later
#include "handset/ZSeparator.h"

namespace {
// Shows a sunken horizontal line as a frame of fixed size, 4 pixels high and 100 long until
// setLength() changes it; negative lengths become 0.
constexpr int Thickness = 4;
constexpr int DefaultLength = 100;
} // namespace

ZSeparator::ZSeparator(QWidget *parent, int clsId) : QFrame(parent)
{
    Q_UNUSED(clsId);
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Sunken);
    setLength(DefaultLength);
}

ZSeparator::~ZSeparator() = default;

void ZSeparator::setLength(int length)
{
    setFixedSize(qMax(0, length), Thickness);
}
