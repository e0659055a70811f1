#pragma once
// Moves one device's face or plate database file between the device and a
// file on this workstation: a backup copies the device's file here, an
// upload sends a file to the device, which imports it. The file travels in
// Base64 chunks of at most 262144 bytes and is checked by its MD5 digest.
#include "DeviceIteminfo.h"
#include "KvWriteFolder.h"

#include <QCryptographicHash>

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QFile;
class QWidget;

class DataBase : public QObject {
    Q_OBJECT
public:
    enum Status { Idle = 0, Running = 1, Failed = 2, Succeeded = 3, PasswordError = 4 };
    enum Model { Backup = 0, Upload = 1 };
    static constexpr int kChunkBytes = 262144;

    DataBase(DeviceIteminfo *device, int kind, QWidget *parent = nullptr);
    ~DataBase() override;

    void setOperateModel(int model) { m_operateModel = model; }
    int operateModel() const { return m_operateModel; }
    void setOperateStatus(int status);
    int operateStatus() const { return m_status; }
    // The text id a row shows for a status; 0 while running.
    static int statusText(int status);
    int checkState() const { return m_checkState; }
    void setCheckState(int state) { m_checkState = state; }
    DeviceIteminfo *device() const { return m_device; }
    QString selPath() const { return m_SelPath; }
    int messageType() const { return m_msgType; }

    // Checks the password, settles the local file (asking the operator
    // when path is empty) and starts the transfer of the operate model.
    void OnBtnSelPathClick(const QString &password, const QString &path);
    void startBackup();
    void startUpLoad();
    void StopImport();

    // Digest of m_SelPath as 32 upper-case hex digits; the size, -1 when
    // the file cannot be read.
    qint64 CalcMD5Value(QString &md5);

    int m_curPercentage = 0;
    quint32 m_ReqPos = 0;
    int m_FileSeek = 0;
    quint32 m_DataBaseSize = 0;
    QString m_SelPath;
    int m_DetectType = 0;

signals:
    void RefreshItem();

public slots:
    void OnBackupDBFinish();
    void OnDBOperatRespondProcess(QJsonObject resObj, int failed);
    void OnSearchFail();

private:
    // Device online and a local file named; else the start fails (status 2).
    bool startChecksPass();
    void enterRunning();
    bool ConnectFaceSig();
    void DisconnectFaceSig();
    void send(const QString &msgId, int opType, const QJsonObject &extra = {});
    void OnStartBackupDB(const QJsonObject &reply);
    void BackupDataBaseByIndex();
    void OnBackupByIndex(const QJsonObject &reply);
    // The backup file could not be written: the backup fails and says why
    // (a full disk, else text `otherwise`).
    void backupNotWritten(int otherwise);
    void OnStartUpLoadDB(const QJsonObject &reply);
    void DoingImportByPos();
    void OnDoingImport(const QJsonObject &reply);
    void OnStopImport(const QJsonObject &reply);
    // The upload went wrong on the way: the stop request ends it as failed.
    void giveUpUpload();
    bool posInFile(qint64 pos) const;

    // The device may go before its row: a removed device is simply gone.
    QPointer<DeviceIteminfo> m_device;
    QPointer<QObject> m_faceOperate;
    int m_checkState = 0;
    int m_msgType = 104;
    int m_status = Idle;
    int m_requestedSize = 0;
    qint64 m_remaining = 0;
    int m_operateModel = Upload;
    QFile *m_uploadFile = nullptr;
    // The backup being written: the file takes its name once every chunk is
    // on the disk and the digest matched; until then a file of that name
    // stays as it was, and a backup that fails leaves nothing of its own.
    std::unique_ptr<kvwritefolder::WholeFileWriter> m_backupFile;
    std::unique_ptr<QCryptographicHash> m_backupDigest;
    QString m_deviceMd5;
    bool m_uploadGivenUp = false;
};
