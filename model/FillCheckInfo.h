#pragma once
// One manual check-in correction of a person (a row of TAttendanceFillCheck):
// over a span of time the person was in the chosen kind of absence or
// attendance. Heap records handed around by pointer; their creator deletes them.
#include <QString>

struct FillCheckInfo {
    int id = 0;       // "ID", set when the row is stored or read
    int personId = 0; // "personID", the person's row id
    QString mainType; // "MainType", the chosen main type's name
    QString subType;  // "SubType"
    QString startTime; // "StartTime", "yyyy-MM-dd hh:mm:ss"
    QString endTime;   // "EndTime", "yyyy-MM-dd hh:mm:ss"
    QString remark;    // "Remark"
    int checkState = 0; // the row's box in the fill-check list, 0 or 2
};
