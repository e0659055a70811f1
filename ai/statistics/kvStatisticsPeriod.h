#pragma once
// The report period and the value axis that every statistics page uses.
#include <QDateTime>
#include <QStringList>

class QwtPlot;

namespace kvstats {

// Report kinds of getTime.
enum ReportKind { ReportDay = 0, ReportWeek = 1, ReportMonth = 2, ReportQuarter = 3, ReportYear = 4 };

// Sets start and end to the period of the kind that holds base and appends
// the period's axis labels to labels (the caller empties it first). An
// unknown kind is a day.
void getTime(int kind, const QDateTime &base, QDateTime &start, QDateTime &end, QStringList &labels);

// The top of the value axis and its number of divisions for the largest
// value; top and divisions come in as 0 from the callers.
void computeOrdinate(int largest, int &top, int &divisions);

// The value axis the pages draw: from 0 to top in divisions steps of step;
// never 0 (a chart without values gets 1, 1, 1).
struct ValueAxis {
    int top = 1;
    int divisions = 1;
    int step = 1;
};
ValueAxis valueAxis(int largest);

// Sets the plot's axis from 0 to the axis top with its step and labels every
// tick with its own value.
void applyValueAxis(QwtPlot *plot, int axisId, const ValueAxis &axis, bool theme);

} // namespace kvstats
