#include "KvWidgetAction.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace {
constexpr int kTextIndent = 12;

// The row of one action: hover follows the menu's active action, a release
// triggers the action (a widget action does not get the menu's own click).
class ActionLabel : public QLabel {
public:
    ActionLabel(KvWidgetAction *action, QWidget *parent) : QLabel(parent), m_action(action)
    {
        setIndent(kTextIndent);
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && m_action->isEnabled() && rect().contains(event->pos())) {
            if (auto *menu = qobject_cast<QMenu *>(parentWidget()))
                menu->hide();
            m_action->trigger();
        }
        QLabel::mouseReleaseEvent(event);
    }

private:
    KvWidgetAction *m_action;
};
} // namespace

KvWidgetAction::KvWidgetAction(QObject *parent) : QWidgetAction(parent) {}

void KvWidgetAction::setText(const QString &text)
{
    QWidgetAction::setText(text);
    for (QWidget *w : createdWidgets()) {
        if (auto *label = qobject_cast<QLabel *>(w))
            label->setText(text);
    }
}

void KvWidgetAction::setActionSize(const QSize &size)
{
    m_size = size;
    for (QWidget *w : createdWidgets())
        w->setFixedSize(size);
}

QWidget *KvWidgetAction::createWidget(QWidget *parent)
{
    auto *label = new ActionLabel(this, parent);
    label->setText(text());
    if (m_size.isValid())
        label->setFixedSize(m_size);
    return label;
}
