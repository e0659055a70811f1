/*
 * Converts leave names between stored English keys and shown texts, singly or as a map of groups
 * with their types. The constructor fills one key-to-text map and the conversions only read it:
 * toShown looks up by key, while toKeys has to search through the values.
 */
#include "kvLeaveTranslation.h"

#include "CXmlLanguage.h"

const KvLeaveTranslation::BuiltIn KvLeaveTranslation::kBuiltIns[kBuiltInCount] = {
    {"Leave", 1729},
    {"Compensatory leave", 2200},
    {"Be away on business", 2201},
    {"Fill Check", 1635},
    {"Paternity leave", 2202},
    {"Parental leave", 2203},
    {"Sick leave", 2204},
    {"Home leave", 2205},
    {"Annual leave", 2206},
    {"Maternity leave", 2207},
    {"Compassionate leave", 2208},
    {"Bereavement leave", 2209},
    {"Overtime compensation", 2210},
    {"Business leave", 2211},
    {"Business travel", 2212},
    {"Absences", 2213},
};

KvLeaveTranslation::KvLeaveTranslation()
{
    // The texts are copied here, so an object built before a language change keeps the former
    // texts.
    for (const BuiltIn &b : kBuiltIns)
        m_map.insert(QString::fromLatin1(b.key), LoadStringFromID(b.textId));
}

QStringList KvLeaveTranslation::toShown(const QStringList &items) const
{
    QStringList out;
    out.reserve(items.size());
    for (const QString &item : items)
        out << m_map.value(item, item);
    return out;
}

QStringList KvLeaveTranslation::toKeys(const QStringList &items) const
{
    QStringList out;
    for (const QString &item : items) {
        bool matched = false;
        // The search runs on after a hit: two keys sharing one text both come out, so the result
        // can be longer than the input.
        for (auto it = m_map.cbegin(); it != m_map.cend(); ++it) {
            if (it.value() == item) {
                out << it.key();
                matched = true;
            }
        }
        if (!matched)
            out << item;
    }
    return out;
}

QMap<QString, QStringList> KvLeaveTranslation::toShown(const QMap<QString, QStringList> &types) const
{
    QMap<QString, QStringList> out;
    for (auto it = types.cbegin(); it != types.cend(); ++it)
        out.insert(m_map.value(it.key(), it.key()), toShown(it.value()));
    return out;
}

QMap<QString, QStringList> KvLeaveTranslation::toKeys(const QMap<QString, QStringList> &types) const
{
    QMap<QString, QStringList> out;
    for (auto it = types.cbegin(); it != types.cend(); ++it) {
        const QStringList keys = toKeys(it.value());
        bool matched = false;
        // A group text shared by two keys is stored under both, each with the same list of types.
        for (auto m = m_map.cbegin(); m != m_map.cend(); ++m) {
            if (m.value() == it.key()) {
                out.insert(m.key(), keys);
                matched = true;
            }
        }
        if (!matched)
            out.insert(it.key(), keys);
    }
    return out;
}
