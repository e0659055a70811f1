#include "License_Plate_Dection.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvAppSettings.h"
#include "KvClientSvgPushBtn.h"
#include "KvComboBox.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvPlateCaptureProtocol.h"
#include "KvPlateDateField.h"
#include "KvPlateDelegates.h"
#include "KvSearchPicWidget.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PopupListWidget.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

using namespace platecapture;

Dialog_Base *License_Plate_Dection::s_lpdDialog = nullptr;

namespace {

constexpr int kFilterHintId = 475;
constexpr int kStartTimeId = 264;
constexpr int kEndTimeId = 77;
constexpr int kGroupId = 940;
constexpr int kPlateId = 2020;
constexpr int kToleranceId = 2021;
constexpr int kSearchId = 475;
constexpr int kSortById = 1240;
constexpr int kAscendingId = 1623;
constexpr int kDescendingId = 1624;
constexpr int kBackupTipId = 2346;
constexpr int kExportTipId = 1156;
constexpr int kSelectAllId = 227;
constexpr int kFirstTipId = 2714;
constexpr int kPrevTipId = 958;
constexpr int kNextTipId = 959;
constexpr int kLastTipId = 2715;
constexpr int kNoDeviceId = 474;
constexpr int kBadTimeId = 473;
constexpr int kBadPageId = 192;
constexpr int kNoGroupDeviceId = 605;
const QSize kIconSize(24, 24);
const QSize kPagingButtonMax(16, 16);
const char *const kPlateBoxName = "License_Plate_Dection Combobox";

QString themePicture(const char *name)
{
    return ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("svg"));
}

QToolButton *toolButton(const char *name, const char *icon, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(QIcon(themePicture(icon)));
    b->setIconSize(kIconSize);
    return b;
}

KvClientSvgPushBtn *pagingButton(const char *name, const char *image, int tipId, QWidget *parent)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMaximumSize(kPagingButtonMax);
    b->LoadImagePath(themePicture(image), QString(), 4, 2);
    b->setToolTip(LoadStringFromID(tipId));
    b->hide();
    return b;
}

QLabel *label(const char *name, int textId, QWidget *parent)
{
    auto *l = new QLabel(LoadStringFromID(textId), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

License_Plate_Dection::License_Plate_Dection(QWidget *parent) : QFrame(parent)
{
    setupForm();
    init();
    createConnection();
}

License_Plate_Dection::~License_Plate_Dection()
{
    if (m_treeModel)
        m_treeModel->clearChkForLicensePlate();
    clearDevStorage(m_lastSearchedDev);
    closelpddialog();
    delete m_groupPopup;
    delete m_treeDelegate;
    delete m_proxy;
}

void License_Plate_Dection::setupForm()
{
    setObjectName(QStringLiteral("License_Plate_Dection"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1153, 753);
    Form &f = m_form;

    auto *left = new QVBoxLayout;
    f.filterEdit = new kvBaseLineEdit(this);
    f.filterEdit->setObjectName(QStringLiteral("m_pFilerEdit"));
    f.tree = new QTreeView(this);
    f.tree->setObjectName(QStringLiteral("treeView"));
    f.startEdit = new KvDateTimeEdit(this);
    f.startEdit->setObjectName(QStringLiteral("m_pStartTimeEdit"));
    f.endEdit = new KvDateTimeEdit(this);
    f.endEdit->setObjectName(QStringLiteral("m_pEndTimeEdit"));
    f.groupButton = new QPushButton(LoadStringFromID(kGroupId), this);
    f.plateBox = new KvComboBox(this);
    f.tolerance = new QSpinBox(this);
    f.tolerance->setObjectName(QStringLiteral("m_pSpintolerants"));
    f.searchButton = new QPushButton(LoadStringFromID(kSearchId), this);

    // One grid for both times: the two fields start at the same place
    // whichever of their labels is the longer.
    auto *timeRows = new QGridLayout;
    timeRows->addWidget(label("m_pStartTimeLabel", kStartTimeId, this), 0, 0);
    timeRows->addWidget(f.startEdit, 0, 1);
    timeRows->addWidget(label("m_pEndTimeLabel", kEndTimeId, this), 1, 0);
    timeRows->addWidget(f.endEdit, 1, 1);
    timeRows->setColumnStretch(1, 1);
    auto *plateRow = new QHBoxLayout;
    plateRow->addWidget(label("m_pLicensePlate", kPlateId, this));
    plateRow->addStretch();
    auto *toleranceRow = new QHBoxLayout;
    toleranceRow->addWidget(label("m_pTolerantLabel", kToleranceId, this));
    toleranceRow->addWidget(f.tolerance);
    left->addWidget(f.filterEdit);
    left->addWidget(f.tree);
    left->addLayout(timeRows);
    left->addWidget(f.groupButton);
    left->addLayout(plateRow);
    left->addWidget(f.plateBox);
    left->addLayout(toleranceRow);
    left->addWidget(f.searchButton);

    auto *tools = new QFrame(this);
    tools->setObjectName(QStringLiteral("m_pDevBtnFrame"));
    tools->setFrameShape(QFrame::StyledPanel);
    tools->setFrameShadow(QFrame::Raised);
    tools->setMinimumHeight(36);
    auto *toolRow = new QHBoxLayout(tools);
    toolRow->setObjectName(QStringLiteral("m_pDevBtnHBox"));
    toolRow->setSpacing(10);
    toolRow->setContentsMargins(10, 0, 10, 0);
    f.sortBox = new KvXPComboBox(tools);
    f.sortBox->setObjectName(QStringLiteral("m_pSortComboBox"));
    f.backupButton = toolButton("m_pBtnRecordBackup", "faceID/ExportFaceRecoed", tools);
    f.exportButton = toolButton("m_pBtnExport", "Equipmentmanagement/Export", tools);
    toolRow->addWidget(label("m_pSortLabel", kSortById, tools));
    toolRow->addWidget(f.sortBox);
    toolRow->addStretch();
    toolRow->addWidget(f.backupButton);
    toolRow->addWidget(f.exportButton);

    auto *scroll = new QScrollArea(this);
    f.scroll = scroll;
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    auto *contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    f.tiles = new KvSearchPicWidget(contents);
    f.tiles->setObjectName(QStringLiteral("m_pSearchWidget"));
    contentsLayout->addWidget(f.tiles);
    scroll->setWidget(contents);

    auto *paging = new QFrame(this);
    paging->setObjectName(QStringLiteral("m_pPageBtnFrame"));
    paging->setFrameShape(QFrame::StyledPanel);
    paging->setFrameShadow(QFrame::Raised);
    paging->setMinimumHeight(35);
    auto *pagingRow = new QHBoxLayout(paging);
    pagingRow->setContentsMargins(10, 0, 0, 0);
    f.playButton = toolButton("m_pBtnPlay", "faceID/play", paging);
    f.checkAll = new QCheckBox(LoadStringFromID(kSelectAllId), paging);
    f.checkAll->setObjectName(QStringLiteral("checkAll"));
    f.first = pagingButton("m_pBtnFirst", "faceID/first", kFirstTipId, paging);
    f.prev = pagingButton("m_pBtnPrev", "faceID/prev", kPrevTipId, paging);
    f.next = pagingButton("m_pBtnNext", "faceID/next", kNextTipId, paging);
    f.last = pagingButton("m_pBtnLast", "faceID/last", kLastTipId, paging);
    f.pageEdit = new kvBaseLineEdit(paging);
    f.pageEdit->setObjectName(QStringLiteral("m_pEditPage"));
    f.pageLabel = new QLabel(QStringLiteral("/1"), paging);
    f.pageLabel->setObjectName(QStringLiteral("m_pLabPage"));
    pagingRow->addWidget(f.playButton);
    pagingRow->addStretch();
    pagingRow->addWidget(f.checkAll);
    pagingRow->addStretch();
    pagingRow->addWidget(f.first);
    pagingRow->addWidget(f.prev);
    pagingRow->addWidget(f.pageEdit);
    pagingRow->addWidget(f.pageLabel);
    pagingRow->addWidget(f.next);
    pagingRow->addWidget(f.last);
    pagingRow->addStretch();

    auto *right = new QVBoxLayout;
    right->addWidget(tools);
    right->addWidget(scroll);
    right->addWidget(paging);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 0);
    layout->addLayout(right, 4);
}

void License_Plate_Dection::init()
{
    Form &f = m_form;
    f.filterEdit->setPlaceholderText(LoadStringFromID(kFilterHintId));
    f.filterEdit->setClearButtonEnabled(true);
    f.filterEdit->setMinimumHeight(35);
    m_zoomAction = f.filterEdit->addAction(QIcon(themePicture("preview/Zoom")), QLineEdit::TrailingPosition);

    m_treeModel = Model_ServiceLocator::getGroupModel();
    m_proxy = new kvTreeModelProxy(true, nullptr);
    m_proxy->setRexType(kvTreeModelProxy::rexLicensePlate);
    m_proxy->setSourceModel(m_treeModel);
    m_proxy->setDynamicSortFilter(true);
    m_treeDelegate = new KvLicensePlateDelegate(this);
    f.tree->setModel(m_proxy);
    f.tree->setMinimumWidth(300);
    f.tree->setFocusPolicy(Qt::NoFocus);
    f.tree->setIconSize(QSize(21, 21));
    f.tree->header()->hide();
    f.tree->header()->setStretchLastSection(true);
    f.tree->setTextElideMode(Qt::ElideMiddle);
    f.tree->setItemDelegate(m_treeDelegate);
    f.tree->expandAll();

    f.startEdit->setMinimumSize(180, 35);
    f.endEdit->setMinimumSize(180, 35);
    f.startEdit->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    f.endEdit->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    kvplate::fitWholeDateTime(f.startEdit);
    kvplate::fitWholeDateTime(f.endEdit);

    f.groupButton->setMinimumHeight(30);
    f.groupButton->setObjectName(QStringLiteral("tablebtn"));
    f.plateBox->setObjectName(QString::fromLatin1(kPlateBoxName));
    f.plateBox->setEditable(true);
    f.plateBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    f.plateBox->setMinimumHeight(30);
    f.tolerance->setRange(0, kFaultToleranceMax);
    f.tolerance->setValue(kFaultToleranceDefault);
    f.tolerance->setMinimumHeight(30);
    f.searchButton->setMinimumHeight(30);
    f.searchButton->setObjectName(QStringLiteral("tablebtn"));
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isLarkspur) {
        f.tree->setStyleSheet(QStringLiteral("background-color:#777777"));
        f.tolerance->setStyleSheet(QStringLiteral("background-color:#777777"));
    }

    f.sortBox->insertItem(0, LoadStringFromID(kAscendingId));
    f.sortBox->insertItem(1, LoadStringFromID(kDescendingId));
    f.sortBox->setMinimumSize(150, 35);
    f.backupButton->setToolTip(LoadStringFromID(kBackupTipId));
    f.backupButton->setMinimumSize(40, 35);
    f.backupButton->setObjectName(QStringLiteral("compareOPBtn"));
    f.exportButton->setToolTip(LoadStringFromID(kExportTipId));
    f.exportButton->setFixedSize(40, 35);
    f.exportButton->setObjectName(QStringLiteral("compareOPBtn"));
    f.playButton->setMinimumSize(40, 35);
    f.playButton->setObjectName(QStringLiteral("compareOPBtn"));

    f.checkAll->setTristate(false);
    f.checkAll->setMinimumHeight(25);
    f.checkAll->hide();
    f.pageEdit->setFixedWidth(50);
    f.pageEdit->setMinimumHeight(25);
    f.pageEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[1-9]\\d*$")), f.pageEdit));
    f.pageEdit->hide();
    f.pageLabel->setMinimumHeight(25);
    f.pageLabel->hide();

    m_persian = KvDate::isPersianMode();
    m_groupPopup = new PopupListWidget(nullptr);
    m_groupPopup->hide();
    m_pageSize = kPageSize;
}

void License_Plate_Dection::createConnection()
{
    Form &f = m_form;
    if (m_treeModel)
        connect(m_treeModel, &kvTreeModel::UpdateLicensePlate, this, &License_Plate_Dection::switchDevice);
    if (kvWaitingDialog *busy = Model_ServiceLocator::getWaitingDialog())
        connect(f.tiles, &KvSearchPicWidget::addPicFinish, busy, &kvWaitingDialog::stopWaitForDialg);
    connect(f.tiles, &KvSearchPicWidget::picClickReq, this, [this](QVariant id) { m_clickedId = id.toString(); });
    connect(f.tiles, &KvSearchPicWidget::FaceIdShowInfoSig, this, &License_Plate_Dection::ShowInfoDialog);
    connect(f.tiles, &KvSearchPicWidget::FaceIdShowPlaybackSig, this, &License_Plate_Dection::play);
    connect(f.searchButton, &QPushButton::clicked, this, &License_Plate_Dection::onBtnSearchClicked);
    for (KvClientSvgPushBtn *b : {f.first, f.prev, f.next, f.last})
        connect(b, &QPushButton::clicked, this, &License_Plate_Dection::recvSwitchPage);
    connect(f.exportButton, &QToolButton::clicked, this, &License_Plate_Dection::onBtnExportClicked);
    connect(f.checkAll, &QCheckBox::stateChanged, this, &License_Plate_Dection::stateChangedSlot);
    connect(f.tiles, &KvSearchPicWidget::picSelReq, this, &License_Plate_Dection::onPicClicked);
    connect(f.tiles, &KvSearchPicWidget::selPicObj, this, &License_Plate_Dection::tickOne);
    connect(f.playButton, &QToolButton::clicked, this, &License_Plate_Dection::play);
    connect(f.startEdit, &KvDateTimeEdit::monthChanged, this, &License_Plate_Dection::onCalenderDateChange);
    connect(f.endEdit, &KvDateTimeEdit::monthChanged, this, &License_Plate_Dection::onCalenderDateChange);
    connect(f.groupButton, &QPushButton::clicked, this, &License_Plate_Dection::onBtnGrpClicked);
    connect(f.backupButton, &QToolButton::clicked, this, &License_Plate_Dection::OnExportRecord);
    connect(m_zoomAction, &QAction::triggered, this, &License_Plate_Dection::applyTreeFilter);
    connect(f.filterEdit, &QLineEdit::textChanged, this, &License_Plate_Dection::applyTreeFilter);
    connect(f.plateBox, &KvComboBox::removeItemReq, this, &License_Plate_Dection::removeRecentEntry);
    connect(f.sortBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &License_Plate_Dection::OnSortComboBoxChanged);
    if (FaceOperateObj *faces = Model_ServiceLocator::getFaceOperateObj())
        connect(faces, &FaceOperateObj::updateAlarmGrpReq, this, &License_Plate_Dection::updateGroup,
                Qt::UniqueConnection);
    f.pageEdit->installEventFilter(this);
    f.plateBox->installEventFilter(this);
    if (f.plateBox->lineEdit())
        f.plateBox->lineEdit()->installEventFilter(this);
}

void License_Plate_Dection::message(int textId)
{
    Msg()->setMsg(LoadStringFromID(textId), false, 0, false, 3000, true);
}

void License_Plate_Dection::startBusy()
{
    if (kvWaitingDialog *busy = Model_ServiceLocator::getWaitingDialog())
        busy->startWaitForDialg(this, kBusyLimitSec);
}

void License_Plate_Dection::stopBusy()
{
    if (kvWaitingDialog *busy = Model_ServiceLocator::getWaitingDialog())
        busy->stopWaitForDialg();
}

bool License_Plate_Dection::postDirect(const char *path, const QJsonObject &body, int msgType)
{
    if (!m_currentDev || !m_currentDev->m_httpObj)
        return false;
    if (!m_currentDev->m_httpObj->postAPI(QString::fromLatin1(path), body, msgType, kTimeoutSec, -1))
        return false;
    if (msgType == kSearchMsgType)
        ++m_directPending;
    return true;
}

// ---- device switch, tree filter, recent plate numbers ----

void License_Plate_Dection::switchDevice(DeviceIteminfo *device)
{
    if (device == m_currentDev)
        return;
    if (m_currentDev) {
        disconnect(m_currentDev, &DeviceIteminfo::searchPlateRes, this, &License_Plate_Dection::licensePlateDectionSlot);
        disconnect(m_currentDev, &DeviceIteminfo::LicensePlateMonthRes, this,
                   &License_Plate_Dection::recvLicensePlateMothSearch);
    }
    m_currentDev = device;
    // Replies of the device left no longer reach the page.
    m_batch.reset();
    m_directPending = 0;
    m_groupPopup->ClearListItem();
    if (!device)
        return;
    m_groupPopup->AddItemByList(device->m_plateGroups.values(), device->m_plateGroups.keys());
    connect(device, &DeviceIteminfo::searchPlateRes, this, &License_Plate_Dection::licensePlateDectionSlot);
    connect(device, &DeviceIteminfo::LicensePlateMonthRes, this, &License_Plate_Dection::recvLicensePlateMothSearch);
}

void License_Plate_Dection::applyTreeFilter()
{
    if (!m_proxy)
        return;
    m_proxy->setRegExp(QRegExp(m_form.filterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_proxy->update();
    m_form.tree->expandAll();
}

void License_Plate_Dection::onPlatesIdAdd()
{
    const QString text = m_form.plateBox->currentText();
    if (text.isEmpty() || m_recentPlates.contains(text))
        return;
    if (m_recentPlates.size() >= kRecentLimit)
        m_form.plateBox->removeItem(m_recentPlates.first());
    m_recentPlates.append(text);
    m_form.plateBox->insertItem(text, m_nextEntryId++, true);
    m_form.plateBox->setCurrentIndex(m_recentPlates.size() - 1);
}

void License_Plate_Dection::removeRecentEntry(qint64 id)
{
    const QString text = m_form.plateBox->itemTextAt(id);
    m_recentPlates.removeOne(text);
}

void License_Plate_Dection::onPlatesItemDelete(QString) {}

void License_Plate_Dection::onPicClicked() {}

// ---- search, paging, ticks ----

QList<qint64> License_Plate_Dection::markedChannels() const
{
    QList<qint64> out;
    if (!m_treeModel)
        return out;
    for (kvChannelData *node : m_treeModel->licensePlateList())
        if (node && node->checkState(kvTree::LicensePlateRole) != 0)
            out << qint64(node->getNO());
    return out;
}

void License_Plate_Dection::onBtnSearchClicked()
{
    if (!m_currentDev) {
        message(kNoDeviceId);
        return;
    }
    if (m_currentDev != m_lastSearchedDev) {
        clearDevStorage(m_lastSearchedDev);
        m_lastSearchedDev = m_currentDev;
        m_batch.reset();
        m_directPending = 0;
    }
    m_form.checkAll->setCheckState(Qt::Unchecked);
    m_tickedIds.clear();
    m_currentPage = 0;
    m_captureIds.clear();
    m_batch.start();
    m_pageRecords.clear();

    const QDateTime start = m_form.startEdit->getDateTime();
    const QDateTime end = m_form.endEdit->getDateTime();
    if (!(start < end)) {
        message(kBadTimeId);
        return;
    }
    SearchQuery q;
    q.groups = m_groupPopup->getSelectGrpId();
    q.start = start;
    q.end = end;
    q.channels = markedChannels();
    q.plate = m_form.plateBox->currentText();
    q.maxErrorChars = m_form.tolerance->value();
    q.msgId = QString::fromLatin1(kSearchMsgId);
    const bool sent = postDirect(kSearchPath, searchBody(q), kSearchMsgType);
    m_form.tiles->DelAllPic();
    // Nothing sent, no answer to end a wait.
    if (sent)
        startBusy();
}

void License_Plate_Dection::clearDevStorage(DeviceIteminfo *device)
{
    if (!device || !device->m_httpObj)
        return;
    device->m_httpObj->postAPI(QString::fromLatin1(kStopSearchPath), stopSearchBody(1, QString::fromLatin1(kStopMsgId)),
                               kStopMsgType, kTimeoutSec, -1);
}

int License_Plate_Dection::pageCount() const { return platecapture::pageCount(m_captureIds.size(), m_pageSize); }

void License_Plate_Dection::recvSwitchPage()
{
    if (m_captureIds.isEmpty())
        return;
    const QObject *from = sender();
    const int pages = pageCount();
    int target = -1;
    if (!from) {
        bool ok = false;
        const int k = m_form.pageEdit->text().toInt(&ok, 10);
        if (k > pages)
            return;
        target = k - 1;
    } else if (from == m_form.first) {
        if (m_currentPage == 0)
            return;
        target = 0;
    } else if (from == m_form.next) {
        target = m_currentPage + 1;
        if (target >= pages)
            return;
    } else if (from == m_form.prev) {
        if (m_currentPage <= 0)
            return;
        target = m_currentPage - 1;
    } else if (from == m_form.last) {
        if (m_currentPage + 1 == pages)
            return;
        target = pages - 1;
    } else {
        return;
    }
    switchToPage(target);
}

void License_Plate_Dection::switchToPage(int target)
{
    m_currentPage = target;
    m_batch.start();
    m_pageRecords.clear();
    getPlateImageByIndex(target);
}

void License_Plate_Dection::jumpToTypedPage()
{
    bool ok = false;
    const int k = m_form.pageEdit->text().toInt(&ok, 10);
    if (!ok || k <= 0 || k > pageCount()) {
        message(kBadPageId);
        return;
    }
    // Without a sender: the typed page.
    switchToPage(k - 1);
}

void License_Plate_Dection::setControlPageBtn(bool show)
{
    if (show && m_form.first->isVisible())
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{m_form.pageLabel, m_form.pageEdit, m_form.first, m_form.prev,
                                                       m_form.next, m_form.last, m_form.checkAll})
        w->setVisible(show);
}

void License_Plate_Dection::tickOne(int state, const QJsonObject &record)
{
    const QVariant id = record.value(QLatin1String("UUId")).toVariant();
    if (state == 2)
        m_tickedIds.append(id);
    else
        m_tickedIds.removeAll(id);
    const QSignalBlocker block(m_form.checkAll);
    if (m_tickedIds.isEmpty())
        m_form.checkAll->setCheckState(Qt::Unchecked);
    else if (m_tickedIds.size() == m_captureIds.size())
        m_form.checkAll->setCheckState(Qt::Checked);
    else
        m_form.checkAll->setCheckState(Qt::PartiallyChecked);
}

void License_Plate_Dection::stateChangedSlot(int state)
{
    if (state == Qt::PartiallyChecked) {
        const QSignalBlocker block(m_form.checkAll);
        m_form.checkAll->setCheckState(Qt::Checked);
    }
    const bool checked = m_form.checkAll->checkState() == Qt::Checked;
    m_tickedIds.clear();
    if (checked)
        m_tickedIds = m_captureIds;
    const QSignalBlocker block(m_form.tiles);
    m_form.tiles->setAllPicChkStates(checked);
}

void License_Plate_Dection::onBtnGrpClicked()
{
    if (!m_currentDev) {
        message(kNoGroupDeviceId);
        return;
    }
    const QPoint at = m_form.groupButton->mapToGlobal(QPoint(0, 0));
    m_groupPopup->move(at.x() + m_form.groupButton->width() + 5, at.y() - m_groupPopup->height());
    if (!m_currentDev->m_plateGroups.isEmpty()) {
        m_groupPopup->AddItemByList(m_currentDev->m_plateGroups.values(), m_groupPopup->getSelectGrpId());
        m_groupPopup->show();
        return;
    }
    if (FaceOperateObj *faces = Model_ServiceLocator::getFaceOperateObj()) {
        connect(faces, &FaceOperateObj::updateAlarmGrpReq, this, &License_Plate_Dection::updateGroup,
                Qt::UniqueConnection);
        faces->getLicensePlateGroup(m_currentDev, QString::fromLatin1(kGroupMsgId), kGroupMsgType);
    }
}

void License_Plate_Dection::ShowInfoDialog()
{
    if (!m_currentDev)
        return;
    postDirect(kGetByIdPath, getByIdBody(m_clickedId, 1, QString::fromLatin1(kInfoMsgId), true), kSearchMsgType);
}

// ---- events ----

bool License_Plate_Dection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        const bool plateBox = watched == m_form.plateBox || watched == m_form.plateBox->lineEdit();
        if (enter && plateBox)
            return true;
        if (enter && watched == m_form.pageEdit) {
            jumpToTypedPage();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void License_Plate_Dection::hideEvent(QHideEvent *event)
{
    if (m_groupPopup)
        m_groupPopup->hide();
    QFrame::hideEvent(event);
}
