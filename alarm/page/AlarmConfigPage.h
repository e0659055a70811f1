/*
 * Declares the page as a QFrame that also implements KvAlarmLinkPage, so code that knows just that
 * interface can ask for the chosen alarm type and set the row style. The widgets sit in a separate
 * struct of pointers, handed out read-only by form(). Models, delegates and headers are private
 * members reached through plain accessors, and the slots act on user input. Connection changes of
 * the devices meet in m_armingRebuild, which limits how often the arming rows are rebuilt.
 */
#pragma once
// The alarm configuration page (page 7, "Alarm_Config"): the linkage of each
// alarm type per device or channel, the alarm schedules, the arming of the
// devices themselves and, in editions with IP speakers, the speakers' alarm
// audio.
#include "KvCoalescedCall.h"
#include "kvAlarmLinkModel.h"

#include <QFrame>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QVector>

// Forward declarations are enough, since the header uses these types by pointer. Code that calls
// into an object it gets from an accessor has to include that type's header itself.
class DeviceIteminfo;
class KvAlarmHeadView;
class KvAlarmLinkDelegate;
class kvAlarmSpkAudioConfig;
class kvAlarmSpkTableView;
class KvEquipmentHeadView;
class KvFaceDevBtn;
class KvScheduleDelegate;
class KvScheduleModel;
class KvXPComboBox;
class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class kvArmingDelegate;
class kvArmingModel;
class kvBaseLineEdit;
class kvChannelAlarm;
class kvDevTreeView;
class kvTreeModelProxy;

// The widgets of the page by their object names.
struct AlarmConfigPageUi {
    // The fields are null until setupForm has run. They do not own the widgets, which are deleted
    // by their Qt parents.
    QTabWidget *tabWidget = nullptr;
    QWidget *tabLinkage = nullptr;
    QWidget *tabSchedule = nullptr;
    QWidget *tabArming = nullptr;
    QWidget *tabSpeaker = nullptr;
    QFrame *frame = nullptr;
    kvBaseLineEdit *m_FilterDevTreeEdit = nullptr;
    kvDevTreeView *m_pDevTreeView = nullptr;
    QLabel *m_pLabType = nullptr;
    KvXPComboBox *m_pComboxAlarm = nullptr;
    QPushButton *m_btnAllOn = nullptr;
    QPushButton *m_btnAllOff = nullptr;
    QPushButton *m_btnReset = nullptr;
    QPushButton *m_btnSave = nullptr;
    kvBaseLineEdit *m_FilterLinkEdit = nullptr;
    QTableView *m_pLinkTableView = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnDelete = nullptr;
    QTableView *m_pSchTableView = nullptr;
    QPushButton *m_pBtnDisarmAll = nullptr;
    QPushButton *m_pBtnArmAll = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;
    kvBaseLineEdit *m_FilterEdit = nullptr;
    QTableView *tableView = nullptr;
    QFrame *frame_2 = nullptr;
    kvBaseLineEdit *m_FilterSpeakerTreeEdit = nullptr;
    kvDevTreeView *m_pSpeakerTreeView = nullptr;
    KvFaceDevBtn *m_pBtnIpcConfig = nullptr;
    KvFaceDevBtn *m_pBtnAudioConfig = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    kvAlarmSpkTableView *m_pSpeakerTableView = nullptr;
    kvAlarmSpkAudioConfig *m_pSpeakerAudioConfig = nullptr;
    QPushButton *m_btnRefresh = nullptr;
    QPushButton *m_btnSaveSpk = nullptr;
};

class AlarmConfigPage : public QFrame, public KvAlarmLinkPage {
    Q_OBJECT
public:
    static constexpr int kPageNumber = 7;
    static constexpr int kLinkageTab = 0;
    // The indexes follow the addTab order in setupForm. The speaker tab must stay last, because
    // the constructor removes the last tab in editions without IP speakers.
    static constexpr int kSpeakerTab = 3;
    static constexpr int kButtonWidth = 70;
    static constexpr int kWideButtonWidth = 80;
    // The language number for which the linkage buttons get kWideButtonWidth instead of
    // kButtonWidth.
    static constexpr int kWideLanguage = 4;

    explicit AlarmConfigPage(QWidget *parent = nullptr);
    ~AlarmConfigPage() override;

    // KvAlarmLinkPage
    int getCurAlarmType() const override;
    void setConfigStyle(int alarmType, bool channelRows) override;

    void getLPFaceAlarm(DeviceIteminfo *device, QString &face, QString &plate) const;
    void setBtnEnable(bool on);

    // The reference is valid while the page lives. The const struct keeps callers from replacing a
    // pointer, but the widgets behind it can still be changed.
    const AlarmConfigPageUi &form() const { return *m_ui; }
    const QVector<QPair<int, QString>> &alarmTypes() const { return m_alarmTypes; }
    kvAlarmLinkModel *linkModel() const { return m_pLinkModel; }
    KvAlarmLinkDelegate *linkDelegate() const { return m_pLinkDelegate; }
    KvAlarmHeadView *linkHeader() const { return m_pLinkHead; }
    kvArmingModel *armingModel() const { return m_pArmingModel; }
    kvArmingDelegate *armingDelegate() const { return m_pArmingDelegate; }
    KvScheduleDelegate *scheduleDelegate() const { return m_pScheduleDelegate; }
    KvEquipmentHeadView *scheduleHeader() const { return m_pScheduleHead; }
    QLineEdit *typeSearchEdit() const { return m_pTypeSearchEdit; }
    QListWidget *typeList() const { return m_pTypeListWidget; }
    QAction *linkSearchAction() const { return m_pLinkSearchAction; }
    int armReplyCount() const { return m_armReplyCount; }
    // Selects an alarm type by number in the type box (the row of its text).
    bool selectAlarmType(int type);

public slots:
    // This slot and several below take no argument though signals such as textChanged carry one.
    // Qt drops the surplus argument, so the slot has to get the text from the widgets itself.
    void SearchFilter();
    void OperateRsp(int row, int column);
    void delSelectInfo();
    void AddScheduleInfo();
    void setAIGroup(quint64 deviceId);
    void switchPage();
    void onArmSearchFilter();
    void onAllArmClicked();
    void onAllDisarmClicked();
    // Showing the page, a tree change and m_armingRebuild call this with 0 to rebuild the arming
    // rows.
    void updataDevLogin(quint64 id);
    void refreshArmInfo();
    void getAllDeviceInfo();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setupForm();
    void InitAlarmList();
    void InitLinkage();
    void InitArming();
    void InitSchedule();
    void InitSpeaker();
    void CreateConnection();
    void applyBackground();
    void rebuildArmingList(const QString &filter);
    void openSwitches(int rows);
    void filterLinkRows(const QString &text);
    void filterTree(const QString &text, kvTreeModelProxy *proxy, kvDevTreeView *view);
    void speakerGone(quint64 id, bool onlyWhenOffline);
    void armingDeviceGone(quint64 id);
    void onSpeakerChosen(DeviceIteminfo *speaker);
    int confirmDelete(int textId);

    AlarmConfigPageUi *m_ui = nullptr;
    KvScheduleModel *m_pScheduleModel = nullptr;
    KvScheduleDelegate *m_pScheduleDelegate = nullptr;
    KvEquipmentHeadView *m_pScheduleHead = nullptr;
    kvAlarmLinkModel *m_pLinkModel = nullptr;
    KvAlarmLinkDelegate *m_pLinkDelegate = nullptr;
    KvAlarmHeadView *m_pLinkHead = nullptr;
    // The page's destructor deletes both proxies, so no other code may delete them.
    kvTreeModelProxy *m_pDevProxy = nullptr;
    kvTreeModelProxy *m_pSpeakerProxy = nullptr;
    QAction *m_pDevSearchAction = nullptr;
    QAction *m_pLinkSearchAction = nullptr;
    QAction *m_pSpeakerSearchAction = nullptr;
    QMap<QString, int> m_alarmTypeMap;
    QLineEdit *m_pTypeSearchEdit = nullptr;
    QListWidget *m_pTypeListWidget = nullptr;
    QVector<QPair<int, QString>> m_alarmTypes;
    // True once the schedule icons were cleared after the mouse left the cells. eventFilter sets
    // it back to false when the mouse is over a cell again.
    bool m_bHoverCleared = false;
    kvChannelAlarm *m_pChannelAlarm = nullptr;
    QAction *m_pArmSearchAction = nullptr;
    kvArmingModel *m_pArmingModel = nullptr;
    kvArmingDelegate *m_pArmingDelegate = nullptr;
    int m_armReplyCount = 0;
    // The devices asked for their arming state by the running refresh.
    QSet<DeviceIteminfo *> m_armAsked;
    // The arming rows follow the devices' connection changes: a site's burst
    // of them rebuilds the rows at once and once per window after.
    static constexpr int kStatusWindowMs = 1000;
    // The callback captures this and must not outlive the page; as the last member it is destroyed
    // before the others. With a window of 1000 ms, twenty changes within 300 ms cost one rebuild
    // at once and one later, not twenty.
    KvCoalescedCall m_armingRebuild{kStatusWindowMs, [this] { updataDevLogin(0); }};
};
