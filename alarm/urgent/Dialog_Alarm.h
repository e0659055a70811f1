#pragma once
// The urgent alarm list: the holder of the immediate alarms of the devices
// (one entry per device and kind, latest report kept), its red bar, and the
// list dialog where the operator marks devices whose immediate alarms are
// to be ignored.
#include "EagerAlarm.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <functional>

class AlarmListDialogModel;
class Dialog_Base;
class KvEquipmentHeadView;
class QLabel;
class QTableView;
class QToolButton;

class Dialog_AlarmBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 252;
    static constexpr int kHeight = 32;

    explicit Dialog_AlarmBar(QWidget *parent = nullptr);
    void setTitle(const QString &title);
    QLabel *titleLabel() const { return m_title; }
    QToolButton *closeButton() const { return m_close; }

signals:
    void closeRequest();
    void ViewAlarm();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_icon = nullptr;
    QToolButton *m_close = nullptr;
};

#include "Widget_DialogBase.h"

class AlarmListDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit AlarmListDialog(QWidget *parent = nullptr);
    void toRowItems(QList<EagerAlarm> alarms);

    QTableView *table() const { return m_pAlarm; }
    AlarmListDialogModel *model() const { return m_model; }
    KvEquipmentHeadView *header() const { return m_header; }

private:
    QTableView *m_pAlarm = nullptr;
    AlarmListDialogModel *m_model = nullptr;
    KvEquipmentHeadView *m_header = nullptr;
};

class Dialog_Alarm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 252;
    static constexpr int kHeight = 24;
    // The frame's result when the operator closed it with its close button.
    static constexpr int kClosedResult = -1;

    Dialog_Alarm(const QString &title, QWidget *parent = nullptr);

    void inSertAlarmList(EagerAlarm alarm);
    const QList<EagerAlarm> &alarms() const { return m_list; }
    Dialog_AlarmBar *bar() const { return m_pTitleBar; }

    // Runs the list dialog's frame modally and returns its result; tests
    // replace it to act as the operator.
    using Runner = std::function<int(Dialog_Base &frame, AlarmListDialog &dialog)>;
    static void setRunner(Runner runner);

signals:
    void urgentAlarmSig();

public slots:
    void closeDialog();
    void openAlarmlist();

private:
    Dialog_AlarmBar *m_pTitleBar = nullptr;
    QList<EagerAlarm> m_list;
};
