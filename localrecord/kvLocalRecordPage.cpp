/*
 * Builds the local recording page and carries its clicks to the models and the disk manager given
 * in the services. The tables show the models directly, while header boxes and delegates talk to
 * them through signals, so a folder edit runs from the delegate through the editor into the folder
 * model and is then saved. Starting reads the current folder under
 * KvRecordFolders::s_localSaveMutex, the mutex that saving holds as well. In the recording tab the
 * widgets must exist before the signals are connected, and the first states are fetched after
 * that.
 */
#include "kvLocalRecordPage.h"

#include "KvEditionLook.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEquipmentHeadView.h"
#include "KvRecordFolders.h"
#include "KvXPComboBox.h"
#include "LocalRecDelegates.h"
#include "LocalRecOperatModel.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvLocalDiskMng.h"
#include "kvLocalSetRecPath.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVector>

namespace {

// The record table takes the widths the record tables share.
void fitColumns(QTableView *table)
{
    // A table without a model counts as 0 columns. Up to three columns the shared widths are all
    // 0, which would hide the columns, so such a table is left as it is.
    const int columns = table->model() ? table->model()->columnCount() : 0;
    if (columns <= 3)
        return;
    // With 8 columns and a width of 1000 this gives 20, 40, 150 and 150, then (1000 - 360) / 5 =
    // 128 for each of the other four.
    const QVector<int> widths = kvLocalSetRecPath::sharedColumnWidths(columns, table->width());
    // The style's minimum section would widen the check-box column past 20.
    table->horizontalHeader()->setMinimumSectionSize(widths.first());
    for (int c = 0; c < widths.size(); ++c)
        table->setColumnWidth(c, widths.at(c));
}

} // namespace

// ---- folder editor ----------------------------------------------------------------------

kvModifyLocalRecConfigWidget::kvModifyLocalRecConfigWidget(kvLocalRecDiskModel::Shown *row, QWidget *parent)
    : Widget_DialogBase(parent), m_info(row)
{
    setObjectName(QStringLiteral("kvModifyLocalRecConfigWidget"));
    setMinimumSize(400, 300);
    auto *grid = new QGridLayout(this);
    grid->setVerticalSpacing(30);
    // Rows 0 and 4 are empty and stretch alike, which keeps the fields and buttons of rows 1 to 3
    // in the middle of the dialog.
    grid->setRowStretch(0, 1);
    grid->setRowStretch(4, 1);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->setSpacing(15);
    m_labSize = new QLabel(LoadStringFromID(1014), this);
    m_editSize = new kvBaseLineEdit(this);
    m_editSize->setObjectName(QStringLiteral("m_EditSize"));
    m_editSize->setMinimumHeight(35);
    sizeRow->addWidget(m_labSize);
    sizeRow->addWidget(m_editSize);
    grid->addLayout(sizeRow, 1, 0);
    // The size field ends where the path's browse button ends.
    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(15);
    m_labPath = new QLabel(LoadStringFromID(1010), this);
    m_editPath = new kvBaseLineEdit(this);
    m_editPath->setObjectName(QStringLiteral("m_EditPath"));
    m_editPath->setMinimumHeight(35);
    // The path can only change through browse(), so a typed path cannot get round the same-disk
    // check.
    m_editPath->setReadOnly(true);
    m_browse = new QToolButton(this);
    m_browse->setObjectName(QStringLiteral("emapButton"));
    m_browse->setMinimumHeight(35);
    m_browse->setIcon(QIcon(ResFun::GetSvgResUrlByName(QStringLiteral("emap/folderEmap"))));
    pathRow->addWidget(m_labPath);
    pathRow->addWidget(m_editPath, 1);
    pathRow->addWidget(m_browse);
    grid->addLayout(pathRow, 2, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch(1);
    m_save = kvlocalrecui::tableButton(LoadStringFromID(221), this);
    m_cancel = kvlocalrecui::tableButton(LoadStringFromID(28), this);
    for (QPushButton *b : {m_save, m_cancel}) {
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, 3, 0);
    // Both labels take the wider one's width, so that the fields line up.
    const int labelWidth = qMax(m_labSize->sizeHint().width(), m_labPath->sizeHint().width());
    m_labSize->setMinimumWidth(labelWidth);
    m_labPath->setMinimumWidth(labelWidth);
    // Without a row the fields stay empty and save() returns false.
    if (m_info) {
        m_editPath->setText(m_info->path);
        m_editSize->setText(m_info->sizeText);
        // A free row keeps no reserve.
        m_labSize->setVisible(!m_info->custom);
        m_editSize->setVisible(!m_info->custom);
    }
    connect(m_browse, &QToolButton::clicked, this, &kvModifyLocalRecConfigWidget::browse);
    connect(m_save, &QPushButton::clicked, this, &kvModifyLocalRecConfigWidget::save);
    // Cancelling needs no undo: the row is written in save() only.
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
}

// Locks the save button alone; browsing and cancelling still work while recording runs.
void kvModifyLocalRecConfigWidget::setdisenable(bool disable) { m_save->setDisabled(disable); }

void kvModifyLocalRecConfigWidget::browse()
{
    // A free row may move to another disk, other rows may not. An empty result means that the
    // choice was cancelled or refused, and the field then keeps its path.
    const QString chosen = kvLocalSetRecPath::pickFolderOnSameDisk(m_editPath->text(), m_info && m_info->custom, this);
    if (!chosen.isEmpty())
        m_editPath->setText(chosen);
}

bool kvModifyLocalRecConfigWidget::save()
{
    if (!m_info)
        return false;
    // A free row takes the path alone: its hidden size field is not checked, and its reserve and
    // size text stay as they were.
    if (m_info->custom) {
        m_info->path = m_editPath->text();
        emit doneRequest(ResultAccepted, nullptr);
        return true;
    }
    bool ok = false;
    const double gb = m_editSize->text().trimmed().toDouble(&ok);
    // The system disk keeps at least 3 GB free; the picker keeps the folder on its disk.
    const double least = m_info->isRoot ? double(kRootLeastGB) : 0.0;
    if (!ok || !qIsFinite(gb) || gb < least || gb > double(m_info->freeMiB) / 1024.0) {
        kvlocalrecui::showMessage(kBadSizeText);
        return false;
    }
    // Fractions of a MiB are cut off: 3.3 GB is 3379.2 and becomes 3379, while the text keeps
    // "3.300".
    m_info->reservedMiB = quint64(gb * 1024.0);
    m_info->sizeText = QString::number(gb, 'f', 3);
    m_info->path = m_editPath->text();
    // The row has to be complete before this signal, because ModifyVideoPath reads it as soon as
    // the dialog has ended.
    emit doneRequest(ResultAccepted, nullptr);
    return true;
}

// ---- recording tab ----------------------------------------------------------------------

kvLocalRecManger::kvLocalRecManger(const KvLocalRecordPageServices &services, QWidget *parent)
    : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("kvLocalRecManger"));
    resize(666, 453);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(2);
    column->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("m_Labinfo"));
    top->addWidget(m_info);
    top->addStretch(1);
    m_overwriteLabel = new QLabel(LoadStringFromID(994), this);
    top->addWidget(m_overwriteLabel);
    m_overwrite = new KvXPComboBox(this);
    m_overwrite->setObjectName(QStringLiteral("m_pComOverWrite"));
    m_overwrite->setMinimumSize(120, 35);
    top->addWidget(m_overwrite);
    m_saveDiskInfo = kvlocalrecui::tableButton(LoadStringFromID(221), this);
    m_saveDiskInfo->setMinimumWidth(80);
    m_saveDiskInfo->hide();
    top->addWidget(m_saveDiskInfo);
    column->addLayout(top);
    m_diskTable = new QTableView(this);
    m_diskTable->setObjectName(QStringLiteral("m_pTableDisk"));
    column->addWidget(m_diskTable);
    m_recordTable = new QTableView(this);
    m_recordTable->setObjectName(QStringLiteral("m_pTableRecord"));
    column->addWidget(m_recordTable);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(20);
    bottom->addStretch(1);
    m_start = kvlocalrecui::tableButton(LoadStringFromID(260), this);
    m_start->setMinimumWidth(90);
    m_stop = kvlocalrecui::tableButton(LoadStringFromID(269), this);
    bottom->addWidget(m_start);
    bottom->addWidget(m_stop);
    column->addLayout(bottom);
    // The order matters: CreatConnect connects the headers and delegates that InitWidget creates.
    InitWidget();
    CreatConnect();
}

void kvLocalRecManger::InitWidget()
{
    // Filled before currentIndexChanged is connected. Otherwise the first item added would become
    // current and be stored over the saved choice before that is read.
    kvLocalSetRecPath::fillOverwriteBox(m_overwrite);
    m_recordHeader = new KvEquipmentHeadView(0, Qt::Horizontal, m_recordTable);
    kvlocalrecui::setUpTable(m_recordTable, m_recordHeader);
    m_recordDelegate = new LocalRecDelegate(m_recordTable);
    m_recordTable->setItemDelegate(m_recordDelegate);
    // The view does not own the model, and a null one is allowed: the table then stays empty.
    m_recordTable->setModel(m_services.operations);
    m_diskHeader = new KvEquipmentHeadView(0, Qt::Horizontal, m_diskTable);
    kvlocalrecui::setUpTable(m_diskTable, m_diskHeader);
    // Cutting a long path in the middle keeps both its start and its last folder readable.
    m_diskTable->setTextElideMode(Qt::ElideMiddle);
    m_diskDelegate = new kvlocaldiskdelegate(m_diskTable);
    m_diskTable->setItemDelegate(m_diskDelegate);
    m_diskTable->setModel(m_services.disks);
}

void kvLocalRecManger::CreatConnect()
{
    // Either model may be missing; its table is then simply not connected.
    if (LocalRecOperatModel *ops = m_services.operations) {
        connect(m_recordHeader, &KvEquipmentHeadView::checkStateChange, ops, &LocalRecOperatModel::onCheckStateChange);
        connect(ops, &LocalRecOperatModel::checkStateToHeaderView, m_recordHeader, &KvEquipmentHeadView::onCheckStateChangeToTable);
        // Counterpart of OnStopCheckedRecord, which locks both buttons until the stop is complete.
        connect(ops, &LocalRecOperatModel::StopRecordComplete, this, [this] {
            m_start->setEnabled(true);
            m_stop->setEnabled(true);
        });
        ops->analyseDataChange();
    }
    if (kvLocalRecDiskModel *disks = m_services.disks) {
        connect(m_diskHeader, &KvEquipmentHeadView::checkStateChange, disks, &kvLocalRecDiskModel::onCheckStateChange);
        connect(disks, &kvLocalRecDiskModel::checkStateToHeaderView, m_diskHeader, &KvEquipmentHeadView::onCheckStateChangeToTable);
        connect(disks, &kvLocalRecDiskModel::SendRecordStatus, this, &kvLocalRecManger::SetViewStatus);
        connect(disks, &kvLocalRecDiskModel::CheckPathModify, this, &kvLocalRecManger::SaveDiskChange);
        // A folder added, changed or removed may need another path width.
        const auto refit = [this] { kvLocalSetRecPath::fitDiskColumns(m_diskTable, m_folderTableWidth); };
        // These refits come without a resize, so they use the width stored by the last one. Before
        // the first resize it is 0 and fitDiskColumns does nothing.
        connect(disks, &QAbstractItemModel::modelReset, this, refit);
        connect(disks, &QAbstractItemModel::rowsInserted, this, refit);
        connect(disks, &QAbstractItemModel::rowsRemoved, this, refit);
        connect(disks, &QAbstractItemModel::dataChanged, this, refit);
        // Called after the header is connected, or the header box would miss the first check
        // state.
        disks->updataCheck();
        // SendRecordStatus tells of the state only when it is emitted, so the present state is
        // fetched once here.
        SetViewStatus(disks->isRecording());
    }
    connect(m_saveDiskInfo, &QPushButton::clicked, this, &kvLocalRecManger::SaveDiskChange);
    connect(m_diskDelegate, &kvlocaldiskdelegate::ModifyPath, this, &kvLocalRecManger::ModifyVideoPath);
    connect(m_start, &QPushButton::clicked, this, &kvLocalRecManger::OnStartCheckedRecord);
    connect(m_stop, &QPushButton::clicked, this, &kvLocalRecManger::OnStopCheckedRecord);
    connect(m_overwrite, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { kvLocalSetRecPath::storeOverwrite(m_overwrite); });
}

bool kvLocalRecManger::isConfigLocalChn() const { return m_services.operations && m_services.operations->rowCount() > 0; }

// Hands the channel model the checked state as the header box would, then uses the slots of the
// two buttons, so their conditions and messages hold here too.
void kvLocalRecManger::OpenOrCloseAllRecordChn(bool start)
{
    if (LocalRecOperatModel *ops = m_services.operations) {
        ops->onCheckStateChange(Qt::Checked);
        ops->analyseDataChange();
    }
    if (start)
        OnStartCheckedRecord();
    else
        OnStopCheckedRecord();
}

void kvLocalRecManger::OnStartCheckedRecord()
{
    QString folder;
    {
        // Held only while the folder is read, so that a save cannot change the folders meanwhile.
        // It is released before the message or the start, and neither holds up a save.
        QMutexLocker lock(&KvRecordFolders::s_localSaveMutex);
        if (m_services.diskMng)
            folder = m_services.diskMng->getRecrodDir();
    }
    // A missing disk manager ends here as well. The folder is checked first: with neither a folder
    // nor a checked channel, only this message appears.
    if (folder.isEmpty()) {
        kvlocalrecui::showMessage(kNoFolderText);
        return;
    }
    if (!m_services.operations || m_services.operations->checkedCount() == 0) {
        kvlocalrecui::showMessage(kNoChannelCheckedText);
        return;
    }
    m_services.operations->StartCheckedRecord(folder);
}

void kvLocalRecManger::OnStopCheckedRecord()
{
    if (!m_services.operations || m_services.operations->checkedCount() == 0) {
        kvlocalrecui::showMessage(kNoChannelCheckedText);
        return;
    }
    // Locked before the stop is asked for: if the model reports completion within that call, the
    // buttons are still released afterwards.
    m_start->setEnabled(false);
    m_stop->setEnabled(false);
    m_services.operations->StopCheckedRecord();
}

void kvLocalRecManger::ModifyVideoPath(int row)
{
    kvLocalRecDiskModel *disks = m_services.disks;
    if (!disks || row < 0 || row >= disks->rowCount())
        return;
    // A copy, which the editor writes into. A cancelled dialog therefore leaves the model
    // unchanged, and the copy outlives the dialog that points to it.
    kvLocalRecDiskModel::Shown shown = disks->shownRows().at(row);
    auto *editor = new kvModifyLocalRecConfigWidget(&shown, nullptr);
    // Sets the state at opening; the connection below follows recording that starts or stops while
    // the dialog is open.
    editor->setdisenable(disks->isRecording());
    connect(disks, &kvLocalRecDiskModel::SendRecordStatus, editor, &kvModifyLocalRecConfigWidget::setdisenable);
    Dialog_Base dialog(editor, LoadStringFromID(kEditTitleText), this);
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return;
    // Both setters change the displayed rows only; SaveDiskChange applies them to the folder rows
    // and stores them.
    disks->setShownPath(row, shown.path);
    disks->setShownReserve(row, shown.reservedMiB, shown.sizeText);
    SaveDiskChange();
}

void kvLocalRecManger::SaveDiskChange()
{
    // Covers both writes, so a start at the same moment reads the folder from before or after the
    // save, not from the middle of it.
    QMutexLocker lock(&KvRecordFolders::s_localSaveMutex);
    // Stored first and on its own: the choice is kept even when the model refuses the folder rows
    // because recording runs.
    kvLocalSetRecPath::storeOverwrite(m_overwrite);
    if (m_services.disks)
        m_services.disks->SaveDiskChangeState();
}

// True means that recording runs. The folder table and the overwrite choice are then locked, while
// the channel table and the start and stop buttons stay usable.
void kvLocalRecManger::SetViewStatus(bool disable)
{
    m_info->setText(disable ? LoadStringFromID(kRecordingRunsText) : QString());
    m_diskTable->setDisabled(disable);
    m_overwrite->setDisabled(disable);
}

void kvLocalRecManger::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns(m_recordTable);
    // Measured on the page (margins 2 and 2): the table is laid out later.
    m_folderTableWidth = event->size().width() - 4;
    // A page 666 wide gives 662 here. The width is also kept for refits after model changes.
    kvLocalSetRecPath::fitDiskColumns(m_diskTable, m_folderTableWidth);
}

// ---- the page ---------------------------------------------------------------------------

kvLocalRecordSchedule::kvLocalRecordSchedule(const KvLocalRecordPageServices &services, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Local_Record"));
    resize(1045, 697);
    // The page colour of the edition: the first set of four edition flags,
    // the third with light labels.
    const KvEditionFlags f = kvEditionFlags();
    struct Look {
        bool set;
        QColor colour;
        bool lightLabels;
    };
    // The order decides when several flags are set: with mirad and sorvik both on, the page is
    // (185, 185, 185) and its labels are not white.
    const Look looks[] = {{f.tolva, QColor(119, 119, 119), false},
                          {f.mirad, QColor(185, 185, 185), false},
                          {f.sorvik, QColor(73, 73, 73), true},
                          {f.kemro, QColor(83, 83, 83), false}};
    // Used when none of the four flags is set.
    QColor background(245, 247, 248);
    bool lightLabels = false;
    for (const Look &l : looks) {
        if (l.set) {
            background = l.colour;
            lightLabels = l.lightLabels;
            break;
        }
    }
    // A child widget does not paint its palette's window colour by itself; without this the colour
    // set below would not show.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setBrush(QPalette::Window, background);
    setPalette(p);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(2);
    column->setContentsMargins(2, 2, 2, 2);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    // Set on the tab widget, the label colour reaches the labels of both tabs, since addTab makes
    // them its descendants.
    m_tabs->setStyleSheet(lightLabels ? QStringLiteral("QTabBar::tab{min-width:200}QLabel{color:#ffffff;}")
                                      : QStringLiteral("QTabBar::tab{min-width:200}"));
    m_tabs->tabBar()->setObjectName(QStringLiteral("tabbar"));
    column->addWidget(m_tabs);
    m_recManager = new kvLocalRecManger(services, this);
    m_scheduleWidget = new localrecordscheduleWidget(services, this);
    m_tabs->addTab(m_recManager, LoadStringFromID(840));
    m_tabs->addTab(m_scheduleWidget, LoadStringFromID(1040));
}

void kvLocalRecordSchedule::OpenOrCloseRecordSchedule()
{
    // Checked before the switch turns: a refused call changes nothing, and the next call with
    // channels listed still does what this one would have done.
    if (!m_recManager->isConfigLocalChn()) {
        kvlocalrecui::showMessage(kNoChannelText);
        return;
    }
    // Starts as false, so the first accepted call starts and the second stops. The page's own
    // start and stop buttons do not change it.
    m_recordOn = !m_recordOn;
    m_recManager->OpenOrCloseAllRecordChn(m_recordOn);
}
