#pragma once
// One holiday of the attendance rules: kept by the rules store, drawn by the
// holiday calendar.
#include <QDate>
#include <QString>

struct Holiday_data_ {
    QString Holiday;       // its name
    int Days = 0;          // length in days, counted from Date
    int Holiday_type = 0;  // 1 a fixed date, 2 a weekday of a week of a month; 0 no holiday
    int Grade = 0;         // the overtime level of work on this holiday; 0 none
    QDate Date;            // its first day (Gregorian)
    bool Annual_cycle = false;
};
