#include "KvDevFacePicPaging.h"

#include "KvDate.h"

namespace {

const char *const kMsgIds[] = {
    "",
    "SelDevPicDialog_searchSnapedFaces_VMS",
    "SelDevPicDialog_getSnapedFaces_VMS",
    "SelDevPicDialog_getSnapedFacesById_VMS",
    "SelDevPicDialog_searchAddedFaces_VMS",
    "SelDevPicDialog_GetAddedFaces_VMS",
    "SelDevPicDialog_GetAddedFacesById_VMS",
};
const char *const kMsgTypes[] = {
    "",
    "AI_searchSnapedFaces",
    "AI_getSnapedFaces",
    "AI_getSnapedFacesById",
    "AI_searchAddedFaces",
    "AI_getAddedFaces",
    "AI_getAddedFacesById",
};
const char *const kPaths[] = {
    "",
    "/API/AI/SnapedFaces/Search",
    "/API/AI/SnapedFaces/GetByIndex",
    "/API/AI/SnapedFaces/GetById",
    "/API/AI/AddedFaces/Search",
    "/API/AI/AddedFaces/GetByIndex",
    "/API/AI/AddedFaces/GetById",
};
constexpr int kStepCount = 6;
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QJsonObject envelope(KvDevFacePicPaging::Step step, QJsonObject data)
{
    data.insert(QStringLiteral("MsgId"), QLatin1String(kMsgIds[step]));
    return QJsonObject{{QStringLiteral("msgType"), QLatin1String(kMsgTypes[step])}, {QStringLiteral("data"), data}};
}

int withBackground(int engine) { return engine == 0 ? 1 : 0; }

} // namespace

QString KvDevFacePicPaging::msgId(Step step) { return QLatin1String(kMsgIds[step]); }

QString KvDevFacePicPaging::path(Step step) { return QLatin1String(kPaths[step]); }

int KvDevFacePicPaging::stepOf(const QJsonObject &data)
{
    const QString id = data.value(QStringLiteral("MsgId")).toString();
    for (int s = 1; s <= kStepCount; ++s) {
        if (id == QLatin1String(kMsgIds[s]))
            return s;
    }
    return 0;
}

QJsonObject KvDevFacePicPaging::searchSnapedFaces(const QDateTime &start, const QDateTime &end,
                                                  const QList<int> &channels)
{
    QJsonArray chn;
    for (int c : channels)
        chn.append(c);
    return envelope(SearchSnapedFaces, {{"StartTime", KvDateTime::toString(start, kTimeFormat)},
                                        {"EndTime", KvDateTime::toString(end, kTimeFormat)},
                                        {"Chn", chn},
                                        {"Similarity", -1},
                                        {"WithRecord", 1},
                                        {"Engine", 1},
                                        {"count", 0}});
}

QJsonObject KvDevFacePicPaging::getSnapedFaces(int startIndex, int count, int engine, int searchType)
{
    return envelope(GetSnapedFaces, {{"Engine", engine},
                                     {"MatchedFaces", searchType},
                                     {"StartIndex", startIndex},
                                     {"Count", count},
                                     {"SimpleInfo", 1},
                                     {"WithFaceImage", 0},
                                     {"WithBodyImage", 0},
                                     {"WithBackgroud", withBackground(engine)},
                                     {"WithFeature", 0}});
}

QJsonObject KvDevFacePicPaging::getSnapedFacesById(const QJsonArray &uuids, int engine)
{
    return envelope(GetSnapedFacesById, {{"Engine", engine},
                                         {"UUIds", uuids},
                                         {"WithFaceImage", 1},
                                         {"WithBodyImage", 0},
                                         {"WithBackgroud", withBackground(engine)},
                                         {"WithFeature", 1}});
}

QJsonObject KvDevFacePicPaging::searchAddedFaces(qint64 groupId)
{
    return envelope(SearchAddedFaces, {{"FaceInfo", QJsonArray{QJsonObject{{"GrpId", double(groupId)}}}}});
}

QJsonObject KvDevFacePicPaging::getAddedFaces(int startIndex, int count)
{
    return envelope(GetAddedFaces, {{"StartIndex", startIndex}, {"Count", count}, {"SimpleInfo", 1}});
}

QJsonObject KvDevFacePicPaging::getAddedFacesById(const QList<qint64> &ids)
{
    QJsonArray arr;
    for (qint64 id : ids)
        arr.append(double(id));
    return envelope(GetAddedFacesById, {{"FacesId", arr}, {"SimpleInfo", 0}, {"WithImage", 1}, {"WithFeature", 1}});
}

void KvDevFacePicPaging::setTotal(qint64 total)
{
    m_total = qMax<qint64>(0, total);
    m_pageCount = m_total / kPageSize + (m_total % kPageSize ? 1 : 0);
    m_curPage = 0;
    m_idsAsked = 0;
    clearIds();
}

QString KvDevFacePicPaging::pageLabel() const
{
    return QStringLiteral("/%1").arg(m_total == 0 ? 1 : m_pageCount);
}

bool KvDevFacePicPaging::move(PageMove m)
{
    if (m_pageCount <= 0)
        return false;
    qint64 page = m_curPage;
    switch (m) {
    case First:
        page = 0;
        break;
    case Last:
        page = m_pageCount - 1;
        break;
    case Prev:
        if (m_curPage == 0)
            return false;
        page = m_curPage - 1;
        break;
    case Next:
        if (m_curPage + 1 >= m_pageCount)
            return false;
        page = m_curPage + 1;
        break;
    }
    m_curPage = page;
    return true;
}

bool KvDevFacePicPaging::jumpTo(const QString &typed)
{
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    if (!ok || n < 1 || n > kMaxPageNumber)
        return false;
    m_curPage = n - 1;
    return true;
}

bool KvDevFacePicPaging::nextIdSlice(int &startIndex, int &count) const
{
    if (m_idsAsked >= m_total)
        return false;
    startIndex = int(m_idsAsked);
    count = int(qMin<qint64>(kIdSlice, m_total - m_idsAsked));
    return true;
}

void KvDevFacePicPaging::takeSnapIds(const QJsonObject &data)
{
    const QJsonArray info = data.value(QStringLiteral("SnapedFaceInfo")).toArray();
    for (const QJsonValue &v : info)
        m_snapIds << v.toObject().value(QStringLiteral("UUId")).toVariant();
    int start = 0;
    int count = 0;
    // The slice counts as asked for even when the device sent fewer ids, so
    // that a short reply cannot make the chain ask for it forever.
    if (nextIdSlice(start, count))
        m_idsAsked += count;
}

void KvDevFacePicPaging::takeGroupIds(const QJsonObject &data)
{
    const QJsonArray info = data.value(QStringLiteral("FaceInfo")).toArray();
    // A count past the array's end adds nothing: the device sent no such
    // faces (id 0 names none), and a count far past it would fill memory.
    const int n = qMin(data.value(QStringLiteral("Count")).toInt(), info.size());
    for (int i = 0; i < n; ++i)
        m_groupIds << static_cast<qint64>(info.at(i).toObject().value(QStringLiteral("Id")).toDouble());
    int start = 0;
    int count = 0;
    if (nextIdSlice(start, count))
        m_idsAsked += count;
}

void KvDevFacePicPaging::clearIds()
{
    m_snapIds.clear();
    m_groupIds.clear();
}

QList<QVariant> KvDevFacePicPaging::snapPageIds(qint64 startIndex) const
{
    if (startIndex < 0 || startIndex >= m_snapIds.size())
        return {};
    return m_snapIds.mid(int(startIndex), kPageSize);
}

QList<qint64> KvDevFacePicPaging::groupPageIds(qint64 startIndex) const
{
    if (startIndex < 0 || startIndex >= m_groupIds.size())
        return {};
    return m_groupIds.mid(int(startIndex), kPageSize);
}

void KvDevFacePicPaging::startPage(int requests)
{
    m_pageFaces.clear();
    m_pending = qMax(0, requests);
}

bool KvDevFacePicPaging::answered()
{
    if (m_pending > 0)
        --m_pending;
    return m_pending == 0;
}

bool KvDevFacePicPaging::takeSnapRecords(const QJsonObject &data)
{
    const QJsonArray records = data.value(QStringLiteral("SnapedFaceInfo")).toArray();
    for (const QJsonValue &v : records) {
        const QJsonObject r = v.toObject();
        // Only records of the current result, each once: a repeat is skipped
        // and the rest of the reply still counts.
        if (!m_snapIds.contains(r.value(QStringLiteral("UUId")).toVariant()) || m_pageFaces.contains(r))
            continue;
        m_pageFaces << r;
    }
    return answered();
}

bool KvDevFacePicPaging::takeGroupRecords(const QJsonObject &data)
{
    const QJsonArray info = data.value(QStringLiteral("FaceInfo")).toArray();
    // As for the ids: no empty tiles for records the device did not send.
    const int n = qMin(data.value(QStringLiteral("Count")).toInt(), info.size());
    for (int i = 0; i < n; ++i)
        m_pageFaces << info.at(i).toObject();
    return answered();
}

bool KvDevFacePicPaging::takeFailure() { return answered(); }
