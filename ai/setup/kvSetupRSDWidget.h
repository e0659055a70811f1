#pragma once
// The RSD detection page of the AI setup window: per channel an on/off
// switch, a sensitivity slider and the detection types the device offers,
// without live picture or editor.

#include "kvAiSetupPage.h"

#include <QList>

class KvAlarmConfigBtn;
class KvXPComboBox;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;
class QSpacerItem;

class kvSetupRSDWidget : public kvAiSetupPage {
    Q_OBJECT
public:
    explicit kvSetupRSDWidget(QWidget *parent = nullptr);
    ~kvSetupRSDWidget() override;

    void analysisRSDRange(const QJsonObject &reply);
    void analysisRSDData(const QJsonObject &reply);
    void updateRSDInterface(const QString &channel);
    void saveRSDChannelConfig(const QString &channel);
    QJsonObject getJsonObject() const;

    void hideWidget();
    void refreshTimeOut();

signals:
    void saveRSDReq();
    void refreshRSDReq();
    void channelChange(QString channel);

private slots:
    void setBtnstatus(bool status);
    void currentChannelChange(const QString &curChannel);

private:
    void buildForm();
    void init();
    void createConnect();
    void onSave();
    void deleteTypeBoxes();

    QLabel *m_LabRSDchannel = nullptr;
    QLabel *m_LabRSDenable = nullptr;
    QLabel *m_LabSensitivity = nullptr;
    QLabel *m_LabValueSensitivity = nullptr;
    QLabel *m_LabRSDdetectionType = nullptr;
    QLabel *m_LabRSDResHint = nullptr;
    KvXPComboBox *m_CombRSDchannel = nullptr;
    KvAlarmConfigBtn *m_BtnRSDenable = nullptr;
    QSlider *m_HSliderSensitivity = nullptr;
    QPushButton *m_BtnRSDsave = nullptr;
    QPushButton *m_BtnRSDrefresh = nullptr;
    QGridLayout *m_typeGrid = nullptr;
    QSpacerItem *m_hintSpacer = nullptr;
    QList<QCheckBox *> m_typeBoxes;
};
