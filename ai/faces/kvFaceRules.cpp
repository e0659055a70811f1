#include "kvFaceRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QBuffer>
#include <QJsonDocument>
#include <QTextCodec>
#include <QTextStream>

namespace kvfaces {
namespace {

const char *const kVersion = "1.0";

QJsonObject plain(const QJsonObject &data)
{
    return QJsonObject{{QStringLiteral("data"), data}, {QStringLiteral("version"), QLatin1String(kVersion)}};
}

QJsonObject envelope(const char *msgType, QJsonObject data, const QString &msgId)
{
    data.insert(QStringLiteral("MsgId"), msgId);
    return QJsonObject{{QStringLiteral("msgType"), QLatin1String(msgType)}, {QStringLiteral("data"), data}};
}

QString prefix(bool editor)
{
    return editor ? QStringLiteral("FaceConfigImage") : QStringLiteral("FaceConfigAddFaceDialog");
}

const QStringList &pictureSuffixes()
{
    static const QStringList s{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                               QStringLiteral("bmp")};
    return s;
}

QByteArray readWhole(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

QString statusUnsupported() { return QStringLiteral("Device unsupport"); }
QString statusDeleteUnsupported() { return QStringLiteral("Device not supported"); }
QString statusAdding() { return QStringLiteral("Adding face"); }
QString statusEditing() { return QStringLiteral("Editing face"); }
QString statusAddFailed() { return QStringLiteral("Failed to add"); }
QString statusEditFailed() { return QStringLiteral("Failed to Edit"); }

QString addFaceMsgId(bool editor) { return prefix(editor) + QStringLiteral("_modifyFaces_VMS"); }
QString addGroupMsgId(bool editor) { return prefix(editor) + QStringLiteral("_addGroup_VMS"); }
QString extraFacesMsgId(bool editor) { return prefix(editor) + QStringLiteral("_getExtraFaces_VMS"); }
QString deleteOnDevicesMsgId() { return QStringLiteral("FaceConfigDeviceDialog_Config_VMS"); }

QJsonObject searchGroupRequest(qint64 groupId)
{
    return plain({{QStringLiteral("FaceInfo"), QJsonArray{QJsonObject{{QStringLiteral("GrpId"), groupId}}}}});
}

QJsonObject pageIdsRequest(int page, int total)
{
    const int start = page * kPageSize;
    const int count = start + kPageSize < total ? kPageSize : total - start;
    return plain({{QStringLiteral("Count"), count},
                  {QStringLiteral("StartIndex"), start},
                  {QStringLiteral("SimpleInfo"), 1},
                  {QStringLiteral("WithImage"), 0},
                  {QStringLiteral("WithFeature"), 0}});
}

QJsonObject facesByIdRequest(const QList<qint64> &ids)
{
    QJsonArray list;
    for (qint64 id : ids)
        list.append(id);
    return plain({{QStringLiteral("FacesId"), list},
                  {QStringLiteral("SimpleInfo"), 0},
                  {QStringLiteral("WithImage"), 1},
                  {QStringLiteral("WithFeature"), 1}});
}

QJsonObject removeFaceRequest(const QJsonObject &face)
{
    return plain({{QStringLiteral("FaceInfo"), QJsonArray{face}}, {QStringLiteral("Count"), 1}});
}

QJsonObject moveFaceRequest(const QJsonObject &face, qint64 groupId)
{
    return plain({{QStringLiteral("Count"), 1}, {QStringLiteral("FaceInfo"), QJsonArray{face}},
                  {QStringLiteral("Group"), groupId}});
}

QJsonObject extraFacesRequest(const QJsonValue &faceId, bool editor)
{
    return envelope("AI_getExtraFaces",
                    {{QStringLiteral("FaceId"), faceId}, {QStringLiteral("WithImage"), 1},
                     {QStringLiteral("WithFeature"), 0}},
                    extraFacesMsgId(editor));
}

QJsonObject addGroupRequest(const QString &name, bool editor)
{
    const QJsonObject group{{QStringLiteral("Name"), name}, {QStringLiteral("DetectType"), 0},
                            {QStringLiteral("Id"), -1}};
    return envelope("AI_addGroup", {{QStringLiteral("Group"), QJsonArray{group}}}, addGroupMsgId(editor));
}

QJsonObject faceRequest(const QJsonObject &record, bool modify, bool editor)
{
    return envelope(modify ? "AI_modifyFaces" : "AI_addFaces", {{QStringLiteral("FaceInfo"), QJsonArray{record}}},
                    addFaceMsgId(editor));
}

QJsonObject deleteOnDevicesRequest(const QList<QJsonObject> &faces)
{
    QJsonArray list;
    for (const QJsonObject &f : faces)
        list.append(f);
    return envelope("AI_deleteFaces", {{QStringLiteral("Count"), list.size()}, {QStringLiteral("FaceInfo"), list}},
                    deleteOnDevicesMsgId());
}

QJsonObject importRequest(const QJsonArray &faces)
{
    return envelope("AI_addFaces", {{QStringLiteral("FaceInfo"), faces}}, addFaceMsgId(true));
}

int pageCount(int total) { return total <= 0 ? 0 : (total + kPageSize - 1) / kPageSize; }

QString pageLabel(int pages) { return QStringLiteral("/%1").arg(pages > 0 ? pages : 1); }

int firstResult(const QJsonObject &data, int fallback)
{
    const QJsonValue result = data.value(QStringLiteral("Result"));
    const QJsonValue first = result.isArray() ? result.toArray().first() : result;
    return first.isDouble() ? first.toInt() : fallback;
}

bool allResultsZero(const QJsonObject &data)
{
    const QJsonArray result = data.value(QStringLiteral("Result")).toArray();
    if (result.isEmpty())
        return false;
    for (const QJsonValue &v : result)
        if (!v.isDouble() || v.toInt() != 0)
            return false;
    return true;
}

bool groupCreated(const QJsonObject &data) { return firstResult(data, -1) == 0; }

ResultNotice addResultNotice(int code)
{
    switch (code) {
    case 0: return {TextAddSucceeded, true};
    case -3:
    case -14: return {TextAddDuplicate, false};
    case -12: return {TextAddFull, false};
    case -26: return {TextAddBadPicture, false};
    default: return {TextFaceReqFailed, false};
    }
}

bool isListedGroup(qint64 id, const QJsonObject &group)
{
    return id != kHiddenGroupId && group.value(QStringLiteral("Name")).toString() != QLatin1String("Stranger");
}

qint64 groupIdByName(const QMap<qint64, QJsonObject> &groups, const QString &name)
{
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (isListedGroup(it.key(), it.value()) && it.value().value(QStringLiteral("Name")).toString() == name)
            return it.key();
    return -1;
}

QStringList listedGroupNames(const QMap<qint64, QJsonObject> &groups)
{
    QStringList names;
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (isListedGroup(it.key(), it.value()))
            names << it.value().value(QStringLiteral("Name")).toString();
    return names;
}

QString groupName(const QMap<qint64, QJsonObject> &groups, qint64 id)
{
    return groups.contains(id) ? groups.value(id).value(QStringLiteral("Name")).toString() : QString();
}

QString snapshotPicture(const QJsonObject &snap)
{
    const bool inImage1 = snap.contains(QStringLiteral("bFaceImage")) && !snap.value(QStringLiteral("bFaceImage")).toBool();
    return snap.value(inImage1 ? QStringLiteral("Image1") : QStringLiteral("FaceImage")).toString();
}

QJsonObject bulkAddInit()
{
    QJsonArray periods;
    QJsonArray channels;
    const QJsonObject slot{{QStringLiteral("StartHour"), 0},  {QStringLiteral("StartMinute"), 0},
                           {QStringLiteral("StartSecond"), 0}, {QStringLiteral("EndHour"), 23},
                           {QStringLiteral("EndMinute"), 59}, {QStringLiteral("EndSecond"), 59}};
    for (int i = 0; i < 12; ++i) {
        periods.append(slot);
        channels.append(255);
    }
    return {{QStringLiteral("VoicePromptsTm"), periods},
            {QStringLiteral("VoicePromptsChn"), channels},
            {QStringLiteral("VoicePromptsSel"), QJsonArray{1, 0, 0, 0}}};
}

bool isPicturePath(const QString &path)
{
    return pictureSuffixes().contains(QFileInfo(path).suffix().toLower());
}

bool readPictureFile(const QString &path, QByteArray *bytes)
{
    if (!isPicturePath(path) || !QFileInfo(path).isFile())
        return false;
    QByteArray data = readWhole(path);
    QBuffer buffer(&data);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        return false;
    if (bytes)
        *bytes = data;
    return true;
}

QStringList splitCsvLine(const QString &line)
{
    const QStringList pieces = line.split(QLatin1Char('"'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return {};
    if (pieces.size() < 2)
        return pieces.first().split(QLatin1Char(','));
    QStringList row = pieces.first().split(QLatin1Char(','));
    if (!row.isEmpty() && row.last().isEmpty())
        row.removeLast();
    row << pieces.last();
    return row;
}

QList<QStringList> readCsvRows(const QString &path)
{
    QList<QStringList> rows;
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    QTextStream in(&f);
    in.setCodec(QTextCodec::codecForName("GB2312"));
    bool header = true;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        rows << (header ? line.split(QLatin1Char(',')) : splitCsvLine(line));
        header = false;
    }
    return rows;
}

QJsonArray csvFaces(const QList<QStringList> &rows, const QString &csvPath, qint64 groupId)
{
    QJsonArray faces;
    if (rows.size() < 2)
        return faces;
    QString folder = QFileInfo(csvPath).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QJsonObject prompts = bulkAddInit();
    for (int r = 1; r < rows.size(); ++r) {
        const QStringList &f = rows.at(r);
        if (f.size() != kCsvFields)
            continue;
        const QString picture = QFileInfo(f.at(3)).isFile() ? f.at(3) : folder + f.at(3);
        QByteArray bytes;
        // Only picture files leave for the device: a row naming any other
        // file (a key, a configuration file) is skipped.
        if (!readPictureFile(picture, &bytes))
            continue;
        QJsonObject face = prompts;
        face.insert(QStringLiteral("Name"), f.at(0));
        face.insert(QStringLiteral("Sex"), f.at(1) == QLatin1String("male") ? 0 : 1);
        face.insert(QStringLiteral("Age"), f.at(2).toInt());
        face.insert(QStringLiteral("Country"), f.at(4));
        face.insert(QStringLiteral("Nation"), f.at(5));
        face.insert(QStringLiteral("NativePlace"), f.at(6));
        face.insert(QStringLiteral("IdCode"), f.at(7));
        face.insert(QStringLiteral("Job"), f.at(8));
        face.insert(QStringLiteral("Phone"), f.at(9));
        face.insert(QStringLiteral("Email"), f.at(10));
        face.insert(QStringLiteral("Domicile"), f.at(11));
        face.insert(QStringLiteral("Remark"), f.at(12));
        face.insert(QStringLiteral("GrpId"), groupId);
        face.insert(QStringLiteral("Image1"), QString::fromLatin1(bytes.toBase64()));
        faces.append(face);
    }
    return faces;
}

bool applyFileNameRule(const QString &path, QJsonObject &face)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    const QString fileName = path.mid(slash + 1);
    const QString base = fileName.left(qMax(0, fileName.size() - 4));
    if (!base.contains(QLatin1String("!@"))) {
        face.insert(QStringLiteral("Name"), base);
        face.insert(QStringLiteral("Age"), 0);
        face.insert(QStringLiteral("Sex"), 0);
        return true;
    }
    const QStringList parts = base.split(QStringLiteral("!@"));
    if (parts.size() < 3)
        return false;
    face.insert(QStringLiteral("Name"), parts.at(0));
    face.insert(QStringLiteral("Age"), parts.at(1).toInt());
    face.insert(QStringLiteral("Sex"), parts.at(2).toInt());
    return true;
}

bool folderFace(const QString &path, qint64 groupId, QJsonObject &face)
{
    if (!QFileInfo::exists(path))
        return false;
    face = bulkAddInit();
    face.insert(QStringLiteral("Image1"), QString::fromLatin1(readWhole(path).toBase64()));
    face.insert(QStringLiteral("GrpId"), groupId);
    applyFileNameRule(path, face);
    return true;
}

QStringList folderPictures(const QString &folder)
{
    QDir dir(folder);
    QStringList out;
    const QStringList names =
        dir.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                       QStringLiteral("*.bmp")},
                      QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
    for (const QString &name : names)
        out << folder + QLatin1Char('/') + name;
    return out;
}

QStringList takeBatch(QStringList &pending)
{
    const QStringList batch = pending.mid(0, kBatchSize);
    pending = pending.mid(batch.size());
    return batch;
}

QList<QJsonObject> extraFaces(const QJsonObject &data)
{
    const QJsonArray list = data.value(QStringLiteral("ExtFaceInfo")).toArray();
    const int count = qBound(0, data.value(QStringLiteral("Count")).toInt(), list.size());
    QList<QJsonObject> out;
    for (int i = 0; i < count; ++i)
        out << list.at(i).toObject();
    return out;
}

QList<int> alarmChannels(const QJsonArray &bytes)
{
    QList<int> out;
    for (int i = 0; i < bytes.size(); ++i) {
        const int v = bytes.at(i).toInt();
        for (int k = 0; k < 8; ++k)
            if (v & (1 << k))
                out << 8 * i + k;
    }
    return out;
}

QJsonArray mergeAlarmBytes(const QJsonArray &current, const QList<quint8> &selected, int channelCount)
{
    QJsonArray out = current;
    const int n = (channelCount + 7) / 8;
    for (int j = 0; j < n; ++j) {
        const int value = j < selected.size() ? selected.at(j) : 0;
        if (j < out.size())
            out[j] = value;
        else
            out.append(value);
    }
    return out;
}

QJsonArray foldIntoGroup(const QJsonArray &face, const QJsonArray &group)
{
    for (int i = 0; i < face.size(); ++i)
        if (i >= group.size() || face.at(i).toInt() != group.at(i).toInt())
            return face;
    return QJsonArray();
}

QString replySummary(int msgType, const QJsonObject &reply)
{
    return QStringLiteral("reply type %1, %2 bytes")
        .arg(msgType)
        .arg(QJsonDocument(reply).toJson(QJsonDocument::Compact).size());
}

} // namespace kvfaces
