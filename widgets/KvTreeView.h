#pragma once
#include <QFrame>
#include <QList>
#include <QModelIndex>
#include <QTreeView>
#include <functional>

class QAction;
class QActionGroup;
class QDrag;
class QLineEdit;
class QMenu;
class QSortFilterProxyModel;
class QStyleOptionViewItem;

// Models name text colours made for light views (the device tree's node
// colours, a plain state's black). On the theme's dark item views that text
// cannot be read, so an item takes the view's own text colour (from the
// style sheet) over the model's foreground.
void kvUseViewTextColour(QStyleOptionViewItem *option);

// What the tree view needs of the device tree model (groups, devices,
// channels). The model implements it; the view finds it behind the page's
// proxy.
class KvTreeViewModel {
public:
    // Item types of the tree nodes.
    static constexpr int kRootType = 1;
    static constexpr int kGroupType = 3;
    static constexpr int kChannelType = 4;
    // Role of a channel's check state (2 checked, 0 unchecked).
    static constexpr int kCheckRole = 359;

    // One channel of the model's channel list.
    struct Channel {
        QModelIndex index;
        int checkState = 0;
        qint64 deviceId = 0;
        qint64 channelNo = 0;
        QString deviceName;
        QString name;
    };

    virtual ~KvTreeViewModel() = default;
    virtual void setHoverIndex(const QModelIndex &index) = 0;
    virtual void setHoverGroupState(int state) = 0;
    virtual int hoverOffset() const = 0;
    virtual int objectTypeFromIndex(const QModelIndex &index) const = 0;
    // Group type and state value of a group node; false when the node is
    // not a group record.
    virtual bool groupInfo(const QModelIndex &index, int *type, int *state) const = 0;
    // Id and display name of a group or device node.
    virtual qint64 nodeId(const QModelIndex &index) const = 0;
    virtual QString nodeName(const QModelIndex &index) const = 0;
    virtual QList<Channel> channelList() const = 0;
    // Device id and channel number of a channel node; false when the index
    // is no channel. The default finds the node in channelList(); a model
    // whose groups hold their own channel nodes answers for those too.
    virtual bool channelKey(const QModelIndex &index, qint64 *deviceId, qint64 *channelNo) const;
};

// The device tree view of the pages' side panels: drags groups, devices or
// channels out, keeps the model's hover state, expands whole groups.
class KvTreeView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kDragGroup = 1;
    static constexpr int kDragDevice = 2;
    static constexpr int kDragChannel = 3;
    static const char kDragFormat[];

    explicit KvTreeView(QWidget *parent = nullptr);

    QMenu *GroupMenu() const { return m_groupMenu; }
    QMenu *DeviceMenu() const { return m_deviceMenu; }
    QMenu *ChannelMenu() const { return m_channelMenu; }
    QAction *expandAction() const { return m_expand; }
    QAction *collapseAction() const { return m_collapse; }
    void setGroupDragEnabled(bool on) { m_groupDrag = on; }
    void setDeviceDragEnabled(bool on) { m_deviceDrag = on; }
    void setChannelDragEnabled(bool on) { m_channelDrag = on; }
    void setProxyModel(QSortFilterProxyModel *proxy) { m_proxy = proxy; }
    static bool isGroup(const QModelIndex &index);
    static bool isDevice(const QModelIndex &index);
    static bool isChannel(const QModelIndex &index);

    // The channels to add, as the last addChildChannels built them; the
    // group they go to.
    struct PendingChannels {
        QList<KvTreeViewModel::Channel> channels;
        qint64 groupId = 0;
        QString groupName;
    };
    const PendingChannels &pendingChannels() const { return m_pending; }
    // The database layer stores the channels and answers the receiver.
    using ChannelWriter = std::function<void(const PendingChannels &, QObject *receiver)>;
    static void setChannelWriter(ChannelWriter writer);
    // Runs a drag (QDrag::exec with the move action); tests install their own.
    static void setDragRunner(std::function<void(QDrag *)> runner);

signals:
    void StartWaitForDialg();

public slots:
    void expandGroup();
    void collapseGroup();
    void addChildChannels(QObject *recvObj);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    KvTreeViewModel *treeModel() const;
    QModelIndex toTree(const QModelIndex &index) const;
    void startDrag(const QPoint &pos);
    void trackHover(QMouseEvent *event);
    void expandOrCollapse(bool expand);

    QPoint m_pressPoint;
    QMenu *m_groupMenu = nullptr;
    QMenu *m_deviceMenu = nullptr;
    QMenu *m_channelMenu = nullptr;
    QActionGroup *m_actionGroup = nullptr;
    QAction *m_expand = nullptr;
    QAction *m_collapse = nullptr;
    bool m_groupDrag = false;
    bool m_deviceDrag = false;
    bool m_channelDrag = false;
    QSortFilterProxyModel *m_proxy = nullptr;
    PendingChannels m_pending;
};

// A framed search field with a search icon inside it.
class Widget_SearchBox : public QFrame {
    Q_OBJECT
public:
    explicit Widget_SearchBox(QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }
    QAction *searchAction() const { return m_search; }

signals:
    void searchRequest(const QString &text);

private slots:
    void searchBtnClicked();

private:
    QLineEdit *m_edit = nullptr;
    QAction *m_search = nullptr;
};
