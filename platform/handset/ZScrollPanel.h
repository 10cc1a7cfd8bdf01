// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZSCROLLPANEL_H
#define ZSCROLLPANEL_H

#include <QScrollArea>

// A scrolling panel whose children are placed at fixed pixel positions. The scrolled area
// grows to hold every child, also when a child later resizes itself.
class ZScrollPanel final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZScrollPanel)

public:
    // name, flags and clsId are the framework's and have no effect here.
    ZScrollPanel(QWidget *parent, const char *name = nullptr, int flags = 0, int clsId = 0);
    ~ZScrollPanel() override;

    // Makes the panel the widget's parent (the panel then owns it), puts it at (x, y) from the
    // panel's top left and shows it. A widget never resized by its creator takes its size
    // hint first.
    void addChild(QWidget *child, int x, int y);

    // The widget that holds the children.
    QWidget *canvas() const { return m_canvas; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateCanvasSize();

    QWidget *m_canvas;
};

#endif // ZSCROLLPANEL_H
