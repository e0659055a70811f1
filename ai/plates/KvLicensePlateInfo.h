#pragma once
// One entry of a device's licence-plate database, also the carrier of a face
// entry's voice prompt arrays: plate number and colour, vehicle and owner
// details, alarm channels and voice prompts, with the JSON form the devices'
// "PlateInfo" arrays use.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class DeviceIteminfo;

struct _LICENSEPLATEINFO {
    DeviceIteminfo *pDevice = nullptr; // not owned
    int nCheckState = 0;               // Qt check state of the table row
    int nImportStatus = 0;             // 0 not imported, 1 importing, 2 failed, 3 imported
    QString strPlate;                  // also the entry's identity on the device ("Id")
    int nColor = 0;
    QString strCarBrand;
    QString strCarType;
    QString strOwner;
    int nSex = 0;
    QString strIdCode;
    QString strPhone;
    QString strDomicile; // shown and edited under the occupation label
    QString strJob;      // shown and edited under the residence label
    QString strRemark;
    QJsonArray EnableChnAlarm;  // byte i: alarm switches of channels 8i..8i+7
    QJsonArray VoicePromptsChn; // per time row: 255 none, else the row index
    QJsonArray VoicePromptsSel; // four 32-bit output masks (bit 0 "Local")
    QJsonArray VoicePromptsTm;  // per time row: the six time members
};

namespace kvplate {

constexpr int kColorCount = 6;
constexpr int kSexCount = 2;
constexpr int kVoiceRows = 12;
constexpr int kNoVoice = 255;
constexpr int kOutputWords = 4;
// How long an outcome message stays.
constexpr int kMessageMs = 3000;

// The fixed English names of tables, detail panels and CSV files.
QString colorName(int code);
QString sexName(int code);
// String ids of the edit dialog's colour and gender entries, in code order.
QList<int> colorStringIds();
QList<int> sexStringIds();

// Reads one "PlateInfo" object; missing or mistyped values give the initial
// ones. The device stays null.
_LICENSEPLATEINFO fromJson(const QJsonObject &o);
// Writes every key, the alarm channels under both alarm keys.
QJsonObject toJson(const _LICENSEPLATEINFO &info, qint64 groupId);

// Zero-based channel indexes switched on by an alarm channel array.
QList<int> alarmChannels(const QJsonArray &bytes);
// Overall output bits k (0 "Local", k >= 1 IP channel k-1) of the masks.
QList<int> outputBits(const QJsonArray &masks);

// The voice prompt template.
QJsonObject wholeDayTime();
QJsonArray templateTimes();
QJsonArray templateChannels();
QJsonArray templateOutputs();
// Gives the entry the template when its time array is empty (the output
// array only when that is empty too); true when it did.
bool applyVoiceTemplate(_LICENSEPLATEINFO &info);

} // namespace kvplate
