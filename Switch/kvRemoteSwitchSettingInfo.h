/*
 * The owner passes replies to setDeviceBasInfo and setPortInfo and answers the two signals; the
 * page itself sends nothing to the switch.
 */
#pragma once
// The information page of the switch settings: model, port count, firmware
// version and MAC address, and a read-only table of the switch's ports.
#include <QJsonObject>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;
class kvBaseLineEdit;

class kvRemoteSwitchSettingInfo : public QWidget {
    Q_OBJECT
public:
    explicit kvRemoteSwitchSettingInfo(QWidget *parent = nullptr);
    ~kvRemoteSwitchSettingInfo() override;

    // Sets the texts and hides the serial row; it needs the widgets from buildForm, and the
    // constructor already calls it.
    void init();
    void setDeviceBasInfo(QJsonObject reply);
    void setPortInfo(QJsonObject reply);
    QJsonObject getSaveInfo() const;

    // Set when the operator presses Refresh and handed to the notice helper with the next device
    // reply.
    bool refreshPending = false;

    QLabel *m_pLabModel = nullptr;
    QLabel *m_pLabPortNum = nullptr;
    QLabel *m_pLabSerNum = nullptr;
    QLabel *m_pLabVersion = nullptr;
    QLabel *m_pLabMac = nullptr;
    kvBaseLineEdit *m_pLineName = nullptr;
    QTableWidget *tableWidget = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;

signals:
    void SaveDevInfoSig();
    void refreshDeviceInfo();

private:
    void buildForm();
    void setColumnWidths();

    // The values of the last device reply. getSaveInfo does not use them; it reads the widgets.
    QString deviceName;
    int deviceId = 0;
    QString deviceType;
    QString firmwareVersion;
    int portCount = 0;
    QString mac;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *m_pLabModelN = nullptr;
    QLabel *m_pLabPortNumN = nullptr;
    QLabel *m_pLabSerNumN = nullptr;
    QLabel *m_pLabVersionN = nullptr;
    QLabel *m_pLabMacN = nullptr;
    QLabel *m_pLabNameN = nullptr;
    QLabel *m_pLabInfo = nullptr;
};
