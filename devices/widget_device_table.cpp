#include "widget_device_table.h"

#include "CXmlLanguage.h"
#include "KvDevicesTree.h"
#include "Dialog_Base.h"
#include "DataBaseWrap.h"
#include "DeviceIteminfo.h"
#include "KvDevParamWrap.h"
#include "KvDeviceHooks.h"
#include "KvEquipment.h"
#include "KvAppSettings.h"
#include "KvCustomEvent.h"
#include "KvCustomHeaderView.h"
#include "KvDialogRunner.h"
#include "KvCertTrustBox.h"
#include "KvEquipmentDelegate.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelEnv.h"
#include "KvEquipmentTable.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "QBarcode.h"
#include "QDataBaseEvent.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "Widget_Device_Add.h"
#include "kvBaseLineEdit.h"
#include "kvCustomTreeWidget.h"
#include "kvChannelData.h"
#include "kvGroupData.h"
#include "kvgroupTable.h"
#include "kvTreeModel.h"
#include "kvWaitingDialog.h"

#include <QPointer>
#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

namespace {

constexpr int kColCheck = KvEquipmentModel::ColCheck;
constexpr int kColNumber = KvEquipmentModel::ColNumber;
constexpr int kColName = KvEquipmentModel::ColName;
constexpr int kColVersion = KvEquipmentModel::ColVersion;
constexpr int kColAutoPreview = KvEquipmentModel::ColAutoPreview;
constexpr int kWidthCheck = 20;
constexpr int kWidthNumber = 30;
constexpr int kWidthName = 100;
constexpr int kWidthVersion = 150;
constexpr int kFixedWidths = 150;
constexpr int kDeleteTitle = 590;
constexpr int kAskPlaying = 594;
constexpr int kAskFacePage = 595;
constexpr int kAskDelete = 596;
constexpr int kAskBatchPlaying = 583;
constexpr int kAskBatchFacePage = 598;
constexpr int kReconnectText = 2576;
constexpr int kReconnectTitle = 2577;
constexpr int kP2PTitle = 589;
constexpr int kTextAiSetup = 3281;
constexpr int kTextAiAlarm = 3282;
constexpr int kTextSerialCommands = 3283;
constexpr int kAddTitle = 500;
constexpr int kEditTitle = 593;
constexpr int kLockedStatus = 12;
constexpr int kAutoPreviewLabel = 2879;
constexpr int kNoneStored = 3788;
constexpr int kSomeNotStored = 3789;
constexpr int kNotStoredMs = 3000;

widget_device_table::DeviceDialogFactory &dialogFactory()
{
    static widget_device_table::DeviceDialogFactory factory;
    return factory;
}

QString themePng(const char *name) { return ResFun::GetPngResUrlByName(QString::fromLatin1(name)); }

quint64 allChannels() { return ~quint64(0); }

// Frees a queued entry that no model took.
void freeEntry(const kvDeviceInfos &entry)
{
    qDeleteAll(entry.channels);
    delete entry.group;
    delete entry.device;
}

} // namespace

void widget_device_table::setDeviceDialogFactory(DeviceDialogFactory factory) { dialogFactory() = std::move(factory); }

widget_device_table::widget_device_table(QWidget *parent, KvEquipmentModel *model)
    : QWidget(parent), m_pModel(model ? model : Model_ServiceLocator::getDevicesModel())
{
    setupUi();
    Initwindows();
    Creatconnect();
    if (m_pModel)
        m_pModel->analyseDataChange();
}

widget_device_table::~widget_device_table()
{
    if (m_pModel && m_pModel->proxyModel() == m_pProxy)
        m_pModel->setProxyModel(nullptr);
    // The view lets go of the proxy and the delegate before they go.
    tableView->setModel(nullptr);
    tableView->setItemDelegate(nullptr);
    delete m_pDelegate;
    delete m_pProxy;
    freeImportState();
    // Queued entries no model took are this tab's; an insert job still
    // running reads them, so they are freed only when none is.
    if (m_jobsInFlight == 0) {
        for (const kvDeviceInfos &entry : qAsConst(m_pendingDevices)) {
            if (!entry.taken)
                freeEntry(entry);
        }
        m_pendingDevices.clear();
    }
}

void widget_device_table::setupUi()
{
    setObjectName(QStringLiteral("widget_device_table"));
    resize(1420, 347);
    auto *verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    auto *horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setSpacing(6);

    m_FilterEdit = new kvBaseLineEdit(this);
    m_FilterEdit->setObjectName(QStringLiteral("m_FilterEdit"));
    m_FilterEdit->setMinimumSize(200, 30);
    m_FilterEdit->setMaximumWidth(200);
    horizontalLayout_3->addWidget(m_FilterEdit);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto *horizontalLayout_2 = new QHBoxLayout(widget);
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(6, 0, 6, 0);
    m_labPath = new QLabel(widget);
    m_FileEdit = new kvBaseLineEdit(widget);
    m_FileEdit->setMinimumSize(400, 30);
    m_pbtnOpenFile = new QPushButton(widget);
    m_pbtnUpdate = new QPushButton(widget);
    m_labMost = new QLabel(widget);
    horizontalLayout_2->addWidget(m_labPath);
    horizontalLayout_2->addWidget(m_FileEdit);
    horizontalLayout_2->addWidget(m_pbtnOpenFile);
    horizontalLayout_2->addWidget(m_pbtnUpdate);
    horizontalLayout_2->addWidget(m_labMost);
    horizontalLayout_3->addWidget(widget);
    horizontalLayout_3->addItem(new QSpacerItem(138, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(12);
    m_pbtnSetSubUser = new QPushButton(this);
    m_pbtnImportConfig = new QPushButton(this);
    m_batchlogin = new QPushButton(this);
    m_batchlogout = new QPushButton(this);
    m_pbtnExportDevice = new QPushButton(this);
    m_pbtnExportDevice->setFixedWidth(32);
    m_pbtnImportDevice = new QPushButton(this);
    m_pbtnAddDevice = new QPushButton(this);
    m_pbtnAddDevice->setMinimumWidth(32);
    m_pdeleteDevice = new QPushButton(this);
    m_pdeleteDevice->setMinimumWidth(32);
    for (QPushButton *b : {m_pbtnSetSubUser, m_pbtnImportConfig, m_batchlogin, m_batchlogout, m_pbtnExportDevice,
                           m_pbtnImportDevice, m_pbtnAddDevice, m_pdeleteDevice})
        horizontalLayout->addWidget(b);
    horizontalLayout_3->addLayout(horizontalLayout);
    verticalLayout->addLayout(horizontalLayout_3);
    m_toolbarRow = horizontalLayout_3;
    // The upgrade area's own row, empty while the toolbar row holds it.
    m_upgradeRow = new QHBoxLayout;
    m_upgradeRow->setSpacing(6);
    verticalLayout->addLayout(m_upgradeRow);

    tableView = new QTableView(this);
    tableView->setObjectName(QStringLiteral("tableView"));
    tableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalLayout->addWidget(tableView);
}

void widget_device_table::Initwindows()
{
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    m_FilterEdit->setPlaceholderText(LoadStringFromID(475));
    m_FilterEdit->setClearButtonEnabled(true);
    m_pSearchAction = new QAction(m_FilterEdit);
    m_pSearchAction->setIcon(QIcon(themePng("preview/Zoom")));
    m_FilterEdit->addAction(m_pSearchAction, QLineEdit::TrailingPosition);

    for (QPushButton *b : {m_pbtnSetSubUser, m_pbtnImportConfig, m_batchlogin, m_batchlogout, m_pbtnExportDevice,
                           m_pbtnImportDevice, m_pbtnAddDevice, m_pdeleteDevice, m_pbtnOpenFile, m_pbtnUpdate}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    }
    m_labPath->setText(LoadStringFromID(1084));
    m_FileEdit->setPlaceholderText(LoadStringFromID(2366));
    m_FileEdit->setToolTip(m_FileEdit->placeholderText());
    m_pbtnOpenFile->setText(QStringLiteral("..."));
    m_pbtnUpdate->setText(LoadStringFromID(1661));
    m_labMost->setText(LoadStringFromID(2365));
    m_pbtnSetSubUser->setIcon(QIcon(themePng("Equipmentmanagement/addSubUsers")));
    m_pbtnImportConfig->setIcon(QIcon(themePng("Equipmentmanagement/paraImport")));
    m_pbtnImportConfig->setToolTip(LoadStringFromID(2886));
    m_batchlogin->setIcon(QIcon(themePng("Equipmentmanagement/batchlogin")));
    m_batchlogin->setToolTip(LoadStringFromID(2546));
    m_batchlogout->setIcon(QIcon(themePng("Equipmentmanagement/batchlogout")));
    m_batchlogout->setToolTip(LoadStringFromID(2547));
    m_pbtnExportDevice->setIcon(QIcon(themePng("Equipmentmanagement/Export")));
    m_pbtnExportDevice->setToolTip(LoadStringFromID(592));
    m_pbtnExportDevice->setStyleSheet(QStringLiteral("QPushButton::menu-indicator{image:none;}"));
    m_pbtnImportDevice->setIcon(QIcon(themePng("Equipmentmanagement/Import")));
    m_pbtnImportDevice->setToolTip(LoadStringFromID(591));
    m_pbtnAddDevice->setIcon(QIcon(themePng("Equipmentmanagement/AddDevice")));
    m_pbtnAddDevice->setToolTip(LoadStringFromID(500));
    m_pdeleteDevice->setIcon(QIcon(themePng("Equipmentmanagement/DeleteDevice")));
    m_pdeleteDevice->setToolTip(LoadStringFromID(590));

    tableView->verticalHeader()->hide();
    tableView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tableView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex index = tableView->indexAt(pos);
        if (!index.isValid())
            return;
        QMenu *menu = deviceMenu(index.row());
        if (!menu)
            return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(tableView->viewport()->mapToGlobal(pos));
    });
    tableView->setMouseTracking(true);
    tableView->setFocusPolicy(Qt::NoFocus);
    tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableView->setAlternatingRowColors(true);
    tableView->setShowGrid(false);

    if (kvedition::is("FOSKEN"))
        m_FileEdit->setFixedWidth(350);
    m_FileEdit->setReadOnly(true);
    m_pbtnSetSubUser->setVisible(kvedition::is("QUORVEL"));

    m_exportMenu = new QMenu(m_pbtnExportDevice);
    m_exportMenu->setWindowFlags(m_exportMenu->windowFlags() | Qt::FramelessWindowHint);
    m_exportMenu->setAttribute(Qt::WA_TranslucentBackground);
    connect(m_exportMenu->addAction(LoadStringFromID(2764)), &QAction::triggered, this,
            &widget_device_table::exportDevice);
    connect(m_exportMenu->addAction(LoadStringFromID(2765)), &QAction::triggered, this,
            &widget_device_table::exportDeviceInfoMore);
    m_pbtnExportDevice->setMenu(m_exportMenu);
    connect(m_pbtnImportDevice, &QPushButton::clicked, this, &widget_device_table::importDevice);
    connect(m_pbtnImportConfig, &QPushButton::clicked, this, &widget_device_table::setDeviceConfig);
    connect(m_pbtnOpenFile, &QPushButton::clicked, this, &widget_device_table::openUpgradeFile);
    connect(m_pbtnUpdate, &QPushButton::clicked, this, &widget_device_table::batchUpgrade);

    QMap<int, _KvHEADERTINFO> columns;
    columns.insert(kColCheck, {Qt::Unchecked, QString()});
    columns.insert(kColAutoPreview, {Qt::Checked, LoadStringFromID(kAutoPreviewLabel)});
    m_pHeaderView = new KvCustomHeaderView(columns, Qt::Horizontal, this);
    tableView->setHorizontalHeader(m_pHeaderView);
    m_pHeaderView->setStretchLastSection(true);
    // The check-box column is narrower than a header's usual minimum.
    m_pHeaderView->setMinimumSectionSize(kWidthCheck);
    tableView->setSortingEnabled(true);
    m_pHeaderView->setSortIndicatorShown(true);

    m_pProxy = new KvEquipmentProxy;
    if (m_pModel) {
        m_pModel->setProxyModel(m_pProxy);
        m_pProxy->setSourceModel(m_pModel);
        tableView->setModel(m_pProxy);
        m_pModel->InitModel();
    }
    // Sorting is asked for by the header; the table must not sort by itself
    // before the page has accepted the column.
    tableView->setSortingEnabled(false);
    m_pHeaderView->setSortIndicator(-1, Qt::AscendingOrder);
    m_pHeaderView->setSortIndicatorShown(true);
    m_pDelegate = new KvEquipmentDelegate;
    m_pDelegate->setProxyModel(m_pProxy);
    tableView->setItemDelegate(m_pDelegate);
    if (!(settings && settings->isTolva))
        tableView->hideColumn(kColAutoPreview);
}

void widget_device_table::Creatconnect()
{
    connect(m_pbtnAddDevice, &QPushButton::clicked, this, &widget_device_table::addDevice);
    connect(m_pdeleteDevice, &QPushButton::clicked, this, &widget_device_table::deleteSelectedInfo);
    connect(m_pHeaderView, &QHeaderView::sectionClicked, this, &widget_device_table::sortByColumnRes);
    if (m_pModel) {
        connect(m_pHeaderView, &KvCustomHeaderView::checkStateCustomChange, m_pModel,
                &KvEquipmentModel::onCheckStateCustomChange);
        connect(m_pModel, &KvEquipmentModel::checkStateToCustomHeaderView, m_pHeaderView,
                &KvCustomHeaderView::onCheckStateChangeToCustomTable);
        connect(m_pModel, &KvEquipmentModel::CompleteQueryDevInfo, this, &widget_device_table::retryDeletions);
    }
    connect(m_pDelegate, &KvEquipmentDelegate::ModifyInfo, this, &widget_device_table::ModifyInfo);
    connect(m_pDelegate, &KvEquipmentDelegate::deleteInfo, this, [this](int row) { deleteInfo(row); });
    connect(m_pDelegate, &KvEquipmentDelegate::RemoteInfo, this, &widget_device_table::RemoteSetting);
    connect(m_pDelegate, &KvEquipmentDelegate::getP2PID, this, &widget_device_table::getP2PID);
    connect(m_pDelegate, &KvEquipmentDelegate::upgradeDev, this, &widget_device_table::upgradeDevSlot);
    connect(m_pDelegate, &KvEquipmentDelegate::exportParameters, this,
            QOverload<int>::of(&widget_device_table::getDeviceConfig));
    connect(m_pDelegate, &KvEquipmentDelegate::GetPasswordRuleSig, this, &widget_device_table::getFirstLoginInfo);
    connect(m_pDelegate, &KvEquipmentDelegate::setRecoverWay, this, &widget_device_table::addRecoverWay);
    connect(m_pbtnSetSubUser, &QPushButton::clicked, this, &widget_device_table::setDeviceSubUser);
    connect(m_pDelegate, &KvEquipmentDelegate::reconnectSig, this, &widget_device_table::reconnectSlot);
    connect(m_pDelegate, &KvEquipmentDelegate::trustCertificateSig, this, [this](int row) {
        KvCertTrustBox::askAndApply(m_pModel ? m_pModel->getDeviceByRow(row) : nullptr, this);
    });
    connect(m_pDelegate, &KvEquipmentDelegate::LoginOrOutDev, this, &widget_device_table::LoginOrOutCurdev);
    connect(m_pSearchAction, &QAction::triggered, this, &widget_device_table::SearchFilter);
    connect(m_FilterEdit, &QLineEdit::textChanged, this, &widget_device_table::SearchFilter);
    connect(m_batchlogin, &QPushButton::clicked, this, &widget_device_table::LoginOrOutSelDev);
    connect(m_batchlogout, &QPushButton::clicked, this, &widget_device_table::LoginOrOutSelDev);
    connect(m_FileEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_FileEdit->setToolTip(text.isEmpty() ? m_FileEdit->placeholderText() : text);
    });
}

QPoint widget_device_table::getCenterPos() const
{
    return tableView->mapToGlobal(QPoint(0, 0)) + QPoint(tableView->width() / 2, tableView->height() / 2);
}

bool widget_device_table::confirm(int text, int title)
{
    auto *box = new Widget_ConfirmBox(LoadStringFromID(text));
    Dialog_Base dialog(box, LoadStringFromID(title), this, true, 0);
    return kvwidgets::runDialog(&dialog) == ResultConfirmed;
}

void widget_device_table::startWaiting()
{
    const QPoint centre = getCenterPos();
    if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog())
        waiting->startWaitForDialg(centre.x(), centre.y(), kWaitSeconds);
}

// ---- adding and editing ------------------------------------------------------------------

bool widget_device_table::addDevice()
{
    if (!dialogFactory())
        return false;
    Widget_DialogBase *content = dialogFactory()(nullptr, nullptr);
    if (!content)
        return false;
    Dialog_Base dialog(content, LoadStringFromID(kAddTitle), this, true, 0);
    dialog.setWindowModality(Qt::ApplicationModal);
    QObject *result = nullptr;
    DeviceIteminfo *handed = nullptr;
    connect(content, &Widget_DialogBase::doneRequest, this, [&result](ResultType r, QObject *object) {
        if (r == ResultAccepted)
            result = object;
    });
    // The TOLVA add dialog hands its device over before it ends and follows its login.
    if (auto *add = qobject_cast<Widget_Device_Add *>(content)) {
        connect(add, &Widget_Device_Add::SendAddDevSig, this, [this, &handed](DeviceIteminfo *device) {
            handed = device;
            RevAddDevice(device);
        });
        add->setModel(m_pModel);
        add->setDefaultFouce();
    }
    const int code = kvwidgets::runDialog(&dialog);
    if (handed) {
        // The dialog has added the device itself: its live view opens here
        // or it goes again; the caller has nothing more to open.
        if (code == ResultConfirmed)
            emit OpenPreviewSig(handed);
        else if (code == ResultCancelled)
            DeleteLoginDevRes(handed);
        return false;
    }
    if (code != ResultAccepted)
        return false;
    auto *device = qobject_cast<DeviceIteminfo *>(result);
    if (!device || !m_pModel)
        return false;
    addDeviceItem(device);
    insertPending();
    return true;
}

void widget_device_table::ModifyInfo(int row)
{
    DeviceIteminfo *device = m_pModel ? m_pModel->getDeviceByRow(row) : nullptr;
    if (!device)
        return;
    device->stopDevLockTimedown();
    if (dialogFactory()) {
        if (Widget_DialogBase *content = dialogFactory()(device, nullptr)) {
            if (auto *add = qobject_cast<Widget_Device_Add *>(content)) {
                add->setModel(m_pModel);
                add->setDefaultFouce();
            }
            Dialog_Base dialog(content, LoadStringFromID(kEditTitle), this, true, 0);
            dialog.setWindowModality(Qt::ApplicationModal);
            if (kvwidgets::runDialog(&dialog) == ResultAccepted) {
                m_pModel->ModifyDeviceInfo(row, device);
                kvTreeModel *tree = kvdevices::groupTree();
                if (kvGroupData *group = tree ? tree->getGroupByGrpID(device->m_groupId) : nullptr) {
                    if (group->m_name != device->m_name) {
                        group->m_name = device->m_name;
                        group->setTreeItemName(device->m_name);
                        tree->modGroup(group);
                    }
                }
                emit UpdataChannelTable(QModelIndex());
            }
        }
    }
    if (!device->m_lockSeconds.isEmpty() && device->m_connectStatus == kLockedStatus)
        device->startDevLockTimedown();
    else
        device->stopDevLockTimedown();
}

// ---- deleting ----------------------------------------------------------------------------

void widget_device_table::deleteInfo(int Row, DeviceIteminfo *pdev)
{
    if (!m_pModel)
        return;
    DeviceIteminfo *device = pdev;
    if (device) {
        if (!m_pModel->isExitDev(device))
            return;
    } else {
        device = m_pModel->getDeviceByRow(Row);
        if (!device)
            return;
    }
    bool playing = false;
    device->delChannel(allChannels(), playing);
    if (!pdev) {
        const int text = playing ? kAskPlaying : (device->m_facePageOpen ? kAskFacePage : kAskDelete);
        if (!confirm(text, kDeleteTitle))
            return;
    }
    if (playing) {
        bool close = true;
        device->delChannel(allChannels(), close);
    }
    if (!m_pModel->deleteDeviceInfo(Row, this, device))
        return;
    m_pModel->SetDeviceInfo();
    startWaiting();
}

void widget_device_table::DeleteLoginDevRes(DeviceIteminfo *pdev) { deleteInfo(-1, pdev); }

void widget_device_table::deleteSelectedInfo()
{
    if (!m_pModel || m_pModel->rowCount() == 0 || m_pHeaderView->getCheckStatus(kColCheck) == Qt::Unchecked)
        return;
    if (m_pModel->hasDevPlaying()) {
        if (!confirm(kAskBatchPlaying, kDeleteTitle))
            return;
        for (DeviceIteminfo *device : m_pModel->playingDevices()) {
            bool close = true;
            device->delChannel(allChannels(), close);
        }
    } else if (!confirm(m_pModel->hasDevOpenFaceIDOP() ? kAskBatchFacePage : kAskDelete, kDeleteTitle)) {
        return;
    }
    if (m_pModel->deletepartInfo(this)) {
        m_pModel->SetDeviceInfo();
        startWaiting();
    }
}

void widget_device_table::retryDeletions()
{
    if (!m_pModel)
        return;
    if (DeviceIteminfo *pending = m_pModel->pendingDeleteDevice()) {
        m_pModel->deleteDeviceInfo(0, this, pending);
    } else {
        if (m_pModel->isNoExistExecuTaskDev())
            return;
        m_pModel->deletepartInfo(this);
    }
    m_pModel->SetDeviceInfo();
}

void widget_device_table::customEvent(QEvent *event)
{
    if (int(event->type()) != int(kvevent::DevicesLoaded))
        return;
    auto *db = static_cast<QDataBaseEvent *>(event);
    if (db->operation() == DBOperationCode::AddSeveral) {
        devicesInserted(db->result());
        return;
    }
    if (db->operation() == kAlarmConfigDone) {
        pipelineDone();
        return;
    }
    if (db->operation() == DBOperationCode::Delete && m_pModel && m_pModel->isNoExistExecuTaskDev()
        && !m_pModel->pendingDeleteDevice()) {
        if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog())
            waiting->stopWaitForDialg();
    }
}

// ---- row operations ----------------------------------------------------------------------

void widget_device_table::RemoteSetting(int row)
{
    DeviceIteminfo *device = m_pModel ? m_pModel->getDeviceByRow(row) : nullptr;
    if (device && DeviceIteminfo::hooks())
        DeviceIteminfo::hooks()->openRemoteConfig(device);
}

QMenu *widget_device_table::deviceMenu(int row)
{
    DeviceIteminfo *device = m_pModel ? m_pModel->getDeviceByRow(row) : nullptr;
    KvDeviceHooks *hooks = DeviceIteminfo::hooks();
    if (!device || !hooks)
        return nullptr;
    struct Entry {
        int textId;
        KvDeviceHooks::DeviceWindow window;
    };
    static const Entry kEntries[] = {{kTextAiSetup, KvDeviceHooks::AiSetupWindow},
                                     {kTextAiAlarm, KvDeviceHooks::AiAlarmWindow},
                                     {kTextSerialCommands, KvDeviceHooks::SerialCommandWindow}};
    QMenu *menu = nullptr;
    const QPointer<DeviceIteminfo> guarded(device);
    for (const Entry &e : kEntries) {
        if (!hooks->offersWindow(device, e.window))
            continue;
        if (!menu)
            menu = new QMenu(tableView);
        const KvDeviceHooks::DeviceWindow window = e.window;
        connect(menu->addAction(LoadStringFromID(e.textId)), &QAction::triggered, this, [guarded, window] {
            if (guarded && DeviceIteminfo::hooks())
                DeviceIteminfo::hooks()->openWindow(guarded.data(), window);
        });
    }
    return menu;
}

void widget_device_table::getP2PID(int row)
{
    DeviceIteminfo *device = m_pModel ? m_pModel->getDeviceByRow(row) : nullptr;
    if (!device)
        return;
    auto *content = new Widget_QBarcode;
    content->InitWindows(device->getLimitP2p(), device->getqrcodestr());
    Dialog_Base dialog(content, LoadStringFromID(kP2PTitle), this, true, 0);
    dialog.setWindowModality(Qt::ApplicationModal);
    kvwidgets::runDialog(&dialog);
}

void widget_device_table::reconnectSlot(int row)
{
    DeviceIteminfo *device = m_pModel ? m_pModel->getDeviceByRow(row) : nullptr;
    if (device && confirm(kReconnectText, kReconnectTitle))
        device->login(true, true, QString());
}

void widget_device_table::upgradeDevSlot(int row)
{
    if (DeviceIteminfo *device = m_pModel ? m_pModel->getDeviceByRow(row) : nullptr)
        device->upgradebymethod(device->ishasUpgrade(false), this);
}

void widget_device_table::LoginOrOutCurdev(int index, bool bOnline)
{
    DeviceIteminfo *device = m_pModel ? m_pModel->getDeviceByRow(index) : nullptr;
    if (!device)
        return;
    if (bOnline)
        device->logout(false, true, true, true);
    else
        device->login(true, true, QString());
    if (kvedition::autoLoginOnly()) {
        device->m_autoLogin = !bOnline;
        KvEquipmentTable table;
        table.modifyDeviceForAutoLogin(device);
    }
}

void widget_device_table::LoginOrOutSelDev()
{
    if (!m_pModel || m_pModel->rowCount() == 0 || m_pHeaderView->getCheckStatus(kColCheck) == Qt::Unchecked)
        return;
    m_pModel->LoginOrOutDev(sender() == m_batchlogin);
}

// ---- filter, sort, size ------------------------------------------------------------------

void widget_device_table::SearchFilter()
{
    if (!m_pModel)
        return;
    const QRegExp pattern(m_FilterEdit->text(), Qt::CaseInsensitive, QRegExp::FixedString);
    if (kvedition::is("SORVIK") || (Model_ServiceLocator::getSettings() && Model_ServiceLocator::getSettings()->isSorvik))
        m_pModel->filterInputDevByIp(pattern);
    else
        m_pModel->filterInputDevByName(pattern);
}

void widget_device_table::sortByColumnRes(int column)
{
    if (!m_pModel)
        return;
    m_pHeaderView->setSortIndicatorShown(true);
    const bool sortable = (column >= kColName && column <= KvEquipmentModel::ColStatus)
                          || column == KvEquipmentModel::ColPort || column == KvEquipmentModel::ColChannels;
    if (sortable) {
        m_pModel->setCurrentSortColumn(m_pHeaderView->sortIndicatorSection());
        m_pModel->setCurrentSortOrder(m_pHeaderView->sortIndicatorOrder());
        m_pProxy->sort(m_pModel->getCurrentSortColumn(), m_pModel->getCurrentSortOrder());
        return;
    }
    if (m_pModel->getCurrentSortColumn() < 0) {
        m_pHeaderView->setSortIndicatorShown(false);
        m_pHeaderView->setSortIndicator(-1, Qt::AscendingOrder);
    } else {
        m_pHeaderView->setSortIndicator(m_pModel->getCurrentSortColumn(), m_pModel->getCurrentSortOrder());
    }
}

void widget_device_table::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeUpgradeArea();
    fitColumns();
}

bool widget_device_table::upgradeAreaOnItsOwnRow() const { return m_upgradeRow && m_upgradeRow->indexOf(widget) >= 0; }

void widget_device_table::placeUpgradeArea()
{
    // What the toolbar row needs beside the upgrade area, and with it: the
    // same whichever row the area is on, so the choice never flips back.
    const bool ownRow = upgradeAreaOnItsOwnRow();
    const int area = widget->minimumSizeHint().width() + m_toolbarRow->spacing();
    const int rest = m_toolbarRow->minimumSize().width() - (ownRow ? 0 : area);
    const QMargins margins = layout()->contentsMargins();
    const bool fits = rest + area <= width() - margins.left() - margins.right();
    if (fits == !ownRow)
        return;
    if (fits) {
        m_upgradeRow->removeWidget(widget);
        m_toolbarRow->insertWidget(2, widget);
    } else {
        m_toolbarRow->removeWidget(widget);
        m_upgradeRow->addWidget(widget);
        m_upgradeRow->addStretch(1);
    }
    // The stretch goes with the area.
    if (fits)
        while (QLayoutItem *item = m_upgradeRow->takeAt(0))
            delete item;
    layout()->activate();
}

void widget_device_table::fitColumns()
{
    const int count = m_pHeaderView->count();
    if (count <= 2)
        return;
    const int shared = (tableView->width() - kFixedWidths) / (count - 2);
    for (int column = 0; column < count; ++column) {
        int width = shared;
        if (column == kColCheck)
            width = kWidthCheck;
        else if (column == kColNumber)
            width = kWidthNumber;
        else if (column == kColName)
            width = kWidthName;
        else if (column == kColVersion)
            width = kWidthVersion;
        m_pHeaderView->resizeSection(column, width);
    }
}

void widget_device_table::leaveEvent(QEvent *event)
{
    if (m_pDelegate->restoreCursor())
        tableView->viewport()->update();
    QWidget::leaveEvent(event);
}

// ---- the adding pipeline -----------------------------------------------------------------

uint widget_device_table::s_devSeq = 0;

namespace {

constexpr int kChannelText = 1051;
constexpr int kIpChannelText = 1052;
constexpr int kOwnProtocolText = 567;
constexpr int kProtocol1Text = 568;
constexpr int kProtocol2Text = 569;
constexpr int kOnvifText = 570;

DeviceIteminfo *deviceOf(const kvDeviceInfos &entry) { return dynamic_cast<DeviceIteminfo *>(entry.device); }
kvGroupData *groupOf(const kvDeviceInfos &entry) { return dynamic_cast<kvGroupData *>(entry.group); }

QList<kvChannelData *> channelsOf(const kvDeviceInfos &entry)
{
    QList<kvChannelData *> channels;
    for (KvChannelRecord *c : entry.channels) {
        if (auto *channel = dynamic_cast<kvChannelData *>(c))
            channels << channel;
    }
    return channels;
}

QString agreementText(int factoryType)
{
    switch (factoryType) {
    case 1: return LoadStringFromID(kProtocol1Text);
    case 2: return LoadStringFromID(kProtocol2Text);
    case 3: return LoadStringFromID(kOnvifText);
    case 6: return QStringLiteral("WELGAR");
    case 7: return QStringLiteral("Ostrevi Blue");
    default: return LoadStringFromID(kOwnProtocolText);
    }
}

} // namespace

void widget_device_table::addDeviceItem(DeviceIteminfo *device)
{
    if (!device)
        return;
    auto *group = new kvGroupData(nullptr);
    group->m_name = device->m_name;
    group->setTreeItemName(device->m_name);
    group->m_parentId = 1;
    const uint seq = s_devSeq++;
    device->m_devSeq = seq;
    // A queued device is new: the insert gives it its database ids (an
    // imported one may still carry the ids of the client that exported it).
    device->m_id = 0;
    device->m_groupId = 0;
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    const int configured = settings ? settings->gen_liveDefaultStream.value() : 0;
    const quint64 stream = (configured == 1 || configured == 2) ? quint64(configured) : 0;
    const int local = int(device->m_analogNum) + device->m_magicChNum;
    kvDeviceInfos entry;
    entry.device = device;
    entry.group = group;
    for (int i = 0; i < int(device->m_channelNum); ++i) {
        auto *channel = new kvChannelData(nullptr);
        QString name;
        if (device->m_paramWrap && device->m_paramWrap->isZeroChn(i))
            name = QStringLiteral("Zero Ch");
        else if (i < local)
            name = QStringLiteral("%1%2").arg(LoadStringFromID(kChannelText)).arg(i + 1);
        else
            name = QStringLiteral("%1%2").arg(LoadStringFromID(kIpChannelText)).arg(i - local + 1);
        channel->setTreeItemName(name);
        channel->m_no = quint64(i);
        channel->m_streamType = stream;
        entry.channels << channel;
    }
    if (m_pendingDevices.contains(seq))
        m_pendingDevices.remove(seq);
    m_pendingDevices.insert(seq, entry);
}

void widget_device_table::insertPending()
{
    ++m_jobsInFlight;
    KvEquipmentTable table;
    table.addDevices(m_pendingDevices, this);
}

void widget_device_table::RevAddDevice(DeviceIteminfo *device)
{
    addDeviceItem(device);
    insertPending();
}

void widget_device_table::addOnlineDevice(const QList<KvEquipment *> &found, QPoint pos)
{
    if (m_pModel) {
        for (KvEquipment *item : found) {
            if (!item)
                continue;
            const QString name = m_pModel->getNewDevName(item->deviceName, item->deviceName);
            if (name != item->deviceName)
                item->deviceName = name;
        }
    }
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    const bool tolva = settings && settings->isTolva;
    for (KvEquipment *item : found) {
        if (!item)
            continue;
        auto *device = new DeviceIteminfo(true, nullptr);
        if (tolva) {
            if (found.size() == 1)
                emit sendDeviceSig(device);
            else
                qInfo() << "addOnlineDevice devices count:" << found.size();
        }
        quint16 port = item->webPort != 0 ? item->webPort : item->mediaPort;
        if (item->factoryType == 1)
            port = item->mediaPort;
        device->m_loginPortType = 3;
        int loginType = 0;
        device->m_version = item->deviceVersion;
        device->m_user = item->user;
        device->m_password = item->password;
        device->m_address = item->ipAddress;
        device->m_p2pId = item->p2pId;
        device->m_factoryType = item->factoryType;
        device->m_name = item->deviceName;
        device->m_channelNum = uint(qMax(0, item->channelNumber));
        device->m_analogNum = uint(qMax(0, item->analogChannelNumber));
        device->m_agreementType = agreementText(item->factoryType);
        QString id = item->p2pId;
        if (item->p2pLogin) {
            bool isAddress = true;
            int unused1 = 0, unused2 = 0;
            Widget_Device_Add::setDeviceLoginType(isAddress, loginType, unused1, unused2, id);
        }
        device->m_p2pIdChecked = !id.trimmed().isEmpty();
        device->m_port = port;
        device->m_loginType = loginType;
        device->m_sysChannelNum = uint(qMax(0, item->sysChannelNumber));
        device->m_equipmentType = item->deviceTypeText;
        addDeviceItem(device);
    }
    insertPending();
    if (m_pModel)
        m_pModel->InitVerifyStringList();
    if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog())
        waiting->startWaitForDialg(pos.x(), pos.y(), kWaitSeconds);
}

void widget_device_table::devicesInserted(bool stored)
{
    const int n = m_pendingDevices.size();
    int taken = 0;
    kvTreeModel *tree = kvdevices::groupTree();
    QList<QList<kvChannelData *>> alarmChannels;
    for (auto it = m_pendingDevices.begin(); it != m_pendingDevices.end(); ++it) {
        DeviceIteminfo *device = deviceOf(it.value());
        kvGroupData *group = groupOf(it.value());
        if (!device || !group || device->m_id == 0 || it.value().taken)
            continue;
        const QList<kvChannelData *> channels = channelsOf(it.value());
        if (m_pModel) {
            // The model frees the devices it holds as children, as those it
            // made at start-up.
            device->setParent(m_pModel);
            m_pModel->addDeviceInfo(device, n <= KvEquipmentModel::kMaxImmediateLogins);
        }
        if (tree) {
            tree->addGroup(group, false);
            tree->addChannel(channels);
        } else {
            // No tree takes the device's nodes (a table run without one): the
            // device object keeps them, so they go when the model frees it.
            group->setParent(device);
            for (kvChannelData *channel : channels)
                channel->setParent(device);
        }
        // The models own them now.
        it.value().taken = true;
        ++taken;
        alarmChannels << channels;
    }
    // Devices the database did not keep (a failed insert or commit) are not
    // added: the operator is told, as the add dialog has already closed.
    if (!stored)
        Msg()->setMsg(LoadStringFromID(taken == 0 ? kNoneStored : kSomeNotStored), false, 0, false, kNotStoredMs,
                      true);
    if (m_pModel)
        m_pModel->SortDeviceList();
    if (tree)
        tree->refreshTreemodel();
    QPointer<widget_device_table> self(this);
    DataBaseWrap *alarmDb = DataBaseWrap::getSqlDB(QStringLiteral("Alarm"));
    auto job = [alarmChannels, receiver = QPointer<QObject>(this)](kvDataBase *db) {
        qDebug() << "one times 000----" << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
        const bool begun = db && db->beginTransaction();
        for (const QList<kvChannelData *> &channels : alarmChannels) {
            if (DeviceIteminfo::hooks() && db)
                DeviceIteminfo::hooks()->addAlarmConfig(db, channels);
        }
        // Told after the commit: the pipeline's end means the rows are on disk.
        if (db && !db->commitOrUndo(begun))
            qWarning() << "alarm settings of new channels not stored";
        kvgroupTable::notifyUI(CustomEventType::DevicesLoaded, kAlarmConfigDone, true, receiver);
        qDebug() << "one times 111----" << QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
    };
    if (alarmDb)
        alarmDb->postSqlexec(job);
    else
        job(nullptr);
}

void widget_device_table::pipelineDone()
{
    if (kvWaitingDialog *waiting = Model_ServiceLocator::getWaitingDialog())
        waiting->stopWaitForDialg();
    if (m_pendingDevices.size() > KvEquipmentModel::kMaxImmediateLogins && m_pModel && m_pModel->loginTimer())
        m_pModel->loginTimer()->start(KvEquipmentModel::kLoginTickMs);
    releasePending();
}

void widget_device_table::releasePending()
{
    m_jobsInFlight = qMax(0, m_jobsInFlight - 1);
    // Entries the models did not take (their insert failed) are freed once no
    // insert job of this tab can still read them.
    for (auto it = m_pendingDevices.begin(); it != m_pendingDevices.end();) {
        if (!it.value().taken && m_jobsInFlight > 0) {
            ++it;
            continue;
        }
        if (!it.value().taken)
            freeEntry(it.value());
        it = m_pendingDevices.erase(it);
    }
}
