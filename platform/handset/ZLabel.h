// SPDX-License-Identifier: GPL-2.0-or-later
#ifndef ZLABEL_H
#define ZLABEL_H

#include <QLabel>

// A label that always shows its text as plain text: "<b>x</b>" shows those eight characters.
class ZLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZLabel)

public:
    // clsId is the framework's widget class id and has no effect here.
    ZLabel(const QString &text, QWidget *parent, int clsId = 0);
    ~ZLabel() override;

    // Replaces the text (still plain) and, with automatic resizing, refits the label.
    void setText(const QString &text);

    // Width the label wraps its text to; also the width of its size hint. <= 0 unsets it.
    void setPreferredWidth(int width);
    int preferredWidth() const { return m_preferredWidth; }
    // With automatic resizing the label takes the size its text needs: wrapped to the
    // preferred width when there is one, else on one line per text line.
    void setAutoResize(bool on);
    bool autoResize() const { return m_autoResize; }
    // Qt alignment flags, as the framework passes them (4 is Qt::AlignHCenter).
    void setAlignment(int flags);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void fitText();

    int m_preferredWidth = -1;
    bool m_autoResize = false;
};

#endif // ZLABEL_H
