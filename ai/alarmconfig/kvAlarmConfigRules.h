#pragma once
// The data side of the AI alarm page: the function table, request paths and
// bodies, the stores filled from Range and Get replies, the Set bodies built
// from them, the success rules of Set replies, channel display names,
// duration texts and the channel bitmasks of face group policies. No widget
// here: the page and its tests share these rules.
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

class DeviceIteminfo;

namespace kvalarmcfg {

// AI function indexes of the page.
enum Function {
    FaceGroups = 0,
    FaceAttribute = 1,
    HumanVehicle = 2,
    Perimeter = 3,
    LineCrossing = 4,
    CrossCounting = 5,
    FaceAttendance = 6,
    CD = 7,
    QD = 8,
    LPD = 9,
    RSD = 10,
    FunctionCount = 11
};

// Message types of the page's own requests (replies come back with them).
constexpr int kTypeFirst = 9;
constexpr int kTypeLast = 40;
constexpr int kTypeAttendanceRange = 24;
constexpr int kTypeAttendanceGet = 25;
constexpr int kTypeAttendanceSet = 26;
constexpr int kTypeGroupGet = 27;
constexpr int kTypeGroupSet = 28;
constexpr int kQueueEnd = -1;
constexpr int kRequestTimeoutSec = 20;
constexpr int kWaitSeconds = 90;

// Ability a function button tests before it asks the device.
enum class Ability { None, FaceAttribute, PidLcd, CrossCount, FaceAttendance };

struct FunctionInfo {
    int index;
    const char *buttonName;
    int caption;       // text id
    const char *pageId; // id in the device's "Alarm" menu
    Ability ability;
    int firstType;     // the request a click sends
    int stackPage;     // 0 groups, 1 shared linkage page, 2 attendance
};
const FunctionInfo &functionInfo(int index);
// The function of a page id of the "Alarm" menu; -1 for an unknown id.
int functionOfPage(const QString &pageId);
bool hasAbility(const DeviceIteminfo &dev, Ability ability);

// Linkage functions (shared page): Range, Get and Set types; -1 when the
// index has no linkage page.
int linkageRangeType(int function);
int linkageSetType(int function);
// The linkage function of a Range, Get or Set type, and which of the three
// (0 Range, 1 Get, 2 Set); -1 for other types.
int linkageFunctionOfType(int type);
int linkageStepOfType(int type);
bool isLinkageFunction(int function);

QString requestPath(int type);
// Range and Get bodies; Set bodies are built from the stores.
QJsonObject queryBody(int type);

// ---- texts ---------------------------------------------------------------
// Device channel key -> shown name ("CH" -> text 1051) and back.
QString displayChannel(const QString &key);
QString deviceChannel(const QString &display);
// Alarm output names: "CH" -> text 1051, else "Local" -> text 1520; and back.
QString displayOutput(const QString &name);
QString deviceOutput(const QString &shown);
// The shown text of a duration option ("0" or not a number: text 995).
QString durationText(const QString &option);

// ---- linkage stores ------------------------------------------------------
using RangeStore = QMap<QString, QMap<QString, QJsonObject>>;
using ValueStore = QMap<QString, QMap<QString, QVariant>>;

// Linkage keys by kind.
bool isDurationKey(const QString &key);
bool isSwitchKey(const QString &key);
extern const char *const kSwitchKeys[8];

void readRange(RangeStore &store, const QJsonObject &reply);
void readValues(ValueStore &store, const QJsonObject &reply);
// The Set body of a linkage function: every stored channel under its device key.
QJsonObject linkageSetBody(const ValueStore &store);
// The option strings of a range object ("items", or "items"/"items" for the list keys).
QStringList rangeItems(const QJsonObject &range, bool nested);

// ---- face attendance -----------------------------------------------------
using AttendanceRange = QMap<QString, QJsonObject>;
using AttendanceValues = QMap<QString, QVariant>;
void readAttendanceRange(AttendanceRange &store, const QJsonObject &reply);
void readAttendanceValues(AttendanceValues &store, const QJsonObject &reply);
QJsonObject attendanceSetBody(const AttendanceValues &store);
// Weekday codes, Monday first, and their label text ids.
extern const char *const kWeekdayCodes[7];
extern const int kWeekdayTexts[7];
// The code of a weekday label; "Sun." for any other text.
QString weekdayCode(const QString &label);
// The label of a weekday code; Sunday's for any other text.
QString weekdayLabel(const QString &code);
QStringList texts(const QJsonArray &array);

// ---- face groups ---------------------------------------------------------
using GroupRow = QMap<QString, QVariant>;
using GroupMap = QMap<int, GroupRow>;
void readGroups(GroupMap &map, const QJsonObject &reply);
// The group table's height for n groups in a body of areaHeight pixels:
// 40 per row and 32 for the header, at most the body less 20; 0 for no groups.
int groupTableHeight(int groups, int areaHeight);
// The Modify body: "AlarmOut" goes back as the object the Get reply gave.
QJsonObject groupSetBody(const GroupMap &rows);

// ---- replies -------------------------------------------------------------
// A reply that carries nothing from the device: the HTTP client adds its
// own "currentIndex", "htt_status" and "x-download-token" to every JSON answer.
bool emptyReply(const QJsonObject &reply);
// A linkage or attendance Set reply: "result" is exactly "success".
bool setSucceeded(const QJsonObject &reply);
// A group Modify reply: every "Result" element is 0 (absent or empty array:
// success); a single number counts as one element.
bool groupSetSucceeded(const QJsonObject &reply);

// ---- face group policy channels -------------------------------------------
// Channel n is the name at position n - 1 of the list of all channel names
// (not a number read from the name: a translated channel word may hold
// digits of its own).
// The names whose channel bit is set in the bitmask array.
QStringList channelsWithBits(const QStringList &names, const QJsonArray &bits);
// bits with the channels of the selected names set and those of the others
// cleared; a missing element reads 0 and grows the array when set.
QJsonArray applyChannelBits(const QJsonArray &bits, const QStringList &names, const QStringList &selected);
// The alarm output names of a group's "AlarmOut" object.
QStringList triggerList(const QJsonObject &alarmOut);

} // namespace kvalarmcfg
