/*
 * Declares the dialog and the delegate that paints and operates the edit button in its table. The
 * delegate knows only cells and reports a row number; the dialog turns that number into a record.
 * Records are handed out as bare pointers that the dialog owns and replaces at each load.
 */
#pragma once
// The fill-in checks of one person: spans in which the person is excused
// from checking in (leave, travel, absences). Every add, change and delete
// goes to the database at once.
#include "FillCheckInfo.h"
#include "Widget_DialogBase.h"
#include "kvButtonCellDelegate.h"
#include "kvLeaveTranslation.h"

#include <QList>
#include <QMap>
#include <QStyledItemDelegate>
#include <QTimer>

class KvCalendar;
class KvClientSvgPushBtn;
class KvEquipmentHeadView;
class KvPersonFillCheckModel;
class KvXPComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTextEdit;
class QTimeEdit;
class SSPushButton;
class kvTransformWidget;

class kvPersonFillCheckDelegate : public kvButtonCellDelegate {
    Q_OBJECT
public:
    // Model column that carries the edit button; painting and mouse handling both test for it.
    static constexpr int kEditColumn = 2;
    explicit kvPersonFillCheckDelegate(QObject *parent = nullptr);
    ~kvPersonFillCheckDelegate() override;

    static QRect buttonRect(const QRect &cell);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // Called by editorEvent for the edit column only; returns whether the event counts as handled.
    bool OperateEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

signals:
    // Sent with the model row when the edit button is released inside its area.
    void ModifyInfo(int row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    // -1 for plain, 0 for hovered, 1 for pressed. Written by OperateEvent and read by paint.
    int m_btnState = -1;
    bool m_eventResult = true;
    // Owned by the delegate, as it has no parent.
    SSPushButton *m_editButton = nullptr;
};

class kvAIAttendanceFillCheck : public Widget_DialogBase {
    Q_OBJECT
public:
    // Text ids of the two panel titles. modfiyRow compares the label with the second one to see
    // whether the panel already is in modify mode, so the two texts have to differ.
    static constexpr int kTitleAdd = 720;
    static constexpr int kTitleModify = 919;

    explicit kvAIAttendanceFillCheck(QWidget *parent = nullptr);
    ~kvAIAttendanceFillCheck() override;

    // Loads the records for a person; 0 keeps the present person and list and only refreshes the
    // table.
    void getPersonFillCheckInfo(int personId);
    QStringList setGroupLeaveTranslate(const QStringList &list) const { return m_translation.toShown(list); }
    QMap<QString, QStringList> setChirdLeaveTranslate(const QMap<QString, QStringList> &map) const
    {
        return m_translation.toShown(map);
    }

    // The pointers in this list are good only until the next load, which deletes the records and
    // creates new ones.
    const QList<FillCheckInfo *> &records() const { return m_fillCheckList; }
    // Null in add mode; otherwise one of the records in the list, found again by id after a
    // reload.
    FillCheckInfo *currentRecord() const { return m_curFillCheck; }
    bool modifyMode() const { return m_curFillCheck != nullptr; }
    KvPersonFillCheckModel *model() const { return m_model; }

    QTableView *m_pTableView = nullptr;
    KvClientSvgPushBtn *m_pBtnDelete = nullptr;
    KvClientSvgPushBtn *m_pBtnBack = nullptr;
    QLabel *m_pLabTitle = nullptr;
    KvCalendar *m_pFrameDate = nullptr;
    KvXPComboBox *m_pComMainType = nullptr;
    KvXPComboBox *m_pComSubType = nullptr;
    QTimeEdit *m_pTimeStart = nullptr;
    QTimeEdit *m_pTimeEnd = nullptr;
    QTextEdit *m_pTextRemark = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QPushButton *m_pBtnCancel = nullptr;

public slots:
    void curMaintypeChange(const QString &text);
    void onDeleteClicked();
    void onSaveClicked();
    void onCancelClicked();
    void onBackClicled();
    void modfiyRow(int row);

private:
    void init();
    void Createconnect();
    void flip();
    void backToAdd();
    void refreshModel();

    int m_personId = 0;
    QTimer *m_hideTimer = nullptr;
    KvEquipmentHeadView *m_headerView = nullptr;
    KvPersonFillCheckModel *m_model = nullptr;
    kvPersonFillCheckDelegate *m_delegate = nullptr;
    // Owns the records; the model holds pointers to the same objects.
    QList<FillCheckInfo *> m_fillCheckList;
    FillCheckInfo *m_curFillCheck = nullptr;
    // Main type to its sub types, both as the translated texts shown in the combo boxes.
    QMap<QString, QStringList> m_chirdMap;
    QWidget *m_ptransWidget = nullptr;
    // Sibling of the panel that lies over it during a turn and is hidden otherwise.
    kvTransformWidget *m_transformWidget = nullptr;
    KvLeaveTranslation m_translation;
};
