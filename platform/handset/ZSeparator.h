// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZSEPARATOR_H
#define ZSEPARATOR_H

#include <QFrame>

// A horizontal line of a given length.
class ZSeparator final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZSeparator)

public:
    // clsId is the framework's widget class id and has no effect here.
    explicit ZSeparator(QWidget *parent = nullptr, int clsId = 0);
    ~ZSeparator() override;

    // Length in pixels; the separator keeps exactly that width.
    void setLength(int length);
    int length() const { return width(); }
};

#endif // ZSEPARATOR_H
