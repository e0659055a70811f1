#pragma once
// The device side of the plate database page: the nine requests that list,
// add, modify, remove and regroup the plates of one plate group, bulk adds in
// batches of 1500, and the routing of the replies (by message type) to the
// table model, the page's paging and its messages.
#include "KvLicensePlateInfo.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class DeviceIteminfo;
class KvLPTableModel;

class KvLPRequests : public QObject {
    Q_OBJECT
public:
    enum MsgType {
        GetIds = 194,
        GetPage = 195,
        RemoveChecked = 196,
        ChangeGroup = 197,
        Modify = 198,
        AddOne = 199,
        RemoveOld = 200,
        BulkAdd = 201,
        ExportPlates = 202,
    };
    static constexpr int kIdsPerPage = 18;
    static constexpr int kBatchSize = 1500;
    static constexpr int kTimeoutSec = 20;
    // The device line's refusal at a limit, as its face library answers too.
    static constexpr int kRefusedAtLimit = -12;
    static constexpr int kRefusedFull = -28;

    KvLPRequests(DeviceIteminfo *device, int groupId, int mode, KvLPTableModel *model, QObject *parent = nullptr);

    void GetPlateIds();
    void GetLPListByPage(int page);
    void ModifyLPInfo(_LICENSEPLATEINFO *info, bool bModify);
    // A bulk add; freshRun empties the results of an earlier run first.
    void ModifyLPInfo(const QList<_LICENSEPLATEINFO *> &infoList, bool bModify, bool freshRun = true);
    // Sends an edited record: Modify when its number is unchanged, else the
    // old number is removed first and the record added after that succeeded.
    void SaveEditedLPInfo(const QString &oldNumber, const _LICENSEPLATEINFO &edited);
    void DeleteSelLPInfo(const QString &number = QString());
    // Work-list modes: deletes the checked records, refused while a batch of
    // a bulk add waits for its reply.
    bool deleteCheckedRecords();
    void ChangeLPgrp(int groupId);
    void GetExportLPinfoByCSV(const QString &path, const QStringList &headerTitles);

    bool importing() const { return m_importing; }
    // A batch of the bulk add waits for its reply: its records must stay.
    bool batchInFlight() const { return m_batchInFlight; }
    int currentPage() const { return m_currentPage; }
    int totalPages() const { return m_totalPages; }
    const QJsonArray &allIds() const { return m_allIds; }

public slots:
    void ParseLPHttpRes(int type, QJsonObject reply, int flag);

signals:
    // A message of the string table: failure look unless success.
    void message(int textId, bool success);
    // A saved file's path, for the saved-file message.
    void fileSaved(QString path);
    // A notice of its own text (a file not written: its folder's disk full).
    void messageText(QString text, bool success);
    void pagesChanged(int current, int total);
    // The record the detail panel shows (null: cleared).
    void detailRecord(_LICENSEPLATEINFO *record);
    // Import, Import ALL and the table are usable (false while a bulk add runs).
    void controlsEnabled(bool enabled);
    // The page's status text, by string id.
    void infoText(int textId);

private:
    // False when nothing was sent (no device or no HTTP client).
    bool post(const char *path, const QJsonObject &data, int type);
    void sendBatch(const QList<_LICENSEPLATEINFO *> &records);
    void finishBulkAdd(bool full);
    QJsonArray plateObjects(const QList<const _LICENSEPLATEINFO *> &records) const;
    void onIds(const QJsonObject &data);

    DeviceIteminfo *m_device = nullptr;
    KvLPTableModel *m_model = nullptr;
    int m_groupId = 0;
    int m_mode = 0;
    QJsonArray m_allIds;
    int m_currentPage = 1;
    int m_totalPages = 1;
    QString m_exportPath;
    QStringList m_exportHeader;
    _LICENSEPLATEINFO m_pending;
    QList<_LICENSEPLATEINFO *> m_remaining;
    QJsonArray m_batchResults;
    bool m_importing = false;
    bool m_batchInFlight = false;
};
