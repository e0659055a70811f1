#include "KvRepeatVisitorsRules.h"

#include "DeviceIteminfo.h"
#include "kvChannelData.h"

#include <QDateTime>
#include <QJsonValue>
#include <algorithm>
#include <limits>

namespace kvvisitors {

namespace {

constexpr int kMonthModeBits = 8;
constexpr qint64 kMonthModeMask = (qint64(1) << kMonthModeBits) - 1;

// Seconds of a visitor's start for the time orders; an invalid time reads
// as the largest unsigned value, as the device's own clients compare it.
uint startSeconds(const KvRepeatVisitorsObj &v)
{
    return v.startTime.isValid() ? uint(v.startTime.toSecsSinceEpoch()) : std::numeric_limits<uint>::max();
}

// Whether the element at i goes after the element at j for the kind.
bool sortsAfter(int kind, const KvRepeatVisitorsObj &i, const KvRepeatVisitorsObj &j)
{
    const int diff = int(startSeconds(i) - startSeconds(j));
    switch (kind) {
    case 0:
        return diff > 0;
    case 1:
        return diff < 0;
    case 2:
        return j.uuids.size() < i.uuids.size();
    case 3:
        return i.uuids.size() < j.uuids.size();
    default:
        return false;
    }
}

} // namespace

int pageSizeFor(int width, int height)
{
    const int columns = (width - kAreaWidthMargin) / kTileWidth;
    const int rows = (height + kAreaHeightBonus) / kTileHeight;
    return std::max(kMinPageSize, columns * rows);
}

int pageCount(int count, int pageSize)
{
    if (pageSize < 1 || count < 1)
        return 1;
    return count / pageSize + (count % pageSize ? 1 : 0);
}

QPair<int, int> pageSlice(int page, int pageSize, int n)
{
    const qint64 first = qint64(page - 1) * pageSize;
    if (page < 1 || pageSize < 1 || first >= n)
        return {0, 0};
    return {int(first), int(std::min<qint64>(pageSize, n - first))};
}

QString taggedMsgId(const QString &msgId, int search)
{
    return msgId + kSearchMark + QString::number(search);
}

QString untaggedMsgId(const QString &msgId, int *search)
{
    const int mark = msgId.lastIndexOf(kSearchMark);
    bool ok = false;
    const int n = mark < 0 ? -1 : msgId.mid(mark + 1).toInt(&ok);
    if (search)
        *search = ok && n >= 0 ? n : -1;
    return ok && n >= 0 ? msgId.left(mark) : msgId;
}

qint64 packMonthContext(const QDate &date, int mode)
{
    return (date.toJulianDay() << kMonthModeBits) | (qint64(mode) & kMonthModeMask);
}

bool unpackMonthContext(qint64 param, QDate *date, int *mode)
{
    const QDate d = QDate::fromJulianDay(param >> kMonthModeBits);
    if (!d.isValid())
        return false;
    if (date)
        *date = d;
    if (mode)
        *mode = int(param & kMonthModeMask);
    return true;
}

QDateTime recordTime(const QJsonValue &seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(uint(seconds.toVariant().toLongLong())), Qt::UTC);
}

void storeSnapTimes(KvRepeatVisitorsObj &visitor, const QJsonObject &record)
{
    visitor.snapId = record.value("SnapId").toVariant().toLongLong();
    visitor.startTime = recordTime(record.value("StartTime"));
    visitor.endTime = recordTime(record.value("EndTime"));
}

void collectMatched(const QJsonArray &records, QMap<qint64, QJsonArray> &matched)
{
    for (const QJsonValue &v : records) {
        const QJsonObject record = v.toObject();
        const QJsonValue face = record.value("MatchedFaceId");
        if (face.isUndefined() || face.isNull())
            continue;
        matched[face.toVariant().toLongLong()].append(record.value("UUId"));
    }
}

void visitorsFromMatches(const QMap<qint64, QJsonArray> &matched, QMap<QVariant, KvRepeatVisitorsObj> &visitors)
{
    for (auto it = matched.cbegin(); it != matched.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        KvRepeatVisitorsObj visitor;
        visitor.isStranger = false;
        visitor.matchedFaceId = it.key();
        visitor.uuids = it.value();
        visitor.uuid = it.value().first().toVariant();
        visitors.insert(visitor.uuid, visitor);
    }
}

void FilterIndex::clear()
{
    m_uuids = QJsonArray();
    m_features = QJsonArray();
    m_sequenceOf.clear();
    m_sequences.clear();
    m_next = 0;
}

void FilterIndex::append(const QVariant &uuid, bool withFeature, uint feature)
{
    m_uuids.append(QJsonValue::fromVariant(uuid));
    if (withFeature)
        m_features.append(qint64(feature));
    if (!m_sequenceOf.contains(uuid.toString()))
        m_sequenceOf.insert(uuid.toString(), m_next);
    m_sequences.append(m_next++);
}

int FilterIndex::indexOf(const QVariant &uuid, const QList<QVariant> &pending) const
{
    const auto seq = m_sequenceOf.constFind(uuid.toString());
    if (seq != m_sequenceOf.cend()) {
        const auto at = std::lower_bound(m_sequences.cbegin(), m_sequences.cend(), seq.value());
        const int k = int(at - m_sequences.cbegin());
        if (at != m_sequences.cend() && *at == seq.value() && k < pending.size() && pending.at(k) == uuid)
            return k;
    }
    // A UUId listed twice, or one the index does not know: the plain way.
    return pending.indexOf(uuid);
}

void FilterIndex::removeAt(int k)
{
    if (k < 0 || k >= m_sequences.size())
        return;
    const QString key = m_uuids.at(k).toVariant().toString();
    if (m_sequenceOf.value(key, -1) == m_sequences.at(k))
        m_sequenceOf.remove(key);
    m_sequences.removeAt(k);
    m_uuids.removeAt(k);
    if (k < m_features.size())
        m_features.removeAt(k);
}

FilterOutcome applyFilterReply(const QJsonObject &data, const QVariant &reference, QList<QVariant> &pending,
                               QList<uint> &featureIds, FilterIndex *index)
{
    const auto take = [&](const QVariant &id) {
        const int k = index ? index->indexOf(id, pending) : pending.indexOf(id);
        if (k < 0)
            return;
        pending.removeAt(k);
        if (k < featureIds.size())
            featureIds.removeAt(k);
        if (index)
            index->removeAt(k);
    };
    FilterOutcome out;
    QJsonArray matched = data.value("MatchedIds").toArray();
    const QJsonArray counting = data.value("Counting").toArray();
    // Never read past the arrays the device sent.
    const int n = std::min(data.value("Count").toInt(), matched.size());
    bool referenceListed = false;
    const int referenceCopies = reference.isValid() ? pending.count(reference) : 0;
    QJsonArray occurrences;
    for (int i = 0; i < n; ++i) {
        const QVariant id = matched.at(i).toVariant();
        referenceListed = referenceListed || id == reference;
        take(id);
        const QJsonValue c = counting.at(i);
        if (!(c.isDouble() && c.toDouble() == 0))
            occurrences.append(matched.at(i));
    }
    if (!occurrences.isEmpty())
        out.visitors << occurrences;
    // A listed id of another type can compare equal to the reference without
    // taking it out (true equals "u3"): whether it left is what counts.
    const bool referenceLeft = !reference.isValid() || pending.count(reference) < referenceCopies;
    if (!referenceLeft || (!referenceListed && reference.isValid())) {
        // The device left the reference out: it still leaves the pending set,
        // or the next step would ask for it again and again.
        take(reference);
        out.visitors << QJsonArray{QJsonValue::fromVariant(reference)};
    }
    return out;
}

bool applyMatchedFaces(const QJsonArray &faceIds, QMap<QVariant, KvRepeatVisitorsObj> &visitors)
{
    const QList<QVariant> keys = visitors.keys();
    if (faceIds.size() != keys.size())
        return false;
    QMap<qint64, QVariant> firstKeyOf;
    for (int i = 0; i < keys.size(); ++i) {
        const qint64 faceId = faceIds.at(i).toVariant().toLongLong();
        if (faceId == -1)
            continue;
        const auto seen = firstKeyOf.constFind(faceId);
        if (seen == firstKeyOf.cend()) {
            firstKeyOf.insert(faceId, keys.at(i));
            KvRepeatVisitorsObj &v = visitors[keys.at(i)];
            v.matchedFaceId = faceId;
            v.isStranger = false;
            continue;
        }
        KvRepeatVisitorsObj &into = visitors[seen.value()];
        for (const QJsonValue &u : visitors.value(keys.at(i)).uuids)
            into.uuids.append(u);
        visitors.remove(keys.at(i));
    }
    return true;
}

void arraySort(int kind, QList<KvRepeatVisitorsObj> &list)
{
    if (kind < 0 || kind > 3)
        return;
    for (int i = 0; i < list.size(); ++i)
        for (int j = i + 1; j < list.size(); ++j)
            if (sortsAfter(kind, list.at(i), list.at(j)))
                list.swapItemsAt(i, j);
}

QJsonArray channelsOf(const QList<kvChannelData *> &checked, DeviceIteminfo *device)
{
    QJsonArray out;
    if (!device)
        return out;
    for (kvChannelData *ch : checked)
        if (ch && ch->getDeviceID() == device->deviceId())
            out.append(qint64(ch->getNO()));
    return out;
}

QJsonArray ListToArray(const QList<uint> &ids)
{
    QJsonArray out;
    for (uint id : ids)
        out.append(qint64(id));
    return out;
}

QList<QJsonObject> countedObjects(const QJsonObject &data, const QString &arrayKey)
{
    const QJsonArray array = data.value(arrayKey).toArray();
    const int n = std::min(data.value("Count").toInt(), array.size());
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << array.at(i).toObject();
    return out;
}

} // namespace kvvisitors
