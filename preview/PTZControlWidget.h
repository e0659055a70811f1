#pragma once
// The older PTZ panel (page 1 of the PTZ dialog): direction disc, lens
// buttons, speed, focus modes, the coaxial protocol, the 255 preset
// positions of the line's own devices or the preset list of a foreign
// device, and the cruise. It only emits requests; the control bar sends
// them and reports the results back.
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QWidget>

#include <vector>

class KvClientSvgPushBtn;
class KvXPComboBox;
class PTZPushButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QTableView;
class QTableWidget;
class QToolButton;
class presetCruiseDelegate;
class presetCruiseModel;

// One preset of a foreign device.
struct onvifPreset {
    QString name;
    QString token = QString(QChar(0xff));
    int row = 0;
};

class PTZControlWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPresetRows = 255;
    static constexpr int kMinInterval = 15;
    static constexpr int kMarkText = 199;
    // Bytes of UTF-8 a preset's new name may take: the name field of a
    // maker's preset record (VideoControlBarManager::kMakerRenameBytes).
    static constexpr int kPresetNameBytes = 32;
    // The Mirad edition hides the restore, auto-focus and refresh buttons for
    // a direct login to one of its recorder models (the settings' list
    // "edition/miradPtzFocusHiddenModels").
    static bool isHideMiradBtn();

    explicit PTZControlWidget(QWidget *parent = nullptr);
    ~PTZControlWidget() override;

    void analyPTZData(const QJsonObject &range);
    void setCHPTZ(const QJsonObject &chptz);
    void setModeHide(bool visible);
    void setDisable(bool disable);
    void setAFDisable(bool disable);
    void setUtcHide(bool visible);
    void setEnableFlag(bool on) { m_bPtzEnable = on; }
    void isonvifDev(bool onvif, int vendor);
    void setOnvifPreset(const QList<onvifPreset> &presets, int max);
    void presetEditSuccess(int row);
    void presetDeleteSuccess(int row);
    void SetAllCruise(const QMap<int, int> &times);
    void setIpcMinInterval(bool ipc);
    void startCruise(bool running);
    // Shows or hides the clear-all button; the coaxial controls go away.
    void setClearbtnVisible(bool visible);
    void presetDeleteAllSuccess();
    // Clears every preset this panel set (in ascending row order).
    void clearAllCruise();
    // The fisheye window's panel has no presets or cruise.
    void hideTabWiget() { PTZwidget->hide(); }
    QTableWidget *getPresetTable() const { return presettable; }
    const std::vector<int> &presetRows() const { return m_presetRows; }
    const QList<onvifPreset> &onvifPresets() const { return m_onvifPresets; }
    presetCruiseModel *presetModel() const { return m_pPresetModel; }
    bool isUtcMode() const { return m_bUtcMode; }
    int speed() const;

    PTZPushButton *PtzDisc = nullptr;
    QToolButton *sliderminusButton = nullptr;
    QSlider *ptzhorizontalSlider = nullptr;
    QToolButton *sliderplusButton = nullptr;
    QPushButton *PTZZoomOut = nullptr;
    QPushButton *PTZZoomIn = nullptr;
    QPushButton *PTZFocusNear = nullptr;
    QPushButton *PTZFocusFar = nullptr;
    QPushButton *PTZIRISClose = nullptr;
    QPushButton *PTZIRISOpen = nullptr;
    // The zoom, focus and iris pictures between their buttons.
    QPushButton *PicZoomIn = nullptr;
    QPushButton *PicFocus = nullptr;
    QPushButton *PicIRIS = nullptr;
    QPushButton *btn_AutoFocus = nullptr;
    QPushButton *btn_restore = nullptr;
    QPushButton *btn_Refresh = nullptr;
    QLabel *label_4 = nullptr;
    KvXPComboBox *m_comboBoxAFMode = nullptr;
    QLabel *label_5 = nullptr;
    KvXPComboBox *m_comboBoxPowerMode = nullptr;
    QLabel *label_6 = nullptr;
    KvXPComboBox *m_comboBoxTDNAF = nullptr;
    QWidget *PTZwidget = nullptr;
    QCheckBox *m_chkUtcProtocol = nullptr;
    KvXPComboBox *m_ComUtcProtocol = nullptr;
    QLabel *label = nullptr;
    KvClientSvgPushBtn *m_clearall_preset = nullptr;
    KvClientSvgPushBtn *m_preset_set = nullptr;
    KvClientSvgPushBtn *m_preset_delete = nullptr;
    KvClientSvgPushBtn *m_preset_call = nullptr;
    QLabel *label_7 = nullptr;
    QSpinBox *PTZ_Intervals = nullptr;
    QLabel *label_8 = nullptr;
    QLabel *label_2 = nullptr;
    KvClientSvgPushBtn *m_patrol_play = nullptr;
    KvClientSvgPushBtn *m_patrol_stop = nullptr;
    QStackedWidget *stackedWidget = nullptr;
    QTableWidget *presettable = nullptr;
    QTableView *onvifpresettable = nullptr;

signals:
    void ptzNormalCtrl(int Type, bool flag, int Speed, QString cmd);
    void setPtzUtcProtocol(int type, QString utc);
    void setPTZconSig(QString parem);
    void setPTZJsonData(int AFMode, int PowerMode, int TDNAF);
    void ptzPresetCtrlReq(int Row, int Type, int Time, int speed, int token, QString name);
    void ptzCruiseCtrl(int Intervals, bool flag, int Speed);
    void changeHikName(int token, QString name);

public slots:
    void comboBoxSlot(int);
    void curutzStatus(int state);
    void presetSite();
    void presetCall();
    void presetClear();
    void clearAllPreviewPoint();
    void CurisePlay();
    void CuriseStop();
    // The foreign device's preset table (its delegate's buttons and edits).
    void presetAdd(int row, QString name, int time);
    void presetCall1(int row, QString name, int time);
    void presetDelete(int row, QString name, int time);
    void presetRename(int row, QString name, int time);
    void presetChangeCruiseTime(int row, QString name, int time);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();
    bool speedOk() const;
    bool confirm(int textId);
    int rowTime(int row) const;
    const onvifPreset *presetOfRow(int row) const;
    void foreignPreset(int row, int type, QString name, int time);

    std::vector<int> m_presetRows;
    bool m_bPtzEnable = true;
    bool m_bUtcMode = false;
    bool m_bNewAfKeys = false;
    bool m_bOnvifDev = false;
    QList<onvifPreset> m_onvifPresets;
    presetCruiseModel *m_pPresetModel = nullptr;
    presetCruiseDelegate *m_pPresetDelegate = nullptr;
};
