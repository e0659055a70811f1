#pragma once
// The devices found by one search of the online tab, from both routes: the
// SDK's broadcast search (one JSON text per device) and the multicast
// discovery. Decides whether a record is new (then it owns the record and a
// row is added to the online-device model) or a further report of a listed
// device (then the row takes the values it lacks), and applies the segment
// filter of the search.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DevinceInfo;
class KvEquipment;
class KvOnlineDevicesModel;

class KvOnlineFoundList {
public:
    static constexpr int kNullNameText = 587;
    static constexpr quint16 kDefaultWebPort = 80;
    static constexpr int kMinP2PIdLength = 8;

    enum class SdkResult {
        End,      // the end event of the SDK search (or a text that is no object)
        Dropped,  // outside the segment filter
        Refused,  // a further report of a listed device
        Accepted, // a new row
    };

    explicit KvOnlineFoundList(KvOnlineDevicesModel *model);
    ~KvOnlineFoundList();
    KvOnlineFoundList(const KvOnlineFoundList &) = delete;
    KvOnlineFoundList &operator=(const KvOnlineFoundList &) = delete;

    // The record of one SDK result; null for the end event.
    static std::unique_ptr<DevinceInfo> recordFromSdk(const QByteArray &json, int protocolType);

    // One SDK result, filtered and merged.
    SdkResult addSdkResult(const QByteArray &json, int protocolType);
    // One multicast answer (already a record); false when dropped or merged.
    bool addMulticastResult(const DevinceInfo &record);
    // A new multicast request: answers since then count as new once more.
    void startMulticastRound()
    {
        m_multicastFound.clear();
        m_multicastMacs.clear();
    }

    // A P2P id that is not 8 or more letters and digits is dropped; a
    // nameless record is named with the next number of counter.
    static void cleanRecord(DevinceInfo &record, unsigned &counter);
    // The acceptance and merge rule; takes the record when it returns true.
    bool createDevInfoList(std::unique_ptr<DevinceInfo> &record, bool fromMulticast);

    // Segment filter of the running search (four number texts each).
    void setSegmentFilter(const QStringList &start, const QStringList &end);
    void clearSegmentFilter() { m_segFilter = false; }
    bool segmentFilterOn() const { return m_segFilter; }
    QStringList segmentStart() const { return m_segStart; }
    QStringList segmentEnd() const { return m_segEnd; }
    bool isScopeByIp(const QString &ip) const;

    // Deletes every record (from the last to the first).
    void clear();
    int size() const { return int(m_devInfoList.size()); }
    DevinceInfo *at(int i) const { return m_devInfoList.at(size_t(i)).get(); }
    bool contains(const DevinceInfo *record) const
    {
        for (const auto &held : m_devInfoList)
            if (held.get() == record)
                return true;
        return false;
    }
    DevinceInfo *getDevInfoFromId(const QByteArray &id) const;
    DevinceInfo *findByMac(const QString &mac) const;
    KvEquipment *getDevFromId(const QByteArray &id) const;

    // Running number of nameless devices; never reset.
    static unsigned s_nNullDeviceID;

private:
    // The model's rows by upper-case MAC and by P2P identifier, so that a
    // search of thousands of answers does not walk every row per answer.
    void syncRowIndex();
    KvEquipment *firstMatchingRow(const DevinceInfo &d, bool *sameDevice);

    KvOnlineDevicesModel *m_model;
    std::vector<std::unique_ptr<DevinceInfo>> m_devInfoList;
    QMultiHash<QString, DevinceInfo *> m_recordsByMac;
    QList<DevinceInfo *> m_multicastFound;
    QSet<QString> m_multicastMacs;
    QHash<QString, KvEquipment *> m_rowsByMac;
    QHash<QString, KvEquipment *> m_rowsByP2P;
    int m_indexedRows = 0;
    bool m_segFilter = false;
    QStringList m_segStart;
    QStringList m_segEnd;
};
