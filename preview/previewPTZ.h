#pragma once
// The lens panel of the PTZ dialog (page 0): zoom and focus steps and
// positions, auto focus, restore and refresh, and the lens modes. It only
// emits commands; the control bar sends them and hands the answers back.
#include <QDateTime>
#include <functional>
#include <memory>
#include <QJsonObject>
#include <QWidget>

class KvDevParamWrap;
class KvXPComboBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

class previewPTZ : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLockMs = 10000;
    // Start and stop of a step command are never closer than this.
    static constexpr int kMinPressMs = 150;

    explicit previewPTZ(QWidget *parent = nullptr);
    ~previewPTZ() override;

    void setLoginRsp(KvDevParamWrap *wrap);
    void setControlStatus(const QJsonObject &autoFocus);
    void analyPTZData(const QJsonObject &obj);
    void setCHPTZ(const QJsonObject &obj);
    void httpError(const QJsonObject &reply);
    void setVisibleAFMode(bool visible);
    void setmodeHide(bool visible);
    void setHttpConnect(bool http) { m_bHttp = http; }
    void setAFDisable(bool disable);
    void doRefresh();
    void ZoomPtzGet();
    void getCurZoFo(int &zoomStep, int &zoomSlider, int &focusStep, int &focusSlider) const;
    void resetButtons();
    void SetButtonDiasbled(bool disabled, bool afEnabled);
    void SetPreviewPtzDiasbled(bool disabled) { SetButtonDiasbled(disabled, true); }
    void setZoomAndFocusValue(int zoom, int focus);
    // First step of the event filter: a release on a step control locks the
    // panel; true when the control is an enabled widget.
    bool isptzClickable(QObject *watched, QEvent *event);
    void SendQueryPtzParam() {}
    void StartPost(const QString &, int, bool) {}
    int speed() const { return m_speed; }
    bool isLocked() const;
    QTimer *lockTimer() const { return m_pLockTimer; }
    // The clock of the press-time rule (tests install their own).
    static void setClock(std::function<qint64()> clock);

    QLabel *m_LabPTZSetting = nullptr;
    QLabel *m_LabZOOM = nullptr;
    QLabel *m_LabZoStep = nullptr;
    KvXPComboBox *m_CBxZoStepNum = nullptr;
    QPushButton *m_pBtnZoStepRe = nullptr;
    QSlider *m_HSZoStep = nullptr;
    QPushButton *m_pBtnZoStepAdd = nullptr;
    QLabel *m_LabFOCUS = nullptr;
    QLabel *m_LabFoStep = nullptr;
    KvXPComboBox *m_CBxFoStepNum = nullptr;
    QPushButton *m_pBtnFoStepRe = nullptr;
    QSlider *m_HSFoStep = nullptr;
    QPushButton *m_pBtnFoStepAdd = nullptr;
    QLabel *label_7 = nullptr;
    QComboBox *m_comboBoxAFModeAPI = nullptr;
    QLabel *label_4 = nullptr;
    KvXPComboBox *m_comboBoxAFMode = nullptr;
    QLabel *label_5 = nullptr;
    KvXPComboBox *m_comboBoxPowerMode = nullptr;
    QLabel *label_6 = nullptr;
    KvXPComboBox *m_comboBoxTDNAF = nullptr;
    QPushButton *m_pBtnAutoFocus = nullptr;
    QPushButton *m_pBtnRestore = nullptr;
    QPushButton *m_pBtnRefresh = nullptr;

signals:
    void NewptzNormalCtrl(int Type, bool flag, int Speed, QString cmd);
    void setPTZconSig(QString json);
    void setPTZJsonData(int afMode, int powerMode, int tdnaf);
    void getPTZstat(QString);
    void getZoomPtzSig();
    void setAFMode(QString name, QString mode);

public slots:
    void updateButtonStatus(QJsonObject state);

private slots:
    void comboBoxSlot();
    void comboBoxAFmode();
    void zoomtimeout();
    void getPtzStat() {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();
    void release(QObject *watched, int x);
    void stepButton(QObject *watched, bool press);
    void setDisable(bool disable);

    int m_step = 1;
    KvDevParamWrap *m_pWrap = nullptr;
    // Declared for the device state poll; nothing starts it, the lock's
    // time-out stops it.
    std::unique_ptr<QTimer> m_pStateTimer;
    bool m_bHttp = false;
    QTimer *m_pLockTimer = nullptr;
    int m_speed = 5;
    qint64 m_pressMs = 0;
};
