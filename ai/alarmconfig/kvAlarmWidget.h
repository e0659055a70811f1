#pragma once
// The AI alarm page: per recorder, how it reacts to the alarms of its AI
// functions. A device list, one button per function the device's "Alarm"
// menu offers, and a stack of three pages: the face group policy table, the
// linkage page shared by nine functions and the face attendance rules. Every
// read and write goes over the device's HTTP JSON interface under the busy
// dialog; settings are copied to other channels and to other devices.
#include "KvCoalescedCall.h"
#include "kvAlarmConfigRules.h"
#include "kvSetupDeviceList.h"

#include <QIcon>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>

class DeviceIteminfo;
class Dialog_Base;
class KvAlarmConfigBtn;
class KvFaceDevBtn;
class KvXPComboBox;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QStackedWidget;
class QTableView;
class QTimeEdit;
class kvalarmFDdelegate;
class kvalarmFDmodel;

// What the page needs of the program around it. The default reads the
// service locator; tests install their own devices, dialogs and messages.
struct kvAlarmWidgetEnv {
    // Every configured device, in ascending device ID order.
    std::function<QList<DeviceIteminfo *>()> devices;
    // The device of an ID; null when there is none (any more).
    std::function<DeviceIteminfo *(quint64)> device;
    // The icon of a device's tree group, online or offline.
    std::function<QIcon(quint64 groupId, bool online)> groupIcon;
    // A pop-up message (text, success look).
    std::function<void(const QString &, bool)> message;
    // The modal busy dialog: runs until stopWait or the seconds have passed;
    // returns at once while it already runs.
    std::function<void(QWidget *, int seconds)> startWait;
    std::function<void()> stopWait;
    // The user-interface language number ("function-customize/LanguageCurrent").
    std::function<uint()> language;
    static kvAlarmWidgetEnv fromServices();
};

class kvAlarmWidget : public QWidget {
    Q_OBJECT
public:
    explicit kvAlarmWidget(QWidget *parent = nullptr);
    kvAlarmWidget(QWidget *parent, kvAlarmWidgetEnv env);
    ~kvAlarmWidget() override;

    // Seams for tests and the launcher.
    void setHttpTimeoutSec(int seconds) { m_httpTimeoutSec = seconds; }
    DeviceIteminfo *currentDevice() const;
    int currentFunction() const { return m_funcIndex; }
    bool copying() const { return m_bCopying; }
    bool refreshing() const { return m_bRefresh; }
    bool saving() const { return m_bSave; }
    KvFaceDevBtn *functionButton(int function) const;
    // Where a function button stands in the button grid; (-1, -1) when hidden.
    QPoint buttonCell(int function) const;
    const kvalarmcfg::RangeStore &rangeStore(int function) const { return m_range[size_t(function)]; }
    const kvalarmcfg::ValueStore &valueStore(int function) const { return m_values[size_t(function)]; }
    const kvalarmcfg::AttendanceValues &attendanceValues() const { return m_faValues; }
    const kvalarmcfg::GroupMap &groupMap() const { return m_groupMap; }
    kvalarmFDmodel *groupModel() const { return m_pModel; }
    kvalarmFDdelegate *groupDelegate() const { return m_pDelegate; }
    // The record-channel buttons of the shown channel, in option order.
    QList<QPushButton *> recordButtons() const;
    QGridLayout *recordLayout() const { return m_BtnLayout; }
    QGridLayout *attendanceChannelLayout() const { return m_ChannelLayout; }
    // The check boxes of the attendance page, in creation order.
    QList<QCheckBox *> attendanceBoxes() const;
    QString currentChannelName() const { return m_curChannel; }

    // ---- form ---------------------------------------------------------------
    QListWidget *m_pListGroup = nullptr;
    QPushButton *m_pBtnCopyDev = nullptr;
    QStackedWidget *StackedWidget = nullptr;
    // page 0
    QWidget *m_FDwidget = nullptr;
    QLabel *m_pLaNopermission = nullptr;
    QTableView *m_FDtabelView = nullptr;
    QPushButton *m_pBtnFDSave = nullptr;
    QPushButton *m_pBtnFDRefresh = nullptr;
    // page 1
    QWidget *scrollArea_shared = nullptr;
    QLabel *m_pLaChannel = nullptr;
    KvXPComboBox *m_pComboxChannel = nullptr;
    QLabel *m_pLaBuzzer = nullptr;
    KvXPComboBox *m_pComboxBuzzer = nullptr;
    QLabel *m_pLaLatchTime = nullptr;
    KvXPComboBox *m_pComboxLatchTime = nullptr;
    QLabel *m_pLaPostRecording = nullptr;
    KvXPComboBox *m_pComboxPostRecording = nullptr;
    QLabel *m_pLaAlarmType = nullptr;
    KvXPComboBox *m_pComboxAlarmType = nullptr;
    QLabel *m_pLaSendEmail = nullptr;
    KvAlarmConfigBtn *m_pBtnSendEmail = nullptr;
    QLabel *m_pLaShowMessage = nullptr;
    KvAlarmConfigBtn *m_pBtnShowMessage = nullptr;
    QLabel *m_pLaFullScreen = nullptr;
    KvAlarmConfigBtn *m_pBtnFullScreen = nullptr;
    QLabel *m_pLaFTPpicture = nullptr;
    KvAlarmConfigBtn *m_pBtnFTPpicture = nullptr;
    QLabel *m_pLaFTPvideo = nullptr;
    KvAlarmConfigBtn *m_pBtnFTPvideo = nullptr;
    QLabel *m_pLaCloudPicture = nullptr;
    KvAlarmConfigBtn *m_pBtnCloudPicture = nullptr;
    QLabel *m_pLaCloudVideo = nullptr;
    KvAlarmConfigBtn *m_pBtnCloudVideo = nullptr;
    QLabel *m_pLaEnableRecord = nullptr;
    KvAlarmConfigBtn *m_pBtnEnableRecord = nullptr;
    QLabel *m_pLaRecordChannel = nullptr;
    QCheckBox *m_pCboxAll = nullptr;
    QLabel *m_pLaResHint = nullptr;
    QPushButton *m_pBtnSharedSave = nullptr;
    QPushButton *m_pBtnSharedCopy = nullptr;
    QPushButton *m_pBtnSharedRefresh = nullptr;
    QPushButton *m_pBtnSharedAlarmOut = nullptr;
    // page 2
    QWidget *scrollArea_FA = nullptr;
    QLabel *m_pLaEnable = nullptr;
    KvAlarmConfigBtn *m_pBtnEnable = nullptr;
    QLabel *m_pLaEmailTime = nullptr;
    QTimeEdit *m_pTeditSendEmail = nullptr;
    QLabel *m_pLaOnWork = nullptr;
    QTimeEdit *m_pTeditOnWork = nullptr;
    QLabel *m_pLaOffWork = nullptr;
    QTimeEdit *m_pTeditOffWork = nullptr;
    QLabel *m_pLaMode = nullptr;
    KvXPComboBox *m_pComBoxMode = nullptr;
    KvXPComboBox *m_pComBoxSubMode = nullptr;
    QLabel *m_pLaWorkingDays = nullptr;
    QCheckBox *m_pCboxAllDays = nullptr;
    QLabel *m_pLaFAChannel = nullptr;
    QCheckBox *m_pCboxAllChannel = nullptr;
    QLabel *m_pLaGroup = nullptr;
    QCheckBox *m_pCboxAllGroup = nullptr;
    QLabel *m_pLaFAResHint = nullptr;
    QPushButton *m_pBtnFASave = nullptr;
    QPushButton *m_pBtnFARefresh = nullptr;

public slots:
    void updataDevLogin(quint64 id);
    void updataDevLogin();
    void OnFaceDetectionChick();
    void OnAttrDetectionChick();
    void OnPIDChick();
    void OnLCDChick();
    void OnCrossCountingChick();
    void OnHVDetectionChick();
    void OnFaceAttendanceChick();
    void OnCDChick();
    void OnQDChick();
    void OnLPDChick();
    void OnRSDChick();
    void currentChannelChange(const QString &curChannel);
    void currentModeChange(const QString &curMode);
    void currentSubModeChange(const QString &subMode);
    void OnSharedRefreshChick();
    void OnSharedAlarmOutChick();
    void OnSharedCopyChick();
    void OnSharedSaveChick();
    void OnCheckBoxAllChick(int state);
    void OnCBoxAllDaysChick(int state);
    void OnCBoxAllChannelChick(int state);
    void OnCBoxAllGroupChick(int state);
    void setFAWidgetStatus(bool status);
    void OnSingleClicked(QListWidgetItem *item);
    void HttpRespSlot(int type, QJsonObject data, int status);
    void copyDevToDevs();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // ---- shell ----
    void buildForm();
    QWidget *buildGroupPage();
    QWidget *buildSharedPage();
    QWidget *buildAttendancePage();
    void init();
    void createConnect();
    void fillDeviceList(bool byState);
    QListWidgetItem *makeListItem(const DeviceIteminfo *dev, bool byState) const;
    // A device's connection changed: the list follows within the window, the
    // current device's row at once.
    void connectStatusChanged(quint64 id);
    // The list was rebuilt or the current device's row made again: the page
    // keeps its device if it is listed, else leaves it.
    void followCurrentDevice();
    bool listable(const DeviceIteminfo *dev) const;
    void attachDevice(DeviceIteminfo *dev);
    void detachDevice();
    void resetToGroupPage();
    int listRowOfName(const QString &name) const;
    void functionClicked(int function);
    void hideWidget();
    void changeBtnState();
    void AnalyzeAlarmConfig();
    void showAlarmConfigBtn(const QJsonArray &pages);
    void placeFunctionButtons(const QJsonArray &pages);
    void devicePageArrived();
    void drowTable();
    void message(int textId, bool success);
    void clearStores();

    // ---- requests ----
    void sendHttpReq(int type);
    void getNextHttp();
    void copyDevRes(bool ok);
    void refreshTimeOut();
    QJsonObject getJsonObject(int function);

    // ---- linkage page ----
    void updateSharedInterface(int function, QString channel);
    void saveChannelConfig(int function, const QString &channel);
    void buildRecordButtons(const QJsonObject &range, const QVariant &value);
    void recordButtonToggled(bool checked);
    void fillDuration(KvXPComboBox *box, const QJsonObject &range, const QVariant &value);
    void copyChannels(const QString &from, const QStringList &to);

    // ---- attendance page ----
    void updateFAInterface();
    void saveFAConfig();
    void attendanceBoxChanged(int state);
    void selectFamily(int family, int state, int checkedOnEntry, int total);
    void showFARowsHidden();
    QStringList faOptions(const char *key) const;
    QCheckBox *makeFABox(const QString &text);

    // ---- group table ----
    void updateInterfacedetection(int function);
    void paintEditor(int lastRow);

    kvAlarmWidgetEnv m_env;
    int m_httpTimeoutSec = kvalarmcfg::kRequestTimeoutSec;
    // Devices are kept by ID and looked up when used: the device model may
    // delete a device at any time.
    quint64 m_curDevId = 0;
    bool m_hasCurDev = false;
    QPointer<DeviceIteminfo> m_attached;
    quint64 m_returnDevId = 0;
    bool m_hasReturnDev = false;
    kvaisetup::MenuLayout m_menuLayout;
    int m_funcIndex = -1;
    bool m_bCopying = false;
    bool m_bRefresh = false;
    bool m_bSave = false;
    QList<int> m_requestQueue;
    QList<quint64> m_targetDevs;

    std::array<kvalarmcfg::RangeStore, kvalarmcfg::FunctionCount> m_range;
    std::array<kvalarmcfg::ValueStore, kvalarmcfg::FunctionCount> m_values;
    kvalarmcfg::AttendanceRange m_faRange;
    kvalarmcfg::AttendanceValues m_faValues;
    kvalarmcfg::GroupMap m_groupMap;
    kvalarmFDmodel *m_pModel = nullptr;
    kvalarmFDdelegate *m_pDelegate = nullptr;

    QMap<QPushButton *, QString> m_channelButtons;
    QList<QPushButton *> m_recordOrder;
    int m_checkedButtons = 0;
    QString m_curChannel;
    int m_checkedDays = 0;
    int m_checkedChannels = 0;
    int m_checkedGroups = 0;
    int m_tableAreaHeight = 0;

    std::array<KvFaceDevBtn *, kvalarmcfg::FunctionCount> m_buttons{};
    KvFaceDevBtn *m_pBtnSOD = nullptr;
    QGridLayout *gridLayout_3 = nullptr;
    QGridLayout *gridLayout = nullptr;
    QGridLayout *m_BtnLayout = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QHBoxLayout *m_DaysLayout = nullptr;
    QGridLayout *m_ChannelLayout = nullptr;
    QHBoxLayout *m_GroupLayout = nullptr;
    QSpacerItem *m_hintSpacer = nullptr;
    QSpacerItem *m_faHintSpacer = nullptr;
    QList<QSpacerItem *> m_rowSpacers;
    // The list follows the devices' connection changes: a site's burst of
    // them rebuilds it at once and once per window after.
    static constexpr int kStatusWindowMs = 1000;
    KvCoalescedCall m_statusRebuild{kStatusWindowMs, [this] { updataDevLogin(); }};
};
