#pragma once
// The group tree of the device group page, the alarm configuration trees,
// the custom-group page and the speaker association dialog: reports the
// clicked group's channels, moves groups and channels by drag and drop
// (inside the tree, or channels dragged in from the device table), offers a
// menu to add, rename and delete groups, and copies checked channels into a
// custom group.
#include <QList>
#include <QMap>
#include <QPersistentModelIndex>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <memory>

class DeviceIteminfo;
class KvWidgetAction;
class QActionGroup;
class QSortFilterProxyModel;
class SSPushButton;
class Widget_Group_Add;
class kvChannelData;
class kvGroupData;
class kvItemData;
class kvPopMenuWidget;
class kvTreeModel;

class kvDevTreeView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kIconSize = 21;
    static constexpr int kMenuActionWidth = 240;
    static constexpr int kMenuActionHeight = 35;

    explicit kvDevTreeView(QWidget *parent = nullptr);
    ~kvDevTreeView() override;

    // The proxy the page also passes to setModel.
    void setProxyModel(QSortFilterProxyModel *proxy);
    QSortFilterProxyModel *proxyModel() const { return m_proxy; }

    // Edit and delete buttons on the hovered row (off unless a page turns them on).
    void setHoverButtonsEnabled(bool on) { m_hoverButtons = on; }
    bool hoverButtonsEnabled() const { return m_hoverButtons; }
    // The context menu opens only where a page turns it on.
    void setContextMenuEnabled(bool on) { m_contextMenuEnabled = on; }
    bool contextMenuEnabled() const { return m_contextMenuEnabled; }

    void ExportChildChannels(QObject *receiver, bool withGroups);
    void ModifyCurGroup();
    void ConfirmdelGroup(kvItemData *node);
    QStringList getGroupNameList(QList<kvItemData *> nodes) const;

    const QList<kvChannelData *> &shownChannels() const { return m_shownChannels; }
    const QList<kvChannelData *> &exportedChannels() const { return m_exportedChannels; }
    // The exported channels, handed over once (the list is left empty).
    QList<kvChannelData *> takeExportedChannels();
    bool isInternalDrag() const { return m_internalDrag; }
    bool isDropAllowed() const { return m_dropAllowed; }
    kvPopMenuWidget *popMenu() const { return m_menu; }
    KvWidgetAction *newGroupAction() const { return m_newAction; }
    KvWidgetAction *modifyAction() const { return m_modifyAction; }
    KvWidgetAction *deleteAction() const { return m_deleteAction; }
    QModelIndex contextIndex() const { return m_contextIndex; }

    // Rectangle of hover button i on a row, from the model's button geometry.
    static QRect hoverButtonRect(const QRect &row, int i, int width, int height, int spacing, int count,
                                 int offset);

signals:
    void dragInModReq(QModelIndex source, QModelIndex target);
    void showAllchannel(QList<kvChannelData *> channels);
    void showDevChannel(QList<kvChannelData *> channels);
    void showSpeakerDev(DeviceIteminfo *device);
    void StartWaitForDialg();

public slots:
    void delCurGroup();
    void addChildGroup();
    void addRootChildGroup();
    void clickTreeitem(const QModelIndex &index = QModelIndex());
    void OnTriggeredNewGroup(QModelIndex index = QModelIndex());
    void OnTriggeredDelete(QModelIndex index = QModelIndex());
    void OnTriggeredModify(QModelIndex index = QModelIndex());

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // Where a drag came from: a widget of this process, or null for a drag
    // from another program.
    virtual QObject *dragSourceOf(const QDropEvent *event) const;

private:
    kvTreeModel *treeModel() const;
    QModelIndex toTree(const QModelIndex &index) const;
    kvItemData *nodeOf(const QModelIndex &proxyIndex) const;
    kvItemData *resolveNode(const QModelIndex &index, int messageId) const;
    kvChannelData *draggedChannel(const QDropEvent *event) const;
    bool checkSourceAndTarget(const QModelIndex &source, const QModelIndex &target);
    int runNameDialog(Widget_Group_Add *content, int titleId, QString *name);
    int runConfirm(int textId, int titleId);
    void addGroupUnder(kvItemData *parent, const QString &name);
    void deleteGroupConfirmed(kvItemData *node);
    void showMessage(int id) const;
    void clearDropTarget();

    bool m_internalDrag = false;
    bool m_dropAllowed = false;
    QSortFilterProxyModel *m_proxy = nullptr;
    QList<kvChannelData *> m_shownChannels;
    QList<kvChannelData *> m_exportedChannels;
    bool m_hoverButtons = false;
    QActionGroup *m_actionGroup = nullptr;
    kvPopMenuWidget *m_menu = nullptr;
    KvWidgetAction *m_newAction = nullptr;
    KvWidgetAction *m_modifyAction = nullptr;
    KvWidgetAction *m_deleteAction = nullptr;
    QPersistentModelIndex m_contextIndex;
    bool m_contextMenuEnabled = false;
};

// Item painter of the group trees: the drop-target line and, where switched
// on, edit and delete buttons on the hovered row.
class TreeViewLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kLineWidth = 2;

    explicit TreeViewLineDelegate(bool showButtons = false, QObject *parent = nullptr);
    ~TreeViewLineDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    bool showButtons() const { return m_showButtons; }

protected:
    // Names follow the view's theme; the node colours of the tree model suit
    // only a light tree.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    std::unique_ptr<SSPushButton> m_editButton;
    std::unique_ptr<SSPushButton> m_deleteButton;
    bool m_showButtons;
    int m_btnWidth;
    int m_btnHeight;
    int m_btnSpacing;
    int m_btnCount;
    int m_btnOffset;
};
