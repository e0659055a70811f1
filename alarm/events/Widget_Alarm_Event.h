#pragma once
// The alarm event centre: the alarms the client keeps, narrowed by group,
// level and search text, with the details of one alarm (source, text,
// picture, clip and processing records), processing notes for one or all
// checked alarms, and the e-mail of one alarm. Shown compact in the main
// window's alarm dock (table only) or full in a tab.
#include <QStringList>
#include <QMetaObject>
#include <QWidget>

#include <functional>

class KvAlarmEventDelegate;
class KvAlarmEventModel;
class KvAlarmEventProxy;
class KvAlarmPlayBackWidget;
class KvAlarmProcess;
class KvEquipmentHeadView;
class KvFacePicWidget;
class KvProcessListWidget;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QModelIndex;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class alarm_modelitem;
class alarm_tablemodel;
class kvBaseLineEdit;

class Widget_Alarm_Event : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPicturePollMs = 500;
    static constexpr int kMessageMs = 3000;

    // engine: the alarm linkage engine whose model the page shows (null: the one engine).
    explicit Widget_Alarm_Event(QWidget *parent = nullptr, alarm_tablemodel *engine = nullptr);
    ~Widget_Alarm_Event() override;

    void setWidgetShow(bool full);
    // Opens the local video player on a file (installed by the main window).
    static void setVideoOpener(std::function<void(const QString &)> opener);

    bool eventFilter(QObject *watched, QEvent *event) override;

    // The e-mail of one alarm: subject, body and attachments.
    static QString mailSubject(const alarm_modelitem *item);
    static QString mailBody(const alarm_modelitem *item);
    static QStringList mailFiles(const alarm_modelitem *item);

    // What the shell and tests reach.
    QTableView *table() const { return m_tableView; }
    KvAlarmEventProxy *proxy() const { return m_pEventProxy; }
    KvAlarmEventDelegate *delegate() const { return m_pEventDelegate; }
    KvAlarmProcess *processDialog() const { return m_pProcessDlg; }
    KvProcessListWidget *recordList() const { return m_listWidget; }
    alarm_modelitem *currentItem() const { return m_pCurItem; }
    bool isFullView() const { return m_bFullView; }
    QPushButton *batchButton() const { return m_btnBatch; }
    QPushButton *processButton() const { return m_btnProcess; }
    QPushButton *sendMailButton() const { return m_btnSendEmail; }
    QCheckBox *autoChooseBox() const { return m_chkAutoChoose; }
    QLabel *sourceLabel() const { return m_labSrcName; }

public slots:
    void updateDetails(alarm_modelitem *item);
    void SetHideIoAlarm();
    void SetHidePirAlarm();

private slots:
    void stateChanged(int state);
    void hideOrShowDetails();
    void SearchFilter(const QString &text);
    void clicked(const QModelIndex &index);
    void addAlarmRsp(alarm_modelitem *item, alarm_modelitem *delitem);
    void processPopup();
    void processRecords(const QString &note);
    void openPicture(QString path);
    void openVideo(QString path);
    void delayshowPic();
    void processRecordsByPopup(unsigned long long id);
    void sendEmail();
    // refused: the receivers the mail server refused (the others got the mail).
    // deferred: the receivers it turned away for now.
    void onEmailRsp(int code, const QStringList &refused = QStringList(), bool everyReceiverRefused = false,
                    const QStringList &deferred = QStringList());

private:
    void buildForm();
    void init();
    void createConnect();
    void devLogin();
    void applyEditionRules();
    void selectAlarm(alarm_modelitem *item);
    void dropCurrentIfGone();
    void showRecords();

    // Form.
    QFrame *m_pAllChkBar = nullptr;
    QLabel *m_labAlarmType = nullptr;
    QCheckBox *m_chkMotion = nullptr;
    QCheckBox *m_chkVideoEx = nullptr;
    QCheckBox *m_chkPIR = nullptr;
    QCheckBox *m_chkIO = nullptr;
    QCheckBox *m_chkIntel = nullptr;
    QCheckBox *m_chkThermal = nullptr;
    QCheckBox *m_chkPerson = nullptr;
    QLabel *m_labLevel = nullptr;
    QCheckBox *m_chkUrgent = nullptr;
    QCheckBox *m_chkMajor = nullptr;
    QCheckBox *m_chkNormal = nullptr;
    QCheckBox *m_chkUnknown = nullptr;
    QFrame *m_pSearchBar = nullptr;
    QPushButton *m_btnBatch = nullptr;
    QCheckBox *m_chkAutoChoose = nullptr;
    kvBaseLineEdit *m_filterEdit = nullptr;
    QTableView *m_tableView = nullptr;
    QFrame *m_pAllDetails = nullptr;
    QFrame *m_pDetailsTitle = nullptr;
    QLabel *m_labDetails = nullptr;
    QLabel *m_labSrcName = nullptr;
    QLabel *m_labAlarmName = nullptr;
    QPushButton *m_btnSendEmail = nullptr;
    QPushButton *m_btnProcess = nullptr;
    QLabel *m_labHideOrShow = nullptr;
    QToolButton *m_btnHideOrShow = nullptr;
    QFrame *m_pDetailsFrame = nullptr;
    QStackedWidget *m_stackWidgetPic = nullptr;
    KvFacePicWidget *m_picture = nullptr;
    QStackedWidget *m_stackWidgetVideo = nullptr;
    KvAlarmPlayBackWidget *m_video = nullptr;
    QStackedWidget *m_stackWidgetRec = nullptr;
    KvProcessListWidget *m_listWidget = nullptr;

    QAction *m_pSearchAction = nullptr;
    KvEquipmentHeadView *m_pHeadView = nullptr;
    alarm_tablemodel *m_engine = nullptr;
    KvAlarmEventModel *m_pEventModel = nullptr;
    KvAlarmEventDelegate *m_pEventDelegate = nullptr;
    KvAlarmEventProxy *m_pEventProxy = nullptr;
    bool m_bDetailsHidden = false;
    bool m_bFullView = false;
    alarm_modelitem *m_pCurItem = nullptr;
    // Clears the details when the engine frees their alarm.
    QMetaObject::Connection m_curItemGone;
    KvAlarmProcess *m_pProcessDlg = nullptr;
    bool m_bBatchProcess = false;
    QTimer *m_picTimer = nullptr;
    bool m_bMailSending = false;
};
