/*
 * Takes in the range and value replies, shows one channel at a time and returns the body of the
 * set request. Both replies have to be read before updateHMInterface(), which picks the rows from
 * the range and fills them from the values.
 */
#pragma once
// The heat-map page of the AI setup window: per channel the heat-map switch
// and one rule, a free quadrilateral drawn with four clicks on the channel's
// live picture, with its own switch.

#include "kvAiSetupAreaPage.h"
#include "kvSetupDeleteButtons.h"

class kvSetupHMWidget : public kvAiSetupAreaPage {
    Q_OBJECT
public:
    explicit kvSetupHMWidget(QWidget *parent = nullptr);
    ~kvSetupHMWidget() override;

    void setPixmap(const QPixmap &pixmap);
    void changeLayout() override;
    void hideWidget() override;
    void analysisHMRange(const QJsonObject &reply);
    void analysisHMData(const QJsonObject &reply);
    void updateHMInterface(const QString &channel);
    QJsonObject getJsonObject() const;
    void refreshTimeOut();
    void saveHMChannelConfig(const QString &channel);

signals:
    void refreshHMReq();
    // Emitted after the shown channel has been stored, so getJsonObject() is up to date for the
    // receiver.
    void saveHMapReq();
    void channelChange(QString channel);

public slots:
    void setBtnstatus(bool status);
    void currentChannelChange(const QString &curChannel);
    void deleteRect();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildForm();
    void init();
    void createConnect();

    QLabel *m_LabHMchannel = nullptr;
    QLabel *m_LabHMenable = nullptr;
    QLabel *m_LabHMruleNumber = nullptr;
    QLabel *m_LabHMruleSwitch = nullptr;
    QLabel *m_LabHMResHint = nullptr;
    KvXPComboBox *m_CombHMchannel = nullptr;
    KvXPComboBox *m_CombHMruleNumber = nullptr;
    KvAlarmConfigBtn *m_BtnHMenable = nullptr;
    KvAlarmConfigBtn *m_BtnHMruleSwitch = nullptr;
    QPushButton *m_BtnHMsave = nullptr;
    QPushButton *m_BtnHMrefresh = nullptr;
    // Null until buildForm() copies them from m_delete, which creates the buttons.
    QPushButton *m_BtnDelete = nullptr;
    QPushButton *m_BtnDeleteAll = nullptr;
    kvSetupDeleteButtons m_delete;
    QSpacerItem *m_channelSpacer = nullptr;
    QSpacerItem *m_ruleNumberSpacer = nullptr;
    QSpacerItem *m_hintSpacer = nullptr;
};
