#pragma once
// The search and paging state behind picking face pictures from a device:
// the requests of the six steps (search, ids, one page of records, for
// snapped faces and for the faces of a face group), the id lists fetched in
// slices, the page count and buttons, and the records of one page gathered
// from several replies. No widgets, no transport: the dialog sends what this
// builds and hands the replies back.
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>

class KvDevFacePicPaging {
public:
    static constexpr int kPageSize = 28;
    // Ids are asked for in slices, so that a large result never becomes one
    // huge reply.
    static constexpr int kIdSlice = 10000;
    static constexpr qint64 kMaxPageNumber = 666666666;

    enum Step {
        SearchSnapedFaces = 1,
        GetSnapedFaces = 2,
        GetSnapedFacesById = 3,
        SearchAddedFaces = 4,
        GetAddedFaces = 5,
        GetAddedFacesById = 6,
    };
    static QString msgId(Step step);
    static QString path(Step step);
    // The step a reply answers, from its "data"/"MsgId" (exact, with case); 0 when none.
    static int stepOf(const QJsonObject &data);

    // ---- requests ----
    static QJsonObject searchSnapedFaces(const QDateTime &start, const QDateTime &end, const QList<int> &channels);
    static QJsonObject getSnapedFaces(int startIndex, int count, int engine, int searchType);
    static QJsonObject getSnapedFacesById(const QJsonArray &uuids, int engine);
    static QJsonObject searchAddedFaces(qint64 groupId);
    static QJsonObject getAddedFaces(int startIndex, int count);
    static QJsonObject getAddedFacesById(const QList<qint64> &ids);

    // ---- result size and pages ----
    // A new result: its page count, page 0.
    void setTotal(qint64 total);
    qint64 total() const { return m_total; }
    qint64 pageCount() const { return m_pageCount; }
    qint64 currentPage() const { return m_curPage; }
    QString pageLabel() const;
    bool firstEnabled() const { return m_curPage > 0; }
    bool nextEnabled() const { return m_curPage + 1 < m_pageCount; }
    enum PageMove { First, Prev, Next, Last };
    // False when the move goes nowhere (no result, first or last page).
    bool move(PageMove m);
    // The page number typed in the page box (from 1); false for 0, a number
    // out of the box's range or no number at all.
    bool jumpTo(const QString &typed);
    static qint64 pageStart(qint64 page) { return page * kPageSize; }

    // ---- id lists, fetched in slices ----
    // The next slice to ask for ("StartIndex", "Count"); false when every id was asked for.
    bool nextIdSlice(int &startIndex, int &count) const;
    // Snapped faces: appends the "UUId" of each record of "SnapedFaceInfo".
    void takeSnapIds(const QJsonObject &data);
    // Group faces: appends the "Id" of each element of "FaceInfo", at most
    // "Count" of them and never past the array's end.
    void takeGroupIds(const QJsonObject &data);
    bool allIdsReceived() const { return m_idsAsked >= m_total; }
    const QList<QVariant> &snapIds() const { return m_snapIds; }
    const QList<qint64> &groupIds() const { return m_groupIds; }
    void clearIds();

    // ---- one page of records ----
    QList<QVariant> snapPageIds(qint64 startIndex) const;
    QList<qint64> groupPageIds(qint64 startIndex) const;
    // A new page for which `requests` replies are awaited.
    void startPage(int requests);
    // A reply with records; true when the page is complete and is to be shown.
    bool takeSnapRecords(const QJsonObject &data);
    bool takeGroupRecords(const QJsonObject &data);
    // A request of the page failed; true when nothing else is awaited, so
    // that what arrived is shown.
    bool takeFailure();
    int pendingRequests() const { return m_pending; }
    const QList<QJsonObject> &pageFaces() const { return m_pageFaces; }

private:
    bool answered();

    qint64 m_total = 0;
    qint64 m_pageCount = 0;
    qint64 m_curPage = 0;
    qint64 m_idsAsked = 0;
    QList<QVariant> m_snapIds;
    QList<qint64> m_groupIds;
    QList<QJsonObject> m_pageFaces;
    int m_pending = 0;
};
