#pragma once
// The network settings of a device the SDK search found (DHCP or a fixed
// address, mask, gateway, media and HTTP port) with the user name and
// password that authorise the change. Edits the found record in place and
// hands it on with ModifyOnlineDevRequest.
#include "Widget_DialogBase.h"

class DevinceInfo;
class QCheckBox;
class QLabel;
class QPushButton;
class kvBaseLineEdit;
class kvLineEdit;

typedef DevinceInfo DEV_INFO_S;

class widget_device_modify_new : public Widget_DialogBase {
    Q_OBJECT
public:
    widget_device_modify_new(QWidget *parent, DevinceInfo *info);

    // Ends the dialog with result and object.
    void CloseSetDevDlg(ResultType result, QObject *obj);

    QCheckBox *dhcpBox() const { return m_dhcp; }
    kvBaseLineEdit *mediaPortEdit() const { return m_mediaPort; }
    kvBaseLineEdit *httpPortEdit() const { return m_httpPort; }
    kvBaseLineEdit *ipEdit() const { return m_ip; }
    kvBaseLineEdit *maskEdit() const { return m_mask; }
    kvBaseLineEdit *gatewayEdit() const { return m_gateway; }
    kvBaseLineEdit *userEdit() const { return m_user; }
    kvLineEdit *passwordEdit() const { return m_password; }
    QPushButton *okButton() const { return m_ok; }

public slots:
    void ModifyOnlineDevInfo();
    void OnChechBoxStateChanged(int state);

signals:
    void ModifyOnlineDevRequest(DEV_INFO_S *info);

private:
    DevinceInfo *m_info;
    QCheckBox *m_dhcp = nullptr;
    kvBaseLineEdit *m_mediaPort = nullptr;
    kvBaseLineEdit *m_httpPort = nullptr;
    kvBaseLineEdit *m_ip = nullptr;
    kvBaseLineEdit *m_mask = nullptr;
    kvBaseLineEdit *m_gateway = nullptr;
    kvBaseLineEdit *m_user = nullptr;
    kvLineEdit *m_password = nullptr;
    QPushButton *m_ok = nullptr;
};
