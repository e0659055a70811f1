#pragma once
// The face alarm linkage editor: per channel, what a face group policy's
// alarm triggers (buzzer, latch time, pictures, thumbnail, e-mail, FTP,
// cloud, alarm outputs). Edits one linkage object held in memory; sends
// nothing itself.
#include "Widget_DialogBase.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>
#include <QVariant>

class KvAlarmConfigBtn;
class KvXPComboBox;
class QLabel;
class QPushButton;

class kvFDAlarmwidget : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit kvFDAlarmwidget(QWidget *parent = nullptr);

    void analysisAlarmInfo(const QJsonObject &linkage, int channel);
    void getTriggerList(const QStringList &items);
    QJsonObject getObject();
    void TemporarySaveInfo(int channel);
    QStringList setChannel() const;
    void copyChannelToChannels(const QString &from, const QStringList &to);
    QStringList getSelectedList(const QStringList &items) const;
    void hideWidget();

    int currentChannelIndex() const { return m_curChannel; }
    QStringList triggerItems() const { return m_triggerItems; }

    KvXPComboBox *m_comChannel = nullptr;
    KvXPComboBox *m_comBuzzer = nullptr;
    KvXPComboBox *m_comLatchTime = nullptr;
    KvAlarmConfigBtn *m_BtnSavePicture = nullptr;
    KvAlarmConfigBtn *m_BtnSavethebackg = nullptr;
    KvAlarmConfigBtn *m_BtnShowthumbnall = nullptr;
    KvAlarmConfigBtn *m_BtnSendEmall = nullptr;
    KvAlarmConfigBtn *m_BtnFtp = nullptr;
    KvAlarmConfigBtn *m_BtnCloudPicture = nullptr;
    QPushButton *m_BtnTriggerAlarm = nullptr;
    QPushButton *m_BtnCopy = nullptr;
    QPushButton *m_BtnSave = nullptr;
    QPushButton *m_BtnCancel = nullptr;

signals:
    void SendAlarmInfo();

public slots:
    void setAlarmInfo(int channel = 0);
    void currentChannelChange(int channel);
    void OnCopyClicke();
    void OnTriggerAlarmOutClick();

private:
    void buildForm();
    KvAlarmConfigBtn *maskButton(const QString &key) const;

    int m_curChannel = 0;
    QMap<QString, QVariant> m_values;
    QStringList m_triggerItems;
    QStringList m_buzzerItems;
    QStringList m_latchItems;
};
