#ifndef ZLABEL_H
#define ZLABEL_H

#include <QLabel>

// A label that always shows its text as plain text.
class ZLabel : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZLabel)

public:
    ZLabel(const QString &text, QWidget *parent, int clsId = 0);
    ~ZLabel() override;

    // Width the label wraps its text to when it resizes itself.
    void setPreferredWidth(int width);
    // With automatic resizing the label takes the size its text needs.
    void setAutoResize(bool on);
    // Qt alignment flags, as the framework passes them.
    void setAlignment(int flags);

private:
    void fitText();

    int m_preferredWidth = -1;
    bool m_autoResize = false;
};

#endif // ZLABEL_H
