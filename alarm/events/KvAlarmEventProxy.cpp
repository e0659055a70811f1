/*
 * Filters and sorts the alarm table between its source model and the view. A row stays if one of
 * its searched columns matches the filter expression. Sorting compares by value type and reduces
 * texts containing Chinese to the pinyin initial of their first character, so that they mix with
 * Latin texts. That initial comes from the character's GBK bytes, looked up in range tables.
 */
#include "KvAlarmEventProxy.h"

#include <QRegularExpression>
#include <QTextCodec>

namespace {
// The first column that is not searched (the picture file name).
constexpr int kFirstUnsearchedColumn = 5;
// Column 0 is left out, so the search covers columns 1 to 4.
constexpr int kFirstSearchedColumn = 1;
// GBK lead and trail bytes of two-byte characters start here.
constexpr int kDoubleByteStart = 161;

// Both ends are inclusive. The tables have no entries for I, U and V, as no pinyin syllable starts
// with them.
struct InitialRange {
    char letter;
    int from;
    int to;
};

// 100 x lead byte + trail byte of the GB2312 level-1 characters, ordered by
// pinyin; each range holds the characters of one initial.
constexpr InitialRange kDecimalRanges[] = {
    {'A', 17761, 17796}, {'B', 17797, 17992}, {'C', 17993, 18237}, {'D', 18238, 18433}, {'E', 18434, 18461},
    {'F', 18462, 18592}, {'G', 18593, 18753}, {'H', 18754, 18946}, {'J', 18947, 19265}, {'K', 19266, 19371},
    {'L', 19372, 19631}, {'M', 19632, 19794}, {'N', 19795, 19881}, {'O', 19882, 19889}, {'P', 19890, 20017},
    {'Q', 20018, 20186}, {'R', 20187, 20245}, {'S', 20246, 20549}, {'T', 20550, 20717}, {'W', 20718, 20843},
    {'X', 20844, 21084}, {'Y', 21085, 21408}, {'Z', 21409, 21749},
};

// The same ranges as 16-bit GB2312 codes.
constexpr InitialRange kCodeRanges[] = {
    {'A', 0xB0A1, 0xB0C3}, {'B', 0xB0C5, 0xB2BF}, {'C', 0xB2C1, 0xB4ED}, {'D', 0xB4EE, 0xB6E9},
    {'E', 0xB6EA, 0xB7A0}, {'F', 0xB7A2, 0xB8BF}, {'G', 0xB8C1, 0xB9FD}, {'H', 0xB9FE, 0xBBF6},
    {'J', 0xBBF7, 0xBFA5}, {'K', 0xBFA6, 0xC0AA}, {'L', 0xC0AC, 0xC2E7}, {'M', 0xC2E8, 0xC4C2},
    {'N', 0xC4C3, 0xC5B4}, {'O', 0xC5B6, 0xC5BC}, {'P', 0xC5BE, 0xC6D8}, {'Q', 0xC6DA, 0xC8B9},
    {'R', 0xC8BB, 0xC8F4}, {'S', 0xC8F6, 0xCBEF}, {'T', 0xCBFA, 0xCDD8}, {'W', 0xCDDA, 0xCEF2},
    {'X', 0xCEF4, 0xD1B8}, {'Y', 0xD1B9, 0xD4D0}, {'Z', 0xD4D1, 0xD7F8},
};

// A value that lies in none of the ranges gives '#', be it in a gap, below the first or above the
// last.
template <size_t N>
char initialIn(const InitialRange (&ranges)[N], int value)
{
    for (const InitialRange &r : ranges) {
        if (value >= r.from && value <= r.to)
            return r.letter;
    }
    return '#';
}

// The first two GBK bytes of the text; the second is 0 for a one-byte text.
void gbkBytes(const QString &text, int &b1, int &b2)
{
    QByteArray bytes;
    // The codec can be absent from a Qt build. Latin-1 then keeps ASCII texts working, but Chinese
    // characters lose the codes that the tables need.
    if (QTextCodec *codec = QTextCodec::codecForName("GBK"))
        bytes = codec->fromUnicode(text);
    else
        bytes = text.toLatin1();
    b1 = bytes.size() > 0 ? quint8(bytes.at(0)) : 0;
    b2 = bytes.size() > 1 ? quint8(bytes.at(1)) : 0;
}

bool hasChinese(const QString &text)
{
    static const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fa5}]+"));
    return chinese.match(text).hasMatch();
}
} // namespace

KvAlarmEventProxy::KvAlarmEventProxy(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Has rows filtered and sorted again when the source data changes, not only when the filter or
    // sort column does.
    setDynamicSortFilter(true);
}

bool KvAlarmEventProxy::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    return filterRow(row, parent, kFirstSearchedColumn);
}

bool KvAlarmEventProxy::filterRow(int row, const QModelIndex &parent, int column) const
{
    const QAbstractItemModel *model = sourceModel();
    if (!model)
        return false;
    // One matching column is enough. An empty filter expression matches any text, so without a
    // search all rows pass.
    for (int c = column; c < kFirstUnsearchedColumn; ++c) {
        const QString text = model->data(model->index(row, c, parent), Qt::DisplayRole).toString();
        if (text.contains(filterRegExp()))
            return true;
    }
    return false;
}

bool KvAlarmEventProxy::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QVariant l = left.model() ? left.data(sortRole()) : QVariant();
    const QVariant r = right.model() ? right.data(sortRole()) : QVariant();
    // A missing value counts as 0 here: against 5 it sorts first, and two missing values are
    // equal.
    if (!l.isValid() || !r.isValid())
        return l.toDouble() < r.toDouble();
    // The left value's type alone picks the comparison, and the right value is converted to it.
    // Sorting is therefore meaningful only if a column keeps one type throughout.
    switch (int(l.type())) {
    case QMetaType::Int:
        return l.toInt() < r.toInt();
    case QMetaType::UInt:
        return l.toUInt() < r.toUInt();
    case QMetaType::LongLong:
        return l.toLongLong() < r.toLongLong();
    case QMetaType::ULongLong:
        return l.toULongLong() < r.toULongLong();
    case QMetaType::Double:
        return l.toDouble() < r.toDouble();
    case QMetaType::Float:
        return l.toFloat() < r.toFloat();
    case QMetaType::QChar:
        return l.toChar().unicode() < r.toChar().unicode();
    default:
        break;
    }
    QString ls = l.toString();
    QString rs = r.toString();
    // The whole text shrinks to one letter, so two Chinese texts with the same initial compare as
    // equal. The test looks for Chinese anywhere, but the letter comes from the first character: a
    // leading "A" stays "A".
    if (hasChinese(ls))
        ls = QString(QLatin1Char(FirstLetter(ls)));
    if (hasChinese(rs))
        rs = QString(QLatin1Char(FirstLetter(rs)));
    return QString::compare(ls, rs, Qt::CaseInsensitive) < 0;
}

// Bytes 0xB0 0xA1 give 100 * 176 + 161 = 17761, hence 'A'. Trail bytes run from 161 to 254, fewer
// than 100 values, so the sums of different lead bytes cannot collide. Bytes 0xD8 0xA1 give 21761,
// beyond the table, hence '#'.
char KvAlarmEventProxy::FirstLetter(const QString &text)
{
    int b1 = 0;
    int b2 = 0;
    gbkBytes(text, b1, b2);
    // Digits, Latin letters and other one-byte characters come back as they are; an empty text
    // gives 0.
    if (b1 < kDoubleByteStart || b2 < kDoubleByteStart)
        return char(b1);
    return initialIn(kDecimalRanges, 100 * b1 + b2);
}

// Uses the 16-bit code instead: 256 * 176 + 161 is 0xB0A1, hence 'A'. Only first bytes below 128
// are returned unchanged, so a character with a trail byte below 161 is looked up here, whereas
// FirstLetter returns its lead byte.
char KvAlarmEventProxy::getFirstWord(const QString &text)
{
    int b1 = 0;
    int b2 = 0;
    gbkBytes(text, b1, b2);
    if (b1 < 128)
        return char(b1);
    return initialIn(kCodeRanges, 256 * b1 + b2);
}
