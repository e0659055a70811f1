#pragma once
// The filter proxy that every page puts over the one device tree model. A
// page picks a filter kind and a search pattern; the nodes decide for
// themselves whether they pass (kvItemData::compare), and the proxy keeps a
// group visible while anything below it is visible.
#include "KvCoalescedCall.h"
#include "kvItemData.h"

#include <QHash>
#include <QRegExp>
#include <QSortFilterProxyModel>

class kvTreeModelProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // Filter kinds: which groups and channels a page may see. The values are
    // stored by pages and compared by the node filters; keep them as they are.
    enum rexType {
        rexDeviceChannels = 0,        // device groups and non-zero channels, by name
        rexCommonChannels = 1,        // as 0 (most pages with a channel tree)
        rexDeviceGroups = 2,          // device groups only (the default)
        rexImportSource = 3,          // every group but the device root, no channels
        rexLocalRecordSchedule = 4,   // as 0, channels with the local-record-schedule right
        rexFaceDevices = 5,           // online face-capable groups and their channels
        rexHumanVehicleDevices = 6,   // online human/vehicle groups and their channels
        rexFacePictureDevices = 7,    // face device groups and their face entries
        rexFaceStatistics = 8,        // face statistics
        rexHumanVehicleStatistics = 9,
        rexPeopleCountStatistics = 10,
        rexHeatMapStatistics = 11,
        rexCrossCount = 12,           // cross-counting groups
        rexCustomGroups = 13,         // custom groups (custom-group editions only)
        rexCustomGroupDeviceTree = 14, // device tree beside the custom groups
        rexLiveViewDevices = 15,      // device list of the live view
        rexPlaybackRight = 16,        // as 0, channels with the playback right
        rexLicensePlate = 17,         // licence-plate detection
        rexAlarmDeviceLeft = 18,      // alarm device choice, left tree
        rexAlarmDeviceRight = 19,     // alarm device choice, right tree
        rexIpSpeakers = 20,           // IP-speaker device groups
        rexSpeakerDeviceSide = 21,    // speaker association, device side
        rexSpeakerSpeakerSide = 22,   // speaker association, speaker side
        rexImportDevices = kvTree::kImportSourceFilter, // import dialog, source: devices and their channels
        rexImportTargets = kvTree::kImportTargetFilter, // import dialog, destination: custom groups
    };
    Q_ENUM(rexType)

    // modelTexts on: the model's display texts pass through unchanged; off:
    // group rows show their bare names and no tool tip.
    explicit kvTreeModelProxy(bool modelTexts = false, QObject *parent = nullptr);
    // Makes the searchable tree widgets filter through this proxy: model
    // texts on, the widget's filter kind (installed at start-up).
    static void installForTreeWidgets();

    // Both take effect at the next update().
    Q_INVOKABLE void setRegExp(const QRegExp &pattern);
    void setRexType(rexType kind);

    QRegExp regExp() const { return m_pattern; }
    rexType getRexType() const { return m_kind; }
    bool modelTexts() const { return m_modelTexts; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    void setSourceModel(QAbstractItemModel *model) override;

    // Status changes of devices that come in a burst re-filter at most once
    // per this window (the first at once, the last one always).
    static constexpr int kStatusWindowMs = 1000;

public slots:
    // Re-evaluates the whole tree from the model's root and re-filters.
    void update();
    // update() for a device status change: coalesced with the changes that
    // follow it within kStatusWindowMs.
    void updateSoon();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool evaluate(kvItemData *node);
    void forgetRows(const QModelIndex &parent, int first, int last);
    void forgetSubtree(const kvItemData *node);

    QRegExp m_pattern;
    QHash<const kvItemData *, bool> m_accepted;
    bool m_modelTexts;
    rexType m_kind = rexDeviceGroups;
    KvCoalescedCall m_statusUpdate{kStatusWindowMs, [this] { update(); }};
};
