#pragma once
// The external command and control page: drives a voice unit, eight
// user-defined commands and relay boxes behind a recorder's serial port and
// switches the recorder's built-in alarm outputs. No window of the client
// opens it; whoever wants it gives it a parent.
#include "KvQIVAlarmTable.h"
#include "KvSerialRequest.h"

#include <QJsonObject>
#include <QList>
#include <QModelIndex>
#include <QWidget>

#include <array>
#include <deque>
#include <memory>

class DeviceIteminfo;
class Dialog_Base;
class KvTreeView;
class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTimer;
class QToolButton;
class QVBoxLayout;
class SSPushButton;
class SSToolButton;
class kvTreeModelProxy;

// The form's widgets by their object names.
struct KontrolnKommandForm {
    QFrame *m_pGroupTreeWidget = nullptr;
    QVBoxLayout *m_pGroupLayout = nullptr;
    SSPushButton *m_pBtnShow = nullptr;
    QLabel *deviceNameLabel = nullptr;
    QGridLayout *gridLayout = nullptr; // the voice rows
    std::array<SSToolButton *, 5> playBtn{};
    std::array<QSpinBox *, 5> spinBox{};
    std::array<QLineEdit *, 5> voiceEdit{};
    QCheckBox *checkBox = nullptr;   // kill current playback before a play
    QPushButton *pushButton = nullptr; // Stop Play
    std::array<QCheckBox *, 4> checkBox_alarm{};
    std::array<QLineEdit *, 4> outputEdit{}; // lineEdit_6 .. lineEdit_9
    std::array<SSToolButton *, 8> tool_user{};
    std::array<QLineEdit *, 8> userEdit{}; // lineEdit_10 .. lineEdit_17
    QStackedWidget *stackedWidget = nullptr;
    QPushButton *operateBtn = nullptr;
    QPushButton *editBtn = nullptr;
    QListWidget *listWidget = nullptr;
    SSToolButton *tool_send = nullptr;
    SSToolButton *tool_add = nullptr;
    SSToolButton *tool_modify = nullptr;
    SSToolButton *tool_delete = nullptr;
    SSToolButton *tool_sortdown = nullptr;
    SSToolButton *tool_sortup = nullptr;
    std::array<QRadioButton *, 6> radioButton{}; // radioButton .. radioButton_6
    QSpinBox *noKomSpinBox = nullptr;
    QCheckBox *checkBox_2 = nullptr; // acknowledge send
    QDoubleSpinBox *doubleSpinBox = nullptr; // notice delay in seconds

    void setupUi(QWidget *page);
};

class Widget_KontrolnKommand : public QWidget {
    Q_OBJECT
public:
    explicit Widget_KontrolnKommand(QWidget *parent);
    ~Widget_KontrolnKommand() override;

    void setRadioBtnGroup();
    void ReadSettings();
    // False (and said) when the page's settings file could not be written.
    bool WriteSettings();
    void get_sqlinfo();
    void clearListdata();
    void OnInit();
    void on_saveBtn_clicked();
    void setSendBtnDisabled();
    void setSendBtnEnabled();
    void on_operateRadio_clicked();
    void on_editRadio_clicked();
    void OnCopyDefValue(int flag);
    void OnUserDefShow();
    void OnEditUserDefShow();

    // Requests to the selected recorder.
    void OnSendMSG(int port, const QString &command, int messageNo);
    void sentPlayCommand();
    void QueryParam();
    void SetParam(int index, int state);
    void SetCheckBoxStatus();
    void checkCommandSendSuccess(bool accepted);
    static void mySleep(int ms);

    void curIndexOfListWidget();

    // The settings file beside the client's settings.
    static QString settingsPath();
    // The page on a recorder chosen elsewhere (the recorder's own menu).
    void openOnDevice(DeviceIteminfo *device);

    // For tests and the launcher.
    const KontrolnKommandForm &form() const { return *ui; }
    DeviceIteminfo *currentDevice() const { return m_pCurDevice; }
    KvTreeView *deviceTree() const { return m_pDevTree; }
    kvTreeModelProxy *deviceProxy() const { return m_pDevProxy; }
    QSpinBox *fileSpin(int row) const { return m_fileSpins.at(size_t(row)); }
    bool isEditMode() const { return m_bEditMode; }
    const QList<KvQIVAlarm *> &voiceRows() const { return m_voiceRows; }
    const QList<KvQIVAlarm *> &userCommands() const { return m_userCommands; }
    const QList<KvQIVAlarm *> &relayAlarms() const { return m_relayAlarms; }
    QTimer *loadTimer() const { return m_pLoadTimer; }

public slots:
    void analysisHttp(int type, QJsonObject reply, int status);
    void del_alarm_list();
    void m_pBtnShowOrHide_clicked();
    void doTreeItemClicked(const QModelIndex &index);
    void on_tool_modify_clicked();
    void on_tool_add_clicked();
    void on_tool_delete_clicked();
    void on_tool_sortdown_clicked();
    void on_listWidget_currentRowChanged();
    void on_tool_sortup_clicked();
    void on_playBtn_clicked();
    void on_playBtn_2_clicked();
    void on_playBtn_3_clicked();
    void on_playBtn_4_clicked();
    void on_playBtn_5_clicked();
    void on_tool_user1_clicked();
    void on_tool_user2_clicked();
    void on_tool_user3_clicked();
    void on_tool_user4_clicked();
    void on_tool_user5_clicked();
    void on_tool_user6_clicked();
    void on_tool_user7_clicked();
    void on_tool_user8_clicked();
    void on_tool_send_clicked();
    void on_pushButton_clicked();
    void on_checkBox_alarm1_clicked(bool checked);
    void on_checkBox_alarm2_clicked(bool checked);
    void on_checkBox_alarm3_clicked(bool checked);
    void on_checkBox_alarm4_clicked(bool checked);
    void on_operateBtn_clicked();
    void on_editBtn_clicked();
    void onTimerOut();

protected:
    void customEvent(QEvent *event) override;

private:
    // Which field the user-command line edits show.
    enum class UserEditsShow { Nothing, Labels, Commands };

    void selectDevice(DeviceIteminfo *device);
    void storeUserEdits();
    // A user-command field showing its command keeps to what the serial port
    // carries: at most kvserial::kMaxCommandUnits characters, and Latin-1
    // letters only for a device on the media path (HTTP carries any text);
    // a letter or a length it did not take is said at the field.
    void holdCommandField(QLineEdit *edit);
    bool sendControlsAllowed() const;
    void playRow(int row);
    void sendUserCommand(int n);
    void showNotice(const QString &text);
    void sendResult(int messageNo, bool accepted);
    void playAfterStop();
    void postMedia(int command, int sub, int outputBytes, int messageNo, std::vector<char> input);
    void onCommandResult(int messageNo);
    void onRelayCommandsLoaded();
    int voicePort() const;
    QList<QWidget *> sendControls() const;
    int runDefinition(Dialog_Base &frame);

    std::unique_ptr<KontrolnKommandForm> ui;
    KvTreeView *m_pDevTree = nullptr;
    kvTreeModelProxy *m_pDevProxy = nullptr;
    DeviceIteminfo *m_pCurDevice = nullptr;
    bool m_bEditMode = false;
    QTimer *m_pLoadTimer = nullptr;
    int m_nLoadTotal = 0;
    KvQIVAlarmTable *m_pAlarmTable = nullptr;
    QList<KvQIVAlarm *> m_voiceRows;
    QList<KvQIVAlarm *> m_userCommands;
    QList<KvQIVAlarm *> m_alarmOutputs;
    QList<KvQIVAlarm *> m_relayAlarms;
    QList<KvQIVAlarm *> m_relayCommands;
    QList<KvQIVAlarm *> m_pendingKommands;
    std::array<QSpinBox *, 5> m_fileSpins{};
    QString m_strStopCmd;
    int m_nCurRow = -1;
    int m_nPlayRow = -1;
    bool m_bKomBoxRS232 = true;
    // A command read for a send is out: a second send waits for nothing and
    // is ignored until it answers.
    bool m_bRelayReadOut = false;
    UserEditsShow m_userEditsShow = UserEditsShow::Nothing;
    // Output states of the selected recorder: byte 8 + i is output i + 1.
    std::array<char, 24> m_ioStatus{};
    // Device commands in flight, oldest first (the worker answers in order).
    std::deque<std::unique_ptr<KvSerialRequest>> m_inFlight;
    // Message ids of the HTTP serial sends in flight, oldest first.
    std::deque<int> m_httpSends;
    QButtonGroup *m_voiceGroup = nullptr;
    QButtonGroup *m_userGroup = nullptr;
    QButtonGroup *m_boxGroup = nullptr;
    QButtonGroup *m_modeGroup = nullptr;
};
