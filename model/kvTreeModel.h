#pragma once
// The one item model of groups, devices and channels, shared by every page.
// Each page puts its own filter proxy on it and reads and writes the check
// state of its own feature through one custom role.
#include "KvStartupServices.h"
#include "KvTreeView.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvItemData.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMimeData>
#include <QMultiMap>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <array>

class DeviceIteminfo;
class KvChannelAlarmStrategy;
class KvLocalRecordPlan;
class kvDataBase;

// Drag payload of a node dragged inside this process: the format
// "table-item-drag" with the node's address as 8 raw bytes. The model takes
// the node only from a payload object of this class (never from the bytes of
// a foreign drag), and only while the node is alive and still in its tree.
class kvTreeMimeData : public QMimeData {
    Q_OBJECT
public:
    explicit kvTreeMimeData(kvItemData *node);
    kvItemData *node() const { return m_node.data(); }

private:
    QPointer<kvItemData> m_node;
};

class kvTreeModel : public QAbstractItemModel, public KvStartupTree, public KvTreeViewModel {
    Q_OBJECT
public:
    // Filter of the channel collections.
    enum chType {
        AllChannels = 0,      // every channel but those of switches and unidentified devices
        CustomGroupChs = 1,   // as 0, only channels of custom groups
        DeviceGroupChs = 2,   // as 0, only channels of device groups
        EveryChannel = 3,     // every channel
    };

    static constexpr int kRefreshDelayMs = 2000;
    static constexpr int kMaxEventChannels = 4;
    static constexpr int kMaxFeatureDevices = 3;
    static constexpr int kImportLoginLimit = 30;
    static const char *const kDragFormat; // "table-item-drag"

    explicit kvTreeModel(QObject *parent = nullptr);
    ~kvTreeModel() override;

    // The model the service registry hands out (the last one created, until destroyed).
    static kvTreeModel *getGroupModel();
    static void setGroupModel(kvTreeModel *model);

    // ---- item-model interface ----
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // Drag and drop through the in-process format "table-item-drag".
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    // The node a drag payload names, when it is a node of this model; else null.
    kvItemData *nodeFromMimeData(const QMimeData *data) const;

    // ---- lookups ----
    int objectTypeFromIndex(const QModelIndex &index) const override;
    kvItemData *objectPointFromIndex(const QModelIndex &index) const;
    QModelIndex indexFromObject(kvItemData *node) const;
    QModelIndex getModelIndex(kvItemData *node) const;
    kvGroupData *getRoot() const { return m_root; }
    kvItemData *getCustomRoot() const { return m_customRoot; }
    kvGroupData *getGroupByGrpID(quint64 id) const { return m_groups.value(id, nullptr); }
    bool isTreePending() const { return m_treePending; }
    // Drops the group map's entry of a group node that is being destroyed.
    void forgetGroup(kvGroupData *group);
    // Whether the node is part of this model's tree (below the invisible root).
    bool containsNode(const kvItemData *node) const;

    // ---- structure ----
    void InitRootChild(kvItemData *node);
    void addChild(const QModelIndex &parent, kvItemData *node);
    void addChild(kvItemData *parent, kvItemData *node);
    void addDeviceChild(kvItemData *node, kvItemData *parent);
    void addDeviceChild(const QList<kvItemData *> &nodes, kvItemData *parent);
    void delChild(kvItemData *node, bool del);
    void delgroupdevice(kvItemData *node, bool del);
    bool modGroup(kvGroupData *group);
    bool modChannel(kvChannelData *channel);

    // ---- view state (roles 357, 358, 381, 382, 389, 393) ----
    void setDropTarget(const QModelIndex &index, bool lineAbove);
    QModelIndex dropTarget() const { return m_dropTarget; }
    void setHoverRow(const QModelIndex &index, bool noButtons);
    QModelIndex hoverRow() const { return m_hoverRow; }
    void setLiveDropTarget(const QModelIndex &index, bool flag);
    void setListHoverRow(const QModelIndex &index, bool first, bool second, int value);
    QModelIndex listHoverRow() const { return m_listHoverRow; }
    int hoverBtnWidth() const { return m_btnWidth; }
    int hoverBtnHeight() const { return m_btnHeight; }
    int hoverBtnSpacing() const { return m_btnSpacing; }
    int hoverBtnCount() const { return m_btnCount; }
    int hoverBtnOffset() const { return m_btnOffset; }
    // What the side-panel tree views (KvTreeView) read and write: the hover
    // row and its group state are the list hover row and value above.
    void setHoverIndex(const QModelIndex &index) override;
    void setHoverGroupState(int state) override;
    int hoverOffset() const override { return m_btnOffset; }
    bool groupInfo(const QModelIndex &index, int *type, int *state) const override;
    qint64 nodeId(const QModelIndex &index) const override;
    QString nodeName(const QModelIndex &index) const override;
    QList<Channel> channelList() const override;
    bool channelKey(const QModelIndex &index, qint64 *deviceId, qint64 *channelNo) const override;

    // ---- loading (start-up) ----
    void InitData(QObject *receiver) override;
    // Start-up form: copies the loaded groups into GUI-thread nodes.
    void copyGroupData(bool resetModel) override;
    void copyGroupData(QMap<quint64, kvGroupData *> &groups, bool copy);
    void copyChannelData() override;
    void initModel() override;
    void initTreeForRecordStategyIDs(const QList<KvLocalRecordPlan *> &plans) override;
    void addAlarmManualTreeForRecordStategy(const QList<KvLocalRecordPlan *> &plans) override;
    QMap<quint64, kvChannelData *> getmChannel() const override { return m_channels; }
    void insertGroupAndChsData(QMap<quint64, kvGroupData *> &groups, bool import);
    void recursionAddGroup(kvGroupData *group, bool import);
    void insertChannelData(kvGroupData *group, bool import);
    void initDeviceModel();
    // The rows of a load; filled on the database worker, read after its event.
    QMap<quint64, KvGroupRecord *> &loadedGroups() { return m_loadedGroups; }
    QMap<quint64, KvChannelRecord *> &loadedChannels() { return m_loadedChannels; }

    // ---- editing groups and channels ----
    bool addGroup(kvGroupData *group, bool write);
    void delGroup(quint64 id);
    void delGroup(quint64 id, bool flag);
    bool addChannel(kvChannelData *channel, bool write);
    void addChannel(const QList<kvChannelData *> &channels);
    void UpdateChannelList(kvChannelData *channel, bool add);
    void UpdateDevChannelMap(kvChannelData *channel, bool add);
    void delChannel(quint64 id);
    void delChannels(QList<quint64> ids, QObject *receiver);
    void delChannelsBindInfo(QList<quint64> ids, QObject *receiver);
    QMap<int, bool> updateChannels(quint64 deviceId, int count);
    void Synctogroup(quint64 deviceId);
    void updateChkchs(quint64 deviceId);
    void delChnByDevID(quint64 deviceId, QList<quint64> &ids);
    void delChnByGroupID(QList<quint64> &ids, const QList<quint64> &groupIds);
    // A deletion of several devices: between the two calls the sub-groups
    // are looked up in one table made for the deletion (getAllGroupID) and
    // the local recording ticks are set again once, at its end, instead of
    // after every device's channels. Calls may nest.
    void beginDeviceDeletion();
    void endDeviceDeletion();
    void DelFaceIDAndHVCheckLs(kvChannelData *channel);
    void delDevGroup(kvItemData *) {}
    void sendDelChForEmapSig(int kind, quint64 id) { emit deleteItemForhotSpotDeleted(kind, id); }
    void updateTreeForLocalRecordStategyID(qint64 strategyId);
    const QMap<quint64, kvGroupData *> &groups() const { return m_groups; }
    const QMap<quint64, kvGroupData *> &deviceNodes() const { return m_deviceNodes; }
    const QList<kvChannelData *> &deviceChannels() const;
    QMap<quint64, QMultiMap<quint64, kvChannelData *>> channelsByDevice() const { return m_channelsByDevice; }

    // ---- collecting ----
    void getChsForDev(quint64 deviceId, QList<kvChannelData *> &out, int no, int kind);
    QList<kvChannelData *> getAllChannel(kvItemData *node, int kind);
    QList<kvChannelData *> getAllChannel(chType kind);
    void getAllGroupID(quint64 id);
    const QMap<quint64, quint64> &collectedGroupIds() const { return m_collectedGroupIds; }
    void clearCollectedGroupIds() { m_collectedGroupIds.clear(); }
    bool hasSteramForCurGroup(kvItemData *node);
    void getChannelHasStream(kvItemData *node);
    QList<kvChannelData *> streamList() const { return m_streamList; }

    // ---- check states ----
    void SetPreviewChannelName(kvItemData *node, const QString &name);
    void ClearInitTree();
    void updateChildChkStateForRights(kvItemData *node);
    void updateParentChkStateForRights(kvItemData *node);
    void updateChildChkStateForAlarmConfigs(kvItemData *node, bool fromSetData);
    void updateParentChkStateForAlarmConfigs(kvItemData *node);
    void updateChildChkStateForLocalRecord(kvItemData *node, bool fromSetData);
    void updateParentChkStateForLocalRecord(kvItemData *node);
    void updateChildChkStateForCustomGroup(kvItemData *node, bool fromSetData);
    void updateParentChkStateForCustomGroup(kvItemData *node);
    void updateChildChkStateForLogSearch(kvItemData *node);
    void updateParentChkStateForLogSearch(kvItemData *node);
    void updateChildChkStateForAlarmLinkLeft(kvItemData *node);
    void updateParentChkStateForAlarmLinkLeft(kvItemData *node);
    void updateChildChkStateForAlarmLinkRight(kvItemData *node);
    void updateParentChkStateForAlarmLinkRight(kvItemData *node);
    void updateChildChkStateForAlarmSpeaker(kvItemData *node, bool firstLevel);
    void updateParentChkStateForAlarmSpeaker(kvItemData *node);
    void updateChildChkStateForAlarmSpeakerSel(kvItemData *node);
    void updateParentChkStateForAlarmSpeakerSel(kvItemData *node);
    void updateChildChkStateForAttendance(kvItemData *node, int role);
    void updateParentChkStateForAttendance(kvItemData *node);
    void updateChildChkStateForRepeatVisitors(kvItemData *node, int role);
    void updateParentChkStateForRepeatVisitors(kvItemData *node);
    void updateParentChkStateForFaceStatistics(kvItemData *node);
    void updateChildChkStateForLicensePlate(kvItemData *node, int unused);
    void updateParentChkStateForLicensePlate(kvItemData *node);
    void updateItemChildChkStateForFD(kvItemData *node, int role);
    void updateItemParentChkStateForFD(kvItemData *node, int role);
    // The alarm configuration strategy that mode 363 gives checked channels.
    qint64 getCurAlarmStrategyID() const { return m_curAlarmStrategyId; }
    void setCurAlarmStrategyID(qint64 id) { m_curAlarmStrategyId = id; }
    qint64 getCurLocalRecordStrategyID() const { return m_curLocalRecordStrategyId; }

    // ---- channel status and icons ----
    void updateChStates(DeviceIteminfo *dev, int no, bool fromChannelTable, int recordOnly);
    void getChsForRealDev(quint64 deviceId, QList<kvChannelData *> &out, int no);
    void updateChStatesForRealDev(DeviceIteminfo *dev, int no, bool fromChannelTable);
    void updateGrpIconStatusForDev(DeviceIteminfo *dev);
    void refreshTreemodel();
    bool isRefreshPending() const { return m_refreshPending; }
    void openPreviewForChLogin(DeviceIteminfo *dev);
    kvChannelData *getChForID(quint64 id, chType kind);
    QList<kvGroupData *> getAllGroup() const { return m_groups.values(); }
    QMap<QModelIndex, int> getfilterIndex(const QString &text);
    void updateChannelInMap(const QList<quint64> &ids);
    void updateChannelhotSpot(kvChannelData *channel);
    void updateItemIcon(kvItemData *node);
    // Channels of devices seen through another device (filled by the device model).
    QList<kvChannelData *> &realDevChannels() { return m_realDevChannels; }

    // ---- drag and drop, import ----
    void importDev();
    void importRecursiveGroup(quint64 oldParent, quint64 newParent, kvDataBase *db);
    void importRecursiveDevice(kvDataBase *db);
    void importGroupChannel(kvDataBase *db);
    // Everything of an import that its database job did not store goes:
    // none of it reaches the tree or logs in.
    void rejectImport();
    void clearImportData();
    QMap<quint64, kvGroupData *> &importGroups() { return m_importGroups; }
    QMap<quint64, kvChannelData *> &importChannels() { return m_importChannels; }
    QMap<quint64, DeviceIteminfo *> &importDevices() { return m_importDevices; }

    // ---- page selections ----
    QList<kvChannelData *> getPlaybackCheckLs(bool smart) const;
    QList<kvChannelData *> getSmartChannel() const;
    void getSmartChNoList(QList<int> &out) const;
    void getPicChNoList(QList<kvChannelData *> &out) const;
    void getTagCList(QList<kvChannelData *> &out) const;
    void getTagChNoList(QList<int> &out) const;
    void getEventChList(QList<kvChannelData *> &out) const;
    void getBackupChList(QList<kvChannelData *> &out) const;
    DeviceIteminfo *getSelPicDev() const;
    DeviceIteminfo *getSelTagDev() const;
    DeviceIteminfo *getSelSmartDev() const;
    DeviceIteminfo *getSelEventDev() const;
    DeviceIteminfo *getSelBackupDev() const;
    QList<kvChannelData *> getLocalPlaybackCheckLs() const { return m_localPlaybackList; }
    void setLocalPlaybackCheckLs(kvChannelData *channel) { m_localPlaybackList.append(channel); }
    void removePbCkChannel(int deviceId, int no);
    void resetPlaybackCheckLs();
    void resetsmartPlaybackCheckLs();
    void resetImagePlaybackCheckLs();
    void resetTagPlaybackCheckLs();
    void resetEventPlaybackCheckLs();
    void resetBackupPlaybackCheckLs();
    void resetLocalPlaybackCheckLs();

    void AllChannelCheck();
    void SetItemDisable(bool disable) { m_itemsDisabled = disable; }
    bool isItemDisabled() const { return m_itemsDisabled; }
    void AddOrDelChnForPermission();
    void clearChkForLogSearch();
    void clearChkForAttendance();
    void clearChkForRepeatVisitors();
    void clearChkForFaceStatistics();
    void clearChkForLicensePlate();
    void updataAttendanceState(kvItemData *node);
    void removeRepeatvisitorsChForDev(quint64 deviceId);
    void updateHeatMapTree(kvChannelData *channel);
    void updateCrossTree(kvChannelData *channel);
    void ClearTreeForFaceOrVehicle(bool face);
    void updateTreeForface(kvItemData *node, bool face);
    void updateChildChkStateForFace(kvItemData *node, bool face);

    void setSelectedAlarmLs();
    void InitAlarmSetting(const QList<quint64> &ids);
    QList<quint64> getSelectedAlarmLs() const { return m_selectedAlarmIds; }
    void ClearInitTreeForSpeakerState(const QList<kvChannelData *> &bound);
    void updateAlarmSpeakerBindState(kvItemData *node);

    void initTreeForAlarmCOnfigStategyIDs(const QList<KvChannelAlarmStrategy *> &rows);
    void initAlarmStrategy();
    void delTreeForAlarmStategyID(quint64 strategyId);
    void SaveCurRecordStategy(QList<quint64> &changed, QMap<quint64, kvChannelData *> &strategyChannels);
    void delTreeForLocalRecordStategyID(quint64 strategyId);

    void initFaceDevModel();
    void delFaceDevModel();
    const QMap<quint64, kvGroupData *> &faceDeviceGroups() const { return m_faceDevGroups; }

    QList<kvChannelData *> getChannelbyDevID(quint64 deviceId);
    void getChnsByGroupID(QList<kvChannelData *> &out, quint64 groupId) const;
    kvChannelData *getChByDevIDChn(quint64 deviceId, quint64 no, bool customGroup);

    // The per-page selection lists (read-only views for the pages and tests).
    const QList<kvChannelData *> &playbackList() const { return m_playbackList; }
    const QList<kvChannelData *> &faceDevList() const { return m_faceDevList; }
    const QList<kvChannelData *> &attendanceList() const { return m_attendanceList; }
    const QList<kvChannelData *> &repeatVisitorsList() const { return m_repeatVisitorsList; }
    const QList<kvChannelData *> &faceStatisticsList() const { return m_faceStatisticsList; }
    const QList<kvChannelData *> &localPlaybackList() const { return m_localPlaybackList; }
    const QList<kvChannelData *> &hvDevList() const { return m_hvDevList; }
    const QList<kvChannelData *> &logSearchList() const { return m_logSearchList; }
    const QList<kvChannelData *> &licensePlateList() const { return m_licensePlateList; }
    const QList<kvChannelData *> &smartList() const { return m_smartList; }
    const QList<kvChannelData *> &eventList() const { return m_eventList; }
    const QList<kvChannelData *> &backupList() const { return m_backupList; }

signals:
    void sendrefreshmodelsig();
    void deleteItemForhotSpotDeleted(int kind, quint64 id);
    void delDevByIDSig(quint64 deviceId);
    void impUpdateModel(kvGroupData *group);
    void importDBEnd();
    void SendCkBoxChangeToPB(kvChannelData *channel);
    void UpdataImagePlayView();
    void UpdataTagPlayView();
    void UpdataSmartPlayback(kvChannelData *channel);
    void UpdataEventPlayView();
    void UpdataBackupView();
    void localPbMonthSearchReq(kvChannelData *channel, bool add);
    void UpdataAttendance(DeviceIteminfo *dev);
    void UpdataRepeatVisitors(DeviceIteminfo *dev);
    void UpdataFaceStatistics(DeviceIteminfo *dev);
    void UpdateLicensePlate(DeviceIteminfo *dev);
    void updataHeatMap(kvChannelData *channel, bool checked);
    void updataCross(kvChannelData *channel, bool checked);
    void createFaceDevBtnReq(bool face);
    void createHVObjDevBtnReq(bool face);
    void removeFaceList(DeviceIteminfo *dev);
    void UpdataConfig();
    void closeEdit(QModelIndex index);
    void SendExpandPreviewSig();

public slots:
    void dragInModRes(QModelIndex source, QModelIndex target);
    void dragItemRes(QModelIndex source, QModelIndex target);
    void impModelData();
    void updatatoGroup(kvGroupData *group);

protected:
    void customEvent(QEvent *event) override;

private:
    friend class kvTreeModelTestAccess;

    QModelIndex freshIndex(kvItemData *node) const;
    void emitNodeChanged(kvItemData *node);
    // Every list of selected channels a page keeps in the model.
    std::array<QList<kvChannelData *> *, 13> selectionLists();
    void removeFromSelectionLists(kvChannelData *channel);
    void removeFromSelectionLists(const QSet<const kvChannelData *> &channels);
    // The channels of m_channels of one device, in ID order (from the
    // device's own map, not a walk of every channel).
    QList<kvChannelData *> channelsOfDevice(quint64 deviceId) const;
    // The local recording ticks after channels were deleted: at once, or at
    // the end of a deletion of several devices.
    void recordTicksAfterDeletion();
    // Deletes the channels' rows and nodes; with releaseBinding their devices also give the numbers back.
    void delChannelRows(const QList<quint64> &ids, QObject *receiver, bool releaseBinding);
    void removeChannelNode(kvChannelData *channel);
    void dropGoneDeviceChannels() const;
    void moveNode(kvItemData *node, kvItemData *target, int destRow);
    void moveAfter(kvItemData *node, kvItemData *target);
    bool storeNodeParent(kvItemData *node, quint64 newParent);
    bool nodeInSubtree(const kvItemData *node, const kvItemData *top) const;
    void onRefreshTimer();

    // check-state helpers
    bool setTreeModeState(kvItemData *node, int value, int role);
    void recomputeUp(kvItemData *from, int role);
    void recomputeParent(kvItemData *node, int role);
    // Sets the plain rule (none, all or some children checked) on the node and each parent above it.
    void recomputePlainUp(kvItemData *from, int role);
    bool setSingleDevice(kvItemData *node, int value, int role);
    bool setLicensePlate(kvItemData *node, int value);
    bool setFeatureDevice(kvItemData *node, int value, int role);
    bool setPlayback(kvChannelData *channel, const QModelIndex &index, int value, int role);
    bool setOneDeviceChannels(kvChannelData *channel, const QModelIndex &index, int value, int role);
    bool setLimitedDeviceChannels(kvChannelData *channel, int value, int role);
    void rebuildList(QList<kvChannelData *> &list, int role);
    QList<kvChannelData *> *listForRole(int role);
    void showRefusal(int stringId) const;
    DeviceIteminfo *firstDeviceWith(int role) const;
    void scanChecked(int role, QList<kvChannelData *> &out) const;
    void scanChecked(int role, QList<int> &numbers) const; // the checked channels' numbers

    bool m_itemsDisabled = false;
    bool m_dropLineAbove = false;
    bool m_hoverNoButtons = true;
    bool m_treePending = true;
    QModelIndex m_dropTarget;
    QModelIndex m_hoverRow;
    int m_btnWidth = 30;
    int m_btnHeight = 30;
    int m_btnSpacing = 3;
    int m_btnCount = 2;
    int m_btnOffset = 30;
    QMap<quint64, kvGroupData *> m_groups;
    QMap<quint64, kvGroupData *> m_deviceNodes;
    mutable QList<kvChannelData *> m_deviceChannels;
    // Channels of the source tree deleted with their device, still in the
    // list above until its next use drops them all at once.
    mutable QSet<const kvChannelData *> m_deviceChannelsGone;
    QMap<quint64, quint64> m_collectedGroupIds;
    // A deletion of several devices (beginDeviceDeletion): its depth, the
    // groups below each group made for it, and whether its channels'
    // deletions left the local recording ticks to set again.
    int m_deviceDeletionDepth = 0;
    QHash<quint64, QList<quint64>> m_subGroupsForDeletion;
    bool m_subGroupsForDeletionMade = false;
    bool m_recordTicksDue = false;
    QMap<quint64, kvGroupData *> m_importGroups;
    QMap<quint64, kvChannelData *> m_importChannels;
    QMap<quint64, DeviceIteminfo *> m_importDevices;
    QMap<quint64, kvGroupData *> m_faceDevGroups;
    QList<kvChannelData *> m_faceEntries;
    QList<quint64> m_selectedAlarmIds;
    qint64 m_curLocalRecordStrategyId = -1;
    qint64 m_curAlarmStrategyId = -1;
    QModelIndex m_liveDropTarget;
    bool m_liveDropFlag = false;
    QModelIndex m_listHoverRow;
    bool m_listHoverFirst = false;
    bool m_listHoverSecond = false;
    int m_listHoverInt = -1;
    kvGroupData *m_root = nullptr;
    kvItemData *m_customRoot = nullptr;
    struct Translation {
        quint64 groupId = 0;
        quint64 deviceId = 0;
    };
    QMap<qint64, Translation> m_translation;
    // Import records that could not be stored; deleted on this thread when the import ends.
    QList<QObject *> m_importRejected;
    QHash<quint64, QList<kvGroupData *> *> m_childrenByParent;
    // The channels to place by group, while insertGroupAndChsData runs.
    QHash<quint64, QList<kvChannelData *>> m_channelsByGroup;
    bool m_channelsByGroupValid = false;
    // The ten selection lists, then the three further ones.
    QList<kvChannelData *> m_playbackList;
    QList<kvChannelData *> m_faceDevList;
    QList<kvChannelData *> m_attendanceList;
    QList<kvChannelData *> m_repeatVisitorsList;
    QList<kvChannelData *> m_faceStatisticsList;
    QList<kvChannelData *> m_streamList;
    QList<kvChannelData *> m_localPlaybackList;
    QList<kvChannelData *> m_hvDevList;
    QList<kvChannelData *> m_logSearchList;
    QList<kvChannelData *> m_licensePlateList;
    QList<kvChannelData *> m_smartList;
    QList<kvChannelData *> m_eventList;
    QList<kvChannelData *> m_backupList;
    QMap<quint64, kvChannelData *> m_channels;
    QMap<quint64, QMultiMap<quint64, kvChannelData *>> m_channelsByDevice;
    QList<kvChannelData *> m_realDevChannels;
    // Rows of the start-up load, filled on the "base" worker.
    QMap<quint64, KvGroupRecord *> m_loadedGroups;
    QMap<quint64, KvChannelRecord *> m_loadedChannels;
    QMap<quint64, QMultiMap<quint64, KvChannelRecord *>> m_loadedByDevice;
    bool m_refreshPending = false;
    QTimer m_refreshTimer;
};
