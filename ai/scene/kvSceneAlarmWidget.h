#pragma once
// The alarm linkage of one counting channel or group: buzzer time, the
// alarm outputs switched and their latch time. The setup page fills it,
// shows it in a dialog frame and reads the three values back afterwards.
#include "Widget_DialogBase.h"

#include "kvScenePopupWidget.h"

#include <QPointer>
#include <QStringList>

class KvXPComboBox;
class QLabel;
class QPushButton;

class kvSceneAlarmWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit kvSceneAlarmWidget(QWidget *parent = nullptr);
    ~kvSceneAlarmWidget() override;

    // Times are decimal seconds as text; buzzer "0" is off. An empty value
    // changes nothing.
    void setBuzzer(const QString &value);
    QString getBuzzer() const;
    void setLatchTime(const QString &value);
    QString getLatchTime() const;
    void setAlarmOut(const QString &name, const QStringList &all, const QStringList &checked);
    QStringList getAlarmOut() const { return m_alarmOutChecked; }

    KvXPComboBox *buzzerBox() const { return m_CombBuzzer; }
    KvXPComboBox *latchBox() const { return m_CombLatchTime; }
    QPushButton *outputButton() const { return m_BtnAlarmOut; }
    // The output pop-up while it is open.
    kvScenePopupWidget *outputPopup() const { return m_popup.data(); }

public slots:
    void on_m_BtnAlarmOut_clicked();

private:
    void outputToggled(const QString &name, int state);

    QLabel *m_LabBuzzer = nullptr;
    QLabel *m_LabAlarmOut = nullptr;
    QLabel *m_LabLatchTime = nullptr;
    KvXPComboBox *m_CombBuzzer = nullptr;
    QPushButton *m_BtnAlarmOut = nullptr;
    KvXPComboBox *m_CombLatchTime = nullptr;
    QString m_strAlarmOutName;
    QStringList m_alarmOutList;
    QStringList m_alarmOutChecked;
    QPointer<kvScenePopupWidget> m_popup;
};
