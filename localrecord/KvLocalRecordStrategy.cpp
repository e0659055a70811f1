#include "KvLocalRecordStrategy.h"

#include "KvDate.h"

#include <QRegularExpression>

namespace {
// "hh:mm" or "hh:mm:ss", hours 00 to 23; invalid otherwise.
QTime periodTime(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([01][0-9]|2[0-3]):([0-5][0-9])(:([0-5][0-9]))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return QTime();
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(4).isEmpty() ? 0 : m.captured(4).toInt());
}
} // namespace

KvLocalRecordStrategy::KvLocalRecordStrategy(QObject *parent) : QObject(parent) {}

QString KvLocalRecordStrategy::QBitArray2String64(const WeekPlan &plan, int day)
{
    QString out;
    if (day < 0 || day >= kDays)
        return out;
    for (int i = 0; i < kCellsPerDay; ++i) {
        out += QString::number(plan[size_t(day * kCellsPerDay + i)]);
        out += QLatin1Char(',');
    }
    return out;
}

KvLocalRecordStrategy::WeekPlan KvLocalRecordStrategy::quint642QbitArray(const QStringList &dayTexts)
{
    WeekPlan plan{};
    for (int day = 0; day < kDays && day < dayTexts.size(); ++day) {
        const QStringList parts = dayTexts.at(day).split(QLatin1Char(','));
        for (int j = 0; j < kCellsPerDay && j < parts.size(); ++j) {
            bool ok = false;
            const ushort value = parts.at(j).toUShort(&ok);
            plan[size_t(day * kCellsPerDay + j)] = ok ? uchar(value & 0xFF) : 0;
        }
    }
    return plan;
}

QString KvLocalRecordStrategy::Time2String(const WeekPeriods &periods, int day)
{
    QString out;
    for (const _KvPERIODTIME &p : periods.value(day)) {
        if (!p.isValid())
            continue;
        const QString start = KvTime::toString(p.startTime, QStringLiteral("hh:mm"));
        const QString end = KvTime::toString(p.endTime, QStringLiteral("hh:mm"));
        if (start.isEmpty() || end.isEmpty())
            continue;
        if (!out.isEmpty())
            out += QLatin1Char(',');
        out += start + QLatin1Char('~') + end;
    }
    return out;
}

KvLocalRecordStrategy::WeekPeriods KvLocalRecordStrategy::String2Time(const QStringList &dayTexts)
{
    WeekPeriods out;
    for (int day = 0; day < dayTexts.size(); ++day) {
        QList<_KvPERIODTIME> list;
        const QString &text = dayTexts.at(day);
        if (!text.isEmpty()) {
            for (const QString &part : text.split(QLatin1Char(','))) {
                const QStringList pieces = part.split(QLatin1Char('~'));
                if (pieces.size() != 2)
                    continue;
                _KvPERIODTIME p;
                p.startTime = periodTime(pieces.at(0));
                p.endTime = periodTime(pieces.at(1));
                if (p.isValid())
                    list << p;
            }
        }
        out.insert(day, list);
    }
    return out;
}
