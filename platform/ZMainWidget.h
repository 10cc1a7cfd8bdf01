#ifndef ZMAINWIDGET_H
#define ZMAINWIDGET_H

#include <QWidget>

// Base of the handset's main windows. Its event filter is the one a subclass falls back on
// for the events it does not handle itself.
class ZMainWidget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ZMainWidget)

public:
    // headerType and the Qt 2 widget flags are the framework's; flags bit 2 (WType_Modal)
    // makes the window application modal.
    ZMainWidget(int headerType, QWidget *parent, const char *name, int flags);
    ~ZMainWidget() override;

    // The base filter: passes every event on (returns false).
    bool eventFilter(QObject *watched, QEvent *event) override;

    int headerType() const { return m_headerType; }

private:
    int m_headerType;
};

#endif // ZMAINWIDGET_H
