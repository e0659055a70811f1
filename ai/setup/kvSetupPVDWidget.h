#pragma once
// The pedestrian and vehicle detection page of the AI setup window. The
// window builds two of them, one for the pedestrian and vehicle detection and
// one for the licence plate detection; they differ only in the replies the
// window hands them.

#include "kvAiSetupAreaPage.h"

class QCheckBox;

class kvSetupPVDWidget : public kvAiSetupAreaPage {
    Q_OBJECT
public:
    explicit kvSetupPVDWidget(QWidget *parent = nullptr);
    ~kvSetupPVDWidget() override;

    void analysisPVDRange(const QJsonObject &reply);
    void analysisPVDData(const QJsonObject &reply);
    void updatePVDInterface(const QString &channel);
    // False (nothing stored, nothing to send) when the form's pixel sizes are
    // refused; a channel without values stores nothing and is true.
    bool savePVDChannelConfig(const QString &channel);
    QJsonObject getJsonObject() const;

    void hideWidget() override;
    void refreshTimeOut();
    void setPixmap(const QPixmap &pixmap);

signals:
    void refreshPVDReq();
    void savePVDReq();
    void channelChange(QString channel);

private slots:
    void setBtnstatus(bool status);
    void ChangePVDmodel(const QString &text);
    void currentChannelChange(const QString &curChannel);

protected:
    bool areaHidden() const override;
    void paintEvent(QPaintEvent *event) override;

private:

    void buildForm();
    void init();
    void createConnect();
    void onSave();
    QVector<SpinRow> spinRows();
    void showCheckColumn(bool arrayForm);

    QLabel *m_LabPVDchannel = nullptr;
    QLabel *m_LabPVDenable = nullptr;
    QLabel *m_LabPVDsensitivity = nullptr;
    QLabel *m_LabPVDdynamic = nullptr;
    QLabel *m_LabPVDsnapMode = nullptr;
    QLabel *m_LabPVDsnapNum = nullptr;
    QLabel *m_LabPVDsnapFrequency = nullptr;
    QLabel *m_LabPVDminPixel = nullptr;
    QLabel *m_LabPVDmaxPixel = nullptr;
    QLabel *m_LabPVDdetectionType = nullptr;
    QLabel *m_LabPVDdetectionMode = nullptr;
    QLabel *m_LabPVDdetectionRange = nullptr;
    QLabel *m_LabPVDsensitivityRange = nullptr;
    QLabel *m_LabPVDsnapFrequencyRange = nullptr;
    QLabel *m_LabPVDminPixelRange = nullptr;
    QLabel *m_LabPVDmaxPixelRange = nullptr;
    QLabel *m_LabPVDResHint = nullptr;
    KvXPComboBox *m_CombPVDchannel = nullptr;
    KvXPComboBox *m_CombPVDsnapMode = nullptr;
    KvXPComboBox *m_CombPVDsnapNum = nullptr;
    KvXPComboBox *m_CombPVDdetectionType = nullptr;
    KvXPComboBox *m_CombPVDdetectionMode = nullptr;
    KvXPComboBox *m_CombPVDdetectionRange = nullptr;
    KvAlarmConfigBtn *m_BtnPVDenable = nullptr;
    KvAlarmConfigBtn *m_BtnPVDdynamic = nullptr;
    QSpinBox *m_SpinbPVDsensitivity = nullptr;
    QSpinBox *m_SpinbPVDsnapFrequency = nullptr;
    QSpinBox *m_SpinbPVDminPixel = nullptr;
    QSpinBox *m_SpinbPVDmaxPixel = nullptr;
    QPushButton *m_BtnPVDsave = nullptr;
    QPushButton *m_BtnPVDrefresh = nullptr;
    QSpacerItem *m_channelSpacer = nullptr;
    QSpacerItem *m_hintSpacer = nullptr;
    QHBoxLayout *m_typeRowLayout = nullptr;
    // The detection-type check boxes ("Pedestrian", "Motor Vehicle",
    // "Non-motorized Vehicle") and their column, placed into the detection
    // type row only in the array form.
    QVBoxLayout *m_checkColumn = nullptr;
    QCheckBox *m_checkBoxes[3] = {nullptr, nullptr, nullptr};
    Row m_rowSensitivity, m_rowSnapMode, m_rowSnapNum, m_rowSnapFrequency, m_rowMinPixel, m_rowMaxPixel,
        m_rowDetectionType, m_rowDetectionMode, m_rowDetectionRange;
};
