#pragma once
// The second-generation PTZ panel of a live window. It never reaches the
// device: every operator action leaves it as a signal that the control bar
// turns into a request, and the device's capabilities (analysisRange) and
// state (analysisGet) come back through the control bar.
#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <vector>

class KvClientSvgPushBtn;
class KvXPComboBox;
class PTZPushButton;
class PreviewVideo;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class SSPushButton;
class kvChannelData;
class presetCruiseDelegate;
class presetCruiseModel;
class presetTourDelegate;
class presetTourModel;

// One command of the panel, built on the sender's stack and read by the
// receiver while the signal is delivered (direct connections only).
struct PtzParamVer2 {
    QString cmd;
    QRect rect{QPoint(0, 0), QPoint(-1, -1)};
    QString watchMode;
    int speed = 0;
    int traceInterval = 0;
    int traceNumber = 0;
    int watchTime = 0;
    int direction = 0;
    QString watchNum;
    QString lineScanSpeed;
    int patternNumber = 0;
    QJsonArray tracePoints;
};

class PTZControlWidgetVer2 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDiscSize = 144;
    static constexpr int kPresetAdd = 16;
    static constexpr int kPresetClear = 17;
    static constexpr int kPresetCall = 18;
    static constexpr int kPresetRename = 23;
    static constexpr int kPresetTime = 25;
    static constexpr int kCruiseDwell = 15;
    static constexpr int kStrConfirmTitle = 309;
    static constexpr int kStrResetQuestion = 1896;
    // A device-supplied time range larger than this fills no selector.
    static constexpr int kMaxTimeEntries = 3600;

    explicit PTZControlWidgetVer2(QWidget *parent = nullptr);
    ~PTZControlWidgetVer2() override;

    void analysisRange(QJsonObject range, kvChannelData *channel);
    void analysisGet(QJsonObject state);
    void setVideo(PreviewVideo *video);
    void StartOrStopCriuse(bool start);
    void SwitchCruiseModeIcon(const QString &mode, bool running);
    void adjustColumnWidth();
    void set3dButtonStatus(bool on);
    void resetButtons();
    void recvPtzBoundRect(QRect rect, int width, int height, int direction);
    void addNewTraceCombox(int preset);
    void refreshTraceCombox();
    void setLineScan(bool on);
    void watchModeUIAdjust(bool on);
    static bool isLineScanCmd(const QString &cmd);
    static bool isPatternScanCmd(const QString &cmd);

    // Fills a selector with "<n>s" for n = min..max and selects the default;
    // false (and an empty selector) when the range is refused.
    static bool fillTimeList(KvXPComboBox *box, const QJsonObject &range);

    // ---- state for tests and the control bar ----
    int ptzVersion() const { return m_ptzVersion; }
    bool isIpc() const { return m_bIpc; }
    kvChannelData *channel() const { return m_pChannel; }
    int panRange() const { return m_panRange; }
    int tiltRange() const { return m_tiltRange; }
    bool is3dPosition() const { return m_b3dPosition; }
    bool isHumanTrace() const { return m_bHumanTrace; }
    bool isUtcMode() const { return m_bUtcMode; }
    bool isPresetCruise() const { return m_bPresetCruise; }
    bool isWatchModeCruise() const { return m_bWatchModeCruise; }
    bool isLineScanCruise() const { return m_bLineScanCruise; }
    bool isTraceCruise() const { return m_bTraceCruise; }
    bool isPatternCruise() const { return m_bPatternCruise; }
    int patternIndex() const { return m_patternIndex; }
    QTimer *ipcCruiseTimer() const { return m_pIpcCruiseTimer; }
    presetCruiseModel *presetModel() const { return m_pPresetCruiseModel; }
    presetTourModel *tourModel() const { return m_pPresetTourModel; }
    int speed() const;

    // The controls, by their form names.
    PTZPushButton *PtzDisc = nullptr;
    QToolButton *sliderminusButton = nullptr;
    QSlider *ptzhorizontalSlider = nullptr;
    QToolButton *sliderplusButton = nullptr;
    KvClientSvgPushBtn *PTZZoomOut = nullptr;
    KvClientSvgPushBtn *PTZZoomIn = nullptr;
    KvClientSvgPushBtn *PTZFocusNear = nullptr;
    KvClientSvgPushBtn *PTZFocusFar = nullptr;
    KvClientSvgPushBtn *PTZIRISMinus = nullptr;
    KvClientSvgPushBtn *PTZIRISAdd = nullptr;
    KvClientSvgPushBtn *btn_3dPostion = nullptr;
    KvClientSvgPushBtn *btn_AutoFocus = nullptr;
    KvClientSvgPushBtn *btn_Reset = nullptr;
    KvClientSvgPushBtn *btn_WatchMode = nullptr;
    KvClientSvgPushBtn *btn_lensReset = nullptr;
    KvClientSvgPushBtn *btn_ManualHumanTrace = nullptr;
    QCheckBox *m_pChkUtc = nullptr;
    KvXPComboBox *m_pComUtc = nullptr;
    KvXPComboBox *comboxMode = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    // page 0: preset points
    QWidget *m_pPresetCruise = nullptr;
    SSPushButton *btn_oldCruise = nullptr;
    QTableView *tableView = nullptr;
    // page 1: watch mode
    QWidget *m_pWatchMode = nullptr;
    QLabel *m_pLabelTimeIntervalWm = nullptr;
    KvXPComboBox *comboxTimeIntervalWm = nullptr;
    QLabel *m_pLabelMode = nullptr;
    KvXPComboBox *comboxModeWm = nullptr;
    QLabel *m_pLabelVariableWm = nullptr;
    KvXPComboBox *comboxVariableWm = nullptr;
    QLabel *m_pLabelCruiseWm = nullptr;
    QPushButton *btn_watchModeCruise = nullptr;
    QLabel *m_pLabelSaveWm = nullptr;
    QPushButton *btn_watchModeSave = nullptr;
    // page 2: line scan
    QWidget *m_pLineScan = nullptr;
    QLabel *m_pLabelAreaScan = nullptr;
    QPushButton *btn_LineScanSet = nullptr;
    QLabel *m_pLabelSpeedLc = nullptr;
    KvXPComboBox *comboxSpeedLc = nullptr;
    QLabel *m_pLabelCruiseLc = nullptr;
    QPushButton *btn_LineScanSave = nullptr;
    QPushButton *btn_LineScanCruise = nullptr;
    // page 3: trace
    QWidget *m_pTour = nullptr;
    QLabel *m_pLabelTrackSelect = nullptr;
    KvXPComboBox *comboxTrackTour = nullptr;
    QLabel *m_pLabelTimeIntervalTour = nullptr;
    KvXPComboBox *comboxTimeIntervalTour = nullptr;
    QLabel *m_pLabelTrackNo = nullptr;
    KvClientSvgPushBtn *btn_addPreset = nullptr;
    KvClientSvgPushBtn *btn_deletePreset = nullptr;
    KvClientSvgPushBtn *btn_moveUpPreset = nullptr;
    KvClientSvgPushBtn *btn_moveDownPreset = nullptr;
    QStackedWidget *stackedWidget_2 = nullptr;
    QWidget *page = nullptr;
    QListWidget *listWidget = nullptr;
    QWidget *page_2 = nullptr;
    QTableView *tableView_2 = nullptr;
    QLabel *m_pLabelStartCruiseTour = nullptr;
    QPushButton *btn_TourSave = nullptr;
    QPushButton *btn_TourCruise = nullptr;
    // page 4: pattern scan
    QWidget *m_pPatternScan = nullptr;
    QLabel *m_pLabelTrackPs = nullptr;
    KvXPComboBox *comboxTrackPs = nullptr;
    QLabel *m_pLabelRecord = nullptr;
    QPushButton *btn_PatternScanRecord = nullptr;
    QLabel *m_pLabelCruisePs = nullptr;
    QPushButton *btn_PatternScanCruise = nullptr;
    QLabel *m_pLabelDeletePs = nullptr;
    QPushButton *btn_PatternScanDelete = nullptr;

signals:
    void ptzNormalCtrl(int Type, bool flag, int Speed, QString cmd);
    void ptzNormalCtrlVer2(PtzParamVer2 *param);
    void ptzPresetCtrlReq(int Row, int Type, int Time, int speed, QString name);
    void ptzCruiseCtrl(int Intervals, bool flag, int Speed);
    void ptz3dButtonClick();
    void setPtzUtcProtocol(int type, QString utc);

public slots:
    bool curutzStatus(int index);

private slots:
    void recvStackIndexChanged(int index);
    void presetAdd(int row, QString name, int time);
    void presetCall(int row, QString name, int time);
    void presetDelete(int row, QString name, int time);
    void presetRename(int row, QString name, int time);
    void onBtn3dPositionClicked();
    void onHumanTraceClicked();
    void onLineScanSetClicked();
    void onLineScanCruiseClicked();
    void onLineScanSaveClicked();
    void onPatterScanRecordClicked();
    void onPatterScanCruiseClicked();
    void onPatterScanIndexChanged(int index);
    void onAddTraceClicked();
    void onDeleteTraceClicked();
    void onTraceUpClicked();
    void onTraceDownClicked();
    void onTraceIndexChanged(int index);
    void onTraceCruiseClicked();
    void onTraceSaveClicked();
    void onWatchModeChanged(int index);
    void onWatchModeCruise();
    void onQuickUseWatchMode();
    void onOldCruiseClicked();
    void onWatchModeSaveClicked();
    void onPatternScanDeleteClicked();
    void presetChangeCruiseTime(int row, QString name, int time);
    void IpcCruiseSlot();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setupUi();
    void init();
    void initText();
    void createConnection();
    void onDisc(int type, bool pressed, const QString &cmd);
    void emitPreset(int row, int type, int time, const QString &name);
    void emitSimple(const QString &cmd);
    void sendRecord(PtzParamVer2 &param);
    void refit();
    static int pageOfMode(const QString &mode);
    void setCruiseIcon(QPushButton *button, bool running);
    void openTourEditors();
    // Rebuilds the tour editor from the chosen trace's stored points.
    void showTrace();
    // Moves the current tour step up (-1) or down (+1).
    void moveTraceRow(int step);

    QStringList m_modeNames;
    QStringList m_watchModeNames;
    presetCruiseModel *m_pPresetCruiseModel = nullptr;
    presetCruiseDelegate *m_pPresetCruiseDelegate = nullptr;
    presetTourModel *m_pPresetTourModel = nullptr;
    presetTourDelegate *m_pPresetTourDelegate = nullptr;
    PreviewVideo *m_pVideo = nullptr;
    bool m_b3dPosition = false;
    bool m_bHumanTrace = false;
    bool m_bLineScanSetting = false;
    bool m_bLineScanCruise = false;
    bool m_bPatternRecording = false;
    bool m_bPatternCruise = false;
    bool m_bTraceCruise = false;
    bool m_bWatchModeCruise = false;
    bool m_bLineScanAreaSet = false;
    bool m_bPresetCruise = false;
    int m_panRange = 0;
    int m_tiltRange = 0;
    int m_patternIndex = 0;
    std::vector<bool> m_patternRecorded;
    QJsonArray m_tracePresetPoints;
    QJsonObject m_traceScanSpeed;
    QJsonObject m_traceInterval;
    int m_ptzVersion = 0;
    QTimer *m_pIpcCruiseTimer = nullptr;
    int m_ipcCruiseIndex = 0;
    bool m_bIpc = false;
    kvChannelData *m_pChannel = nullptr;
    bool m_bUtcMode = false;

    static const QStringList m_LineScanCmdList;
    static const QStringList m_patternScanCmdList;
};
