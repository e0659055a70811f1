#pragma once
// The simplified remote settings window of a device reached through the
// ONVIF adapter: Live, Network and System (Maintain, Info) pages over the
// device session's JSON groups ("type" names the group, "flag" qualifies a
// query, the reply's "data" holds it). At most one exists; the remote
// configuration entry makes it. The device is asked on the parameter
// worker, never on the window's thread; each answer is shown when it comes.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class DeviceIteminfo;
class devBase;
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
    // Asks the service support flags; they change when the answer comes.
    void getServiceSupport();
    // Asks one settings group; its page gets it when the device answered,
    // and `answered` then tells whether the answer was a JSON object. False,
    // asking nothing, without a device or a session.
    bool getbaseInfo(const QString &type, int flag, std::function<void(bool)> answered = {});
    // Sends one settings group or command; `saved` tells the session's
    // outcome when it came. False, sending nothing, without a device, a
    // session or the page's record.
    bool savebaseInfo(const QString &type, std::function<void(bool)> saved = {});
    void stopAllPreview();
    void refresh();
    // Whether an exchange with the device is under way.
    bool exchanging() const { return m_exchanges > 0; }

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
    using Ask = std::function<int(devBase &session, QByteArray &reply)>;
    using Answer = std::function<void(int result, const QByteArray &reply)>;
    // Runs `ask` with the device's session on the parameter worker, after
    // the exchanges asked before, and `answered` here once it ended (not at
    // all once the window is gone). False without a device or a session.
    bool exchange(Ask ask, Answer answered);
    // Runs `step` once every exchange asked so far has been answered.
    void afterExchanges(std::function<void()> step);
    // Hands a group's reply to its page; false when it is no JSON object.
    bool showGroup(const QString &type, const QByteArray &reply);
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
    int m_exchanges = 0;
    QPointer<DeviceIteminfo> m_device;
};
