#pragma once
// The raw matched captures of an attendance search, one row per capture:
// check box, number, person, start, end and a play button.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class KvAttendanceRecordObj : public QObject {
    Q_OBJECT
public:
    explicit KvAttendanceRecordObj(QObject *parent = nullptr) : QObject(parent) {}

    QString name;
    QDateTime startTime; // UTC
    QDateTime endTime;   // UTC
    int checkState = 0;
    int channel = 0;
};

class KvAttendanceDataModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit KvAttendanceDataModel(QObject *parent = nullptr);
    ~KvAttendanceDataModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void analyseDataChange();
    void ClearCurRecord();
    void SetAttendanceRecord(const QList<QJsonObject> &captures, const QMap<qint64, QString> &names);

    QList<KvAttendanceRecordObj *> records;
    // The checked rows in the order they were checked (what the exports write).
    QList<KvAttendanceRecordObj *> checkOrder;
    QStringList headers;

signals:
    void checkstatetoheadview(int state);

public slots:
    void oncheckstatechange(int state);
};
