#include "Widget_UserLogin.h"

#include <QDebug>
#include <QDialog>
#include <QTimer>

Widget_UserLogin::Widget_UserLogin(QWidget *parent, bool) : QWidget(parent) {}
void Widget_UserLogin::lastLoginByDevice(bool) {}
void Widget_UserLogin::setDefaultFouce() {}
void Widget_UserLogin::setRememberPwdVisible(bool) {}

// Logins are not built yet: the page lets the client through at once.
void Widget_UserLogin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        qInfo() << "login page: no accounts in this build, continuing";
        if (auto *dialog = qobject_cast<QDialog *>(window()))
            dialog->done(1);
    });
}
