#pragma once
// The saved views of the live view's side panel: the shared saved-view tree
// with a menu to open, create, rename and delete groups and views, and
// drags of a view onto the grid; and the dialog that names a group or view.
#include "KvViewTable.h"
#include "Widget_DialogBase.h"
#include "kvTreeItem.h"

#include <QModelIndex>
#include <QPoint>
#include <QTreeView>
#include <functional>

class KvTreeViewTable;
class KvWidgetAction;
class QActionGroup;
class QDrag;
class QLabel;
class QPushButton;
class kvBaseLineEdit;
class kvPopMenuWidget;
class kvTreeViewModel;

class KvChangeGroupName : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit KvChangeGroupName(QString name, QWidget *parent = nullptr);
    void setparentid(qint64 id) { m_parentId = id; }
    QString getname() const { return m_name; }
    void setNameList(const QList<TreeNameEntry> &names) { m_names = names; }
    const QList<TreeNameEntry> &nameList() const { return m_names; }
    // Checks the name against every name in use (exact, over the whole
    // tree) unless it is the starting name; takes it into the list.
    bool addName(const QString &name, qint64 parentId);
    kvBaseLineEdit *lineEdit() const { return m_edit; }

public slots:
    void on_m_btnOk_clicked();
    void on_m_btnCancel_clicked();

private:
    QList<TreeNameEntry> m_names;
    qint64 m_parentId = 0;
    QString m_name;
    QString m_startName;
    QLabel *m_label = nullptr;
    kvBaseLineEdit *m_edit = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
};

class previewtreelist : public QTreeView {
    Q_OBJECT
public:
    // Kinds of addoralter.
    static constexpr int kNewView = 1;
    static constexpr int kSaveView = 2;
    static constexpr int kChangedView = 3;

    explicit previewtreelist(QWidget *parent = nullptr);
    ~previewtreelist() override;

    // Runs the list's drags in place of QDrag::exec (tests); null restores it.
    static void setDragRunner(std::function<void(QDrag *)> runner);

    bool IsItemExist(kvTreeItem *item) const;
    void Change(kvTreeItem *item);
    kvTreeItem *currentItem() const { return m_pCurItem; }
    void setCurrentItem(kvTreeItem *item) { m_pCurItem = item; }
    kvPopMenuWidget *menu() const { return m_pMenu; }
    KvWidgetAction *openAction() const { return m_pOpen; }
    KvWidgetAction *newViewAction() const { return m_pNew; }
    KvWidgetAction *newGroupAction() const { return m_pNewGroup; }
    KvWidgetAction *alterAction() const { return m_pAlter; }
    KvWidgetAction *deleteAction() const { return m_pDelete; }
    void setMenuIndex(const QModelIndex &index) { m_menuIndex = index; }
    const KvView &viewRecord() const { return m_view; }

signals:
    void openview(kvTreeItem *item);

public slots:
    void OnTriggeredOpen();
    void OnTriggeredNew();
    void OnTriggeredNewGroup();
    void OnTriggeredAlter();
    void OnTriggeredDelete();
    void addoralter(kvTreeItem *item, int kind);
    void onTreeDoubleClicked(QModelIndex index);
    void onTreeClicked(QModelIndex index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    KvWidgetAction *addEntry(int textId);
    void openViewDialog();
    // Asks for a name in the name dialog; false when cancelled.
    bool askName(const QString &start, qint64 parentId, int titleId, QString *name, QList<TreeNameEntry> *names);
    // Stores a new item (group or view) under its parent; a failed insert
    // takes it out of the tree again and says so.
    bool storeNewItem(kvTreeItem *item);

    KvView m_view;
    QActionGroup *m_pActions = nullptr;
    kvPopMenuWidget *m_pMenu = nullptr;
    KvWidgetAction *m_pOpen = nullptr;
    KvWidgetAction *m_pNew = nullptr;
    KvWidgetAction *m_pNewGroup = nullptr;
    KvWidgetAction *m_pAlter = nullptr;
    KvWidgetAction *m_pDelete = nullptr;
    kvTreeViewModel *m_pModel = nullptr;
    kvTreeItem *m_pCurItem = nullptr;
    KvTreeViewTable *m_pTable = nullptr;
    QModelIndex m_menuIndex;
    QPoint m_pressPos;
};
