#include "DataBase.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "DeviceIteminfo_shared.h"
#include "FaceOperateObj.h"
#include "httpObj.h"
#include "kvFacesEnv.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include "KvDialogsSupport.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocale>

namespace {

const char kMaintainPath[] = "/API/AI/MaintainDB/Config";
const char kGetId[] = "DataBase_Get_VMS";
const char kBackupId[] = "DataBase_Backup_VMS";
const char kStartUploadId[] = "DataBase_StartUpload_VMS";
const char kImportId[] = "DataBase_DoingImport_VMS";
const char kStopId[] = "DataBase_StopImport_VMS";
constexpr int kDigestPiece = 4096;
constexpr int kTransferTimeoutSec = 20;
// Texts of this transfer's own: the bad-file text of the settings import and
// the wrong-suffix text of the file dialogs do not fit a failed upload or a
// file that was never chosen.
constexpr int kTextUploadFailed = 3690;
constexpr int kTextNoFileChosen = 3691;

// "Result" as a number; an array gives its first element. The wrong shape
// for the reply reads 0, as the device's other replies do.
int firstResult(const QJsonObject &reply)
{
    const QJsonValue v = reply.value(QStringLiteral("Result"));
    return v.isArray() ? v.toArray().at(0).toInt() : 0;
}

int numberResult(const QJsonObject &reply)
{
    const QJsonValue v = reply.value(QStringLiteral("Result"));
    return v.isArray() ? 0 : v.toInt();
}

// A device name as part of a file name: path and shell characters become '_'.
QString fileSafeName(QString name)
{
    for (QChar &c : name) {
        if (QStringLiteral("/:\\*<>|\"?\n\r\t").contains(c))
            c = QLatin1Char('_');
    }
    return name;
}

} // namespace

DataBase::DataBase(DeviceIteminfo *device, int kind, QWidget *) : QObject(nullptr), m_device(device)
{
    m_DetectType = kind;
    m_msgType = kind == 2 ? 229 : 104;
}

DataBase::~DataBase()
{
    if (m_uploadFile) {
        m_uploadFile->close();
        delete m_uploadFile;
        m_uploadFile = nullptr;
    }
    DisconnectFaceSig();
    if (m_operateModel == Upload && m_device && m_device->isOnlineDev())
        StopImport();
}

int DataBase::statusText(int status)
{
    switch (status) {
    case Idle: return 2266;
    case Failed: return 2267;
    case Succeeded: return 2268;
    case PasswordError: return 2168;
    default: return 0;
    }
}

void DataBase::setOperateStatus(int status)
{
    if (status == m_status)
        return;
    m_status = status;
    // A backup that ended otherwise than whole leaves no file of its own.
    if (status != Running && status != Succeeded) {
        m_backupFile.reset();
        m_backupDigest.reset();
    }
    if (status == Failed) {
        kvfaces::notice(m_operateModel == Upload ? kTextUploadFailed : 2263, false);
    } else if (status == Succeeded) {
        if (m_operateModel == Upload)
            kvfaces::notice(2262, true);
        else if (m_SelPath.isEmpty())
            kvfaces::notice(2261, true);
        else
            kvfaces::fileNotice(m_SelPath);
    } else if (status == Idle || status == Running) {
        m_curPercentage = 0;
        m_remaining = 0;
        m_ReqPos = 0;
        m_FileSeek = 0;
        m_DataBaseSize = 0;
    }
    emit RefreshItem();
}

void DataBase::OnBtnSelPathClick(const QString &password, const QString &path)
{
    if (!m_device || password != m_device->loginPassword()) {
        if (m_status != PasswordError) {
            m_status = PasswordError;
            emit RefreshItem();
        }
        kvfaces::notice(2168, false);
        return;
    }
    if (m_operateModel == Upload) {
        if (path.isEmpty()) {
            const QStringList files = kvfaces::chooseDatabaseFiles();
            if (files.size() != 1 || QFileInfo(files.first()).suffix() != QLatin1String("db")) {
                kvfaces::notice(1206, false);
                return;
            }
            kvfaces::setLastFolder(QFileInfo(files.first()).absolutePath());
            m_SelPath = files.first();
        } else {
            m_SelPath = path;
        }
        startUpLoad();
        return;
    }
    if (path.isEmpty()) {
        const QString answer = QFileDialog::getSaveFileName(kvdialogs::chooserParent(), QString(), QString(),
                                                           QStringLiteral("*.db"));
        if (answer.isEmpty()) {
            kvfaces::notice(kTextNoFileChosen, false);
            return;
        }
        m_SelPath = answer;
    } else {
        QString time = QLocale(QLocale::English, QLocale::UnitedStates)
                           .toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        time.replace(QLatin1Char(':'), QLatin1Char('-'));
        m_SelPath = QStringLiteral("%1/%2_%3.db").arg(path, fileSafeName(m_device->m_name), time);
    }
    startBackup();
}

bool DataBase::ConnectFaceSig()
{
    if (!m_device)
        return false;
    if (m_DetectType == 2) {
        connect(m_device, &DeviceIteminfo::SendHttpLpdDataBaseInfo, this, &DataBase::OnDBOperatRespondProcess,
                Qt::UniqueConnection);
        return true;
    }
    FaceOperateObj *face = deviceFaceOperate(m_device);
    if (!face)
        return false;
    m_faceOperate = face;
    connect(face, &FaceOperateObj::DBOperatRespondProcess, this, &DataBase::OnDBOperatRespondProcess,
            Qt::UniqueConnection);
    connect(m_device, &DeviceIteminfo::AttendanceSearchFail, this, &DataBase::OnSearchFail, Qt::UniqueConnection);
    return true;
}

void DataBase::DisconnectFaceSig()
{
    if (!m_device)
        return;
    if (m_DetectType == 2) {
        disconnect(m_device, &DeviceIteminfo::SendHttpLpdDataBaseInfo, this, &DataBase::OnDBOperatRespondProcess);
        return;
    }
    if (m_faceOperate)
        disconnect(m_faceOperate, nullptr, this, nullptr);
    disconnect(m_device, &DeviceIteminfo::AttendanceSearchFail, this, &DataBase::OnSearchFail);
}

void DataBase::send(const QString &msgId, int opType, const QJsonObject &extra)
{
    if (!m_device)
        return;
    QJsonObject data = extra;
    data.insert(QStringLiteral("MsgId"), msgId);
    data.insert(QStringLiteral("OpType"), opType);
    data.insert(QStringLiteral("DetectType"), m_DetectType);
    const QJsonObject request{{QStringLiteral("msgType"), QStringLiteral("AI_maintainDB")},
                              {QStringLiteral("data"), data}};
    if (m_device->m_realProtocol == kvdeviceitem::kMediaPortProtocol) {
        if (FaceOperateObj *face = deviceFaceOperate(m_device))
            face->OnOperateRsp(request, m_device);
        return;
    }
    if (m_device->m_httpObj)
        m_device->m_httpObj->postAPI(QLatin1String(kMaintainPath), request, m_msgType, kTransferTimeoutSec, -1);
}

bool DataBase::startChecksPass()
{
    if (!m_device || !m_device->isOnlineDev()) {
        setOperateStatus(Failed);
        kvfaces::notice(1199, false);
        return false;
    }
    if (m_SelPath.isEmpty()) {
        setOperateStatus(Failed);
        kvfaces::notice(kTextNoFileChosen, false);
        return false;
    }
    return true;
}

void DataBase::enterRunning()
{
    m_uploadGivenUp = false;
    if (m_status != Running) {
        m_status = Idle; // entering Running from any status zeroes the counters
        setOperateStatus(Running);
    }
}

// ---- backup ----

void DataBase::startBackup()
{
    if (!startChecksPass())
        return;
    auto file = std::make_unique<kvwritefolder::WholeFileWriter>(m_SelPath, kvwritefolder::Existing::Replace);
    if (!file->open()) {
        setOperateStatus(Failed);
        kvfaces::env().message(kvwritefolder::notWrittenText(file->outcome(), m_SelPath, 1303), false);
        return;
    }
    if (!ConnectFaceSig())
        return;
    enterRunning();
    m_backupFile = std::move(file);
    m_backupDigest = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
    send(QLatin1String(kGetId), 0);
}

void DataBase::OnStartBackupDB(const QJsonObject &reply)
{
    m_deviceMd5 = reply.value(QStringLiteral("MD5")).toString();
    const qint64 size = qMax<qint64>(0, qint64(reply.value(QStringLiteral("FileSize")).toDouble()));
    m_remaining = size;
    m_DataBaseSize = quint32(size);
    m_ReqPos = 0;
    BackupDataBaseByIndex();
}

void DataBase::BackupDataBaseByIndex()
{
    if (m_ReqPos >= m_DataBaseSize || m_remaining <= 0) {
        OnBackupDBFinish();
        return;
    }
    m_requestedSize = int(qMin<qint64>(m_remaining, kChunkBytes));
    m_remaining -= m_requestedSize;
    m_curPercentage = int(quint64(m_ReqPos) * 100 / m_DataBaseSize);
    emit RefreshItem();
    send(QLatin1String(kBackupId), 1,
         QJsonObject{{QStringLiteral("Pos"), qint64(m_ReqPos)}, {QStringLiteral("Size"), m_requestedSize}});
}

void DataBase::OnBackupByIndex(const QJsonObject &reply)
{
    // A refused chunk is not written: its "Data" is not the file's.
    if (firstResult(reply) != 0) {
        setOperateStatus(Failed);
        return;
    }
    const QByteArray bytes = QByteArray::fromBase64(reply.value(QStringLiteral("Data")).toString().toLatin1());
    // Each chunk is on the disk before the next is asked for: a disk that
    // fills stops the backup at the chunk it refused.
    if (!m_backupFile || !m_backupDigest || !m_backupFile->write(bytes)) {
        backupNotWritten(1207);
        return;
    }
    m_backupDigest->addData(bytes);
    m_ReqPos += quint32(bytes.size());
    BackupDataBaseByIndex();
}

void DataBase::backupNotWritten(int otherwise)
{
    const kvwritefolder::WholeFile outcome =
        m_backupFile ? m_backupFile->outcome() : kvwritefolder::WholeFile::NotWritten;
    setOperateStatus(Failed);
    kvfaces::env().message(kvwritefolder::notWrittenText(outcome, m_SelPath, otherwise), false);
}

void DataBase::OnBackupDBFinish()
{
    if (!m_backupFile || !m_backupDigest) {
        setOperateStatus(Failed);
        return;
    }
    // The digest of the bytes written; devices differ in the case of their
    // hex digits, the digest is the same. A backup that does not match
    // replaces nothing.
    const QString md5 = QString::fromLatin1(m_backupDigest->result().toHex());
    if (md5.compare(m_deviceMd5, Qt::CaseInsensitive) != 0) {
        setOperateStatus(Failed);
        return;
    }
    if (m_backupFile->commit() != kvwritefolder::WholeFile::Saved) {
        backupNotWritten(1207);
        return;
    }
    m_backupFile.reset();
    m_backupDigest.reset();
    setOperateStatus(Succeeded);
}

qint64 DataBase::CalcMD5Value(QString &md5)
{
    QFile file(m_SelPath);
    if (!file.open(QIODevice::ReadOnly)) {
        kvfaces::notice(1207, false);
        return -1;
    }
    const qint64 size = file.size();
    QCryptographicHash hash(QCryptographicHash::Md5);
    qint64 read = 0;
    while (read < size) {
        const QByteArray piece = file.read(kDigestPiece);
        if (piece.isEmpty())
            break;
        hash.addData(piece);
        read += piece.size();
    }
    md5 = QString::fromLatin1(hash.result().toHex()).toUpper();
    file.close();
    return size;
}

// ---- upload ----

void DataBase::startUpLoad()
{
    if (!startChecksPass())
        return;
    if (m_uploadFile) {
        m_uploadFile->close();
        delete m_uploadFile;
    }
    m_uploadFile = new QFile(m_SelPath);
    if (!m_uploadFile->open(QIODevice::ReadOnly)) {
        setOperateStatus(Failed);
        return;
    }
    if (!ConnectFaceSig())
        return;
    enterRunning();
    QString md5;
    const qint64 size = CalcMD5Value(md5);
    m_DataBaseSize = quint32(qMax<qint64>(0, size));
    send(QLatin1String(kStartUploadId), 2,
         QJsonObject{{QStringLiteral("FileSize"), qint64(m_DataBaseSize)}, {QStringLiteral("MD5"), md5}});
}

bool DataBase::posInFile(qint64 pos) const { return pos >= 0 && pos <= qint64(m_DataBaseSize); }

void DataBase::giveUpUpload()
{
    m_uploadGivenUp = true;
    StopImport();
}

void DataBase::OnStartUpLoadDB(const QJsonObject &reply)
{
    if (firstResult(reply) != 0) {
        giveUpUpload();
        return;
    }
    const qint64 pos = qint64(reply.value(QStringLiteral("Pos")).toArray().at(0).toDouble());
    if (!posInFile(pos)) {
        giveUpUpload();
        return;
    }
    m_FileSeek = int(pos);
    DoingImportByPos();
}

void DataBase::DoingImportByPos()
{
    if (!m_uploadFile || !m_uploadFile->seek(m_FileSeek)) {
        giveUpUpload();
        return;
    }
    const QByteArray chunk = m_uploadFile->read(kChunkBytes);
    send(QLatin1String(kImportId), 3,
         QJsonObject{{QStringLiteral("Pos"), m_FileSeek},
                     {QStringLiteral("Size"), chunk.size()},
                     {QStringLiteral("Data"), QString::fromLatin1(chunk.toBase64())}});
}

void DataBase::OnDoingImport(const QJsonObject &reply)
{
    if (numberResult(reply) != 0) {
        giveUpUpload();
        return;
    }
    const qint64 pos = qint64(reply.value(QStringLiteral("Pos")).toDouble());
    const int taken = reply.value(QStringLiteral("Size")).toInt();
    if (!posInFile(pos)) {
        giveUpUpload();
        return;
    }
    m_FileSeek = int(pos);
    if (taken == 0) {
        StopImport();
        return;
    }
    const quint32 blocks = m_DataBaseSize / 256;
    if (blocks > 0)
        m_curPercentage = int(double(quint32(pos) / 256) / double(blocks) * 100.0);
    emit RefreshItem();
    if (m_uploadFile && m_uploadFile->atEnd())
        StopImport();
    else
        DoingImportByPos();
}

void DataBase::StopImport() { send(QLatin1String(kStopId), 4); }

void DataBase::OnStopImport(const QJsonObject &reply)
{
    if (numberResult(reply) != 0 || m_uploadGivenUp) {
        setOperateStatus(Failed);
        return;
    }
    if (FaceOperateObj *face = deviceFaceOperate(m_device))
        face->getGroupInfo(m_device, QStringLiteral("FDGroup_getGroupConfig_VMS"), 99);
    setOperateStatus(Succeeded);
}

// ---- replies ----

void DataBase::OnDBOperatRespondProcess(QJsonObject resObj, int failed)
{
    if (failed != 0) {
        setOperateStatus(Failed);
        return;
    }
    const QJsonObject reply = resObj.value(QStringLiteral("data")).toObject();
    const QString msgId = reply.value(QStringLiteral("MsgId")).toString();
    const QJsonValue result = reply.value(QStringLiteral("Result"));
    const bool error = !result.isUndefined() && !result.isNull() && !result.isArray() && result.toInt() != 0;
    if (error) {
        if (m_operateModel == Upload && msgId != QLatin1String(kStopId))
            giveUpUpload();
        else
            setOperateStatus(Failed);
        return;
    }
    if (msgId == QLatin1String(kGetId))
        OnStartBackupDB(reply);
    else if (msgId == QLatin1String(kBackupId))
        OnBackupByIndex(reply);
    else if (msgId == QLatin1String(kStartUploadId))
        OnStartUpLoadDB(reply);
    else if (msgId == QLatin1String(kImportId))
        OnDoingImport(reply);
    else if (msgId == QLatin1String(kStopId))
        OnStopImport(reply);
}

void DataBase::OnSearchFail() { setOperateStatus(Failed); }
