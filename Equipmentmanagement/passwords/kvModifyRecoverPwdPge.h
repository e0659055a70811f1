#pragma once
// Recovery set-up started from a device's row: the operator first proves he
// knows the device password, then sets up the recovery ways on the set-up
// page, which this content shows in its place.
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QPointer>

class DeviceIteminfo;
class QPushButton;
class QStackedWidget;
class kvLineEdit;
class recoverPswInitPage;

class kvModifyRecoverPwdPge : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 470;
    static constexpr int kHeight = 532;
    static constexpr int kCheckPage = 0;
    static constexpr int kSetUpPage = 1;

    kvModifyRecoverPwdPge(DeviceIteminfo *device, QWidget *parent = nullptr);

    // True once the password was accepted and the set-up page shows.
    bool getvalidatestate() const;
    // The set-up page's result object.
    QJsonObject getObj() const;

    kvLineEdit *m_pPasswordEdit = nullptr;
    QPushButton *m_pVerifyButton = nullptr;
    QStackedWidget *m_pStack = nullptr;
    recoverPswInitPage *m_pInitPage = nullptr;

public slots:
    void SwitchPage();

private:
    void verify();

    QPointer<DeviceIteminfo> m_device;
};
