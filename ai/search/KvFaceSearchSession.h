#pragma once
// The device side of the face and human/vehicle search page: the searches in
// flight per device, the page fetch by UUId, the compare-picture set with its
// uploads, and the stop requests of the page's teardown. The page owns one;
// the reply parsers read and write its results.
#include "KvFaceSearchRecords.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <functional>

class DeviceIteminfo;

class KvFaceSearchSession {
public:
    // How requests reach a device; tests may replace single members.
    struct Transport {
        // Sends `request` to `dev` (the media session or an HTTP post to
        // `path`, through the device's one-in-flight queue when `queued`).
        std::function<bool(DeviceIteminfo *, const QJsonObject &, const QString &, bool)> send;
        // Drops the device's queued, unsent requests of a message id.
        std::function<void(DeviceIteminfo *, const QString &)> dropQueued;
        // The device speaks the line's media protocol.
        std::function<bool(DeviceIteminfo *)> isMedia;
        // Posts `body` to `path` over the device's HTTP client (whatever its
        // protocol) with a message type and a user value given back with the
        // reply; false when the device has no HTTP client.
        std::function<bool(DeviceIteminfo *, const QString &, const QJsonObject &, int, qint64)> postWithParam;
    };
    static Transport defaultTransport();

    explicit KvFaceSearchSession(bool faces, Transport transport = defaultTransport());

    bool faces() const { return m_faces; }
    const Transport &transport() const { return m_transport; }
    void setTransport(Transport transport) { m_transport = std::move(transport); }

    // Searches. One search per device is in flight: a newer one waits until
    // the device answered the older one, and the reply of the older one is
    // then not current. True when the search left or waits.
    bool sendSearch(DeviceIteminfo *dev, const QJsonObject &request);
    // A search reply of `dev` arrived: true when it answers the newest search
    // (the parsers keep it); false when a newer one waited, which leaves now.
    bool searchAnswered(DeviceIteminfo *dev);
    // A request of `dev` failed: a waiting search leaves, otherwise the
    // device has nothing in flight any more.
    void searchFailed(DeviceIteminfo *dev);
    bool searchInFlight(DeviceIteminfo *dev) const { return m_searchInFlight.contains(dev); }
    bool searchWaiting(DeviceIteminfo *dev) const { return m_searchWaiting.contains(dev); }

    // Results.
    QMap<DeviceIteminfo *, FaceSearchResult> m_faceResultMap;
    QMap<DeviceIteminfo *, HVSearchResult> m_hvResultMap;
    int m_faceByIdPending = 0;
    int m_hvByIdPending = 0;
    // The listing of a device (as the listing handler stores it).
    void setListing(DeviceIteminfo *dev, const QList<QJsonObject> &snapList);
    // Fetches the pictures of the page beginning at result index `start`;
    // false when that page holds no match or nothing could be sent. Entries
    // that carry their picture already are put on the page; when all do,
    // nothing is asked and the page is complete (nothing pending).
    bool fetchPage(DeviceIteminfo *dev, int start, int sortIndex, int engineType = 0);
    // The entries of the page being fetched, as the listing holds them.
    QList<QJsonObject> pageEntries(DeviceIteminfo *dev, int start, int sortIndex) const;

    // The reply chain of a search: count → listing (asked in slices of
    // kListingSlice by "StartIndex") → page records by UUId → (faces) the
    // stored faces matched by the page.
    static constexpr int kListingSlice = 10000;
    // A count reply: asks `dev` for the first slice of its listing (a count
    // of 0 is asked as it stands). True when the request left.
    bool requestListing(DeviceIteminfo *dev, int count, int engineType = 0);
    enum class ListingStep { Ignored, NextSlice, Empty, Stored };
    // A listing reply: the next slice is asked while entries are missing;
    // the complete listing replaces the device's results. An empty face
    // listing empties them; an empty object listing keeps the old ones.
    ListingStep takeListing(DeviceIteminfo *dev, const QJsonObject &data);
    enum class PageStep { Ignored, Waiting, Complete };
    // A page records reply of `dev`: its records join the page (a face
    // already on the page is skipped); Complete when it was the last one
    // awaited.
    PageStep takePageRecords(DeviceIteminfo *dev, const QJsonObject &data);
    // A page request failed: it counts as answered but never completes the
    // page (Waiting, or Ignored when nothing was awaited); when it was the
    // last one awaited the page stays unshown. `dev` is always set to null.
    PageStep pageRequestFailed(DeviceIteminfo *&dev);
    // The device whose page is being fetched (null when none).
    DeviceIteminfo *pageDevice() const { return m_pageDev; }
    // Asks for the stored faces matched by the pictures of the page that
    // begins at `start`; false when none is matched or nothing left.
    bool requestMatchedFaces(DeviceIteminfo *dev, int start, int sortIndex);
    // The stored faces, paired by position with the matched pictures.
    void takeMatchedFaces(DeviceIteminfo *dev, const QJsonObject &data);

    // Compare pictures.
    QMap<kvFaceIdString, QMap<DeviceIteminfo *, QJsonObject>> m_comparePicMap;
    QList<kvFaceIdString> m_comparePicIds;
    int m_addSeq = 0;
    DeviceIteminfo *m_pCompareDev = nullptr;
    // A new picture made on the page: "L:" and the next number.
    kvFaceIdString addLocalPicture();
    // Uploads the pictures to the devices; only the devices it reached are
    // awaited. True when at least one device was reached.
    bool uploadComparePictures(const QMap<kvFaceIdString, QJsonObject> &pictures,
                               const QList<DeviceIteminfo *> &devices, const QString &msgId,
                               DeviceIteminfo *currentDev);
    // The answer of `dev` to its oldest outstanding upload: its records go to
    // that upload's keys. True when the newest upload is now fully answered.
    bool takeCompareAnswer(DeviceIteminfo *dev, const QJsonObject &data);
    int awaitedUploadAnswers() const { return m_awaited.size(); }
    // The oldest outstanding upload of `dev` failed: it counts as answered
    // without records. True when that completes the newest upload; `msgId`
    // is the failed upload's message id.
    bool compareUploadFailed(DeviceIteminfo *dev, QString &msgId);
    bool uploadOutstanding(DeviceIteminfo *dev) const { return !m_uploads.value(dev).isEmpty(); }
    // Face ids of a face group: each becomes compare picture "G:<id>" with
    // no device copy yet; the first kComparePerPage ids are returned (to be
    // fetched at once), the rest are fetched page by page.
    QJsonArray registerGroupFaceIds(const QJsonObject &data);
    // Records of group faces by id from `dev`: stored as its copies; the
    // records by key are returned.
    QMap<kvFaceIdString, QJsonObject> takeGroupFaceRecords(DeviceIteminfo *dev, const QJsonObject &data);
    void deleteComparePictures(const QList<kvFaceIdString> &keys);
    void clearComparePictures();
    // Face ids of the compare page that `m_pCompareDev` holds no record of.
    QJsonArray missingCompareIds(const kvfacesearch::ComparePage &page) const;

    // Asks `dev` for the days of the month of `date` that hold records of
    // the page's kind; `kind` as in MonthContext.
    bool sendMonthSearch(DeviceIteminfo *dev, const QDate &date, int kind);

    // The teardown: one stop request per device; returns how many left.
    int sendStopSearches(const QList<DeviceIteminfo *> &devices);
    // A device leaves the page (its tab closed and it is not the compare
    // device): nothing of its is awaited any more. True when that completes
    // the newest upload.
    bool forgetDevice(DeviceIteminfo *dev);

private:
    struct Upload {
        int serial = 0;
        QList<kvFaceIdString> keys;
        QString msgId;
    };
    bool send(DeviceIteminfo *dev, const QJsonObject &request, const QString &path, bool queued);
    // Takes the oldest outstanding upload of `dev` as answered with `info`
    // (none for a failure); true when that completes the newest upload.
    bool answerUpload(DeviceIteminfo *dev, const QJsonArray *info, QString &msgId);

    bool m_faces = true;
    Transport m_transport;
    QSet<DeviceIteminfo *> m_searchInFlight;
    QHash<DeviceIteminfo *, QJsonObject> m_searchWaiting;
    QHash<DeviceIteminfo *, QList<Upload>> m_uploads;
    // A listing being filled slice by slice.
    struct ListingFill {
        int total = 0;
        int engine = 0;
        int asked = 0;
        QList<QJsonObject> entries;
    };
    bool requestListingSlice(DeviceIteminfo *dev, const ListingFill &fill);
    QHash<DeviceIteminfo *, ListingFill> m_listingFill;
    // The device whose page is being fetched.
    DeviceIteminfo *m_pageDev = nullptr;
    QSet<DeviceIteminfo *> m_awaited;
    int m_uploadSerial = 0;
};
