#pragma once
// The rows of the plate database page: one page of a device's plate group
// (device mode), or a work list read from a CSV file or made from captured
// plate numbers, shown 18 rows at a time, with check boxes, import status
// and the upload list whose results the device sends back.
#include "KvLicensePlateInfo.h"

#include <QAbstractTableModel>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

class DeviceIteminfo;

class KvLPTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Mode { DeviceMode = 0, CsvMode = 1, CaptureMode = 2 };
    static constexpr int kPageSize = 18;
    static constexpr int kStatusRole = Qt::UserRole + 2;

    KvLPTableModel(DeviceIteminfo *device, int mode, QObject *parent = nullptr);
    ~KvLPTableModel() override;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void AddLPList(const QJsonArray &plates);
    _LICENSEPLATEINFO *getInitInfo(int row) const;
    _LICENSEPLATEINFO *getSelLPInfo(int row) const { return getInitInfo(row); }
    QJsonArray getSelInfo() const;
    QList<_LICENSEPLATEINFO *> getSelLPInfo();
    // Every record of the work list, checked or not, for "Import ALL".
    QList<_LICENSEPLATEINFO *> takeWholeListForUpload();
    void ImportLPInfoListByCSV(const QString &path);
    void ImportLpInfoListByCapture(const QStringList &plates);
    static QJsonObject BulkAddInit();
    void DeleteSelLPInfo();
    void RefreshModelPage(int page);
    void RefreshUploadRes(const QJsonArray &results);
    int analyseDataChange() const;

    // Goes up whenever the model frees records (a page answer, a deletion):
    // a record pointer taken before is valid only while it is unchanged.
    quint64 releaseCount() const { return m_releases; }
    // Writes value into record and repaints its row; false (nothing written)
    // when records were freed since releaseCount() gave `releases`.
    bool updateRecord(quint64 releases, _LICENSEPLATEINFO *record, const _LICENSEPLATEINFO &value);

    int mode() const { return m_mode; }
    const QList<_LICENSEPLATEINFO *> &wholeList() const { return m_whole; }
    // The records of the last upload still alive, in upload order.
    QList<_LICENSEPLATEINFO *> uploadList() const;
    const QList<_LICENSEPLATEINFO *> &pageRows() const { return m_rows; }
    // The column of the plate number (2 in device mode, 3 in the work lists).
    int plateColumn() const { return m_mode == DeviceMode ? 2 : 3; }

public slots:
    void onCheckStateChange(int state);

signals:
    void checkStateToHeaderView(int state);
    void RefreshTableList(int ncount);

private:
    _LICENSEPLATEINFO *newRecord() const;
    void showFirstPage();
    // Forgets records about to be freed wherever the model refers to them.
    void forget(const QList<_LICENSEPLATEINFO *> &records);
    QString cellText(const _LICENSEPLATEINFO &r, int field) const;

    QStringList m_titles;
    QList<_LICENSEPLATEINFO *> m_rows;
    QList<_LICENSEPLATEINFO *> m_whole;
    QList<_LICENSEPLATEINFO *> m_upload;
    int m_mode = DeviceMode;
    DeviceIteminfo *m_device = nullptr;
    quint64 m_releases = 0;
};
