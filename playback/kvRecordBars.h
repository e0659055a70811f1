#pragma once
// What a record bar of the playback time line shows and does, without a
// widget: the coloured segments of a window's record files over the ruler's
// span, the seek of a mouse release, the clipping of a found record to the
// searched day, and the record colours.
#include "kvPlaybackTypes.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTime>
#include <QVector>

#include <bitset>

class kvTimeRuler;

namespace kvrecordbars {

// A date-time as the record detail's numbers, and as "yyyy-MM-dd hh:mm:ss".
DateTime toDateTime(const QDateTime &t);
QString dateTimeText(const DateTime &d);

// Drawing priority of a record type: 2 before 4, 8, 256, 16, 32, 64, others.
int recordPriority(quint32 type);
// -1, 0 or 1 as a is earlier than, equal to or later than b.
int compareTime(const DateTime &a, const DateTime &b);

struct Segment {
    int left;    // pixel columns in the shared frame, both included
    int right;
    QColor color;
};
// The segments of a window's files over the ruler's visible span.
QVector<Segment> barSegments(const QList<_recfile_info_t> &files, const kvTimeRuler &ruler);

// The seek of a release at pixel column x: true with the time when it lies
// after the first file's start and before the last file's end.
bool releaseSeek(const QList<_recfile_info_t> &files, kvTimeRuler &ruler, int x, QTime &time);

// Keeps a found record on the searched date: false when it does not end on
// that date or lies wholly outside the span; else its start is moved to
// midnight when it began the day before, both ends are held within the
// span, and its size scaled to the part kept (0 when the record has no
// length).
bool clipToDay(RecordDetailRsp &detail, const QDate &date, const QTime &spanBegin, const QTime &spanEnd);

// Record colours by type (with the device's first new-type value) and by
// the JSON text of record-type names. The backup ruler's table differs from
// the time line's: type 2048 keeps the default, new types 1 and 2 are pink,
// three more names are known, and an empty or unknown name list gives an
// invalid colour (the type's colour then stays). The pop-up playback
// window's table is the time line's with type 2048 at the default and the
// three names of moving objects known.
enum class ColorTable { TimeLine, Backup, Popup };
QColor fillColorByType(quint64 type, const quint32 *newTypes, bool mirad, ColorTable table = ColorTable::TimeLine);
QColor fillColorByNames(const QString &names, bool mirad, ColorTable table = ColorTable::TimeLine);

// The exact unsigned number of a key of a JSON text (0 when absent): JSON
// numbers above 2^53 lose digits as doubles.
quint64 exactUnsigned(const QByteArray &json, const char *key);
// One found file of a day search's answer: its times, type, size, new
// types, index, union flag and the wrapper's key of its detail ("rsp");
// false when its time text is unreadable.
bool readRecordItem(const QByteArray &text, const QJsonObject &o, _recfile_info_t &info);

// One answer of a month search: its end (an empty object or text that is
// no object), a refusal ("no authority"), a day with recordings of the
// searched month, or anything else.
enum class MonthAnswer { End, NoAuthority, Day, Other };
MonthAnswer readMonthAnswer(const QByteArray &text, const QDate &month, QDate &day);

// Channel numbers of the device are 0 to 255.
constexpr int kMaxChannels = 256;
using ChannelSet = std::bitset<kMaxChannels>;
// Marks a refused channel; numbers outside 0..255 are ignored.
void markChannel(ChannelSet &set, qint64 channel);
// "CH<n+1>," for every marked channel, in order.
QString channelList(const ChannelSet &set);

} // namespace kvrecordbars
