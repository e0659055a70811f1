#pragma once
// The figures of the cross-counting statistics page, apart from its widgets:
// a statistics reply read into the three pie maps (entering, exiting,
// inside) with their totals and the selection entries, the average over the
// time slots of the searched period that have begun, and the slot labels.
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QStringList>
#include <functional>

namespace scenesearch {

struct Entry {
    QString text; // the selection combo's text
    int id = 0;   // "ChnId" or "GroupId"
};

struct Figures {
    QMap<quint64, double> enter;
    QMap<quint64, double> exit;
    QMap<quint64, double> inside;
    double enterTotal = 0;
    double exitTotal = 0;
    double insideTotal = 0;
    QList<Entry> entries;
    QMap<int, QJsonArray> slotCounts; // id -> its "Num" array
};

// The average of `total` over the slots of the searched period that have
// begun by `now`: 24 day, 7 week, 12 year, any other count a month.
double average(double total, int slotCount, const QDate &searched, const QDateTime &now);

// Reads the "Channels" (or, for `groups`, the "Groups") of a statistics
// reply. Channels are keyed by their "ChnId", so an analogue and an IP
// channel of the same number keep a slice each; the legend reads key + 1.
// `boardName` gives a channel's board name, `channelText` the text of UI
// text 1051 and `groupText` that of 940.
Figures readStatistics(const QJsonObject &reply, bool groups, const std::function<QString(int)> &boardName,
                       const QString &channelText, const QString &groupText, const QDate &searched,
                       const QDateTime &now);

// The row labels of `count` slots of the searched period.
QStringList slotLabels(int count, const QDate &searched);

} // namespace scenesearch
