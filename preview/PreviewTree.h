#pragma once
// The device tree of the live view page: the shared tree model through the
// searchable tree's proxy, with hover buttons at the right end of a row
// (rename a channel, refresh a device's channel names, log a device in or
// out), drags of the root, a group or a channel onto the grid, reordering
// inside the custom groups, and the device menu. Every action reaches the
// page as `clickGroup` or `clickChannel` with a click kind.
#include <QModelIndex>
#include <QPoint>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <functional>

class DeviceIteminfo;
class KvWidgetAction;
class QActionGroup;
class QDrag;
class QSortFilterProxyModel;
class SSPushButton;
class kvChannelData;
class kvGroupData;
class kvItemData;
class kvPopMenuWidget;
class kvTreeModel;

class KvPreviewModelDelege : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KvPreviewModelDelege(bool showButtons, QObject *parent = nullptr);
    ~KvPreviewModelDelege() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *, const QModelIndex &) const override {}
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    void drawButton(QPainter *painter, const QRect &rect, SSPushButton *source) const;

    bool m_bShowButtons;
    SSPushButton *m_pBtnRename = nullptr;
    SSPushButton *m_pBtnSync = nullptr;
    SSPushButton *m_pBtnLogin = nullptr;
    SSPushButton *m_pBtnLogout = nullptr;
    int m_btnWidth = 30;
    int m_btnHeight = 30;
};

class PreviewTree : public QTreeView {
    Q_OBJECT
public:
    // Click kinds of clickGroup and clickChannel.
    enum Kind {
        OpenAll = 0, CloseAll = 1, DevTalk = 2, MobileDev = 3, Playback = 5, SyncNames = 6, ManualAlarm = 7,
        Select = 8, Open = 9, RemoteConfig = 10, DevInfo = 11, LoginLogout = 12, ShowAll = 13, ShowOnline = 14,
        AiSetup = 15, AiAlarm = 16, SerialCommands = 17
    };
    static constexpr int kMenuWidth = 260;
    static constexpr int kMenuHeight = 35;

    explicit PreviewTree(QWidget *parent = nullptr);

    // Stores the proxy over the tree model and wires the menu, the clicks
    // and the model; called once, after setModel with the same proxy.
    void setProxyModel(QSortFilterProxyModel *proxy);
    kvPopMenuWidget *menu() const { return m_pMenu; }
    KvWidgetAction *menuAction(int kind) const;
    bool mobileDevEnabled() const { return m_mobileDevEnabled; }
    bool dropAllowed() const { return m_bDropAllowed; }
    // The tree-model index of a view row; invalid without a proxy.
    QModelIndex toModel(const QModelIndex &viewIndex) const;
    // The two squares at the right end of a view row: the right one
    // (rename, refresh names) and the left one (log in or out).
    QRect rightSquare(const QRect &row) const;
    QRect leftSquare(const QRect &row) const;
    // Whether the node `source` may be dropped on `target` (both tree-model
    // indexes): the reordering rules of the custom groups.
    static bool dropRule(kvTreeModel *model, const QModelIndex &source, const QModelIndex &target);
    // Starts a drag; tests replace it to see the payload without a drag loop.
    static void setDragRunner(std::function<void(QDrag *)> runner);
    // The edition with the mobile-device switch: the edition string
    // "MOBILEDEVICE", or this flag (set by tests).
    static bool s_mobileDevEdition;
    static bool mobileDevEdition();

signals:
    void dragInModReq(QModelIndex source, QModelIndex target);
    void clickGroup(kvGroupData *group, int kind);
    void clickChannel(kvChannelData *channel, int kind);
    // A device answered the menu's question for its USB function (1 on, 0 off).
    void mobileDevRead(quint64 device, int enable);

public slots:
    void closeEditRes(QModelIndex index);
    void clickedIndex();
    void clickedIndex(QModelIndex index, int kind);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    kvTreeModel *treeModel() const;
    void recordHover(const QModelIndex &modelIndex);
    void resetDropLine();
    bool sourceIsGroup(QDropEvent *event, const QModelIndex &target, const QModelIndex &source);
    KvWidgetAction *addEntry(int textId, int kind);
    void queryMobileDev(DeviceIteminfo *device);

    kvPopMenuWidget *m_pMenu = nullptr;
    QActionGroup *m_pActions = nullptr;
    QMap<int, KvWidgetAction *> m_entries;
    QPoint m_pressPos;
    bool m_bPressed = false;
    bool m_bDropAllowed = false;
    QSortFilterProxyModel *m_proxy = nullptr;
    QModelIndex m_editIndex;
    DeviceIteminfo *m_lastMenuDevice = nullptr;
    bool m_mobileDevEnabled = false;
};
