#pragma once
// The face detection page of the AI setup window: the face detection
// settings of every channel of the selected device, one channel shown in the
// form at a time, and the detection area or line drawn on its live picture.

#include "kvAiSetupEditorLook.h"
#include "kvAiSetupPage.h"

#include <QPoint>
#include <QRect>

class KvAlarmConfigBtn;
class KvXPComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QSpacerItem;

class kvSetupFDWidget : public kvAiSetupPage {
    Q_OBJECT
public:
    explicit kvSetupFDWidget(QWidget *parent = nullptr);
    ~kvSetupFDWidget() override;

    void analysisFDRange(const QJsonObject &reply);
    void analysisFDData(const QJsonObject &reply);
    void updateFDInterface(const QString &channel);
    bool saveFDChannelConfig(const QString &channel);
    QJsonObject getJsonObject() const;

    void hideWidget();
    void refreshTimeOut();
    void setPixmap(const QPixmap &pixmap);

    // The page position of the picture's top-left pixel (from the last paint).
    QPoint pictureOrigin() const { return m_pictureOrigin; }

signals:
    void refreshFDReq();
    void savaFDRrq();
    void channelChange(QString channel);

public slots:
    void setBtnstatus(bool status);
    void currentFDChannelChange(const QString &curChannel);
    void ChangeFDmodel(const QString &text);
    void ChangeFDContorl(const QString &text);
    void rKindChange(const QString &text);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:

    void buildForm();
    void init();
    void createConnect();
    void onSave();
    void applyPreset(int quality, int pitch, int roll, int yaw);
    QVector<SpinRow> spinRows();
    void resetEditorView();

    // Editor helpers (the rule geometry in the value table of the channel).
    using Scale = kvaisetup::editor::Scale;
    Scale scaleOf(const char *shape) const;
    bool ruleKindIs(const char *device) const;
    bool fullScreen() const;
    QPoint toPicture(int x, int y, Scale s) const;
    QPoint toDevice(QPoint p, Scale s) const;
    bool pointInPicture(QPoint p) const;
    void paintLine(QPainter &painter, const QJsonObject &line, Scale s);

    // The form.
    QLabel *m_LabFDchannel = nullptr;
    QLabel *m_LabFDenable = nullptr;
    QLabel *m_LabFDdynamic = nullptr;
    QLabel *m_LabFDenhance = nullptr;
    QLabel *m_LabFDattribute = nullptr;
    QLabel *m_LabFDsnapMode = nullptr;
    QLabel *m_LabFDapplyMode = nullptr;
    QLabel *m_LabFDsnapNum = nullptr;
    QLabel *m_LabFDsnapFrequency = nullptr;
    QLabel *m_LabFDrollRange = nullptr;
    QLabel *m_LabFDpitchRange = nullptr;
    QLabel *m_LabFDyawRange = nullptr;
    QLabel *m_LabFDpictureQuality = nullptr;
    QLabel *m_LabFDminPixel = nullptr;
    QLabel *m_LabFDmaxPixel = nullptr;
    QLabel *m_LabFDdetectionMode = nullptr;
    QLabel *m_LabFDruleKind = nullptr;
    QLabel *m_LabFDdetectionRange = nullptr;
    QLabel *m_LabFDruleType = nullptr;
    QLabel *m_LabFDsnapFrequencyRange = nullptr;
    QLabel *m_LabFDrollRangerange = nullptr;
    QLabel *m_LabFDpitchRangerange = nullptr;
    QLabel *m_LabFDyawRangerange = nullptr;
    QLabel *m_LabFDpictureQualityRange = nullptr;
    QLabel *m_LabFDminPixelRange = nullptr;
    QLabel *m_LabFDmaxPixelRange = nullptr;
    QLabel *m_LabFDResHint = nullptr;
    KvXPComboBox *m_CombFDchannel = nullptr;
    KvXPComboBox *m_CombFDsnapMode = nullptr;
    KvXPComboBox *m_CombFDapplyMode = nullptr;
    KvXPComboBox *m_CombFDsnapNum = nullptr;
    KvXPComboBox *m_CombFDdetectionMode = nullptr;
    KvXPComboBox *m_CombFDruleKind = nullptr;
    KvXPComboBox *m_CombFDdetectionRange = nullptr;
    KvXPComboBox *m_CombFDruleType = nullptr;
    KvAlarmConfigBtn *m_BtnFDenable = nullptr;
    KvAlarmConfigBtn *m_BtnFDdynamic = nullptr;
    KvAlarmConfigBtn *m_BtnFDenhance = nullptr;
    KvAlarmConfigBtn *m_BtnFDattribute = nullptr;
    QSpinBox *m_SpinbFDsnapFrequency = nullptr;
    QSpinBox *m_SpinbFDrollRange = nullptr;
    QSpinBox *m_SpinbFDpitchRange = nullptr;
    QSpinBox *m_SpinbFDyawRange = nullptr;
    QSpinBox *m_SpinbFDpictureQuality = nullptr;
    QSpinBox *m_SpinbFDminPixel = nullptr;
    QSpinBox *m_SpinbFDmaxPixel = nullptr;
    QPushButton *m_BtnFDsave = nullptr;
    QPushButton *m_BtnFDrefresh = nullptr;
    QPushButton *m_BtnFDfrontalDefault = nullptr;
    QPushButton *m_BtnFDmultiDefault = nullptr;
    QSpacerItem *m_channelSpacer = nullptr;
    QSpacerItem *m_hintSpacer = nullptr;
    // Rows by grid row 5 to 18 (the switches and the channel row have none).
    Row m_rowSnapMode, m_rowApplyMode, m_rowSnapNum, m_rowSnapFrequency, m_rowRoll, m_rowPitch, m_rowYaw,
        m_rowQuality, m_rowMinPixel, m_rowMaxPixel, m_rowDetectionMode, m_rowRuleKind, m_rowDetectionRange,
        m_rowRuleType;

    // The editor: the area's state, whose mode also carries the line's.
    kvaisetup::editor::AreaEditor m_area{0};
    QPoint m_pressPoint;
    QPoint m_currentPoint;
    QPoint m_lastPoint;
    bool m_lineSelected = false;
    bool m_lineShown = false;
    QRect m_lineCheckRect;
    QPoint m_pictureOrigin;
};
