#include "KvAlarmTypes.h"

#include <QHash>

namespace kvalarmtypes {

namespace {
// The type column of every intelligent alarm (the alarm-sound text of the
// settings names its sound, not the type).
constexpr int kTypeIntelligent = 3344;
} // namespace

KvAlarmTypeInfo info(int type)
{
    // {class, type text, detail text, begin text, end text}
    static const QHash<int, KvAlarmTypeInfo> table = {
        {ALARM_MOTION, {ALARM_MOTION, 145, 145, 144, 146}},
        {ALARM_IO, {ALARM_IO, 2060, 2060, 114, 115}},
        {ALARM_VIDEO_LOSS, {ALARM_VIDEO_LOSS, 304, 305, 305, 307}},
        {ALARM_HDD, {ALARM_HDD, 102, 102, 102, 102}},
        {ALARM_INTELLIGENT, {kClassIntelligent, kTypeIntelligent, 183, kNoText, kNoText}},
        {ALARM_PID, {kClassIntelligent, kTypeIntelligent, 183, 185, 184}},
        {ALARM_LCD, {kClassIntelligent, kTypeIntelligent, 119, 121, 120}},
        {ALARM_SOD, {kClassIntelligent, kTypeIntelligent, 247, 249, 248}},
        {ALARM_PIR, {ALARM_PIR, 187, 187, 189, 188}},
        {ALARM_VIDEO_TAMPER, {ALARM_VIDEO_TAMPER, 304, 306, 1131, 1132}},
        {ALARM_PD, {kClassIntelligent, kTypeIntelligent, 176, 178, 177}},
        {ALARM_FD, {kClassIntelligent, kTypeIntelligent, 83, 85, 84}},
        {ALARM_CC, {kClassIntelligent, kTypeIntelligent, 33, 35, 34}},
        {ALARM_CHMODE, {ALARM_CHMODE, 293, 293, 295, 294}},
        {ALARM_SOUND_DETECT, {kClassIntelligent, kTypeIntelligent, 254, 256, 255}},
        {ALARM_DEVICE_LOG, {ALARM_DEVICE_LOG, 60, 60, kNoText, kNoText}},
        {ALARM_PERSON, {ALARM_PERSON, 1314, 1314, 1331, 1332}},
        {ALARM_OFFLINE, {ALARM_OFFLINE, 1720, 1720, 1720, kNoText}},
        {ALARM_PVD, {kClassIntelligent, kTypeIntelligent, 2026, 1819, 1818}},
        {ALARM_CD, {kClassIntelligent, kTypeIntelligent, 2022, 1811, 1810}},
        {ALARM_QD, {kClassIntelligent, kTypeIntelligent, 2023, 1813, 1812}},
        {ALARM_LPD, {kClassIntelligent, kTypeIntelligent, 2024, 1815, 1814}},
        {ALARM_RSD, {kClassIntelligent, kTypeIntelligent, 2025, 1817, 1816}},
        {ALARM_AD, {kClassIntelligent, kTypeIntelligent, 1809, 1821, 1820}},
        {ALARM_PLATE, {kClassIntelligent, 2222, 2222, 2222, 2222}},
        {ALARM_FACE, {kClassIntelligent, 918, 918, 918, 918}},
        {ALARM_TF, {kClassIntelligent, kTypeIntelligent, 2496, 2487, 2488}},
        {ALARM_TP, {kClassIntelligent, kTypeIntelligent, 2497, 2489, 2490}},
        {ALARM_TL, {kClassIntelligent, kTypeIntelligent, 2498, 2491, 2492}},
        {ALARM_TM, {kClassIntelligent, kTypeIntelligent, 2499, 2493, 2494}},
        {ALARM_INTRUSION, {kClassIntelligent, kTypeIntelligent, 2630, 2723, 2724}},
        {ALARM_REGION_ENTRANCE, {kClassIntelligent, kTypeIntelligent, 2631, 2725, 2726}},
        {ALARM_REGION_EXITING, {kClassIntelligent, kTypeIntelligent, 2632, 2727, 2728}},
        {ALARM_FIRE, {kClassThermal, 2675, 2675, 2676, 2677}},
        {ALARM_TEMPERATURE, {kClassThermal, 2678, 2678, 2679, 2680}},
        {ALARM_THERMAL, {kClassThermal, kNoText, kNoText, kNoText, kNoText}},
    };
    const auto it = table.constFind(type);
    if (it != table.constEnd())
        return *it;
    KvAlarmTypeInfo own;
    own.displayClass = type;
    return own;
}

int logSubType(int type)
{
    static const QHash<int, int> subTypes = {
        {0, 3},   {1, 5},   {2, 4},   {5, 8},   {6, 9},   {7, 10},  {8, 11},  {9, 4},   {10, 12},
        {11, 13}, {12, 14}, {13, 7},  {14, 6},  {16, 21}, {17, 44}, {18, 15}, {19, 16}, {20, 17},
        {21, 18}, {22, 19}, {23, 20}, {25, 49}, {26, 50}, {27, 51}, {28, 52}, {29, 53}, {30, 54},
        {31, 55}, {32, 56}, {33, 57}, {34, 58}, {35, 59}, {36, 45}, {37, 46}, {38, 47}, {39, 48},
        {42, 22}, {43, 69}, {44, 70}, {45, 71}, {46, 72}, {47, 73}, {49, 60}, {50, 61}, {51, 62},
        {52, 63}, {53, 64}, {54, 65}, {55, 66}, {56, 67}, {57, 68},
    };
    return subTypes.value(type, kNoSubType);
}

int logContent(int type)
{
    constexpr int kVideoLoss = 2;
    return type == kVideoLoss ? kVideoLoss : logSubType(type);
}

} // namespace kvalarmtypes
