#ifndef ZSCROLLPANEL_H
#define ZSCROLLPANEL_H

#include <QScrollArea>

// A scrolling panel whose children are placed at fixed pixel positions.
class ZScrollPanel : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZScrollPanel)

public:
    ZScrollPanel(QWidget *parent, const char *name = nullptr, int flags = 0, int clsId = 0);
    ~ZScrollPanel() override;

    // Makes the panel the widget's parent and puts it at (x, y) from the panel's top left.
    void addChild(QWidget *child, int x, int y);

private:
    QWidget *m_canvas;
};

#endif // ZSCROLLPANEL_H
