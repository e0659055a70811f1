#pragma once
// The weekly alarm schedule editor: a name, whole-week tools and seven day
// rows (Sunday first), each a day bar with its periods text and tools; and
// the small dialog that asks for a start and an end time.
#include "Widget_DialogBase.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QTime>

class KvAlarmScheduleBoard;
class KvClientSvgPushBtn;
class QButtonGroup;
class QLabel;
class QPushButton;
class QTimeEdit;
class kvBaseLineEdit;

class KvAlarmScheduleFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPeriodsTextMax = 60;
    explicit KvAlarmScheduleFrame(QWidget *parent = nullptr);

    void setDate(const QString &day);
    void setSelState(bool arm);
    void setData(const quint8 *day);
    quint8 *getData();
    KvAlarmScheduleBoard *board() const { return m_board; }
    QLabel *periodsLabel() const { return m_periods; }
    QPushButton *inputButton() const { return m_btnInput; }
    // The periods text of a map of start -> end texts.
    static QString periodsText(const QMap<QString, QString> &periods);

public slots:
    void SelectAll();
    void Reverse();
    void ClearAll();
    void Input(const QTime &startTime, const QTime &endTime);

private:
    void Init();
    void CreateConncetion();
    void onInputClicked();

    KvAlarmScheduleBoard *m_board = nullptr;
    QLabel *m_dayLabel = nullptr;
    QLabel *m_periods = nullptr;
    QPushButton *m_btnInput = nullptr;
    QPushButton *m_btnSelectAll = nullptr;
    QPushButton *m_btnReverse = nullptr;
    QPushButton *m_btnClearAll = nullptr;
};

class Widget_SchduleTime : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit Widget_SchduleTime(QWidget *parent = nullptr);
    void getTime(QTime &start, QTime &end) const;
    QTimeEdit *startEdit() const { return m_startEdit; }
    QTimeEdit *endEdit() const { return m_endEdit; }
    QPushButton *okButton() const { return m_btnOK; }

private:
    void Init();
    QLabel *m_labStart = nullptr;
    QLabel *m_labEnd = nullptr;
    QTimeEdit *m_startEdit = nullptr;
    QTimeEdit *m_endEdit = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
};

class KvModifySchedule : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kNameMaxLength = 15;
    static constexpr int kDays = 7;
    static constexpr int kBytes = 336;
    static constexpr int kNameEmptyText = 284;
    static constexpr int kNameTakenText = 1257;
    static constexpr int kTitleText = 2450;

    KvModifySchedule(QWidget *parent, bool edit, const QString &name);
    ~KvModifySchedule() override;

    QString getName() const;
    // The names a new name must not repeat (read from the schedule list when made).
    void setScheduleNames(const QList<QString> &names) { m_names = names; }
    void setData(const quint8 *plan);
    quint8 *getData();
    KvAlarmScheduleFrame *row(int day) const { return m_rows.value(day); }
    kvBaseLineEdit *nameEdit() const { return m_pEditName; }
    KvClientSvgPushBtn *addButton() const { return m_btnAdd; }
    KvClientSvgPushBtn *clearButton() const { return m_btnClear; }
    QPushButton *okButton() const { return m_btnOK; }
    QPushButton *cancelButton() const { return m_btnCancel; }
    QPushButton *selectAllButton() const { return m_btnSelectAll; }

public slots:
    void onBtnSelOrClearRsp();
    void onBtnInputRsp();
    void onBtnSelectAllRsp();
    void onBtnReverseRsp();
    void onBtnClearAllRsp();
    void onBtnSaveRsp();

private:
    void Init();
    void CreateConnection();

    QList<QString> m_names;
    QString m_openingName;
    quint8 *m_plan = nullptr;
    kvBaseLineEdit *m_pEditName = nullptr;
    KvClientSvgPushBtn *m_btnAdd = nullptr;
    KvClientSvgPushBtn *m_btnClear = nullptr;
    QButtonGroup *m_group = nullptr;
    QPushButton *m_btnInput = nullptr;
    QPushButton *m_btnSelectAll = nullptr;
    QPushButton *m_btnReverse = nullptr;
    QPushButton *m_btnClearAll = nullptr;
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    QList<KvAlarmScheduleFrame *> m_rows;
};
