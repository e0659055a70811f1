/*
 * Shows a paged table of licence plates with a detail column, in one of three modes: the plates of
 * a device group, the records of a CSV file, or plates picked from captures. The model holds the
 * rows, while the request object does the device work and reports messages, page counts and detail
 * records back through signals. In device mode each page is requested; in the two list modes the
 * model holds the whole list and cuts the pages from it. The import actions of device mode open a
 * second instance of this widget in a list mode, and the device list is loaded again once that one
 * closes.
 */
#include "kvLPwidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvDialogsSupport.h"
#include "KvEquipmentHeadView.h"
#include "KvFileDialog.h"
#include "KvLPRequests.h"
#include "KvLPTableModel.h"
#include "KvLpdPicDialog.h"
#include "KvPlateDelegates.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvAddLPtoGrpWidget.h"
#include "kvBaseLineEdit.h"
#include "kvModifyLPInfoWidget.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kImportAllId = 2853;
constexpr int kImportId = 758;
constexpr int kCsvImportId = 2278;
constexpr int kCapImportId = 2279;
constexpr int kDeleteId = 54;
constexpr int kMoveToId = 2280;
constexpr int kExportId = 1156;
constexpr int kDetailTitleId = 2277;
constexpr int kEditTitleId = 2608;
constexpr int kCsvListTitleId = 2283;
constexpr int kPickerTitleId = 2282;
constexpr int kCheckColumnWidth = 30;
// High enough for the 25-pixel status and edit buttons.
constexpr int kRowHeight = 27;
// The owner's address ("Domicile") and job ("Job") have labels of their own:
// the occupation and residence texts of the face pages name other fields.
constexpr int kAddressLabelId = 4371;
constexpr int kJobLabelId = 4372;
// The order must match the values built in setLPInfoShow, which fills the detail fields by
// position: eleven labels, eleven values. A new field has to be inserted at the same place in
// both.
const int kDetailLabelIds[] = {2020, 796, 2234, 2235, 2228, 1342, 2236, 947, kAddressLabelId, kJobLabelId, 950};
// The first seven detail rows put label and value side by side.
constexpr int kSideBySide = 7;

QPushButton *actionButton(const char *name, int textId, QWidget *parent)
{
    auto *b = new QPushButton(LoadStringFromID(textId), parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    // The object name is the same for these buttons, so the accessible name is what tells them
    // apart.
    b->setAccessibleName(QString::fromLatin1(name));
    b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    b->setMinimumHeight(35);
    return b;
}

KvClientSvgPushBtn *pageButton(const char *image, int tipId, QWidget *parent)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->LoadImagePath(ResFun::GetPngResUrlByName(QString::fromLatin1(image), true, QStringLiteral("svg")), QString(), 4,
                     2);
    b->setToolTip(LoadStringFromID(tipId));
    return b;
}

// A plate list file chosen in the folder last used by a file dialog of the
// client, which then remembers the chosen file's folder; empty when none.
QString chooseCsvFile(QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
{
    KvFileDialog files;
    files.m_fileMode = mode;
    files.m_acceptMode = accept;
    files.m_strFilter = QStringLiteral("*.csv");
    // The folder is a static shared with other dialogs. It is written back only after a choice, so
    // cancelling leaves it alone.
    files.m_strDir = Model_ServiceLocator::s_bcurPath;
    files.showDialog();
    if (!files.m_strFile.isEmpty())
        Model_ServiceLocator::s_bcurPath = QFileInfo(files.m_strFile).path();
    return files.m_strFile;
}

// Runs the content in a frame that lives on this stack and returns the dialog result, where
// callers take 1 as accepted. A caller that needs data from the content collects it in a
// doneRequest handler, before this function returns.
int runFramed(QWidget *content, const QString &title, QWidget *parent)
{
    Dialog_Base frame(content, title, parent, true, 0);
    frame.activateWindow();
    frame.raise();
    return kvwidgets::runDialog(&frame);
}

} // namespace

kvLPwidget::kvLPwidget(DeviceIteminfo *device, int groupId, const QMap<int, QString> &otherGroups,
                       const QString &csvPath, int mode, const QStringList &plates, QWidget *parent)
    : Widget_DialogBase(parent), m_otherGroups(otherGroups), m_device(device), m_groupId(groupId), m_csvPath(csvPath),
      m_mode(mode), m_plates(plates)
{
    m_model = new KvLPTableModel(device, mode, this);
    // Takes the model pointer, so the model has to be created first.
    m_requests = new KvLPRequests(device, groupId, mode, m_model, this);
    setupForm();
    kvdialogs::registerTopWidget(this, true);

    Form &f = m_form;
    const bool deviceMode = mode == KvLPTableModel::DeviceMode;
    // Info and Import All belong to CSV mode, and the next four buttons to device mode. Import and
    // Delete show in every mode, and in capture mode they are the only action buttons.
    f.info->setVisible(mode == KvLPTableModel::CsvMode);
    f.importAll->setVisible(mode == KvLPTableModel::CsvMode);
    f.csvImport->setVisible(deviceMode);
    f.capImport->setVisible(deviceMode);
    f.moveTo->setVisible(deviceMode);
    f.exportCsv->setVisible(deviceMode);
    // Nothing is checked yet; RefreshBtnStatus enables these two when the check state changes.
    f.remove->setEnabled(false);
    f.moveTo->setEnabled(false);
    RefreshPageCountRes(1, 1);

    f.table->verticalHeader()->hide();
    // A whole page of rows shows without scrolling in the page's own size.
    f.table->verticalHeader()->setMinimumSectionSize(kRowHeight);
    f.table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    f.table->setFocusPolicy(Qt::NoFocus);
    f.table->setSelectionMode(QAbstractItemView::SingleSelection);
    f.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    f.table->setShowGrid(false);
    f.table->setMouseTracking(true);
    m_header = new KvEquipmentHeadView(0, Qt::Horizontal, f.table);
    f.table->setHorizontalHeader(m_header);
    f.table->setModel(m_model);
    m_delegate = new kvLPDelegate(mode, this);
    f.table->setItemDelegate(m_delegate);
    m_header->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_header->setStretchLastSection(true);
    // Has to follow both setModel, which gives the header its sections, and the call that sets
    // ResizeToContents for all sections, which would otherwise overwrite this one. Being fixed,
    // the check column then keeps the width set below.
    m_header->setSectionResizeMode(0, QHeaderView::Fixed);
    f.table->setColumnWidth(0, kCheckColumnWidth);

    connect(m_delegate, &kvLPDelegate::EditLPinfo, this, QOverload<int>::of(&kvLPwidget::ModifyLPInfo));
    // The header box and the row checks mirror each other through this pair of connections.
    // RefreshBtnStatus listens to both directions, so the buttons follow whichever side the user
    // clicked.
    connect(m_header, &KvEquipmentHeadView::checkStateChange, m_model, &KvLPTableModel::onCheckStateChange);
    connect(m_model, &KvLPTableModel::checkStateToHeaderView, m_header, &KvEquipmentHeadView::onCheckStateChangeToTable);
    connect(m_header, &KvEquipmentHeadView::checkStateChange, this, &kvLPwidget::RefreshBtnStatus);
    connect(m_model, &KvLPTableModel::checkStateToHeaderView, this, &kvLPwidget::RefreshBtnStatus);
    connect(m_model, &KvLPTableModel::RefreshTableList, this, &kvLPwidget::RefreshPage);
    connect(f.table, &QTableView::pressed, this, &kvLPwidget::ToggleItemShow);
    connect(f.moveTo, &QPushButton::clicked, this, &kvLPwidget::MoveToOtherGroup);
    // The lambda calls with the default argument, because the bool of clicked is no plate number.
    connect(f.remove, &QPushButton::clicked, this, [this] { DeleteSelLPInfo(); });
    connect(f.importAll, &QPushButton::clicked, this, &kvLPwidget::ImportAllLP);
    connect(f.import, &QPushButton::clicked, this, &kvLPwidget::AddSingerLPInfo);
    connect(f.csvImport, &QPushButton::clicked, this, &kvLPwidget::ImportLPInfoByCSV);
    connect(f.capImport, &QPushButton::clicked, this, &kvLPwidget::ImportLpInfoByCapture);
    connect(f.exportCsv, &QPushButton::clicked, this, &kvLPwidget::ExportCSV);
    for (KvClientSvgPushBtn *b : {f.first, f.prev, f.next, f.last})
        connect(b, &QPushButton::clicked, this, &kvLPwidget::OnClickBtn);
    connect(m_requests, &KvLPRequests::message, this,
            [](int id, bool ok) { Msg()->setMsg(LoadStringFromID(id), ok, 0, false, 3000, true); });
    connect(m_requests, &KvLPRequests::messageText, this,
            [](const QString &text, bool ok) { Msg()->setMsg(text, ok, 0, false, 3000, true); });
    connect(m_requests, &KvLPRequests::fileSaved, this,
            [](const QString &path) { Msg()->setMsg(path, true, 3, false, 3000, true); });
    // The signal gives the current page first, while RefreshPageCountRes takes the total first;
    // mind the swap.
    connect(m_requests, &KvLPRequests::pagesChanged, this, [this](int current, int total) {
        m_currentPage = current;
        m_totalPages = total;
        RefreshPageCountRes(total, current);
    });
    connect(m_requests, &KvLPRequests::detailRecord, this, &kvLPwidget::setLPInfoShow);
    connect(m_requests, &KvLPRequests::controlsEnabled, this, &kvLPwidget::setControlsEnabled);
    connect(m_requests, &KvLPRequests::infoText, this, [this](int id) { m_form.info->setText(LoadStringFromID(id)); });
    // Comes last so that whatever the load emits finds its receivers connected.
    GetPlateIds();
}

kvLPwidget::~kvLPwidget() { kvdialogs::registerTopWidget(this, false); }

void kvLPwidget::setupForm()
{
    setWindowTitle(QStringLiteral("Form"));
    resize(1131, 648);
    Form &f = m_form;
    f.info = new QLabel(this);
    f.importAll = actionButton("m_pBtnImportAll", kImportAllId, this);
    f.import = actionButton("m_pBtnImport", kImportId, this);
    f.csvImport = actionButton("m_pBtnCSVImport", kCsvImportId, this);
    f.capImport = actionButton("m_pBtnCapImport", kCapImportId, this);
    f.remove = actionButton("m_pBtnDelete", kDeleteId, this);
    f.moveTo = actionButton("m_pBtnMoveTo", kMoveToId, this);
    f.exportCsv = actionButton("m_pBtnExport", kExportId, this);
    f.table = new QTableView(this);
    f.table->setMinimumWidth(900);
    f.first = pageButton("faceID/first", 2714, this);
    f.prev = pageButton("faceID/prev", 958, this);
    f.next = pageButton("faceID/next", 959, this);
    f.last = pageButton("faceID/last", 2715, this);
    f.pageEdit = new QLineEdit(this);
    f.pageEdit->setMinimumHeight(35);
    f.pageEdit->setFixedWidth(60);
    // Admits positive numbers without a leading zero: "12" passes, "0" and "07" do not. The upper
    // bound changes with the list and is therefore checked in keyPressEvent.
    f.pageEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[1-9]\\d*$")), f.pageEdit));
    f.total = new QLabel(QStringLiteral("/1"), this);

    auto *detail = new QVBoxLayout;
    detail->addWidget(new QLabel(LoadStringFromID(kDetailTitleId), this));
    for (int i = 0; i < int(sizeof(kDetailLabelIds) / sizeof(kDetailLabelIds[0])); ++i) {
        auto *edit = new kvBaseLineEdit(this);
        edit->setReadOnly(true);
        f.details << edit;
        auto *name = new QLabel(LoadStringFromID(kDetailLabelIds[i]), this);
        if (i < kSideBySide) {
            auto *row = new QHBoxLayout;
            row->addWidget(name);
            row->addWidget(edit, 1);
            detail->addLayout(row);
        } else {
            detail->addWidget(name);
            detail->addWidget(edit);
        }
    }
    detail->addStretch();

    auto *paging = new QHBoxLayout;
    paging->addStretch();
    // The element type is spelled out because the widgets have different classes and could not be
    // deduced as one.
    for (QWidget *w : std::initializer_list<QWidget *>{f.first, f.prev, f.pageEdit, f.total, f.next, f.last})
        paging->addWidget(w);
    auto *left = new QVBoxLayout;
    left->addWidget(f.table, 1);
    left->addLayout(paging);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(detail);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *>{f.info, f.importAll, f.import, f.csvImport, f.capImport,
                                                       f.remove, f.moveTo, f.exportCsv})
        actions->addWidget(w);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(actions);
}

// Loads or reloads the list for the current mode. In device mode the page count arrives later
// through pagesChanged; in the list modes the model is filled here, so the pages can be counted
// right after.
void kvLPwidget::GetPlateIds()
{
    if (m_mode == KvLPTableModel::DeviceMode) {
        m_requests->GetPlateIds();
        return;
    }
    if (m_mode == KvLPTableModel::CsvMode)
        m_model->ImportLPInfoListByCSV(m_csvPath);
    else
        m_model->ImportLpInfoListByCapture(m_plates);
    setWorkListPages();
}

void kvLPwidget::setWorkListPages()
{
    const int n = m_model->wholeList().size();
    // Rounds up, so one record more than a full page makes two pages. An empty list would give 0,
    // which qMax raises to 1 to keep a valid current page.
    m_totalPages = qMax(1, (n + KvLPTableModel::kPageSize - 1) / KvLPTableModel::kPageSize);
    if (m_currentPage > m_totalPages)
        m_currentPage = m_totalPages;
    RefreshPageCountRes(m_totalPages, m_currentPage);
}

void kvLPwidget::RefreshPageCountRes(int total, int page)
{
    m_form.total->setText(QStringLiteral("/%1").arg(total));
    m_form.pageEdit->setText(QString::number(page));
}

// Fills the detail column from a record, or clears it when the pointer is null: the value list is
// then empty, and value(i) returns an empty string for an index outside it.
void kvLPwidget::setLPInfoShow(_LICENSEPLATEINFO *r)
{
    const QStringList values =
        r ? QStringList{r->strPlate, kvplate::colorName(r->nColor), r->strCarBrand, r->strCarType, r->strOwner,
                        kvplate::sexName(r->nSex), r->strPhone, r->strIdCode, r->strDomicile, r->strJob, r->strRemark}
          : QStringList();
    for (int i = 0; i < m_form.details.size(); ++i)
        m_form.details.at(i)->setText(values.value(i));
}

// A state of 0 means that no row is checked. Delete also waits for a running batch, whose records
// must stay in place until it ends.
void kvLPwidget::RefreshBtnStatus(int state)
{
    m_form.remove->setEnabled(state != 0 && !m_requests->batchInFlight());
    m_form.moveTo->setEnabled(state != 0);
}

void kvLPwidget::setControlsEnabled(bool enabled)
{
    m_form.import->setEnabled(enabled);
    m_form.importAll->setEnabled(enabled);
    // Locking the table also keeps the row checks and edit buttons from changing during the run.
    m_form.table->setEnabled(enabled);
    // Records of a running bulk add must not be deleted under it.
    m_form.remove->setEnabled(enabled && m_model->analyseDataChange() != 0);
}

// Runs when the model reports a new record count. If deletions on page 3 leave only two pages, the
// current page drops to 2 before the model is asked for its rows, so the view does not land on a
// page that no longer exists.
void kvLPwidget::RefreshPage(int count)
{
    m_totalPages = qMax(1, (count + KvLPTableModel::kPageSize - 1) / KvLPTableModel::kPageSize);
    if (m_currentPage > m_totalPages)
        m_currentPage = m_totalPages;
    RefreshPageCountRes(m_totalPages, m_currentPage);
    m_model->RefreshModelPage(m_currentPage);
}

// The index counts within the rows shown, not the whole list. A row without a record clears the
// detail column.
void kvLPwidget::ToggleItemShow(const QModelIndex &index) { setLPInfoShow(m_model->getInitInfo(index.row())); }

// Expects a page number that the caller has already checked against the range. Both OnClickBtn and
// keyPressEvent do so.
void kvLPwidget::showPage(int page)
{
    m_currentPage = page;
    RefreshPageCountRes(m_totalPages, page);
    // The checks belong to the rows being left, so header, model and buttons are reset before the
    // new page is loaded. Otherwise Delete or Move could stay enabled with nothing checked on the
    // new page.
    m_header->onCheckStateChangeToTable(0);
    m_model->onCheckStateChange(0);
    RefreshBtnStatus(0);
    if (m_mode == KvLPTableModel::DeviceMode)
        m_requests->GetLPListByPage(page);
    else
        m_model->RefreshModelPage(page);
}

void kvLPwidget::OnClickBtn()
{
    // The request object keeps the device's page count, so the local copy is brought up to date
    // before the range check.
    if (m_mode == KvLPTableModel::DeviceMode)
        m_totalPages = m_requests->totalPages();
    const QObject *from = sender();
    // Starts at the current page, so a sender that matches none of the four buttons ends in the
    // early return.
    int target = m_currentPage;
    if (from == m_form.first)
        target = 1;
    else if (from == m_form.last)
        target = m_totalPages;
    else if (from == m_form.prev)
        target = m_currentPage - 1;
    else if (from == m_form.next)
        target = m_currentPage + 1;
    // Covers the ends of the list without disabling buttons: Previous on page 1 aims at 0, and
    // Next on the last page aims at one past the total. Both are ignored.
    if (target == m_currentPage || target < 1 || target > m_totalPages)
        return;
    showPage(target);
}

// Jumps to the typed page on Return or Enter, which a line edit passes on to its parent. The event
// is not handed to the base class and stays accepted, so the key does not travel on to the
// surrounding dialog.
void kvLPwidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;
    if (m_mode == KvLPTableModel::DeviceMode)
        m_totalPages = m_requests->totalPages();
    // toInt gives 0 for empty or overflowing text, which the range check rejects. With 10 pages,
    // an entry of 12 is ignored too and stays in the field.
    const int k = m_form.pageEdit->text().toInt();
    if (k >= 1 && k <= m_totalPages)
        showPage(k);
}

void kvLPwidget::ModifyLPInfo(int row)
{
    _LICENSEPLATEINFO *r = m_model->getInitInfo(row);
    if (!r)
        return;
    // Kept apart because the dialog can change the number, and saving needs the old one to name
    // the record being replaced.
    const QString oldNumber = r->strPlate;
    // The dialog edits a copy: a page answer that comes while it is open
    // frees the rows, and with them the record it was opened for.
    _LICENSEPLATEINFO edited = *r;
    // Taken before the dialog opens, so updateRecord can tell whether the rows were freed in the
    // meantime. After runFramed the pointer r may be dangling and must not be dereferenced here.
    const quint64 releases = m_model->releaseCount();
    auto *dialog = new kvModifyLPInfoWidget(&edited, m_device, m_mode, false);
    dialog->m_groupId = m_groupId;
    const int result = runFramed(dialog, LoadStringFromID(kEditTitleId), this);
    // The row shows what the dialog wrote (also the channels and prompts
    // chosen before Exit) while it still holds the record.
    m_model->updateRecord(releases, r, edited);
    // In the list modes the edit ends in the table row; it reaches the device only when the
    // records are imported.
    if (result != 1 || m_mode != KvLPTableModel::DeviceMode)
        return;
    m_requests->SaveEditedLPInfo(oldNumber, edited);
}

void kvLPwidget::AddSingerLPInfo()
{
    // The same button has two jobs. In the list modes it uploads the selected records, while in
    // device mode it opens an empty record for typing in a new plate.
    if (m_mode != KvLPTableModel::DeviceMode) {
        m_requests->ModifyLPInfo(m_model->getSelLPInfo(), false, true);
        return;
    }
    _LICENSEPLATEINFO record;
    record.pDevice = m_device;
    auto *dialog = new kvModifyLPInfoWidget(&record, m_device, m_mode, true);
    dialog->m_groupId = m_groupId;
    if (runFramed(dialog, LoadStringFromID(kEditTitleId), this) == 1)
        m_requests->ModifyLPInfo(&record, false);
}

void kvLPwidget::ImportAllLP()
{
    // Takes the whole list, across all pages and regardless of the checks, unlike the import of
    // selected records.
    m_requests->ModifyLPInfo(m_model->takeWholeListForUpload(), false, true);
}

void kvLPwidget::DeleteSelLPInfo(QString number)
{
    // The plate number matters only in device mode; the list modes ignore it and delete the
    // checked records.
    if (m_mode == KvLPTableModel::DeviceMode) {
        m_requests->DeleteSelLPInfo(number);
        return;
    }
    m_requests->deleteCheckedRecords();
}

void kvLPwidget::MoveToOtherGroup()
{
    auto *dialog = new kvAddLPtoGrpWidget(m_otherGroups);
    // The frame keeps its content until it closes: read the choice before.
    int chosen = -1;
    // The handler writes to a local variable by reference, which holds because runFramed does not
    // return before the dialog has ended. The value -1 remains when nothing was accepted.
    connect(dialog, &Widget_DialogBase::doneRequest, this, [dialog, &chosen](ResultType r, QObject *) {
        if (r == ResultAccepted)
            chosen = dialog->getGrpId();
    });
    if (runFramed(dialog, QStringLiteral("MoveTo"), this) == 1 && chosen >= 0)
        m_requests->ChangeLPgrp(chosen);
}

void kvLPwidget::ImportLPInfoByCSV()
{
    const QString file = chooseCsvFile(QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
    if (file.isEmpty())
        return;
    // The second list gets the same device and group, so its imports go to the group shown here.
    auto *list = new kvLPwidget(m_device, m_groupId, m_otherGroups, file, KvLPTableModel::CsvMode, {});
    runFramed(list, LoadStringFromID(kCsvListTitleId), this);
    // Reloads whatever the dialog result was, since records may have been uploaded before the list
    // was closed.
    GetPlateIds();
    emit raiselpwidget();
}

void kvLPwidget::ImportLpInfoByCapture()
{
    auto *picker = new KvLpdPicDialog(m_device);
    QStringList plates;
    // Copies the plate numbers out while the picker still exists; they are needed after its frame
    // has closed.
    connect(picker, &Widget_DialogBase::doneRequest, this, [picker, &plates](ResultType r, QObject *) {
        if (r == ResultAccepted)
            for (const PlatesImage &p : picker->m_listSelPlate)
                plates << p.plate;
    });
    // No list was opened and nothing imported, so the return skips the reload.
    if (runFramed(picker, LoadStringFromID(kPickerTitleId), this) != 1)
        return;
    auto *list = new kvLPwidget(m_device, m_groupId, m_otherGroups, QString(), KvLPTableModel::CaptureMode, plates);
    runFramed(list, QStringLiteral("import By Capture"), this);
    GetPlateIds();
}

// Takes the titles from the model, so the export follows the table's columns. The first two
// columns, among them the check column, are left out: with six columns the header holds the titles
// of columns 2 to 5.
QStringList kvLPwidget::exportHeader() const
{
    QStringList out;
    for (int c = 2; c < m_model->columnCount(); ++c)
        out << m_model->headerData(c, Qt::Horizontal).toString();
    return out;
}

void kvLPwidget::ExportCSV()
{
    QString path = chooseCsvFile(QFileDialog::AnyFile, QFileDialog::AcceptSave);
    if (path.isEmpty())
        return;
    // Only a name without a suffix is completed: "plates" becomes "plates.csv", while "plates.txt"
    // stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // The result is not returned here; it comes back through the signals of the request object
    // connected in the constructor.
    m_requests->GetExportLPinfoByCSV(path, exportHeader());
}
