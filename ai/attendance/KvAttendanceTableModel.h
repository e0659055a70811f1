#pragma once
// The face attendance table: one row per selected person with the person's
// number, name, group, a detail button, one status per date of the range and
// the late, leave-early and absence counts. One model per process, fed by the
// face attendance page and by the live attendance scene.
#include "KvAttendanceObj.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTime>

struct PersonInfos {
    QString name;
    QString groupName;
    qint64 groupId = 0;
};

class KvAttendanceTableModel : public QAbstractTableModel {
public:
    // The status of a date cell (an AttendanceStatus).
    static constexpr int StatusRole = Qt::UserRole + 1;
    static constexpr int FixedColumns = 4; // number, name, group, detail
    static constexpr int CountColumns = 3; // late, leave early, absence
    static constexpr int MaxDates = 31;

    explicit KvAttendanceTableModel(QObject *parent = nullptr);
    ~KvAttendanceTableModel() override;

    // Makes getAttendModel answer the one model of the process.
    static void installInRegistry();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setHorizontalHeaderList();
    void updateHeaderData(const QList<QDate> &dateList);
    void setInitTime(const QTime &onDutyTime, const QTime &offDutyTime, const QList<int> &restDays);
    void setPersonInfo(const QList<QJsonObject> &persons, const QMap<qint64, QJsonObject> &groups);
    bool isHave(qint64 faceId) const;
    bool isWorkDay(const QDate &date) const;
    void setInfo(const QJsonArray &captures);
    void setFailInfo(const QList<qint64> &ids);
    int itemCount() const;
    KvAttendanceObj *getAttendanceForIndex(int row) const;
    void getPersonInfo(QMap<qint64, PersonInfos> &infos) const;
    // Deletes every object (the page does this when a search starts).
    void clearObjects();
    // Drops a person's object and row (its picture was deleted from the search).
    void removePerson(qint64 faceId);

    int maxColumns = 0;
    QTime onDuty{8, 30, 0};
    QTime offDuty{17, 30, 0};
    QStringList headers;
    QList<int> restWeekdays;
    QList<QDate> dates;
    QList<qint64> faceIds;
    QMap<qint64, PersonInfos> personInfos;
    QMap<qint64, KvAttendanceObj *> objects; // owned

private:
    // The listed persons that hold an object, in list order: the rows. Kept
    // between calls; remade after any change of the list or the objects.
    const QList<qint64> &shownIds() const;
    void rowsChanged() { m_rowsValid = false; }
    // Whether the rows and headers the views were last told of still hold
    // (only objects were added to since): a page then inserts its new rows
    // and tells the changed cells instead of resetting the model.
    bool viewsCurrent() const;
    void viewsTold();
    // Inserts the rows of the listed persons among `made` (objects new since
    // the rows were made), with row notifications.
    void insertRowsOf(const QSet<qint64> &made);
    KvAttendanceObj *newObject(qint64 faceId) const;

    // What the last analysis ran with: while it holds, a page analyses only
    // the objects it added to, as the others' inputs did not change.
    bool m_analysed = false;
    QTime m_analysedOnDuty;
    QTime m_analysedOffDuty;
    QList<QDate> m_analysedDates;
    QList<int> m_analysedRest;

    mutable QList<qint64> m_rows;
    mutable QHash<qint64, int> m_listPosition; // face id -> its position in faceIds
    mutable bool m_rowsValid = false;
    QStringList m_toldHeaders;
    bool m_told = false;
    mutable int m_rowsListSize = -1;
    mutable int m_rowsObjectCount = -1;
};
