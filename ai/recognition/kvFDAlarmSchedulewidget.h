#pragma once
// The face alarm schedule editor: per channel, the week (7 days by 48 half
// hours) in which a face group policy raises alarms, edited on the week
// frame, copied between days and channels and converted to and from the
// "AlarmSchedule" member of the policy's linkage object.
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

class KvXPComboBox;
class QLabel;
class QPushButton;
class kvScheduleFrame;

class kvFDAlarmSchedulewidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kDays = 7;
    static constexpr int kCellsPerDay = 48;
    static constexpr int kBytesPerDay = 6;
    static constexpr int kBufferBytes = kDays * kCellsPerDay;

    explicit kvFDAlarmSchedulewidget(QWidget *parent = nullptr);
    ~kvFDAlarmSchedulewidget() override;

    void setScheduleData(const QJsonObject &linkage);
    QJsonObject getScheduleData() const;
    void setCurChannel(const QString &name);

    QString currentChannel() const { return m_curChannel; }
    const quint8 *buffer(const QString &name) const { return m_schedules.value(name, nullptr); }

    QLabel *m_pLaChannel = nullptr;
    KvXPComboBox *m_pComChannel = nullptr;
    kvScheduleFrame *m_Schedulefram = nullptr;
    QLabel *m_pLaCopyDay = nullptr;
    KvXPComboBox *m_pComFromDay = nullptr;
    QLabel *m_pLaToDay = nullptr;
    KvXPComboBox *m_pComToDay = nullptr;
    QPushButton *m_pBtnCopyDay = nullptr;
    QLabel *m_pLaCopyChannel = nullptr;
    KvXPComboBox *m_pComFromChannel = nullptr;
    QLabel *m_pLaTochannel = nullptr;
    KvXPComboBox *m_pComToChannel = nullptr;
    QPushButton *m_pBtnCopyChannel = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

signals:
    void saveRequest();

public slots:
    void channelChange(const QString &name);
    void saveChannelConfig(quint8 *data);
    void copyDayFromDay();
    void copyChannelFromChannel();

private:
    void buildForm();
    void clearSchedules();
    void showCurrent();

    QString m_curChannel;
    QJsonObject m_linkage;
    QMap<QString, quint8 *> m_schedules;
    QStringList m_order; // channel names in channel-number order
};
