/*
 * Runs a device's answer through a face search session and checks its paging and its removal of
 * repeated faces. The text is repaired and parsed once, then serves either as both the listing and
 * the page's records, or as the answer to two uploaded compare pictures. The session is new for
 * every input, while the device object is shared by all of them.
 */
#include "face_search_fuzz_entry.h"

#include "DeviceIteminfo.h"
#include "KvFaceSearchSession.h"
#include "httpObj.h"
#include "kv_fuzz_check.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <memory>

namespace {

KvFaceSearchSession::Transport quietTransport()
{
    KvFaceSearchSession::Transport t;
    // Reports every request as taken although nothing leaves the program; the entry supplies the
    // answers itself.
    t.send = [](DeviceIteminfo *, const QJsonObject &, const QString &, bool) { return true; };
    t.dropQueued = [](DeviceIteminfo *, const QString &) {};
    t.isMedia = [](DeviceIteminfo *) { return false; };
    return t;
}

struct Surroundings {
    Surroundings()
    {
        static int argc = 1;
        static char name[] = "kv_face_search_fuzzer";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        device = std::make_unique<DeviceIteminfo>(nullptr);
        device->m_id = 7;
    }
    std::unique_ptr<DeviceIteminfo> device;
};

// Anything but an array gives an empty list. Elements that are not objects become empty objects,
// so [{"a":1}, 5] still yields two entries.
QList<QJsonObject> objectsOf(const QJsonValue &v)
{
    QList<QJsonObject> out;
    for (const QJsonValue &e : v.toArray())
        out << e.toObject();
    return out;
}

Surroundings &surroundings()
{
    static Surroundings s;
    return s;
}

} // namespace

void kvfuzz_face_search_init() { surroundings(); }

int kvfuzz_face_search(const std::uint8_t *data, std::size_t size)
{
    Surroundings &s = surroundings();
    if (size < 3)
        return 0;
    const int path = data[0] % 2;
    // Covers -16 to 239, so pages starting before the listing or past its end are tried too.
    const int start = int(data[1]) - 16;
    const int sortIndex = data[2] % 3;
    // The reply's bytes as the HTTP client hands them on: repaired to UTF-8.
    const QByteArray text = httpObj::GetCorrectUnicode(QByteArray(reinterpret_cast<const char *>(data) + 3, int(size - 3)));
    // Decoding replaces malformed bytes, so text that still held some would not come back equal.
    kvfuzz::require(QString::fromUtf8(text.constData(), text.size()).toUtf8() == text, "the repaired reply is UTF-8");
    const QJsonObject obj = QJsonDocument::fromJson(text).object();
    KvFaceSearchSession session(true, quietTransport());
    DeviceIteminfo *dev = s.device.get();
    if (path == 0) {
        QList<QJsonObject> listing = objectsOf(obj.value(QStringLiteral("SnapedFaceInfo")));
        kvfacesearch::facePicSortByTime(listing, sortIndex);
        session.setListing(dev, listing);
        const QList<QJsonObject> page = session.pageEntries(dev, start, sortIndex);
        kvfuzz::require(page.size() <= listing.size(), "a page holds no more than the listing");
        // The loop below ends only when takePageRecords brings m_faceByIdPending down to zero; a
        // count that stuck would show up as a hanging input.
        session.fetchPage(dev, start, sortIndex);
        // The same answer as the page's records: each is matched to its
        // listing entries, a face the page holds already is not added again.
        while (session.m_faceByIdPending > 0)
            session.takePageRecords(dev, obj);
        const QList<QJsonObject> shown = session.m_faceResultMap.value(dev).pageList;
        QSet<QByteArray> uuids;
        int withUuid = 0;
        for (const QJsonObject &o : shown) {
            const QJsonValue uuid = o.value(QStringLiteral("UUId"));
            if (uuid.isNull() || uuid.isUndefined())
                continue;
            ++withUuid;
            // The array wrapper is needed because a JSON document holds an array or object at its
            // top. It also keeps types apart: 1 becomes [1] and "1" becomes ["1"].
            uuids.insert(QJsonDocument(QJsonArray{uuid}).toJson(QJsonDocument::Compact));
        }
        // Ids a, a, b would count 3 entries but 2 distinct ids and fail; entries without an id
        // were left out of both.
        kvfuzz::require(uuids.size() == withUuid, "a face is shown once on its page");
        return 0;
    }
    // Both pictures have the same content and differ only in the id that addLocalPicture returned.
    QMap<kvFaceIdString, QJsonObject> pictures;
    pictures.insert(session.addLocalPicture(), QJsonObject{{QStringLiteral("Image"), QStringLiteral("AAAA")}});
    pictures.insert(session.addLocalPicture(), QJsonObject{{QStringLiteral("Image"), QStringLiteral("AAAA")}});
    session.uploadComparePictures(pictures, {dev}, QStringLiteral("fuzz"), dev);
    session.takeCompareAnswer(dev, obj);
    // The same answer again, so that a repeated reply is exercised as well.
    session.takeCompareAnswer(dev, obj);
    session.missingCompareIds(kvfacesearch::comparePage(session.m_comparePicIds.size(), start));
    return 0;
}
