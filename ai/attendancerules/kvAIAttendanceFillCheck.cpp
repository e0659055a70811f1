/*
 * Runs a two-part dialog: a table of one person's records on the left and, on the right, a panel
 * that adds a record or edits the chosen one. getPersonFillCheckInfo loads the records into
 * m_fillCheckList, which the dialog owns and the model points into, so the model has to be emptied
 * before the records are deleted. A click on a row's edit button goes from the delegate through
 * ModifyInfo to modfiyRow, which fills the panel and sets m_curFillCheck. That pointer decides
 * what a save does: null adds a record, anything else updates the record it points at. flip covers
 * the panel with a turning animation when the mode changes by the user's hand.
 */
#include "kvAIAttendanceFillCheck.h"

#include "CXmlLanguage.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvEquipmentHeadView.h"
#include "kvTriStateHeaderView.h"
#include "KvImageButtons.h"
#include "KvPersonFillCheckModel.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvAttendanceConfigTable.h"
#include "kvAttendanceLook.h"
#include "kvPersonelFillCheckTable.h"
#include "kvTransformWidget.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {
// Shared by onSaveClicked, which writes the times as text, and modfiyRow, which parses them back.
// A change here would leave records already stored in the old form unreadable for the edit panel.
const char kStamp[] = "yyyy-MM-dd hh:mm:ss";
constexpr int kFlipHideMs = 3000;
constexpr int kFillNoticeMs = 3000;
constexpr int kTextTimesReversed = 473;
constexpr int kFillButtonSide = 24;
constexpr int kFillColumnWidth = 70;
constexpr int kFillTimeColumnWidth = 140;
// Model column numbers of the two date-time columns; init widens them after it has given the other
// columns their common width.
constexpr int kStartColumn = 5;
constexpr int kEndColumn = 6;
} // namespace

// ---------------------------------------------------------------- delegate

kvPersonFillCheckDelegate::kvPersonFillCheckDelegate(QObject *parent) : kvButtonCellDelegate(parent)
{
    // The button is never shown as a widget of its own; drawButton uses it to paint the edit cell
    // of each row. It has no parent, so the destructor has to delete it.
    m_editButton = new SSPushButton;
    m_editButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/Edit"), true, "svg"),
                                 3, 20, 6, 0);
}

kvPersonFillCheckDelegate::~kvPersonFillCheckDelegate() { delete m_editButton; }

// Centres the button in the cell. Both paint and OperateEvent take the rectangle from here, so the
// area that reacts is the area that is drawn.
QRect kvPersonFillCheckDelegate::buttonRect(const QRect &cell)
{
    // QRect's right() is left + width - 1. A cell at left 0 and 70 wide has right 69, so the
    // button starts at (69 - 24) / 2 = 22.
    const QPoint topLeft(cell.left() + (cell.right() - cell.left() - kFillButtonSide) / 2,
                         cell.top() + (cell.bottom() - cell.top() - kFillButtonSide) / 2);
    // The two-point QRect constructor includes both corners, so a side of 24 covers 25 pixels: 22
    // to 46 in the example above.
    return QRect(topLeft, topLeft + QPoint(kFillButtonSide, kFillButtonSide));
}

void kvPersonFillCheckDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // The ordinary cell is painted first, in every column, so that the button lands on top of its
    // background.
    paintCell(painter, option, index);
    if (index.column() != kEditColumn)
        return;
    // The state comes from the last event OperateEvent handled: 0 draws the button hovered, 1
    // pressed, and -1 plain.
    const QStyle::State extra = m_btnState == 0   ? QStyle::State_MouseOver
                                : m_btnState == 1 ? QStyle::State_Sunken
                                                  : QStyle::State_None;
    drawButton(painter, buttonRect(option.rect), extra, m_editButton);
}

bool kvPersonFillCheckDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                            const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    // Drops the hand cursor a former move may have set. OperateEvent pushes at most one override
    // per event, so popping one first keeps them from piling up while the mouse moves over the
    // button. With no override set the call does nothing.
    QApplication::restoreOverrideCursor();
    if (index.column() == kEditColumn)
        return OperateEvent(event, option, index);
    // Column 0 holds the check boxes, and the base class does the toggling. Events in the
    // remaining columns are reported as not handled.
    if (index.column() == 0 && (index.flags() & Qt::ItemIsUserCheckable))
        return handleCheckColumn(event, model, option, index);
    return false;
}

// Turns mouse events in the edit column into a button state and the ModifyInfo signal. State and
// result are reset on entry, so an event outside the button also clears a former hover or press.
bool kvPersonFillCheckDelegate::OperateEvent(QEvent *event, const QStyleOptionViewItem &option,
                                             const QModelIndex &index)
{
    m_btnState = -1;
    m_eventResult = true;
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    if (!mouse)
        return m_eventResult;
    // The event position and option.rect are both in viewport coordinates, so they can be compared
    // without mapping.
    const bool inside = buttonRect(option.rect).contains(mouse->localPos().toPoint());
    // A press gives false, which leaves the event to the view as well; other events in this column
    // count as handled.
    if (event->type() == QEvent::MouseButtonPress) {
        m_eventResult = false;
        if (inside && mouse->button() == Qt::LeftButton)
            m_btnState = 1;
    } else if (event->type() == QEvent::MouseButtonRelease && inside && mouse->button() == Qt::LeftButton) {
        // Editing starts on release, not on press, and only if the left button is let go inside
        // the button area.
        emit ModifyInfo(index.row());
    } else if (event->type() == QEvent::MouseMove && inside) {
        QApplication::setOverrideCursor(QCursor(Qt::PointingHandCursor));
        m_btnState = 0;
    }
    return m_eventResult;
}

// ---------------------------------------------------------------- dialog

kvAIAttendanceFillCheck::kvAIAttendanceFillCheck(QWidget *parent) : Widget_DialogBase(parent)
{
    // Createconnect uses the widgets, model, delegate and timer that init creates, so the order is
    // fixed.
    init();
    Createconnect();
}

// The records are plain objects without a parent, so the dialog deletes them itself; the widgets
// go with their Qt parents.
kvAIAttendanceFillCheck::~kvAIAttendanceFillCheck() { qDeleteAll(m_fillCheckList); }

// Builds the layout, then the table with its model, then the type lists and the animation. No
// signal is connected yet while this runs, so whatever a signal would normally trigger is done by
// hand here.
void kvAIAttendanceFillCheck::init()
{
    setFixedSize(1000, 560);
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *deleteRow = new QHBoxLayout;
    m_pBtnDelete = new KvClientSvgPushBtn(this);
    m_pBtnDelete->setFixedSize(25, 25);
    m_pBtnDelete->setIconSize(QSize(20, 20));
    m_pBtnDelete->LoadImagePath(ResFun::GetSvgResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true),
                                QString(), 4, 2);
    deleteRow->addWidget(m_pBtnDelete);
    deleteRow->addStretch(1);
    left->addLayout(deleteRow);
    m_pTableView = new QTableView(this);
    left->addWidget(m_pTableView);
    top->addLayout(left, 1);

    m_ptransWidget = new QWidget(this);
    m_ptransWidget->setFixedSize(350, 510);
    QPalette pal = m_ptransWidget->palette();
    pal.setBrush(QPalette::Window, QBrush(kvattendancelook::panelGround()));
    m_ptransWidget->setPalette(pal);
    // A child widget paints its palette's Window brush only when auto-fill is on; without it the
    // ground set above would not show.
    m_ptransWidget->setAutoFillBackground(true);
    auto *grid = new QGridLayout(m_ptransWidget);
    auto *titleRow = new QHBoxLayout;
    m_pLabTitle = new QLabel(LoadStringFromID(kTitleAdd), m_ptransWidget);
    m_pBtnBack = new KvClientSvgPushBtn(m_ptransWidget);
    m_pBtnBack->setFixedSize(25, 25);
    m_pBtnBack->setIconSize(QSize(20, 20));
    m_pBtnBack->LoadImagePath(ResFun::GetSvgResUrlByName(QStringLiteral("faceID/transBack"), true), QString(), 4, 2);
    // The dialog starts in add mode, where there is nothing to go back from. modfiyRow shows the
    // button and backToAdd hides it again.
    m_pBtnBack->hide();
    titleRow->addStretch(1);
    titleRow->addWidget(m_pLabTitle);
    titleRow->addStretch(1);
    titleRow->addWidget(m_pBtnBack);
    grid->addLayout(titleRow, 0, 0, 1, 2);
    m_pFrameDate = new KvCalendar(m_ptransWidget);
    grid->addWidget(m_pFrameDate, 1, 0, 1, 2);
    m_pComMainType = new KvXPComboBox(m_ptransWidget);
    m_pComSubType = new KvXPComboBox(m_ptransWidget);
    m_pComMainType->setMinimumHeight(35);
    m_pComSubType->setMinimumHeight(35);
    grid->addWidget(new QLabel(LoadStringFromID(1638), m_ptransWidget), 3, 0);
    grid->addWidget(m_pComMainType, 3, 1);
    grid->addWidget(new QLabel(LoadStringFromID(1639), m_ptransWidget), 4, 0);
    grid->addWidget(m_pComSubType, 4, 1);
    auto *times = new QHBoxLayout;
    m_pTimeStart = new QTimeEdit(QTime(8, 30), m_ptransWidget);
    m_pTimeEnd = new QTimeEdit(QTime(17, 30), m_ptransWidget);
    times->addWidget(new QLabel(LoadStringFromID(264), m_ptransWidget));
    times->addWidget(m_pTimeStart);
    times->addWidget(new QLabel(LoadStringFromID(77), m_ptransWidget));
    times->addWidget(m_pTimeEnd);
    grid->addLayout(times, 5, 0, 1, 2);
    m_pTextRemark = new QTextEdit(m_ptransWidget);
    grid->addWidget(new QLabel(LoadStringFromID(950), m_ptransWidget), 6, 0);
    grid->addWidget(m_pTextRemark, 6, 1);
    top->addWidget(m_ptransWidget);
    outer->addLayout(top);
    auto *bottom = new QHBoxLayout;
    m_pBtnSave = new QPushButton(LoadStringFromID(221), this);
    m_pBtnCancel = new QPushButton(LoadStringFromID(28), this);
    bottom->addStretch(1);
    for (QPushButton *b : {m_pBtnSave, m_pBtnCancel}) {
        b->setMinimumWidth(75);
        b->setObjectName(QStringLiteral("tablebtn"));
        bottom->addWidget(b);
    }
    outer->addLayout(bottom);

    m_headerView = new KvEquipmentHeadView(0, Qt::Horizontal, this);
    fitHeaderToCheckBox(m_headerView, m_headerView->checkBoxRect(0));
    m_model = new KvPersonFillCheckModel(this);
    m_delegate = new kvPersonFillCheckDelegate(m_pTableView);
    // Header and model have to be in place before the widths below are set, because the widths
    // belong to the sections of this header.
    m_pTableView->setHorizontalHeader(m_headerView);
    m_headerView->setStretchLastSection(true);
    m_pTableView->setModel(m_model);
    m_pTableView->setItemDelegate(m_delegate);
    m_pTableView->verticalHeader()->hide();
    // Without tracking, move events arrive only while a button is held, and the delegate could not
    // show the hover state or the hand cursor.
    m_pTableView->setMouseTracking(true);
    m_headerView->setMouseTracking(true);
    m_pTableView->setFocusPolicy(Qt::NoFocus);
    m_pTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableView->setAlternatingRowColors(true);
    m_pTableView->setShowGrid(false);
    m_pTableView->resizeColumnsToContents();
    m_pTableView->setColumnWidth(0, 20);
    // Gives every column but the first the same width, so the two wider time columns have to be
    // set after this loop.
    for (int c = 1; c < m_model->columnCount(); ++c)
        m_pTableView->setColumnWidth(c, kFillColumnWidth);
    // Start and end are full date-times: they get the room to show them.
    m_pTableView->setColumnWidth(kStartColumn, kFillTimeColumnWidth);
    m_pTableView->setColumnWidth(kEndColumn, kFillTimeColumnWidth);

    QMap<QString, QStringList> stored;
    kvAttendanceConfigTable::getChirdMap(stored);
    // The map is translated before the combo boxes use it, so its keys are the texts shown.
    // Lookups with the combo's current text in curMaintypeChange depend on that.
    m_chirdMap = setChirdLeaveTranslate(stored);
    QStringList mains = m_chirdMap.keys();
    std::sort(mains.begin(), mains.end());
    m_pComMainType->addItems(mains);
    // currentTextChanged is not connected yet, so the sub types of the first main type are filled
    // in here.
    m_pComSubType->addItems(m_chirdMap.value(m_pComMainType->currentText()));

    // Starts with today selected, so a save without touching the calendar has a date;
    // onSaveClicked does nothing when none is selected.
    m_pFrameDate->setSelectDates({QDate::currentDate()});
    m_hideTimer = new QTimer(this);
    m_hideTimer->setInterval(kFlipHideMs);
    // The turn lies over the panel as the panel's sibling: inside the panel
    // it would draw the panel that holds it from its own paint event (a
    // recursive repaint), and the panel left standing behind it would hide
    // the turn. Its own ground, the dialog's, covers the panel while it turns.
    m_transformWidget = new kvTransformWidget(this);
    // Front and back are the same panel: one set of controls serves both modes, and only its
    // title, back button and contents change.
    m_transformWidget->setFront(m_ptransWidget);
    m_transformWidget->setBack(m_ptransWidget);
    m_transformWidget->setAutoFillBackground(true);
    m_transformWidget->hide();
}

void kvAIAttendanceFillCheck::Createconnect()
{
    // The check state travels both ways: rows report to the header box through this connection,
    // and the header box sets the rows through the next one.
    connect(m_model, &KvPersonFillCheckModel::checkstatetoheadview, m_headerView,
            &KvEquipmentHeadView::onCheckStateChangeToTable);
    connect(m_headerView, &KvEquipmentHeadView::checkStateChange, m_model, &KvPersonFillCheckModel::oncheckstatechange);
    connect(m_pComMainType, &QComboBox::currentTextChanged, this, &kvAIAttendanceFillCheck::curMaintypeChange);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &kvAIAttendanceFillCheck::onDeleteClicked);
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvAIAttendanceFillCheck::onSaveClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &kvAIAttendanceFillCheck::onCancelClicked);
    connect(m_pBtnBack, &QPushButton::clicked, this, &kvAIAttendanceFillCheck::onBackClicled);
    // The row in the signal is used as an index into m_fillCheckList, so the model has to show the
    // records in the order of that list.
    connect(m_delegate, &kvPersonFillCheckDelegate::ModifyInfo, this, &kvAIAttendanceFillCheck::modfiyRow);
    // The timer repeats by default, so it is stopped after it has hidden the animation once.
    connect(m_hideTimer, &QTimer::timeout, this, [this] {
        m_transformWidget->hide();
        m_hideTimer->stop();
    });
}

// Refills the sub types for the chosen main type. A text that is not in the map yields an empty
// list and so an empty box.
void kvAIAttendanceFillCheck::curMaintypeChange(const QString &text)
{
    m_pComSubType->clear();
    m_pComSubType->addItems(m_chirdMap.value(text));
}

void kvAIAttendanceFillCheck::refreshModel() { m_model->getFillCheckInfo(m_fillCheckList); }

// Reloads the records of a person and keeps the edit panel on the record it was showing, if that
// record still exists. An id of 0 loads nothing and only hands the present list to the model
// again.
void kvAIAttendanceFillCheck::getPersonFillCheckInfo(int personId)
{
    if (personId != 0) {
        // The id is kept because the object behind the pointer is deleted below; afterwards the
        // same record is a new object and can be found only by its id.
        const int currentId = m_curFillCheck ? m_curFillCheck->id : 0;
        const bool hadCurrent = m_curFillCheck != nullptr;
        m_curFillCheck = nullptr;
        // The model points at the records: it lets go of them first.
        m_model->getFillCheckInfo({});
        qDeleteAll(m_fillCheckList);
        m_fillCheckList.clear();
        m_personId = personId;
        kvPersonelFillCheckTable::getFillCheckInfos(m_fillCheckList, m_personId);
        // In add mode the panel is left alone, so a reload does not wipe what the user has typed.
        // An edited record that is no longer in the list sends the panel back to add mode.
        if (hadCurrent) {
            for (FillCheckInfo *r : qAsConst(m_fillCheckList))
                if (r->id == currentId)
                    m_curFillCheck = r;
            if (!m_curFillCheck)
                backToAdd();
        }
    }
    refreshModel();
}

// Saves the panel as a new record or into the one being edited. After an add m_curFillCheck stays
// null, so a second click on save adds another record.
void kvAIAttendanceFillCheck::onSaveClicked()
{
    const QList<QDate> dates = m_pFrameDate->getSelectDates();
    if (dates.isEmpty())
        return;
    // Compares times of day only, whatever the dates. Equal times pass; 17:30 with 08:30 is
    // refused with a notice and the panel keeps its input.
    if (m_pTimeStart->time() > m_pTimeEnd->time()) {
        Msg()->setMsg(LoadStringFromID(kTextTimesReversed), false, 0, false, kFillNoticeMs, true);
        return;
    }
    // The start time goes with the first selected date and the end time with the last: 3 to 5 May
    // with 08:30 and 17:30 makes one span from 3 May 08:30 to 5 May 17:30. Dates between them are
    // not stored separately.
    const QString start = KvDateTime::toString(QDateTime(dates.first(), m_pTimeStart->time()), QLatin1String(kStamp));
    const QString end = KvDateTime::toString(QDateTime(dates.last(), m_pTimeEnd->time()), QLatin1String(kStamp));
    FillCheckInfo *record = m_curFillCheck;
    const bool adding = !record;
    if (adding) {
        record = new FillCheckInfo;
        // The person is set only on a new record; an edited one keeps the person it was loaded
        // for.
        record->personId = m_personId;
    }
    record->startTime = start;
    record->endTime = end;
    record->mainType = m_pComMainType->currentText();
    record->subType = m_pComSubType->currentText();
    record->remark = m_pTextRemark->toPlainText();
    if (adding) {
        kvPersonelFillCheckTable::addFillCheckInfos(record);
        // From here the list owns the new record, and the destructor or the next load deletes it.
        m_fillCheckList << record;
        refreshModel();
        return;
    }
    // The update is queued: the table works on the values of now, as the
    // record may be deleted by a reload before the worker gets to it.
    kvPersonelFillCheckTable::modifyFillCheckInfo({record});
    if (!m_fillCheckList.isEmpty())
        refreshModel();
}

// Puts the record of a table row into the panel and switches to modify mode. It is the counterpart
// of backToAdd.
void kvAIAttendanceFillCheck::modfiyRow(int row)
{
    if (row < 0 || row >= m_fillCheckList.size())
        return;
    // The title tells which mode is on show. The panel turns only when coming from add mode;
    // choosing another row while editing just swaps the contents.
    if (m_pLabTitle->text() != LoadStringFromID(kTitleModify))
        flip();
    m_pLabTitle->setText(LoadStringFromID(kTitleModify));
    m_pBtnBack->show();
    m_curFillCheck = m_fillCheckList.at(row);
    const QDateTime start = QDateTime::fromString(m_curFillCheck->startTime, QLatin1String(kStamp));
    const QDateTime end = QDateTime::fromString(m_curFillCheck->endTime, QLatin1String(kStamp));
    // Rebuilds the day selection from the two ends. From 3 to 5 May daysTo gives 2, so two days
    // are added to the first; for a single day it gives 0 and the list keeps one date.
    QList<QDate> dates{start.date()};
    for (qint64 i = 1; i <= start.date().daysTo(end.date()); ++i)
        dates << start.date().addDays(i);
    m_pFrameDate->setSelectDates(dates);
    m_pTimeStart->setTime(start.time());
    m_pTimeEnd->setTime(end.time());
    m_pTextRemark->setPlainText(m_curFillCheck->remark);
    m_pComMainType->setCurrentText(m_curFillCheck->mainType);
    // currentTextChanged does not fire when the main type stays the same, so the sub types are
    // refilled here in any case. The sub type is selected last, as clearing the box would drop it.
    m_pComSubType->clear();
    m_pComSubType->addItems(m_chirdMap.value(m_curFillCheck->mainType));
    m_pComSubType->setCurrentText(m_curFillCheck->subType);
}

void kvAIAttendanceFillCheck::flip()
{
    // The animation is a child of the dialog while the panel may sit anywhere in the layout, so
    // the panel's corner is mapped to dialog coordinates at each turn.
    m_transformWidget->move(m_ptransWidget->mapTo(this, QPoint(0, 0)));
    // Both widgets are siblings, and raise puts the animation above the panel it has to cover.
    m_transformWidget->raise();
    m_transformWidget->show();
    m_transformWidget->start();
    // Starting a running timer begins its interval anew, so a second turn within the 3 seconds is
    // not cut short by the first.
    m_hideTimer->start();
}

// Leaves modify mode without animation, which lets the reload and the delete use it too. Dates and
// remark are reset; the types and times stay as they were.
void kvAIAttendanceFillCheck::backToAdd()
{
    m_pLabTitle->setText(LoadStringFromID(kTitleAdd));
    m_pBtnBack->hide();
    m_curFillCheck = nullptr;
    m_pFrameDate->setSelectDates({QDate::currentDate()});
    m_pTextRemark->clear();
}

void kvAIAttendanceFillCheck::onBackClicled()
{
    flip();
    backToAdd();
}

void kvAIAttendanceFillCheck::onDeleteClicked()
{
    const QList<FillCheckInfo *> checked = m_model->getCheckPersonInfo();
    // backToAdd sets m_curFillCheck to null, so the pointer is tested again for each record.
    for (const FillCheckInfo *r : checked)
        if (m_curFillCheck && r->id == m_curFillCheck->id)
            backToAdd();
    // The checked pointers refer to records in m_fillCheckList, and the reload on the next line
    // deletes those. The table has to receive them first.
    kvPersonelFillCheckTable::deleteFillCheckInfo(checked);
    getPersonFillCheckInfo(m_personId);
    // The reload brings new record objects into the model, so the header's box is set back to 0
    // along with them.
    m_headerView->onCheckStateChangeToTable(0);
}

// Nothing is rolled back on cancel: saves and deletes were passed on when they were made, and the
// dialog just reports that it is done.
void kvAIAttendanceFillCheck::onCancelClicked() { emit doneRequest(ResultConfirmed, nullptr); }
