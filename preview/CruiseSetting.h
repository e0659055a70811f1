/*
 * Declares a plan list, a task area and the frame that holds both. The list announces a plan
 * through switchCruisePlan, and the task area takes the same pointer type in OnSelPlanChanged. Row
 * widgets and task tiles are tied to their data by the maps m_rows and m_tiles, so a widget and
 * its entry have to come and go together. Plans are passed around as raw pointers, so a plan that
 * is deleted must also be dropped by whoever still holds it.
 */
#pragma once
// The page of view cruise plans: the list of plans with check boxes, add and
// delete buttons, and the tasks of the selected plan as picture tiles. A
// plan that a live view is cruising with cannot be changed.
#include "Widget_DialogBase.h"

#include <QFrame>
#include <QListWidget>
#include <QMap>
#include <QStringList>

// Only pointers to these types are used below, so forward declarations are enough; an inline body
// that called one of their members would need the full header here.
class KvClientSvgPushBtn;
class KvCruisePlan;
class KvFlowlayout;
class KvView;
class QCheckBox;
class QLabel;
class QToolButton;
class kvBaseLineEdit;

// Name of a plan: refuses an empty name and a name in the list.
class KvModifyNameDialog : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kMaxLength = 32;
    explicit KvModifyNameDialog(QWidget *parent = nullptr);
    // m_names starts out empty, so a duplicate can only be noticed once the existing names have
    // been handed over.
    void setNameList(const QStringList &names, const QString &name);
    QString getName() const;
    kvBaseLineEdit *edit() const { return m_pEditName; }

public slots:
    void onOk();
    // Reports the cancel with a null second argument, so no name travels with the signal, and
    // leaves the edit field and m_names as they are.
    void onCancel() { emit doneRequest(ResultCancelled, nullptr); }

private:
    QStringList m_names;
    QLabel *m_pLabName = nullptr;
    kvBaseLineEdit *m_pEditName = nullptr;
    QToolButton *m_pBtnOK = nullptr;
    QToolButton *m_pBtnCancel = nullptr;
};

class KvCruisePlanListItem : public QWidget {
    Q_OBJECT
public:
    KvCruisePlanListItem(QString name, QListWidgetItem *item, QWidget *parent, bool bDefault);
    void setPlanName(const QString &name);
    QString shownName() const;
    void setCheckBoxState(bool checked);
    bool getCheckBoxState() const;
    void ShowOrHideOpBtn(bool show);
    QListWidgetItem *item() const { return m_item; }
    QCheckBox *checkBox() const { return m_pChkSel; }

signals:
    void modifyItemReq(KvCruisePlanListItem *item);
    void stateChangeReq(int state);

private:
    QCheckBox *m_pChkSel = nullptr;
    QLabel *m_pLabName = nullptr;
    KvClientSvgPushBtn *m_pBtnModify = nullptr;
    // QListWidgetItem is not a QObject, so nothing resets this pointer when the item is deleted;
    // use it only while the list still has the item.
    QListWidgetItem *m_item = nullptr;
    bool m_bDefault = false;
};

class KvCruisePlanList : public QListWidget {
    Q_OBJECT
public:
    explicit KvCruisePlanList(QWidget *parent = nullptr);
    KvCruisePlanListItem *addCruisePlanItemSub(const QString &name, bool bDefault);
    void addCruisePlanItem();
    void selAllPlan(bool checked);
    // False (after message 1195) when a checked plan is being cruised.
    bool isCruisePreview();
    void delSelItem();
    KvCruisePlan *getPlanForItem() const;
    KvCruisePlanListItem *rowWidget(int row) const;
    static bool isRunning(const KvCruisePlan *plan);

signals:
    void switchCruisePlan(KvCruisePlan *plan);
    // Differs from the row's stateChangeReq only in the case of its first letter, which matters in
    // a connect. Neither signal says which row changed.
    void StateChangeReq(int state);

public slots:
    void ModifyItemRsp(KvCruisePlanListItem *itemWidget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sorted by pointer address, not by position in the list, so go through rowWidget when the
    // order of rows matters. Deleting a row widget does not remove its entry.
    QMap<KvCruisePlanListItem *, KvCruisePlan *> m_rows;
};

class KvCruiseTaskWidget : public QFrame {
    Q_OBJECT
public:
    KvCruiseTaskWidget(QString picPath, bool showBottom, QWidget *parent = nullptr);
    void setLabDrawPic(const QString &path);
    void setNameText(const QString &name);
    QString shownName() const;
    void setWidgetSize(QSize size, bool whole);

signals:
    // One flag serves both buttons, and the tile itself is not an argument. A slot that takes just
    // the bool, as ModifyOrDelRsp does, must learn the tile in another way.
    void ModifyOrDelReq(bool modify);

private:
    QLabel *m_pLabPic = nullptr;
    QFrame *m_pFrameBottom = nullptr;
    QLabel *m_pLabName = nullptr;
    KvClientSvgPushBtn *m_pBtnModify = nullptr;
    KvClientSvgPushBtn *m_pBtnDel = nullptr;
};

class KvCruisePlanWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int kTaskLimit = 16;
    // The edition "TASKS64" lets a plan hold up to 64 tasks.
    static constexpr int kRaisedTaskLimit = 64;
    // Static, so the limit can be asked for without a widget. Callers should use this and not
    // kTaskLimit, since 16 is not the limit in every edition.
    static int taskLimit();
    explicit KvCruisePlanWidget(QWidget *parent = nullptr);
    KvCruiseTaskWidget *addTile() const { return m_pAddTile; }
    QList<KvCruiseTaskWidget *> tiles() const;
    KvCruisePlan *currentPlan() const { return m_pPlan; }
    void addTask();
    void modifyTask(KvCruiseTaskWidget *tile);
    void deleteTask(KvCruiseTaskWidget *tile);

signals:
    void removeTaskWidget(QWidget *widget);

public slots:
    void OnSelPlanChanged(KvCruisePlan *plan);
    void ModifyOrDelRsp(bool bMod);
    void setAddBtnVisble(bool visible);

protected:
    // Qt calls this only for objects on which the filter was installed; returning true keeps the
    // event from reaching the watched object.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KvCruiseTaskWidget *makeTile(KvView *view);
    bool refuseRunning() const;

    KvFlowlayout *m_pLayout = nullptr;
    KvCruiseTaskWidget *m_pAddTile = nullptr;
    QMap<QWidget *, KvView *> m_tiles;
    // Null until a plan is set, so callers of currentPlan have to expect null.
    KvCruisePlan *m_pPlan = nullptr;
};

class CruiseSetting : public QFrame {
    Q_OBJECT
public:
    explicit CruiseSetting(QWidget *parent = nullptr);
    KvCruisePlanList *planList() const { return m_pCruiseSettingList; }
    KvCruisePlanWidget *taskArea() const { return m_pWidgetTask; }
    QCheckBox *checkAll() const { return m_pChkAll; }
    QToolButton *addButton() const { return m_pBtnAdd; }
    QToolButton *deleteButton() const { return m_pBtnDel; }
    QLabel *nameLabel() const { return m_pLabCruiseName; }

public slots:
    void StateChangeRsp(int state);

private:
    QCheckBox *m_pChkAll = nullptr;
    KvCruisePlanList *m_pCruiseSettingList = nullptr;
    QToolButton *m_pBtnAdd = nullptr;
    QToolButton *m_pBtnDel = nullptr;
    QLabel *m_pLabCruiseName = nullptr;
    KvCruisePlanWidget *m_pWidgetTask = nullptr;
    int m_nChecked = 0;
};
