#pragma once
// The e-map monitor's alarm filter: the 24 alarm kinds the monitor can react
// to, each with a check box, with select all, reverse, clear and a search
// that hides rows. OK hands the checked kinds back; the monitor keeps the
// states between openings.
#include <QList>
#include <QMap>
#include <QWidget>

#include "AlarmCache.h"
#include "Widget_DialogBase.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class kvBaseLineEdit;

class KvAlarmListItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 45;

    KvAlarmListItem(const QString &text, QListWidgetItem *item, ALARM_TYPE type, QWidget *parent = nullptr);

    void setChecked(bool checked);
    bool getChecked() const;
    ALARM_TYPE getAlarmType() const { return m_type; }
    QString getItemName() const;
    QListWidgetItem *item() const { return m_item; }
    QCheckBox *checkBox() const { return m_check; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QListWidgetItem *m_item;
    ALARM_TYPE m_type;
    QCheckBox *m_check = nullptr;
    QLabel *m_label = nullptr;
};

class Dialog_emap_FilterAlarm : public Widget_DialogBase
{
    Q_OBJECT
public:
    static constexpr int kSelectText = 227;
    static constexpr int kReverseText = 1025;
    static constexpr int kClearText = 1265;
    static constexpr int kCancelText = 28;
    static constexpr int kOkText = 715;
    static constexpr int kSearchText = 475;
    static constexpr int kRowPrefixText = 751;
    static constexpr int kMinHeight = 530;
    static constexpr int kMinWidth = 680;
    static constexpr int kSearchWidth = 140;
    static constexpr int kButtonHeight = 30;

    // The kinds in row order: alarm type and the string id of its name.
    static const QList<QPair<ALARM_TYPE, int>> &kinds();

    explicit Dialog_emap_FilterAlarm(const QMap<ALARM_TYPE, bool> &states, QWidget *parent = nullptr);

    QList<ALARM_TYPE> getAlarmList() const;
    QMap<ALARM_TYPE, bool> getAlarmsAndState() const;

    QList<KvAlarmListItem *> rows() const { return m_rows; }
    QListWidget *listWidget() const { return m_listWidget; }
    kvBaseLineEdit *filterEdit() const { return m_FilterEdit; }

public slots:
    void onBtnSelectRsp();
    void onBtnReverseRsp();
    void onBtnClearRsp();
    void onBtnCancelRsp();
    void onBtnOKRsp();
    void SearchFilter();

private:
    QListWidget *m_listWidget = nullptr;
    kvBaseLineEdit *m_FilterEdit = nullptr;
    QList<KvAlarmListItem *> m_rows;
};
