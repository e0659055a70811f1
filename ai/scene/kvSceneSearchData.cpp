#include "kvSceneSearchData.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvWorkbook.h"

#include <QFileInfo>

namespace scenesearch {

namespace {
constexpr int kDaySlots = 24;
constexpr int kWeekSlots = 7;
constexpr int kYearSlots = 12;
constexpr int kTextTime = 1233;
constexpr int kTextEntering = 1510;
constexpr int kTextInside = 1511;
constexpr int kTextExiting = 938;

QDate mondayOf(const QDate &d)
{
    return d.addDays(1 - d.dayOfWeek());
}
} // namespace

double average(double total, int slotCount, const QDate &searched, const QDateTime &now)
{
    if (total == 0)
        return 0;
    const QDate today = now.date();
    switch (slotCount) {
    case kDaySlots:
        return searched == today ? total / (now.time().hour() + 1) : total / kDaySlots;
    case kWeekSlots:
        return mondayOf(searched) == mondayOf(today) ? total / today.dayOfWeek() : total / kWeekSlots;
    case kYearSlots:
        return searched.year() == today.year() ? total / today.month() : total / kYearSlots;
    default:
        if (searched.year() == today.year() && searched.month() == today.month())
            return total / today.day();
        return slotCount > 0 ? total / slotCount : total;
    }
}

Figures readStatistics(const QJsonObject &reply, bool groups, const std::function<QString(int)> &boardName,
                       const QString &channelText, const QString &groupText, const QDate &searched,
                       const QDateTime &now)
{
    Figures f;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QJsonArray items = data.value(groups ? QStringLiteral("Groups") : QStringLiteral("Channels")).toArray();
    for (const QJsonValue &v : items) {
        const QJsonObject o = v.toObject();
        if (o.isEmpty())
            continue;
        Entry entry;
        if (groups) {
            entry.id = o.value(QStringLiteral("GroupId")).toInt();
            entry.text = groupText + QString::number(entry.id + 1);
        } else {
            entry.id = o.value(QStringLiteral("ChnId")).toInt();
            QString name = boardName ? boardName(entry.id) : QString();
            name.replace(QLatin1Char('_'), QLatin1Char(' '));
            name.replace(QStringLiteral("CH"), channelText);
            entry.text = name;
        }
        const QJsonArray num = o.value(QStringLiteral("Num")).toArray();
        f.slotCounts.insert(entry.id, num);
        double enter = 0, exit = 0, stay = 0;
        for (const QJsonValue &s : num) {
            const QJsonObject slot = s.toObject();
            enter += slot.value(QStringLiteral("EnterCnt")).toDouble();
            exit += slot.value(QStringLiteral("ExitCnt")).toDouble();
            stay += slot.value(QStringLiteral("StayCnt")).toDouble();
        }
        const double inside = average(stay, num.size(), searched, now);
        // Keyed by the id itself: two channels whose names carry the same
        // number (CH1 and IP_CH1) are two slices.
        const quint64 key = quint64(qint64(entry.id));
        f.enter.insert(key, enter);
        f.exit.insert(key, exit);
        f.inside.insert(key, inside);
        f.enterTotal += enter;
        f.exitTotal += exit;
        f.insideTotal += inside;
        f.entries << entry;
    }
    return f;
}

QStringList slotLabels(int count, const QDate &searched)
{
    QStringList out;
    if (count <= 0)
        return out;
    const QString dateFormat = KvDate::DisplayDateFormat(0);
    if (count == kWeekSlots) {
        const QDate monday = mondayOf(searched);
        for (int i = 0; i < kWeekSlots; ++i)
            out << KvDate::display(monday.addDays(i), dateFormat);
    } else if (count == kYearSlots) {
        for (int m = 1; m <= kYearSlots; ++m)
            out << KvDate::display(QDate(searched.year(), m, 1), KvDate::s_YearMonthFormat);
    } else if (count == kDaySlots) {
        const QString day = KvDate::display(searched, dateFormat);
        for (int h = 0; h < kDaySlots; ++h)
            out << day + QStringLiteral(" %1:00").arg(h);
    } else {
        for (int d = 1; d <= count; ++d) {
            const QDate date(searched.year(), searched.month(), d);
            out << (date.isValid() ? KvDate::display(date, dateFormat) : QString());
        }
    }
    return out;
}

void computeOrdinate(int maximum, int &upper, int &steps)
{
    int exponent = 0;
    int v = maximum;
    // Bring v to 10..100, counting the powers of ten taken off.
    while (v > 100) {
        const int before = v;
        v /= 10;
        ++exponent;
        if (before < 1010)
            break;
    }
    if (v >= 1) {
        int unit = 10;
        if (v <= 20)
            unit = 2;
        else if (v <= 50)
            unit = 5;
        steps = v / unit + 2;
        double bound = double(unit) * steps;
        for (int i = 0; i < exponent; ++i)
            bound *= 10;
        upper = int(bound);
    }
    if (upper <= steps)
        upper = steps;
}

QString exportPath(const QString &chosen)
{
    const QFileInfo info(chosen);
    QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    const QString folder = chosen.left(chosen.size() - info.fileName().size());
    return folder + name + QStringLiteral(".xlsx");
}

bool writeSeries(const QString &path, const QStringList &labels, const QList<int> &enter, const QList<int> &exit,
                 const QList<int> &stay)
{
    KvWorkbook book;
    book.addSheet(QStringLiteral("Sheet1"));
    const int header[] = {kTextTime, kTextEntering, kTextInside, kTextExiting};
    for (int c = 0; c < 4; ++c)
        book.write(1, c + 1, LoadStringFromID(header[c]));
    for (int r = 0; r < labels.size(); ++r) {
        book.write(r + 2, 1, labels[r]);
        if (r < enter.size())
            book.write(r + 2, 2, enter[r]);
        if (r < stay.size())
            book.write(r + 2, 3, stay[r]);
        if (r < exit.size())
            book.write(r + 2, 4, exit[r]);
    }
    return book.saveAs(path);
}

} // namespace scenesearch
