#pragma once
// The simplified remote settings window of a device reached through the
// ONVIF adapter: Live, Network and System (Maintain, Info) pages over the
// device session's JSON groups ("type" names the group, "flag" qualifies a
// query, the reply's "data" holds it). At most one exists; the remote
// configuration entry makes it.
#include <QPointer>
#include <QString>
#include <QWidget>

class DeviceIteminfo;
class KvFaceDevBtn;
class QPushButton;
class QStackedWidget;
class kvRemoteParameterSettingGeneral;
class kvRemoteParameterSettingInfo;
class kvRemoteParameterSettingLive;
class kvRemoteParameterSettingMaintain;
class kvRemoteParameterSettingMotion;
class kvRemoteParameterSettingNetWork;
class kvRemoteParameterSettingUsers;

class kvRemoteParameterSetting : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 870;
    static constexpr int kHeight = 630;
    static constexpr int kServiceReplyBytes = 512;
    static constexpr int kReplyBytes = 1024;
    enum Page { LivePage = 0, NetworkPage = 1, MotionPage = 2, GeneralPage = 3, UsersPage = 4, SystemPage = 5 };

    explicit kvRemoteParameterSetting(QWidget *parent = nullptr);
    ~kvRemoteParameterSetting() override;

    void setCurDevice(DeviceIteminfo *device);
    void getServiceSupport();
    bool getbaseInfo(const QString &type, int flag);
    bool savebaseInfo(const QString &type);
    void stopAllPreview();
    void refresh();

    bool firmwareUpgrade() const { return m_firmwareUpgrade; }
    bool supportOsd() const { return m_supportOsd; }
    DeviceIteminfo *device() const;

    QWidget *widget = nullptr;
    KvFaceDevBtn *m_pBtnLive = nullptr;
    KvFaceDevBtn *m_pBtnNetWork = nullptr;
    KvFaceDevBtn *m_pBtnMotion = nullptr;
    KvFaceDevBtn *m_pBtnGeneral = nullptr;
    KvFaceDevBtn *m_pBtnUsers = nullptr;
    KvFaceDevBtn *m_pBtnReboot = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QWidget *System = nullptr;
    KvFaceDevBtn *m_pBtnMaintain = nullptr;
    KvFaceDevBtn *m_pBtnInfo = nullptr;
    QStackedWidget *stackedWidget_2 = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    QPushButton *m_pBtnSaveAll = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    kvRemoteParameterSettingLive *m_pWidLive = nullptr;
    kvRemoteParameterSettingNetWork *m_pWidNetWork = nullptr;
    kvRemoteParameterSettingMotion *m_pWidMotion = nullptr;
    kvRemoteParameterSettingGeneral *m_pWidGeneral = nullptr;
    kvRemoteParameterSettingUsers *m_pWidUsers = nullptr;
    kvRemoteParameterSettingMaintain *m_pWidgetMaintain = nullptr;
    kvRemoteParameterSettingInfo *m_pWidInfo = nullptr;

signals:
    void onvifParamClose();

public slots:
    void RestoreClickedSlot();
    void RebootClickedSlot();
    void UpgradeClickedSlot();
    void disablebtnSlot(bool disable);
    void onSaveClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildForm();
    void init();
    void CreateConnect();
    void selectLeft(KvFaceDevBtn *chosen);
    void openLive();
    void openNetwork();
    void openMotion();
    void openGeneral();
    void openUsers();
    void openSystem();
    void openInfo();
    void openMaintain();

    bool m_firmwareUpgrade = false;
    bool m_supportOsd = false;
    QPointer<DeviceIteminfo> m_device;
};
