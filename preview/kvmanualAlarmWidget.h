#pragma once
// The manual alarm dialog content: one row with an on/off switch per alarm
// output of a device; every change writes the states of all outputs.
#include "kvpopupwidget.h"

#include <QJsonObject>
#include <QList>
#include <QMap>

class DeviceIteminfo;
class KvAlarmConfigBtn;
class QLabel;
class QListWidget;

class kvManualItem : public QWidget {
    Q_OBJECT
public:
    kvManualItem(const QString &name, bool state, QWidget *parent = nullptr);
    void getItemInfo(QString &name, bool &state) const;
    void setBtnStatus(bool on);
    KvAlarmConfigBtn *switchButton() const { return m_switch; }

signals:
    void sendAlarmChange();

private:
    QLabel *m_label = nullptr;
    KvAlarmConfigBtn *m_switch = nullptr;
};

class kvmanualAlarmWidget : public kvpopupwidget {
    Q_OBJECT
public:
    static constexpr int kReadType = 184;
    static constexpr int kWriteType = 185;
    static constexpr int kTimeoutSec = 20;
    static constexpr int kWidth = 300;

    struct _ManualAlarmInfo {
        QString name;
        bool state = false;
    };

    explicit kvmanualAlarmWidget(QWidget *parent = nullptr);

    void SetManualInfo(DeviceIteminfo *device, const QJsonObject &reply);
    static bool SortManualData(const _ManualAlarmInfo &a, const _ManualAlarmInfo &b);
    void analyseManualdataobj(const QJsonObject &reply);
    void addAllItem(const QList<_ManualAlarmInfo> &outputs);
    void addlistItemsub(const QString &name, bool state);

    QLabel *titleLabel() const { return m_label; }
    QListWidget *listWidget() const { return m_list; }
    // Rows by shown name, in map order.
    const QMap<QString, kvManualItem *> &items() const { return m_items; }

public slots:
    void BtnAlarmStateChange();
    void analyseManualinfo(int index, QJsonObject obj, int status);
    void ManualAlarmRes(QJsonObject report);

private:
    QString shownName(QString deviceName) const;

    QLabel *m_label = nullptr;
    QListWidget *m_list = nullptr;
    QMap<QString, kvManualItem *> m_items;
    DeviceIteminfo *m_device = nullptr;
};
