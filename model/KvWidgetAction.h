#pragma once
// A menu action that shows its own label widget of a fixed size, so that the
// client's menus keep one row height whatever the style.
#include <QSize>
#include <QWidgetAction>

class KvWidgetAction : public QWidgetAction {
    Q_OBJECT
public:
    explicit KvWidgetAction(QObject *parent = nullptr);

    void setText(const QString &text);
    void setActionSize(const QSize &size);
    QSize actionSize() const { return m_size; }

protected:
    QWidget *createWidget(QWidget *parent) override;

private:
    QSize m_size;
};
