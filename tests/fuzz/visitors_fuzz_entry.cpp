/*
 * Reads one JSON array of replies in two ways: as the free mode's run, where a feature id list
 * fills a pending set that each filter answer shrinks, and as group mode snapshots. Both ways feed
 * one map of visitors, which is then matched against the library answer and sorted. The pending
 * list, the feature list and the filter index describe the same captures in parallel, so their
 * lengths are compared after every filter step. Apart from the application object, all state is
 * local to one input.
 */
#include "visitors_fuzz_entry.h"

#include "KvPictureRecords.h"
#include "KvRepeatVisitorsRules.h"
#include "kv_fuzz_check.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QVariant>

namespace {

constexpr int kVisitorOrders = 5;

void ensureVisitorsApplication()
{
    // QCoreApplication refers to argc and argv for as long as it exists, hence the statics.
    static int argc = 1;
    static char name[] = "kv_visitors_fuzzer";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// The free mode's pending captures from a feature id reply, as the page
// takes them (a feature list of another length ends the search there).
bool takeFeatureIds(const QJsonObject &data, QList<QVariant> &pending, QList<uint> &features,
                    kvvisitors::FilterIndex &index)
{
    const QJsonArray ids = data.value("UUIds").toArray();
    const bool withFeatures = data.contains("FtIds");
    const QJsonArray fts = data.value("FtIds").toArray();
    // Checked before anything is appended, so a refused reply leaves all three containers
    // untouched, and fts.at(i) below stays in range.
    if (withFeatures && fts.size() != ids.size())
        return false;
    for (int i = 0; i < ids.size(); ++i) {
        const QVariant uuid = ids.at(i).toVariant();
        // The cast to uint keeps the low 32 bits: -1 becomes 4294967295, and 4294967297 becomes 1.
        // A value that does not convert to a number gives 0.
        const uint ft = withFeatures ? uint(fts.at(i).toVariant().toLongLong()) : 0;
        pending << uuid;
        if (withFeatures)
            features << ft;
        index.append(uuid, withFeatures, ft);
    }
    return true;
}

} // namespace

void kvfuzz_visitors_init() { ensureVisitorsApplication(); }

int kvfuzz_visitors(const std::uint8_t *data, std::size_t size)
{
    ensureVisitorsApplication();
    if (size < 1)
        return 0;
    // Gives 0 to 4: a byte of 7 chooses order 2, a byte of 9 order 4.
    const int order = data[0] % kVisitorOrders;
    const QJsonArray replies
        = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data) + 1, int(size - 1))).array();
    // The calls to first() and last() below need at least one reply.
    if (replies.isEmpty())
        return 0;

    QList<QVariant> pending;
    QList<uint> features;
    kvvisitors::FilterIndex index;
    QMap<QVariant, KvRepeatVisitorsObj> visitors;
    if (takeFeatureIds(replies.first().toObject(), pending, features, index)) {
        // Starts at 1 because reply 0 was the id list, and stops once nothing is pending, since
        // pending.first() needs an element.
        for (int i = 1; i < replies.size() && !pending.isEmpty(); ++i) {
            const int before = pending.size();
            // A copy, because applyFilterReply is handed the pending list itself and takes
            // elements out of it.
            const QVariant reference = pending.first();
            const kvvisitors::FilterOutcome step
                = kvvisitors::applyFilterReply(replies.at(i).toObject(), reference, pending, features, &index);
            kvfuzz::require(pending.size() < before, "every filter answer takes its reference from the pending set");
            kvfuzz::require(index.uuids().size() == pending.size(), "the request arrays follow the pending set");
            // An empty feature list is accepted because a reply without "FtIds" fills pending and
            // leaves features empty.
            kvfuzz::require(features.isEmpty() || features.size() == pending.size(),
                            "the feature ids follow the pending set");
            for (const QJsonArray &uuids : step.visitors) {
                kvfuzz::require(!uuids.isEmpty(), "a visitor has a capture");
                KvRepeatVisitorsObj visitor;
                visitor.uuids = uuids;
                // The first capture serves as the map key, so a later visitor with the same first
                // capture replaces the earlier one.
                visitor.uuid = uuids.first().toVariant();
                visitors.insert(visitor.uuid, visitor);
            }
        }
    }

    QMap<qint64, QJsonArray> matched;
    for (const QJsonValue &v : replies) {
        const QJsonObject reply = v.toObject();
        int search = 0;
        kvvisitors::untaggedMsgId(reply.value("MsgId").toString(), &search);
        kvfuzz::require(search >= -1, "a search number is -1 or a number");
        kvvisitors::collectMatched(reply.value("SnapedFaceInfo").toArray(), matched);
        // The subscript adds an empty visitor when the capture id is not in the map yet, so
        // snapshot records alone can create visitors.
        for (const QJsonObject &record : kvvisitors::countedObjects(reply, QStringLiteral("SnapedFaceInfo")))
            kvvisitors::storeSnapTimes(visitors[record.value("UUId").toVariant()], record);
    }
    kvvisitors::visitorsFromMatches(matched, visitors);
    // Counted only now, since the steps above can add visitors; an earlier count would make the
    // check below fail on good input.
    const int before = visitors.size();
    if (kvvisitors::applyMatchedFaces(replies.last().toObject().value("FaceIds").toArray(), visitors))
        kvfuzz::require(visitors.size() <= before, "matching merges visitors, never adds any");
    QList<KvRepeatVisitorsObj> list = visitors.values();
    kvvisitors::arraySort(order, list);
    kvfuzz::require(list.size() == visitors.size(), "ordering keeps every visitor");
    return 0;
}
