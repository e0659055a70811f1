#include "Widget_SuperUser_register.h"

#include <QDebug>
#include <QDialog>
#include <QTimer>

Widget_SuperUser_register::Widget_SuperUser_register(QWidget *parent) : QWidget(parent) {}

// The wizard is not built yet. It never creates an administrator without a
// password typed by the operator: it cancels, and the client ends.
void Widget_SuperUser_register::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        qWarning() << "first-run wizard: not available in this build";
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->done(-1);
    });
}
