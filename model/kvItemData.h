#pragma once
// Nodes of the device tree: the base node, shared by groups and channels.
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QVector>

class QIcon;
class QRegExp;

namespace kvTree {
// Item types of the nodes.
enum ItemType : int {
    DeviceRoot = 1,     // stored group 1, top of the device groups
    CustomRoot = 2,     // stored group 2, top of the custom groups
    Group = 3,          // a stored group (device group or custom group)
    Channel = 4,        // a channel placed in a group
    FaceEntry = 5,      // an entry of the face device tree
    FaceDevGroup = 6,   // a device group of the face device tree
    SourceChannel = 7,  // a channel of the channel-adding page's source tree
    SourceDevice = 8,   // a device of that source tree
    InvisibleRoot = 9,  // the model's invisible root
};

// Custom item roles of the tree model (Qt::UserRole + 101 .. + 139).
enum Role : int {
    DropTargetRole = 357,
    HoverNoButtonsRole = 358,
    PlaybackRole = 359,
    LiveIconRole = 360,
    FaceDevRole = 361,
    RightsRole = 362,
    AlarmConfigRole = 363,
    GroupOnlineIconRole = 364,
    LocalRecordRole = 365,
    LocalPlaybackRole = 366,
    LocalPbIconRole = 367,
    EmapIconRole = 368,
    PicturePlaybackRole = 369,
    HumanVehicleDevRole = 370,
    LogSearchRole = 371,
    AttendanceRole = 372,
    PlaybackByProgramRole = 373,
    RepeatVisitorsRole = 374,
    HeatMapRole = 375,
    FaceStatisticsRole = 376,
    CrossCountRole = 377,
    TagPlaybackRole = 378,
    GroupOfflineIconRole = 379,
    CustomGroupRole = 380,
    LiveDropTargetRole = 381,
    ListHoverFirstRole = 382,
    LicensePlateRole = 383,
    NameLimitRole = 384,
    SmartPlaybackRole = 385,
    AlarmLinkLeftRole = 386,
    AlarmLinkRightRole = 387,
    EventPlaybackRole = 388,
    ListHoverSecondRole = 389,
    AlarmSpeakerRole = 390,
    AlarmSpeakerSelRole = 391,
    SpeakerGroupIconRole = 392,
    ListHoverIntRole = 393,
    SpeakerNameRole = 394,
    BackupPlaybackRole = 395,
};
constexpr int kFirstRole = 357;
constexpr int kLastRole = 395;

// The text a node answers for a check role on which it shows no box.
extern const char *const kUnShowCheckBox;

// Filter kinds of the import channels dialog (kvTreeModelProxy::rexType):
// its source tree lists the device list's devices with their channels, its
// destination tree the custom groups that take them. They lie apart from the
// kinds the pages share, so that every other kind keeps its meaning.
constexpr int kImportSourceFilter = 101;
constexpr int kImportTargetFilter = 102;
} // namespace kvTree

class kvTreeModel;

// Base node of the device tree. A node is the QObject parent of its children;
// deleting a node deletes its subtree.
class kvItemData : public QObject {
    Q_OBJECT
public:
    explicit kvItemData(QObject *parent = nullptr);
    ~kvItemData() override;

    // ---- children ----
    virtual void appendChild(kvItemData *child);
    virtual void insertChild(kvItemData *child, int row);
    // Makes the list this node's children (called on nodes without children).
    virtual void insertChild(QList<kvItemData *> children);
    virtual bool removeOne(kvItemData *child);
    virtual bool removeAt(int row);
    virtual void deleteAt(int row);
    void removeLastChild();
    kvItemData *lastChild() const;
    kvItemData *childAt(int row) const;
    int childCount() const { return m_children.size(); }
    // The child's row, -1 when it is not a child of this node. Each node keeps
    // the row it was last found at: the search of the list runs only after a
    // change of the rows above it, and then numbers every child at once.
    int indexOf(const kvItemData *child) const;
    int row() const;
    const QList<kvItemData *> &children() const { return m_children; }
    kvItemData *parentItem() const { return m_parentItem; }
    kvItemData *getChilByID(quint64 id) const;
    // The row at which `node` keeps this node's children in order.
    int searchInsertPos(kvItemData *node) const;

    // ---- indexes ----
    QModelIndex getModelIndex() const { return m_treeIndex; }
    void setModelIndex(const QModelIndex &index) { m_treeIndex = index; }
    QModelIndex getTableModelIndex() const { return m_tableIndex; }
    void setTableModelIndex(const QModelIndex &index) { m_tableIndex = index; }
    virtual void setChildModelIndex(int row, QModelIndex index);

    // ---- identity ----
    int getTreeItemType() const { return m_itemType; }
    void setTreeItemType(int type) { m_itemType = type; }
    virtual quint64 getID() const { return m_itemId; }
    virtual void setID(quint64 id) { m_itemId = id; }
    virtual QString itemName() const { return m_itemName; }
    virtual void setTreeItemName(const QString &name) { m_itemName = name; }
    QString getGroupName() const { return m_groupName; }
    void setGroupName(const QString &name) { m_groupName = name; }
    QString getDevName() const { return m_devName; }
    void setDevName(const QString &name) { m_devName = name; }
    Qt::CheckState getTableCheckState() const { return m_tableCheck; }
    void setTableCheckState(Qt::CheckState state) { m_tableCheck = state; }
    quint64 getSortKey() const { return m_sortKey; }
    void setSortKey(quint64 key) { m_sortKey = key; }

    // ---- per-feature check states (by role; 16-bit roles keep the low 16 bits) ----
    int checkState(int role) const;
    void setCheckState(int role, int state);
    static bool isCheckRole(int role);
    static bool isShortCheckRole(int role);

    qint64 getAlarmStrategyID() const { return m_alarmStrategyId; }
    void setAlarmStrategyID(qint64 id) { m_alarmStrategyId = id; }
    int getSpeakerSelState() const { return m_speakerSelState; }
    void setSpeakerSelState(int state) { m_speakerSelState = state; }
    int getLocalRecordStrategyID() const { return m_localRecordStrategyId; }
    void setLocalRecordStrategyID(int id) { m_localRecordStrategyId = id; }
    bool isAlarmSelected() const { return m_alarmSelected != 0; }
    void setAlarmSelected(bool on) { m_alarmSelected = on ? 1 : 0; }
    bool isSpeakerBound() const { return m_speakerBound != 0; }
    void setSpeakerBound(bool on) { m_speakerBound = on ? 1 : 0; }

    virtual bool isOnline() const;

    // ---- presentation ----
    virtual QIcon icon(int role);
    virtual QIcon ficon();
    virtual QString color() const;
    virtual bool compare(const QRegExp &pattern, int kind);

signals:
    void infoUpdated();

public slots:
    void updateInfo();
    void updateMode(const QVector<int> &roles);

protected:
    void adopt(kvItemData *child);

    int m_itemType = kvTree::DeviceRoot;
    QModelIndex m_treeIndex;
    QModelIndex m_tableIndex;
    quint64 m_itemId = 0;
    int m_checks[kvTree::kLastRole - kvTree::kFirstRole + 1] = {};
    QString m_itemName = QStringLiteral("init_root");
    QString m_groupName;
    QString m_devName;
    Qt::CheckState m_tableCheck = Qt::Unchecked;
    QList<kvItemData *> m_children;
    quint64 m_sortKey = 0;
    qint64 m_alarmStrategyId = -1;
    int m_speakerSelState = 0;
    kvItemData *m_parentItem = nullptr;
    // The row this node had when its parent last numbered its children (a
    // hint: indexOf checks it against the list before it is believed).
    mutable int m_rowHint = -1;
    int m_localRecordStrategyId = -1;
    quint8 m_alarmSelected = 0;
    quint8 m_speakerBound = 0;
};
