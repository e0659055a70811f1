#pragma once
// Check boxes of the device trees on the device pages: the item delegate that
// shows one check-state role of the tree model and toggles it on a click of
// the check indicator.
//
// The client's start-up installs the pages' own delegates
// (setCheckDelegateFactory): the custom channel groups page takes the alarm
// pages' one, the import channels dialog the playback pages' one. Without
// them (this layer's own tests) each tree gets this one.
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;

class KvRoleCheckDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    KvRoleCheckDelegate(int role, QObject *parent = nullptr);

    int role() const { return m_role; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    // A click changed a check state; the page repaints its tree.
    void checkToggled();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    int m_role;
};

namespace kvdevices {
// Makes the check-box delegate of a page's tree and wires its repaint signal
// to the view; the view takes the delegate as a child.
using TreeDelegateFactory = std::function<QStyledItemDelegate *(QAbstractItemView *view)>;

// The trees with check boxes on the device pages, and the role each shows.
enum class CheckTree {
    CustomGroupSource,    // custom channel groups page, device tree: role 380
    ImportChannelsSource, // import channels dialog, source tree: role 359
};

// Installs the delegate of a tree (null restores the stand-in); read when a
// page is built.
void setCheckDelegateFactory(CheckTree tree, TreeDelegateFactory factory);
// The tree's delegate: the installed one, else the stand-in on its role.
QStyledItemDelegate *makeCheckDelegate(CheckTree tree, QAbstractItemView *view);
} // namespace kvdevices
