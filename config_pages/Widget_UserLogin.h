#pragma once
#include <QWidget>

// The login page: a local account or a direct login to one device.
class Widget_UserLogin : public QWidget {
    Q_OBJECT
public:
    Widget_UserLogin(QWidget *parent, bool switchUser);
    void lastLoginByDevice(bool byDevice);
    void setDefaultFouce();
    void setRememberPwdVisible(bool visible);

protected:
    void showEvent(QShowEvent *event) override;
};
