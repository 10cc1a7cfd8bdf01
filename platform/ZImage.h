#ifndef ZIMAGE_H
#define ZIMAGE_H

#include <QLabel>

// Shows one picture at its own size; empty until a picture is set.
class ZImage : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZImage)

public:
    explicit ZImage(QWidget *parent, const char *name = nullptr, int flags = 0);
    ~ZImage() override;

    void setPixmap(const QPixmap &pixmap);
};

#endif // ZIMAGE_H
