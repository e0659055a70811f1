#include "kvSceneSearchData.h"

#include "KvDate.h"

namespace scenesearch {

namespace {
constexpr int kDaySlots = 24;
constexpr int kWeekSlots = 7;
constexpr int kYearSlots = 12;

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

} // namespace scenesearch
