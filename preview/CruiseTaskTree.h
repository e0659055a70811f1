#pragma once
// The tree of groups and channels on the left of the task dialog: channels
// and whole groups are dragged from it onto the view editor grid, and a right
// click on a group offers to set all its channels to main or to sub stream.
// It shows the shared device tree model through the owner's proxy.
#include <QPoint>
#include <QTreeView>
#include <functional>

class KvWidgetAction;
class QActionGroup;
class QDrag;
class QSortFilterProxyModel;
class kvPopMenuWidget;

class CruiseTaskTree : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kIconSide = 21;
    static constexpr int kMenuWidth = 240;
    static constexpr int kMenuHeight = 35;
    static constexpr int kDragPixmapWidth = 30;

    explicit CruiseTaskTree(QWidget *parent = nullptr);
    void setProxyModel(QSortFilterProxyModel *proxy) { m_proxy = proxy; }
    KvWidgetAction *mainStreamAllAction() const { return m_pMainAll; }
    KvWidgetAction *subStreamAllAction() const { return m_pSubAll; }
    kvPopMenuWidget *menu() const { return m_pMenu; }
    // Runs a drag (QDrag::exec unless a test installs its own runner).
    static void setDragRunner(std::function<void(QDrag *)> runner);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QModelIndex toModel(const QModelIndex &viewIndex) const;

    QPoint m_pressPos;
    QSortFilterProxyModel *m_proxy = nullptr;
    kvPopMenuWidget *m_pMenu = nullptr;
    QActionGroup *m_pActions = nullptr;
    KvWidgetAction *m_pMainAll = nullptr;
    KvWidgetAction *m_pSubAll = nullptr;
};
