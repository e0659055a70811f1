/*
 * Reads the JSON answers of record searches, trims the records found, picks their colours and lays
 * them out as pixel segments. readRecordItem fills a record, clipToDay cuts its times and size to
 * the searched span, and barSegments turns a list of records into columns, while releaseSeek goes
 * the other way from a column to a time. The functions hold no state; barSegments and releaseSeek
 * count on the list being in time order.
 */
#include "kvRecordBars.h"

#include "kvTimeRuler.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <QDateTime>

namespace kvrecordbars {

namespace {

// Characters 0-18 of a day answer's "time" hold the start, 22-40 the end.
constexpr int kTimeTextLength = 19;
constexpr int kEndTextOffset = 22;
constexpr int kMaxNewTypes = 4;
constexpr QRgb kDefaultColor = 0xff00ff00;
constexpr QRgb kNormalColor = 0xff008000;
constexpr QRgb kSmartColor = 0xff00b4ff;
constexpr QRgb kMiradBlue = 0xff0081c7;
constexpr QRgb kMotionColor = 0xffffff00;
constexpr QRgb kAlarmColor = 0xffff3737;
constexpr QRgb kMiradAlarmColor = 0xffff0000;
constexpr QRgb kCoralColor = 0xffff7f50;
constexpr QRgb kOrangeColor = 0xffff7800;
constexpr QRgb kPurpleColor = 0xff9e33ff;
constexpr QRgb kManualColor = 0xff7ac943;
constexpr QRgb kNetBreakColor = 0xff53261f;
constexpr QRgb kPinkColor = 0xfffc6989;

// UTC is only a neutral frame: it has no daylight-saving shifts, so secsTo gives plain clock
// differences and the fields come back from toDateTime as they went in.
QDateTime toQDateTime(const DateTime &d)
{
    return QDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second), Qt::UTC);
}

// The result does not include kOrigin, which barSegments adds itself.
int pixelOf(const kvTimeRuler &ruler, const DateTime &d) { return ruler.timeToPos(d.hour, d.minute, d.second); }

} // namespace

// Needs a valid t: the hour of an invalid QTime is -1 and would wrap to 255 in a quint8.
// readRecordItem checks this before it calls.
DateTime toDateTime(const QDateTime &t)
{
    DateTime d;
    d.year = quint16(t.date().year());
    d.month = quint8(t.date().month());
    d.day = quint8(t.date().day());
    d.hour = quint8(t.time().hour());
    d.minute = quint8(t.time().minute());
    d.second = quint8(t.time().second());
    return d;
}

QString dateTimeText(const DateTime &d)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour, d.minute, d.second);
}

int recordPriority(quint32 type)
{
    // The type is compared as a whole value, not bit by bit: 6 (2 and 4 together) gets the default
    // 1.
    switch (type) {
    case 2: return 8;
    case 4: return 7;
    case 8: return 6;
    case 256: return 5;
    case 16: return 4;
    case 32: return 3;
    case 64: return 2;
    default: return 1;
    }
}

int compareTime(const DateTime &a, const DateTime &b)
{
    // Ordered from year down to second, so the first field that differs decides.
    const int fa[] = {a.year, a.month, a.day, a.hour, a.minute, a.second};
    const int fb[] = {b.year, b.month, b.day, b.hour, b.minute, b.second};
    for (int i = 0; i < 6; ++i) {
        if (fa[i] != fb[i])
            return fa[i] < fb[i] ? -1 : 1;
    }
    return 0;
}

// Walks the files once and gives each only the time after the previous file's end. After A
// 10:00-10:10, B 10:05-10:15 is drawn from 10:10, and C 10:06-10:12 is skipped because B already
// reaches past it. This happens whatever the priorities are; they matter only where two segments
// meet in the same pixels.
QVector<Segment> barSegments(const QList<_recfile_info_t> &files, const kvTimeRuler &ruler)
{
    QVector<Segment> out;
    const int rightEnd = kvTimeRuler::kUnits * ruler.unitWidth();
    DateTime previousEnd;
    int lastRight = 0;
    int lastPriority = 1;
    for (int i = 0; i < files.size(); ++i) {
        const RecordDetailRsp &d = files[i].detail;
        DateTime start = d.begin;
        if (i > 0) {
            if (compareTime(previousEnd, d.end) >= 0)
                continue;
            if (compareTime(start, previousEnd) < 0)
                start = previousEnd;
        }
        const int p = recordPriority(d.type);
        const int x1 = pixelOf(ruler, start);
        const int x2 = qMin(pixelOf(ruler, d.end), rightEnd);
        int left = x1 < 0 ? kvTimeRuler::kOrigin : x1 + kvTimeRuler::kOrigin;
        // Different times can fall on the same column. A less important record is pushed right to
        // where the last segment ended, while one of equal or higher priority keeps its place and,
        // if segments are painted in list order, covers the earlier one.
        if (p < lastPriority && left < lastRight)
            left = lastRight;
        // A record too short for the scale still gets a width: with x1 and x2 both 40, right
        // becomes one more than left and passes the test below. A record that ends left of the
        // visible span gets a right below left and is dropped.
        const int right = x2 + kvTimeRuler::kOrigin + (x2 == x1 ? 1 : 0);
        if (right > left) {
            out.push_back({left, right, files[i].fillColor});
            lastRight = right;
            lastPriority = p;
        }
        // Moves on even when nothing was drawn, since the trimming above follows time and not
        // pixels; lastRight and lastPriority describe drawn segments only.
        previousEnd = d.end;
    }
    return out;
}

bool releaseSeek(const QList<_recfile_info_t> &files, kvTimeRuler &ruler, int x, QTime &time)
{
    if (files.isEmpty())
        return false;
    QTime t(0, 0, 0);
    // A column that posToTime refuses becomes midnight, which is later than no start time, so the
    // test below turns it down.
    if (!ruler.posToTime(x, t))
        t = QTime(0, 0, 0);
    const DateTime &b = files.first().detail.begin;
    const DateTime &e = files.last().detail.end;
    // Only the outer ends count, so a release in a gap between two files is a seek too: with files
    // 10:00-10:05 and 10:20-10:25, 10:10 is accepted.
    if (t > QTime(b.hour, b.minute, b.second) && t < QTime(e.hour, e.minute, e.second)) {
        time = t;
        return true;
    }
    return false;
}

bool clipToDay(RecordDetailRsp &detail, const QDate &date, const QTime &spanBegin, const QTime &spanEnd)
{
    if (QDate(detail.end.year, detail.end.month, detail.end.day) != date)
        return false;
    QDateTime start = toQDateTime(detail.begin);
    QDateTime end = toQDateTime(detail.end);
    if (start.date() != date)
        start = QDateTime(date, QTime(0, 0, 0), Qt::UTC);
    // The base of the size scaling, so it has to be taken before the span cuts either end. A
    // record 10:00-10:10 of size 1000 with a span from 10:05 has 600 s here and 300 s kept, and
    // ends with size 500.
    const qint64 fullLength = start.secsTo(end);
    const QDateTime spanStart(date, spanBegin, Qt::UTC);
    const QDateTime spanStop(date, spanEnd, Qt::UTC);
    if (start < spanStart)
        start = spanStart;
    if (end >= spanStop)
        end = spanStop;
    const qint64 kept = start.secsTo(end);
    // A record wholly outside the span has nothing left to show.
    if (kept < 0)
        return false;
    // Written only after both refusals, so a false result leaves the record untouched. A record
    // that merely touches the span has 0 s kept: it stays, with size 0.
    detail.begin = toDateTime(start);
    detail.end = toDateTime(end);
    // A record without length keeps no size.
    if (fullLength <= 0 || kept <= 0)
        detail.fileSize = 0;
    else
        detail.fileSize = quint32(double(detail.fileSize) * (double(kept) / double(fullLength)));
    return true;
}

QColor fillColorByType(quint64 type, const quint32 *newTypes, bool mirad, ColorTable table)
{
    const bool backup = table == ColorTable::Backup;
    // Type 2048 is coral on the time line, while the other two tables leave it at their own
    // starting green.
    const bool ownDefault2048 = backup || table == ColorTable::Popup;
    // The pop-up window starts from the normal green.
    const QRgb start = table == ColorTable::Popup ? kNormalColor : kDefaultColor;
    QRgb c = start;
    switch (type) {
    case 1: c = kNormalColor; break;
    case 2: c = mirad ? kMiradBlue : start; break;
    case 4:
    case 256: c = kMotionColor; break;
    case 8: c = mirad ? kMiradAlarmColor : kAlarmColor; break;
    case 16: case 32: case 128: case 512: case 4096: case 8192: case 16384: case 131072: case 1048576:
    case 2097152: case 4194304: case 8388608: case 16777216: case 33554432: case 67108864: c = kSmartColor; break;
    case 2048: c = ownDefault2048 ? start : kCoralColor; break;
    case 134217728: c = kCoralColor; break;
    case 32768:
    case 2147483647: c = kOrangeColor; break;
    case 65536: c = kPurpleColor; break;
    case 262144: c = kManualColor; break;
    default: break;
    }
    // A known new type overrides the colour chosen by type. Only the first entry is read, and a
    // null pointer skips the step.
    if (newTypes) {
        const quint32 n = newTypes[0];
        // Has to come before the general test, which would also catch 1 and 2 and give them the
        // smart colour.
        if (backup && (n == 1 || n == 2))
            c = kPinkColor;
        else if (n == 1 || n == 2 || n == 4 || n == 8 || n == 16)
            c = kSmartColor;
    }
    return QColor::fromRgba(c);
}

// Looks for each name as a piece of the text and lets the last match win, so the order of the
// tables is a ranking: "nor,io" ends in the alarm colour because io stands after nor.
QColor fillColorByNames(const QString &names, bool mirad, ColorTable table)
{
    const bool backup = table == ColorTable::Backup;
    struct Rule {
        const char *name;
        QRgb color;
    };
    const QRgb io = mirad ? kMiradAlarmColor : kAlarmColor;
    const Rule rules[] = {{"nor", kNormalColor},  {"md", kMotionColor},      {"io", io},
                          {"lcd", kSmartColor},   {"sod", kSmartColor},      {"pid", kSmartColor},
                          {"cc", kSmartColor},    {"netbreak", kNetBreakColor}, {"pdvd", kSmartColor},
                          {"fd", kSmartColor},    {"sd", kSmartColor},       {"manual", kManualColor},
                          {"od", kSmartColor},    {"attr", kSmartColor},     {"cd", kSmartColor},
                          {"qd", kSmartColor},    {"lpd", kSmartColor},      {"rsd", kSmartColor},
                          {"anr", kCoralColor},   {"tf", kSmartColor},       {"tp", kSmartColor},
                          {"tl", kSmartColor},    {"tm", kSmartColor},       {"fire", kSmartColor},
                          {"temp_measure", kSmartColor}, {"intrusion", kSmartColor}, {"enter", kSmartColor},
                          {"exit", kSmartColor}};
    const Rule backupRules[] = {{"pedestrian", kSmartColor}, {"vehicle", kSmartColor}, {"nonvehicle", kSmartColor}};
    QColor c = backup ? QColor() : QColor::fromRgba(kNormalColor);
    for (const Rule &r : rules)
        if (names.contains(QLatin1String(r.name), Qt::CaseSensitive))
            c = QColor::fromRgba(r.color);
    // Runs after the main table and therefore overrides it. On the time line these names are not
    // looked for, and "vehicle" alone stays at the normal green.
    if (table != ColorTable::TimeLine)
        for (const Rule &r : backupRules)
            if (names.contains(QLatin1String(r.name), Qt::CaseSensitive))
                c = QColor::fromRgba(r.color);
    return c;
}

// Searches the raw text instead of a parsed value: 9007199254740993 would come back from a double
// as 9007199254740992. The first match at any depth of the JSON is used.
quint64 exactUnsigned(const QByteArray &json, const char *key)
{
    const QByteArray quoted = QByteArray("\"") + key + "\"";
    auto skipSpaces = [&json](int at) {
        while (at < json.size() && (json[at] == ' ' || json[at] == '\t' || json[at] == '\n' || json[at] == '\r'))
            ++at;
        return at;
    };
    // The key is the quoted name followed by a colon (a string value with
    // that text is not).
    for (int at = json.indexOf(quoted); at >= 0; at = json.indexOf(quoted, at + 1)) {
        int p = skipSpaces(at + quoted.size());
        if (p >= json.size() || json[p] != ':')
            continue;
        p = skipSpaces(p + 1);
        int end = p;
        while (end < json.size() && json[end] >= '0' && json[end] <= '9')
            ++end;
        bool ok = false;
        // No digits (a quoted or negative value) or a number beyond 64 bits fails the conversion
        // and gives 0, the same as an absent key.
        const quint64 v = json.mid(p, end - p).toULongLong(&ok);
        return ok ? v : 0;
    }
    return 0;
}

MonthAnswer readMonthAnswer(const QByteArray &text, const QDate &month, QDate &day)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    const QJsonObject o = doc.object();
    if (!doc.isObject() || o.isEmpty())
        return MonthAnswer::End;
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("no authority"))
        return MonthAnswer::NoAuthority;
    const QJsonValue value = o.value(QStringLiteral("day"));
    if (!value.isDouble())
        return MonthAnswer::Other;
    // Overwritten even when the date turns out invalid, such as day 31 in April, so the caller may
    // use it only with MonthAnswer::Day. A fractional number becomes 0 in toInt and ends as Other.
    day = QDate(month.year(), month.month(), value.toInt());
    return day.isValid() ? MonthAnswer::Day : MonthAnswer::Other;
}

// The object o must be parsed from this same text: ordinary fields come from o, the 64-bit key
// from the raw bytes. On false, info is unchanged.
bool readRecordItem(const QByteArray &text, const QJsonObject &o, _recfile_info_t &info)
{
    const QString time = o.value(QStringLiteral("time")).toString();
    const QString format = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const QDateTime start = QDateTime::fromString(time.mid(0, kTimeTextLength), format);
    const QDateTime end = QDateTime::fromString(time.mid(kEndTextOffset, kTimeTextLength), format);
    if (!start.isValid() || !end.isValid())
        return false;
    info.detail.begin = toDateTime(start);
    info.detail.end = toDateTime(end);
    info.detail.type = quint32(o.value(QStringLiteral("type")).toDouble());
    // Read as a double because toInt gives 0 for values above 2147483647, which a quint32 can
    // still hold.
    info.detail.fileSize = quint32(o.value(QStringLiteral("size")).toDouble());
    const QJsonArray newTypes = o.value(QStringLiteral("New type")).toArray();
    // Entries the answer does not supply keep whatever info held before.
    for (int i = 0; i < newTypes.size() && i < kMaxNewTypes; ++i)
        info.detail.newType[i] = quint32(newTypes[i].toDouble());
    info.index = quint32(o.value(QStringLiteral("index")).toDouble());
    info.unionFlag = o.value(QStringLiteral("union flag")).toInt(1);
    // "rsp" names the wrapper's copy of the device's record detail: a key
    // that only the wrapper reads back, never an address to use or free.
    info.value = exactUnsigned(text, "rsp");
    return true;
}

void markChannel(ChannelSet &set, qint64 channel)
{
    // std::bitset::set throws for an index outside the set, and a negative number would turn into
    // a huge one in the cast.
    if (channel >= 0 && channel < kMaxChannels)
        set.set(std::size_t(channel));
}

QString channelList(const ChannelSet &set)
{
    QString out;
    for (int n = 0; n < kMaxChannels; ++n)
        if (set.test(std::size_t(n)))
            out += QStringLiteral("CH%1,").arg(n + 1);
    return out;
}

} // namespace kvrecordbars
