#pragma once
// Attendance calculation: turns the matched captures of a search, the manual
// check-in corrections and the attendance rules into one result row per
// person and day, and shows those rows as a thirteen-column table.
#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

class KvPersonData;
struct basic;

// One presence interval of a person-day.
struct KvTimeSpan {
    QDateTime start;
    QDateTime end;
    bool fromFillCheck = false; // made from a manual correction, not a capture
};

// The working data of one person on one date.
struct KvDayRecord {
    QList<KvTimeSpan> spans;
    QStringList timeTexts; // one "hh:mm:ss-hh:mm:ss" per capture, in filing order
    bool workDay = true;
    int status = 0;
    QTime arriveTime;
    QTime leaveTime;
    QString fillCheckType;
    bool hasFillCheck = false;
    float overtimeHours = 0;
    QString name;
};

// One result row of the calculation.
class KvAttendanceCalculationObj : public QObject {
    Q_OBJECT
public:
    // Status codes of a result row.
    enum Status {
        Absent = 0,
        Normal = 1,
        Late = 2,
        LeftEarly = 3,
        LateAndLeftEarly = 4,
        WorkedOnRestDay = 5,
        RestDay = 6,
    };

    bool workDay = true;
    int status = Absent;
    QTime arriveTime{8, 30, 0};
    QTime leaveTime{17, 30, 0};
    QString fillCheckType;
    bool hasFillCheck = false;
    float overtimeHours = 0;
    float weightedOvertime = 0;
    QString name;
    QDate date;
    // Face ids are 64-bit on the device.
    qint64 faceId = 0;
    int checkState = 0;
};

class KvAttendanceCalculationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct KvRestTime {
        QTime start;
        QTime end;
    };
    using RestMap = QMap<int, KvRestTime>;

    enum Column {
        CheckColumn = 0,
        NumberColumn = 1,
        NameColumn = 2,
        DateColumn = 3,
        DayKindColumn = 4,
        StatusColumn = 5,
        ArriveColumn = 6,
        LeaveColumn = 7,
        FillCheckTypeColumn = 8,
        FillCheckColumn = 9,
        OvertimeColumn = 10,
        WeightedOvertimeColumn = 11,
        DetailColumn = 12,
    };

    explicit KvAttendanceCalculationModel(QObject *parent = nullptr);
    ~KvAttendanceCalculationModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void SetFaceRecord(const QList<qint64> &faceIds, const QDate &first, const QDate &last);
    // The persons are copied: the person list deletes its records at its next
    // reload while these rows and their detail dialogs are still shown.
    void SetCalculatData(const QList<QJsonObject> &captures, const QMap<qint64, QString> &names,
                         const QMap<qint64, KvPersonData *> &persons);
    void GetCalculatResult();
    void ClearAllRecord();
    void analyseDataChange();

    int checkRestTime(const QTime &a, const QTime &b, int flags, RestMap rests) const;
    int checkRestTime(const QTime &t, int flags, RestMap rests) const;
    qint64 removeRestTime(const QTime &a, const QTime &b, int flags, RestMap rests) const;

    // The rest periods of a "hh:mm-hh:mm hh:mm-hh:mm hh:mm-hh:mm" text.
    static RestMap restMap(const QString &restTime);
    // Evaluates one person-day (spans sorted by start) into rec.
    static void evaluateDay(KvDayRecord &rec, const basic &rules, const RestMap &rests);
    // Column 10 and 11 values: two decimals, or the integer 0.
    static QVariant hoursCell(int status, float hours);
    // Column 9: whether the day was corrected, a yes or no of its own (the
    // correction's kind is column 8).
    static QString correctedText(bool hasFillCheck);

    QStringList headers;
    QList<KvAttendanceCalculationObj *> results;
    // The checked rows in the order they were checked (what the exports write).
    QList<KvAttendanceCalculationObj *> checkOrder;
    QList<QStringList> timeTexts;
    QMap<qint64, QMap<QDate, KvDayRecord>> personDays;
    QMap<qint64, QString> names;
    QMap<qint64, KvPersonData *> persons; // owned copies

signals:
    void checkstatetoheadview(int state);

public slots:
    void oncheckstatechange(int state);
    void ShowDetailinfo(int row);

private:
    void dropPersons();
    QString statusText(const KvAttendanceCalculationObj *row) const;
};
