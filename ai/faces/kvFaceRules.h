#pragma once
// The rules of the face library pages that need no window: request bodies,
// reply codes, the CSV face list, picture file names, paced batches and the
// channel alarm bytes. Everything here is plain data in, plain data out.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kvfaces {

constexpr int kPageSize = 28;
constexpr int kBatchSize = 28;
constexpr int kRequestTimeoutSec = 20;
constexpr int kBatchTimeoutSec = 60;
constexpr int kWaitSec = 35;
constexpr int kMessageMs = 3000;
constexpr int kCsvFields = 13;
// Group ids and names the group lists leave out.
constexpr qint64 kHiddenGroupId = 4;

// Message types of the group editor's plain requests (replies come back on
// the device's group-change signal) and of the AI envelopes.
enum MsgType {
    MsgSearchFaces = 80,
    MsgGetByIndex = 81,
    MsgGetById = 82,
    MsgRemoveFace = 83,
    MsgMoveFace = 84,
    MsgDeleteOnDevices = 106,
    MsgAddFaceDialog = 107,
    MsgGroupEditor = 108,
};

// Text ids.
enum Text {
    TextNoDevice = 474,
    TextNoDeviceObject = 621,
    TextNoSnapshot = 610,
    TextSearchFailed = 1385,
    TextTimedOut = 1387,
    TextBadPage = 192,
    TextNoFaceSelected = 1200,
    TextNoGroups = 1203,
    TextNoPicture = 1204,
    TextNameAgeMissing = 1205,
    TextChooseOnePicture = 1170,
    TextChooseAtLeastOnePicture = 4021, // pickers that take several pictures
    TextGroupCreateFailed = 1173,
    TextDeleteFailed = 1417,
    TextMoveFailed = 1418,
    TextFaceReqFailed = 226,
    TextAddSucceeded = 222,
    TextAddDuplicate = 2290,
    TextAddFull = 1420,
    TextAddBadPicture = 3096,
    TextDeleting = 1696,
    TextDeleted = 1307,
    TextDeleteRowFailed = 1306,
    TextSaved = 1695,
    TextTemplateCopied = 2286,
    TextTemplateFailed = 2287,
};

// Status texts of the apply-to-devices rows that have no text id.
QString statusUnsupported();       // the add and edit forms
QString statusDeleteUnsupported(); // the delete dialog
QString statusAdding();
QString statusEditing();
QString statusAddFailed();
QString statusEditFailed();

QString addFaceMsgId(bool editor);
QString addGroupMsgId(bool editor);
QString extraFacesMsgId(bool editor);
QString deleteOnDevicesMsgId();

// Plain requests of the group editor ("version" "1.0").
QJsonObject searchGroupRequest(qint64 groupId);
// The ids of page `page` of a group of `total` faces.
QJsonObject pageIdsRequest(int page, int total);
QJsonObject facesByIdRequest(const QList<qint64> &ids);
QJsonObject removeFaceRequest(const QJsonObject &face);
QJsonObject moveFaceRequest(const QJsonObject &face, qint64 groupId);
// AI envelopes.
QJsonObject extraFacesRequest(const QJsonValue &faceId, bool editor);
QJsonObject addGroupRequest(const QString &name, bool editor);
QJsonObject faceRequest(const QJsonObject &record, bool modify, bool editor);
QJsonObject deleteOnDevicesRequest(const QList<QJsonObject> &faces);
// The add request of the imports: every face in one "AI_addFaces".
QJsonObject importRequest(const QJsonArray &faces);

// Number of pages of a group, ceil(total / 28).
int pageCount(int total);
// "/n", "/1" for no page.
QString pageLabel(int pages);

// The first element of "data"/"Result" of a delete, face or move reply; a
// reply without a usable number there is no success (returns fallback).
int firstResult(const QJsonObject &data, int fallback);
// All elements of "Result" are 0 and there is at least one.
bool allResultsZero(const QJsonObject &data);
// A group reply's outcome: first element of "Result" 0.
bool groupCreated(const QJsonObject &data);
// The message (text id) and its style of an editor face reply: success
// only for code 0.
struct ResultNotice {
    int textId;
    bool success;
};
ResultNotice addResultNotice(int code);

// The first matching group id by exact name in ascending id, leaving out
// "Stranger" and group 4; -1 when none.
qint64 groupIdByName(const QMap<qint64, QJsonObject> &groups, const QString &name);
// Group names offered by the group lists, ascending id.
QStringList listedGroupNames(const QMap<qint64, QJsonObject> &groups);
bool isListedGroup(qint64 id, const QJsonObject &group);
QString groupName(const QMap<qint64, QJsonObject> &groups, qint64 id);

// The picture of a snapped face: "FaceImage", or "Image1" when
// "bFaceImage" is present and false.
QString snapshotPicture(const QJsonObject &snap);

// The default voice prompts of an imported face.
QJsonObject bulkAddInit();

// A picture path by its suffix (png, jpg, jpeg, bmp; any case).
bool isPicturePath(const QString &path);
// A file the imports may send: a picture suffix and bytes that read as a
// picture. Fills bytes when given.
bool readPictureFile(const QString &path, QByteArray *bytes);

// The CSV face list: GB2312 text, the header line kept as row 0.
QList<QStringList> readCsvRows(const QString &path);
QStringList splitCsvLine(const QString &line);
// Rows 1.. of 13 fields as faces of the group; a picture is taken beside the
// CSV file, or at field 3 itself when that names an existing file, and only
// when it is a picture file.
QJsonArray csvFaces(const QList<QStringList> &rows, const QString &csvPath, qint64 groupId);

// Name, age and sex of a picture's file name ("Tom!@30!@1!@.png"); false
// when the name carries none of them. Set fields go into face.
bool applyFileNameRule(const QString &path, QJsonObject &face);
// The face of one picture of a folder import; false when the file is gone.
bool folderFace(const QString &path, qint64 groupId, QJsonObject &face);
// Picture files of a folder (sorted by name; suffixes in any case).
QStringList folderPictures(const QString &folder);
// Takes the next batch (at most 28 paths) off the pending list.
QStringList takeBatch(QStringList &pending);

// Additional images of a reply: at most "Count" entries, never more than the
// array holds: a larger "Count" would fill the list with empty pictures (a
// huge one without end) that stand for nothing on the device.
QList<QJsonObject> extraFaces(const QJsonObject &data);

// Channel alarm bytes: names of the channels whose bits are set.
QList<int> alarmChannels(const QJsonArray &bytes);
// Writes the selector's bytes over the first ceil(n / 8) elements.
QJsonArray mergeAlarmBytes(const QJsonArray &current, const QList<quint8> &selected, int channelCount);
// The face's array, emptied when it equals the group's over its length.
QJsonArray foldIntoGroup(const QJsonArray &face, const QJsonArray &group);

// A short form of a reply for the debug log: message type and size. The
// faces it carries hold persons' ID codes, which would stand in the log in
// the clear.
QString replySummary(int msgType, const QJsonObject &reply);

} // namespace kvfaces
