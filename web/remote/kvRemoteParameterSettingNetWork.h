#pragma once
// Network page of the simplified remote settings ("NetworkParam"); the
// Motion and Users pages are layouts that nothing fills or reads.
#include "kvRemoteParameterRecords.h"

#include <QWidget>

class KvXPComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class kvBaseLineEdit;

class kvRemoteParameterSettingNetWork : public QWidget {
    Q_OBJECT
public:
    explicit kvRemoteParameterSettingNetWork(QWidget *parent = nullptr);
    ~kvRemoteParameterSettingNetWork() override;

    void setNetworkInfo(NetworkInfo *info);
    // The held record updated from the fields (owned by the page), or null:
    // none held, or a field the device could not keep (pointed at).
    NetworkInfo *getNetworkInfo();
    void hideSomeInfo(bool disable);

    QLabel *m_pLabType = nullptr;
    KvXPComboBox *m_pComType = nullptr;
    QLabel *m_pLabRTSPPort = nullptr;
    kvBaseLineEdit *m_pLineRTSPPort = nullptr;
    QLabel *m_pLabHTTPPort = nullptr;
    kvBaseLineEdit *m_pLineHTTPPort = nullptr;
    QLabel *m_pLabIPAddress = nullptr;
    kvBaseLineEdit *m_pLineIPAddress = nullptr;
    QLabel *m_pLabSubnetMask = nullptr;
    kvBaseLineEdit *m_pLineSubnetMask = nullptr;
    QLabel *m_pLabGateway = nullptr;
    kvBaseLineEdit *m_pLineGateway = nullptr;
    QLabel *m_pLabDNS1 = nullptr;
    kvBaseLineEdit *m_pLineDNS1 = nullptr;
    QLabel *m_pLabInformation = nullptr;

public slots:
    void curTypeChange(int index);

private:
    void init();

    NetworkInfo *m_info = nullptr;
};

class kvRemoteParameterSettingMotion : public QWidget {
    Q_OBJECT
public:
    explicit kvRemoteParameterSettingMotion(QWidget *parent = nullptr);

    QLabel *m_pLabChannel = nullptr;
    KvXPComboBox *m_pComChannel = nullptr;
    QGroupBox *groupBox = nullptr;
    QLabel *m_pLabSensitive = nullptr;
    KvXPComboBox *m_pComSensitive = nullptr;
    QCheckBox *m_pChkSendEmail = nullptr;
    QPushButton *m_pBtnCheckAll = nullptr;
    QWidget *widget = nullptr;
    QPushButton *m_pBtnClear = nullptr;
    QLabel *m_pLabInformation = nullptr;
};

class kvRemoteParameterSettingUsers : public QWidget {
    Q_OBJECT
public:
    explicit kvRemoteParameterSettingUsers(QWidget *parent = nullptr);

    QLabel *m_pLabUserName = nullptr;
    QLineEdit *m_pLineUserName = nullptr;
    QLabel *m_pLabPassword = nullptr;
    QLineEdit *m_pLinePassword = nullptr;
    QLabel *m_pLabConfirmPassword = nullptr;
    QLineEdit *m_pLineConfirmPassword = nullptr;
    QLabel *m_pLabInformation = nullptr;
};
