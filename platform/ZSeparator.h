#ifndef ZSEPARATOR_H
#define ZSEPARATOR_H

#include <QFrame>

// A horizontal line of a given length.
class ZSeparator : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZSeparator)

public:
    explicit ZSeparator(QWidget *parent = nullptr, int clsId = 0);
    ~ZSeparator() override;

    void setLength(int length);
};

#endif // ZSEPARATOR_H
