#pragma once
// The remote settings window of one PoE switch: a navigation list and tab
// buttons over the switch's pages. It sends every request through the
// device's HTTP client, hands each reply to its page by message type, turns
// the switch's refusals into notices, logs the switch in again after
// changes that end its login, and runs the maintenance operations (password
// change, factory reset, reboot, firmware upgrade, log download).
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QString>

#include <functional>

class DeviceIteminfo;
class QGridLayout;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class kvRemoteSwitchSettingAdvancedConfig;
class kvRemoteSwitchSettingAttriConfig;
class kvRemoteSwitchSettingInfo;
class kvRemoteSwitchSettingLog;
class kvRemoteSwitchSettingLongDistance;
class kvRemoteSwitchSettingNetWork;
class kvRemoteSwitchSettingPOEportConfig;
class kvRemoteSwitchSettingPortIsolation;
class kvRemoteSwitchSettingPortMirroring;
class kvRemoteSwitchSettingSysMain;
class kvRemoteSwitchSettingUser;
class kvSwitchBtn;

// The window's widgets, built once by the window.
struct kvRemoteSwitchSettingForm {
    QGridLayout *gridLayout_2 = nullptr;
    QListWidget *listWidget = nullptr;
    QStackedWidget *stackedWidget_2 = nullptr;
    QStackedWidget *stackedWidget_3 = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *m_Device = nullptr;
    QWidget *m_Internet = nullptr;
    QWidget *m_POEport = nullptr;
    QWidget *m_Log = nullptr;
    QWidget *m_User = nullptr;
    QWidget *m_advancedConfig = nullptr;
    kvSwitchBtn *m_pWidInformation = nullptr;
    kvSwitchBtn *m_pWidSystem = nullptr;
    kvSwitchBtn *m_pWidInternet = nullptr;
    kvSwitchBtn *m_pWidAttribute = nullptr;
    kvSwitchBtn *m_pWidLongDistance = nullptr;
    kvSwitchBtn *m_pWidPOEport = nullptr;
    kvSwitchBtn *m_pWidPortMirroring = nullptr;
    kvSwitchBtn *m_pWidPortIsolation = nullptr;
    kvSwitchBtn *m_pWidLog_2 = nullptr;
    kvSwitchBtn *m_pWidUser_2 = nullptr;
    kvSwitchBtn *m_pWidAdvancedConfig = nullptr;
    kvRemoteSwitchSettingInfo *m_Information = nullptr;
    kvRemoteSwitchSettingSysMain *m_System = nullptr;
    kvRemoteSwitchSettingNetWork *m_General = nullptr;
    kvRemoteSwitchSettingAttriConfig *m_Attribute = nullptr;
    kvRemoteSwitchSettingLongDistance *m_LongDistance = nullptr;
    kvRemoteSwitchSettingPOEportConfig *m_POEportA = nullptr;
    kvRemoteSwitchSettingPortMirroring *m_PortMirroring = nullptr;
    kvRemoteSwitchSettingPortIsolation *m_PortIsolation = nullptr;
    kvRemoteSwitchSettingLog *m_LogA = nullptr;
    kvRemoteSwitchSettingUser *m_UserA = nullptr;
    kvRemoteSwitchSettingAdvancedConfig *m_advancedConfigA = nullptr;
};

class kvRemoteSwitchSetting : public Widget_DialogBase {
    Q_OBJECT
public:
    // The device type code of the one model with advanced settings,
    // mirroring and isolation.
    static constexpr quint64 kAdvancedModel = 0x4B76070001331802ULL;
    static constexpr int kTitleText = 1952;
    static constexpr int kNoPendingOperation = -1;

    kvRemoteSwitchSetting(DeviceIteminfo *device, QWidget *parent = nullptr);
    ~kvRemoteSwitchSetting() override;

    // Opens the window for the switch in an application-modal dialog over
    // parent and returns when the operator closed it.
    static void openDialog(DeviceIteminfo *device, QWidget *parent);
    // How a changed device row is stored (the device table by default).
    static void setDeviceSaver(std::function<void(DeviceIteminfo *)> saver);

    // How the switch is logged in again (the device's own login by default).
    static void setLoginRunner(std::function<void(DeviceIteminfo *)> runner);

    kvRemoteSwitchSettingForm *form() const { return ui; }
    int pendingOperation() const { return m_pendingOperation; }

    void Init();
    void CreateConnect();
    void GetSwitchInfo(int kind);
    void setListInfo(QString icon, QString text, int type);
    void getPassWordRule();
    void DownLoadLogText(QJsonObject obj);
    void setTitleName(int) {}
    void setButtonStatus(int) {}

public slots:
    void sendChangePassword(QJsonObject obj);
    void AnalyseSwitchInfo(int index, QJsonObject obj, int res);
    void AnalyseSwitchUpgrade(QJsonObject obj);
    void SaveDevInfoRes();
    void restoreSlot(QJsonObject obj);
    void rebootSlot(QJsonObject obj);
    void DownLoadLogSlot();
    void upgradeSlot(QJsonObject obj);
    void SavePortInfoRes();
    void SearchSwitchLogRes();
    void SaveNetWorkInfoRes(QJsonObject obj);
    void GetBoardEndLog(QJsonObject obj);
    void SaveAdvanceConfig(QJsonObject obj);
    void setVisitTree(bool b);
    void loginCurDevice();
    void loginStatusSuccess();
    void CurItemWidget(QListWidgetItem *item);
    void AnalyseMainTransKey(QJsonObject obj);
    void getencryption(int Type);

private:
    void buildForm();
    bool post(const QString &path, const QJsonObject &body, int type);
    void dispatchSuccess(int index, const QJsonObject &obj);
    void dispatchRefusal(int index, const QJsonObject &obj);
    void passwordChanged();
    void storeDevice();
    void selectPortTab(kvSwitchBtn *tab);
    void showPortTab(int subPage);

    DeviceIteminfo *m_device = nullptr;
    kvRemoteSwitchSettingForm *ui = nullptr;
    int m_pendingOperation = kNoPendingOperation;
    bool m_suppressAdvancedNotice = false;
};
