#pragma once
// The client's alarm type numbers and the texts each type shows.
#include "AlarmCache.h"

// What one alarm type shows: its display class and UI text ids (0: no text).
struct KvAlarmTypeInfo {
    int displayClass = 0;
    int typeText = 0;
    int detailText = 0;
    int beginText = 0;
    int endText = 0;
};

namespace kvalarmtypes {
constexpr int kNoText = 0;
constexpr int kNoSubType = -1;
// Display classes the alarm list filters on.
constexpr int kClassIntelligent = ALARM_INTELLIGENT;
constexpr int kClassThermal = ALARM_THERMAL;

// The row of the type table; types outside 0 to 57 show nothing and are their own class.
KvAlarmTypeInfo info(int type);
// Alarm-log sub type of a channel alarm type, kNoSubType for types that log nothing.
int logSubType(int type);
// Alarm-log content code of a channel alarm type: the sub type, but for video
// loss (type 2), which keeps a content text of its own.
int logContent(int type);
} // namespace kvalarmtypes
