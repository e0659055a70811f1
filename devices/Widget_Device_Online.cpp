#include "Widget_Device_Online.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "Httparam.h"
#include "KvCustomEvent.h"
#include "KvDialogRunner.h"
#include "KvEquipment.h"
#include "KvEquipmentHeadView.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelEnv.h"
#include "KvOnlineDevicesDelegate.h"
#include "KvOnlineDevicesModel.h"
#include "KvOnlineFoundList.h"
#include "KvOnlineOnvifCheck.h"
#include "KvTableView.h"
#include "KvXPComboBox.h"
#include "Widget_CipherStrength.h"
#include "Widget_Device_Online_NetFilter.h"
#include "devBase.h"
#include "kvBaseLineEdit.h"
#include "kvDevSearch.h"
#include "kvDiskWorkThreadWrap.h"
#include "kvLineEdit.h"
#include "useRecoverPwdInfo.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

namespace {
constexpr int kProtocolText = 730;
constexpr int kRefreshText = 475;
constexpr int kFilterText = 731;
constexpr int kBatchActivateText = 2355;
constexpr int kTotalText = 732;
constexpr int kSelectedText = 733;
constexpr int kUserText = 734;
constexpr int kPasswordText = 174;
constexpr int kConfirmText = 2347;
constexpr int kActivateText = 2353;
constexpr int kAddText = 720;
constexpr int kCancelText = 28;
constexpr int kPrivateText = 567;
constexpr int kOnvifText = 570;
constexpr int kFilterTitle = 588;
constexpr int kSearchDoneText = 1715;
constexpr int kSearchingText = 1716;

constexpr int kAnimMs = 500;
constexpr int kSearchTimeoutMs = 10000;
constexpr int kOnvifTimeoutMs = 30000;
constexpr int kDelaySearchMs = 8000;
constexpr int kActivateLockMs = 10000;
constexpr int kModifyTimeoutMs = 30000;
constexpr int kAnimDots = 4;
constexpr int kFilterParts = 4;

// Column widths of the table, by column.
constexpr int kColumnWidths[KvOnlineDevicesModel::kColumnCount] = {40, 100, 100, 100, 70, 100, 85,
                                                                     140, 200, 120, 90,  40, 100, 0};
// OEM indexes of the editions that search with their own name.
constexpr int kOemSorbell = 6;
constexpr int kOemNuvix = 7;
constexpr int kOemQel = 8;
constexpr int kOemWelgar = 4;
constexpr int kOemOstrevi = 10;

std::optional<KvMulticastTransport> &transportSetting()
{
    static std::optional<KvMulticastTransport> transport;
    return transport;
}

QPushButton *tableButton(int textId, QWidget *parent)
{
    auto *button = new QPushButton(LoadStringFromID(textId), parent);
    button->setMinimumSize(75, 25);
    return button;
}

bool sortableColumn(int column)
{
    return column == 1 || column == 2 || column == 3 || column == KvOnlineDevicesModel::kActivationColumn
           || column == KvOnlineDevicesModel::kOperationColumn;
}
} // namespace

void Widget_Device_Online::setMulticastTransport(const std::optional<KvMulticastTransport> &transport)
{
    transportSetting() = transport;
}

const QStringList &Widget_Device_Online::oemNames()
{
    static const QStringList names{QStringLiteral("default"), QStringLiteral("jor"),   QStringLiteral("qiv"),
                                   QStringLiteral("plumvane"), QStringLiteral("welgar"), QStringLiteral("pembrix"),
                                   QStringLiteral("sorbell"), QStringLiteral("nuvix"), QStringLiteral("qel"),
                                   QStringLiteral("Z52"),     QStringLiteral("E41-6"), QStringLiteral("V18")};
    return names;
}

Widget_Device_Online::Widget_Device_Online(QWidget *parent)
    : QWidget(parent)
{
    setupForm();
    m_pSearchAnimTimer = new QTimer(this);
    m_pSearchAnimTimer->setInterval(kAnimMs);
    m_pSearchTimeoutTimer = new QTimer(this);
    m_pSearchTimeoutTimer->setSingleShot(true);
    m_pDelaySearchTimer = new QTimer(this);
    m_pDelaySearchTimer->setSingleShot(true);
    m_pDelaySearchTimer->setInterval(kv::scaledMs(kDelaySearchMs));
    m_pModifyTimer = new QTimer(this);
    m_pModifyTimer->setSingleShot(true);
    m_pModifyTimer->setInterval(kv::scaledMs(kModifyTimeoutMs));
    m_pActivateLockTimer = new QTimer(this);
    m_pActivateLockTimer->setInterval(kv::scaledMs(kActivateLockMs));
    InitWindos();
    m_found = std::make_unique<KvOnlineFoundList>(m_pModel);
    SetTabviewSort();
    CreatConnection();
}

Widget_Device_Online::~Widget_Device_Online()
{
    void *handle = m_pSearchHandle;
    devBase::searchDevStop(&handle);
    m_pSearchHandle = nullptr;
    clearRecoverRequests();
    // A running network change finishes before the tab goes.
    delete m_pModifyThread;
    m_pModifyThread = nullptr;
    if (m_pModel)
        m_pModel->clearModel();
}

void Widget_Device_Online::setupForm()
{
    setObjectName(QStringLiteral("Widget_Device_Online"));
    resize(1035, 347);
    auto *grid = new QGridLayout(this);
    auto *column = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 6, 0);
    m_pLabProtocol = new QLabel(LoadStringFromID(kProtocolText), this);
    m_pLabProtocol->setObjectName(QStringLiteral("m_pLabProtocol"));
    m_pComDevType = new KvXPComboBox(this);
    m_pComDevType->setObjectName(QStringLiteral("m_pComDevType"));
    m_pComDevType->setFixedSize(125, 35);
    m_pBtnRefresh = tableButton(kRefreshText, this);
    m_pBtnFlilterSearch = tableButton(kFilterText, this);
    m_pBtnBatchActivate = tableButton(kBatchActivateText, this);
    m_pTotalLab = new QLabel(LoadStringFromID(kTotalText), this);
    m_pTotalNumLab = new QLabel(QStringLiteral("0"), this);
    m_pTotalNumLab->setMinimumWidth(20);
    m_pSelectLab = new QLabel(LoadStringFromID(kSelectedText), this);
    m_pSelectNumLab = new QLabel(QStringLiteral("0"), this);
    top->addWidget(m_pLabProtocol);
    top->addWidget(m_pComDevType);
    top->addWidget(m_pBtnRefresh);
    top->addWidget(m_pBtnFlilterSearch);
    top->addWidget(m_pBtnBatchActivate);
    top->addItem(new QSpacerItem(188, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    top->addWidget(m_pTotalLab);
    top->addWidget(m_pTotalNumLab);
    top->addWidget(m_pSelectLab);
    top->addWidget(m_pSelectNumLab);
    column->addLayout(top);
    m_pTable = new KvTableView(this);
    m_pTable->setObjectName(QStringLiteral("OnlineTableView"));
    column->addWidget(m_pTable);
    grid->addLayout(column, 0, 0);

    auto *bottom = new QHBoxLayout;
    m_pSearchingLabel = new QLabel(this);
    m_pSearchingLabel->setObjectName(QStringLiteral("SearchingLabel"));
    bottom->addWidget(m_pSearchingLabel);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pWidgetActivate = new QWidget(this);
    m_pWidgetActivate->setObjectName(QStringLiteral("m_pWidgetActivate"));
    auto *strip = new QHBoxLayout(m_pWidgetActivate);
    strip->setSpacing(15);
    strip->setContentsMargins(0, 0, 30, 0);
    m_pLabUser = new QLabel(LoadStringFromID(kUserText), m_pWidgetActivate);
    m_pLineUser = new kvBaseLineEdit(m_pWidgetActivate);
    m_pLineUser->setMinimumHeight(25);
    m_pLabPassword = new QLabel(LoadStringFromID(kPasswordText), m_pWidgetActivate);
    m_pLinePassword = new kvLineEdit(m_pWidgetActivate);
    m_pLinePassword->setMinimumHeight(25);
    m_pWidStrength = new Widget_CipherStrength(m_pWidgetActivate);
    m_pLabConfirm = new QLabel(LoadStringFromID(kConfirmText), m_pWidgetActivate);
    m_pLineConfirm = new kvLineEdit(m_pWidgetActivate);
    m_pLineConfirm->setMinimumHeight(25);
    m_pBtnActivate = tableButton(kActivateText, m_pWidgetActivate);
    for (QWidget *w : {static_cast<QWidget *>(m_pLabUser), static_cast<QWidget *>(m_pLineUser),
                       static_cast<QWidget *>(m_pLabPassword), static_cast<QWidget *>(m_pLinePassword),
                       static_cast<QWidget *>(m_pWidStrength), static_cast<QWidget *>(m_pLabConfirm),
                       static_cast<QWidget *>(m_pLineConfirm), static_cast<QWidget *>(m_pBtnActivate)})
        strip->addWidget(w);
    bottom->addWidget(m_pWidgetActivate);
    m_pBtnAddDevice = tableButton(kAddText, this);
    m_pBtnCancel = tableButton(kCancelText, this);
    bottom->addWidget(m_pBtnAddDevice);
    bottom->addWidget(m_pBtnCancel);
    grid->addLayout(bottom, 1, 0);
}

void Widget_Device_Online::InitWindos()
{
    m_pLineUser->setText(QStringLiteral("admin"));
    m_pLineUser->setReadOnly(true);
    m_pLinePassword->setEyesShow(true);
    m_pLineConfirm->setEyesShow(true);
    m_pWidgetActivate->hide();
    for (QPushButton *b : {m_pBtnRefresh, m_pBtnFlilterSearch, m_pBtnBatchActivate, m_pBtnActivate, m_pBtnAddDevice,
                           m_pBtnCancel})
        b->setObjectName(QStringLiteral("tablebtn"));

    m_pModel = KvOnlineDevicesModel::getOnlineDeviceModel();
    m_pHeader = new KvEquipmentHeadView(KvOnlineDevicesModel::kCheckColumn, Qt::Horizontal, m_pTable);
    m_pTable->setHorizontalHeader(m_pHeader);
    m_pTable->setModel(m_pModel);
    m_pDelegate = new KvOnlineDevicesDelegate(this);
    m_pTable->setItemDelegate(m_pDelegate);
    m_pHeader->setStretchLastSection(true);
    m_pHeader->setDefaultAlignment(Qt::AlignCenter);
    m_pTable->setFocusPolicy(Qt::NoFocus);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setMouseTracking(true);
    m_pTable->verticalHeader()->hide();
    for (int c = 0; c < KvOnlineDevicesModel::kColumnCount - 1; ++c)
        m_pTable->setColumnWidth(c, kColumnWidths[c]);

    const KvAppSettings *settings = KvAppSettings::instance();
    const bool tolva = settings && settings->isTolva;
    const bool welgar = settings && settings->isWelgar;
    if (!tolva)
        m_pTable->hideColumn(1);
    if (tolva) {
        for (int c : {9, KvOnlineDevicesModel::kActivationColumn, KvOnlineDevicesModel::kCheckColumn})
            m_pTable->hideColumn(c);
        m_pBtnBatchActivate->hide();
        m_pBtnAddDevice->hide();
    }
    m_pComDevType->addItem(LoadStringFromID(kPrivateText), kProtocolLine);
    if (welgar) {
        m_pComDevType->addItem(QStringLiteral("WELGAR"), kProtocolWelgar);
        m_pComDevType->addItem(QStringLiteral("Ostrevi Blue"), kProtocolOstrevi);
    }
    if (!kvedition::is("ZELMOT"))
        m_pComDevType->addItem(LoadStringFromID(kOnvifText), kProtocolOnvif);
    m_pComDevType->setCurrentIndex(0);
    m_pBtnCancel->hide();
}

void Widget_Device_Online::SetTabviewSort()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isSorbell)
        m_nOemIndex = kOemSorbell;
    else if (settings && settings->isNuvix)
        m_nOemIndex = kOemNuvix;
    else if (settings && settings->isQEL)
        m_nOemIndex = kOemQel;
    m_pModel->setSortAllowed(true);
    m_pTable->sortByColumn(KvOnlineDevicesModel::kActivationColumn, Qt::DescendingOrder);
    m_pTable->setSortingEnabled(true);
    m_pHeader->setSortIndicatorShown(true);
    connect(m_pHeader, &QHeaderView::sectionClicked, this, &Widget_Device_Online::sortByColumnRes);
}

void Widget_Device_Online::CreatConnection()
{
    connect(m_pBtnRefresh, &QPushButton::clicked, this, [this] { refresh(false); });
    connect(m_pBtnFlilterSearch, &QPushButton::clicked, this, &Widget_Device_Online::OnBtnFilterSearchClicked);
    connect(m_pLinePassword, &QLineEdit::textChanged, m_pWidStrength, &Widget_CipherStrength::onPasswordEditTextChange);
    connect(m_pComDevType, qOverload<int>(&QComboBox::currentIndexChanged), this, &Widget_Device_Online::DevTypeChange);
    connect(m_pModel, &KvOnlineDevicesModel::checkStateToHeaderView, m_pHeader,
            &KvEquipmentHeadView::onCheckStateChangeToTable);
    connect(m_pHeader, &KvEquipmentHeadView::checkStateChange, m_pModel, &KvOnlineDevicesModel::onCheckStateChange);
    connect(m_pModel, &KvOnlineDevicesModel::selectedCount, this,
            [this](int count) { m_pSelectNumLab->setText(QString::number(count)); });
    connect(m_pSearchAnimTimer, &QTimer::timeout, this, &Widget_Device_Online::onSearchAnimation);
    connect(m_pSearchTimeoutTimer, &QTimer::timeout, this, &Widget_Device_Online::SearchTimeout);
    connect(m_pDelaySearchTimer, &QTimer::timeout, this, &Widget_Device_Online::SearchOnlineDev);
    connect(m_pActivateLockTimer, &QTimer::timeout, this, &Widget_Device_Online::onActivateLockExpired);
    connect(m_pModifyTimer, &QTimer::timeout, this, &Widget_Device_Online::onModifyTimeout);
    connect(this, &Widget_Device_Online::modifyDevInfoFinish, this, &Widget_Device_Online::onModifyFinished,
            Qt::QueuedConnection);
    connect(m_pBtnBatchActivate, &QPushButton::clicked, this, &Widget_Device_Online::OnBtnBatchActivateClicked);
    connect(m_pBtnActivate, &QPushButton::clicked, this, &Widget_Device_Online::onBtnActivateClicked);
    connect(m_pBtnAddDevice, &QPushButton::clicked, this, &Widget_Device_Online::OnBtnAddDeviceClicked);
    connect(m_pDelegate, &KvOnlineDevicesDelegate::AddDeviceRequest, this, &Widget_Device_Online::AddDeviceRespone);
    connect(m_pDelegate, &KvOnlineDevicesDelegate::RecoverPwd, this, &Widget_Device_Online::onRecoverPwdClicked);
    connect(m_pDelegate, &KvOnlineDevicesDelegate::EidtedDevInfoRequest, this,
            &Widget_Device_Online::EidtedDevInfoRespone);
    connect(m_pDelegate, &KvOnlineDevicesDelegate::GetP2PIDInfoRequest, this,
            &Widget_Device_Online::GetP2PIDInfoRespone);
}

// The transport joins the discovery group on every interface: made at the
// first search, not when the page is built.
void Widget_Device_Online::ensureMulticast()
{
    if (m_exchange)
        return;
    m_pMulticast = transportSetting() ? new kvMulticastSearch(*transportSetting(), this) : new kvMulticastSearch(this);
    m_exchange = new KvMulticastExchange(m_pMulticast, this);
    m_exchange->setEditions(KvMulticastEditions::fromSettings(KvAppSettings::instance()));
    // The exchange takes the transport's datagrams itself, each once.
    connect(m_exchange, &KvMulticastExchange::deviceFound, this, &Widget_Device_Online::onMulticastDevice);
    connect(m_exchange, &KvMulticastExchange::searchWindowClosed, this, [this] {
        m_bMulticastDone = true;
        searchFinish();
    });
    connect(m_exchange, &KvMulticastExchange::operationTimedOut, this, [this] { refresh(false); });
    connect(m_exchange, &KvMulticastExchange::activationFinished, this, &Widget_Device_Online::hasSetPwd);
    connect(m_exchange, &KvMulticastExchange::networkChangeFinished, this, &Widget_Device_Online::hasUdpInfo);
    // A nonce answer that ends nothing gives the controls back; a batch gives
    // them back by its own rules.
    connect(m_exchange, &KvMulticastExchange::busyChanged, this, [this](bool busy) {
        if (!busy && !m_bBatchMode && m_activateList.isEmpty() && !m_exchange->awaitingNonce()
            && !m_exchange->awaitingResult())
            enableSearchControls();
    });
}

bool Widget_Device_Online::canBeCloseOrNot() const
{
    return !m_pSearchAnimTimer->isActive();
}

QPoint Widget_Device_Online::getCenterPos() const
{
    return m_pTable->mapToGlobal(QPoint(0, 0)) + QPoint(m_pTable->width() / 2, m_pTable->height() / 2);
}

// Addresses and other entries are the same length in every row: where the
// set width is narrower than they are (a MAC or IP address at 140 and 100
// pixels in the client's font), every row would show them cut and none could
// be read, so those columns widen to their entries. Titles keep the set widths.
void Widget_Device_Online::widenForEntries()
{
    for (int c = 0; c <= KvOnlineDevicesModel::kActivationColumn; ++c) {
        const int needed = static_cast<QAbstractItemView *>(m_pTable)->sizeHintForColumn(c);
        if (!m_pTable->isColumnHidden(c) && m_pTable->columnWidth(c) < needed)
            m_pTable->setColumnWidth(c, needed);
    }
}

void Widget_Device_Online::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        QMetaObject::invokeMethod(this, &Widget_Device_Online::widenForEntries, Qt::QueuedConnection);
}

void Widget_Device_Online::refresh(bool bdelay)
{
    ++m_nRefreshes;
    m_pModel->clearModel();
    m_pSelectNumLab->setText(QStringLiteral("0"));
    clearRecoverRequests();
    // The rows go with the model: nothing may point at them afterwards.
    m_addList.clear();
    m_activateList.clear();
    m_pActDevice = nullptr;
    m_pEditDevice = nullptr;
    m_pNetDevice = nullptr;
    m_found->clear();
    if (m_exchange)
        m_exchange->clearDevices();
    if (bdelay) {
        m_pSearchAnimTimer->start();
        m_pDelaySearchTimer->start();
    } else {
        SearchOnlineDev();
    }
}

void Widget_Device_Online::setSearchButtonsEnabled(bool enabled)
{
    m_pBtnRefresh->setEnabled(enabled);
    m_pBtnFlilterSearch->setEnabled(enabled);
    m_pBtnBatchActivate->setEnabled(enabled && m_pComDevType->currentData().toInt() == kProtocolLine);
}

void Widget_Device_Online::SearchOnlineDev()
{
    if (KvOnlineOnvifCheck *check = KvOnlineOnvifCheck::current()) {
        check->stopOnvifSearch();
        check->setOnlinePage(this);
    }
    void *handle = m_pSearchHandle;
    devBase::searchDevStop(&handle);
    m_pSearchHandle = nullptr;

    m_nProtocolType = m_pComDevType->isHidden() ? kProtocolLine : m_pComDevType->currentData().toInt();
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isWelgar)
        m_nOemIndex = m_nProtocolType == kProtocolWelgar ? kOemWelgar
                      : m_nProtocolType == kProtocolOstrevi ? kOemOstrevi
                                                              : 0;
    const QString oem = oemNames().value(m_nOemIndex, QStringLiteral("default"));
    const QByteArray request =
        QJsonDocument(QJsonObject{{QStringLiteral("oem type"), oem}}).toJson(QJsonDocument::Compact);

    m_pSearchAnimTimer->start();
    m_pBtnRefresh->setEnabled(false);
    m_pBtnFlilterSearch->setEnabled(false);
    m_pBtnBatchActivate->setEnabled(false);

    if (DeviceIteminfo::getVendor(m_nProtocolType) != 0) {
        m_bMulticastDone = true;
    } else {
        ensureMulticast();
        m_found->startMulticastRound();
        // An unsent request leaves the multicast half to the time-out.
        m_bMulticastDone = false;
        m_exchange->start_search(m_nProtocolType);
    }

    m_bBroadcastDone = false;
    _Search_Params_ params;
    params.vendorType = quint32(m_nProtocolType);
    params.receiver = this;
    params.user = this;
    params.json = request.constData();
    m_pSearchHandle = devBase::searchDev(&params);

    m_pSearchTimeoutTimer->start(kv::scaledMs(m_nProtocolType == kProtocolOnvif ? kOnvifTimeoutMs : kSearchTimeoutMs));
}

void Widget_Device_Online::customEvent(QEvent *event)
{
    if (event->type() != QEvent::Type(kvevent::LanSearchResult)) {
        QWidget::customEvent(event);
        return;
    }
    const auto *result = static_cast<QDevDataEvent *>(event);
    const QByteArray text(result->data ? result->data : "");
    if (m_found->addSdkResult(text, m_nProtocolType) == KvOnlineFoundList::SdkResult::End) {
        m_bBroadcastDone = true;
        searchFinish();
    }
}

void Widget_Device_Online::onMulticastDevice(const DevinceInfo &device)
{
    m_found->addMulticastResult(device);
}

void Widget_Device_Online::SearchTimeout()
{
    m_bMulticastDone = true;
    m_bBroadcastDone = true;
    searchFinish();
    if (m_pModel->rowCount() == 0)
        qDebug() << "Search timed out";
}

void Widget_Device_Online::searchFinish()
{
    if (!m_bMulticastDone) {
        qDebug() << "Multicast not finished";
        return;
    }
    if (!m_bBroadcastDone) {
        qDebug() << "broadcast not finished";
        return;
    }
    m_found->clearSegmentFilter();
    m_pSearchTimeoutTimer->stop();
    if (m_exchange)
        m_exchange->stopOperationTimeout();
    m_pModel->updateModel();
    if (m_pMulticast)
        m_pMulticast->stopResv();
    searchComplete();
}

void Widget_Device_Online::searchComplete()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isTolva)
        m_pTable->setColumnHidden(5, DeviceIteminfo::getVendor(m_nProtocolType) == kProtocolOnvif);
    m_pSearchAnimTimer->stop();
    setSearchButtonsEnabled(true);
    m_nDotCount = 0;
    m_pSearchingLabel->setText(LoadStringFromID(kSearchDoneText));
    m_pTotalNumLab->setText(QString::number(m_found->size()));
    widenForEntries();
    emit searchCompleted();
    // The wizard's search is this one only; in the TOLVA edition its end
    // offers the first found device for adding.
    const bool fromWizard = m_bFromWizard;
    m_bFromWizard = false;
    if (fromWizard && settings && settings->isTolva) {
        const int row = firstRowNotListed();
        if (row >= 0)
            AddDeviceRespone(row);
    }
}

int Widget_Device_Online::firstRowNotListed() const
{
    const KvEquipmentModel *devices = devicesModel();
    const QList<KvEquipment *> rows = m_pModel->toList();
    for (int row = 0; row < rows.size(); ++row) {
        const KvEquipment *r = rows.at(row);
        const bool listed = r->added
                            || (devices
                                && devices->getDeviceAddStatus(r->p2pId, r->ipAddress, r->mediaPort, r->webPort,
                                                               r->macAddress));
        if (!listed)
            return row;
    }
    return -1;
}

void Widget_Device_Online::onSearchAnimation()
{
    m_pSearchingLabel->setText(LoadStringFromID(kSearchingText) + QString(m_nDotCount % kAnimDots, QLatin1Char('.')));
    ++m_nDotCount;
}

void Widget_Device_Online::DevTypeChange(int)
{
    // The buttons of a running multicast operation come back with its answers.
    if (m_exchange && m_exchange->operationRunning())
        return;
    m_pBtnBatchActivate->setEnabled(m_pComDevType->currentData().toInt() == kProtocolLine);
}

void Widget_Device_Online::OnBtnFilterSearchClicked()
{
    auto *content = new Widget_Device_Online_NetFilter;
    if (m_segStart.size() == kFilterParts && m_segEnd.size() == kFilterParts) {
        QStringList start;
        QStringList end;
        for (int i = 0; i < kFilterParts; ++i) {
            start << QString::number(m_segStart.at(i).toInt());
            end << QString::number(m_segEnd.at(i).toInt());
        }
        content->setIp(start.join(QLatin1Char('.')), end.join(QLatin1Char('.')));
    }
    Dialog_Base dialog(content, LoadStringFromID(kFilterTitle), this);
    const int result = kvwidgets::runDialog(&dialog);
    const QStringList range = content->range();
    if (result == ResultAccepted && range.size() == 2)
        filterRefresh(range);
}

void Widget_Device_Online::filterRefresh(const QStringList &range)
{
    m_segStart = range.value(0).split(QLatin1Char('.'));
    m_segEnd = range.value(1).split(QLatin1Char('.'));
    // The filter applies to this one search; the range is offered again.
    m_found->setSegmentFilter(m_segStart, m_segEnd);
    refresh(false);
}

void Widget_Device_Online::sortByColumnRes(int column)
{
    if (sortableColumn(column)) {
        m_pModel->setSortAllowed(true);
        m_pTable->sortByColumn(column, m_pHeader->sortIndicatorOrder());
        return;
    }
    m_pModel->setSortAllowed(false);
    m_pHeader->setSortIndicator(m_pModel->getCurrentSortColumn(), m_pModel->getCurrentSortOrder());
}
