#include "kvRecognition.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvApplyToDeviceModel.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvFaceConfigDateBaseModel.h"
#include "KvFaceConfigDelegate.h"
#include "KvFaceConfigModel.h"
#include "KvFaceGroupsConfigModel.h"
#include "KvFaceGroupsDelegate.h"
#include "KvFaceLpdDataBaseWidget.h"
#include "KvFaceModelConfiguration.h"
#include "KvAlarmConfigBtn.h"
#include "KvClientSvgPushBtn.h"
#include "KvAppSettings.h"
#include "KvRegistrySingleton.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "httpObj.h"
#include "kvChangeGroupFace.h"
#include "kvFacesEnv.h"
#include "kvLPwidget.h"
#include "kvRecognitionRules.h"
#include "FaceOperateObj.h"
#include "kvGroupData.h"
#include "kvTreeModel.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// A request of the page that failed or got no usable answer.
constexpr int kTextRequestFailed = 2506;

constexpr int kRecogTimeoutSec = 20;
constexpr int kRecogWaitSec = 35;
constexpr int kDeviceIdRole = Qt::UserRole + 1;
constexpr int kMediaProtocol = 2;
constexpr int kStopSearchType = 105;
// The group node's icon of a device in status 0.
constexpr int kGroupIconCode = 364;

struct PageButton {
    int tip;
    const char *icon;
};
const PageButton kPageButtons[4] = {
    {1394, "faceID/modelConfig"}, {1395, "faceID/groDataBase"}, {1396, "faceID/dataBase"},
    {2223, "faceID/licenseplateconfig"}};

QPushButton *textButton(int textId, QWidget *parent)
{
    auto *button = new QPushButton(LoadStringFromID(textId), parent);
    button->setObjectName(QStringLiteral("tablebtn"));
    button->setMinimumSize(75, 25);
    return button;
}

// A shared model of the registry, made on first use.
template <typename Model> Model *sharedModel(Model *(*get)())
{
    if (Model *model = get())
        return model;
    KvRegistrySingleton<Model>::install([] { return new Model; }, [](Model *model) { delete model; });
    return get();
}

KvFaceModelConfiguration *sharedModelTable() { return sharedModel(&Model_ServiceLocator::getFaceConfiguration); }

bool settingsPlainButtons()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    return settings && settings->plainPageButtonsEdition;
}

QIcon pageIcon(int page, bool on)
{
    const QString name = QLatin1String(kPageButtons[page].icon) + (on ? QStringLiteral("_on") : QStringLiteral("_off"));
    return QIcon(ResFun::GetPngResUrlByName(name, true, QStringLiteral("svg")));
}

} // namespace

kvRecognition::kvRecognition(QWidget *parent) : QWidget(parent)
{
    init();
    CreateConnect();
}

kvRecognition::~kvRecognition()
{
    // Views of other windows may still show the shared face and database
    // models; they show no rows of this page's devices any more.
    if (m_pFaceConfigModel) {
        m_pFaceConfigModel->m_chkList.clear();
        m_pFaceConfigModel->setInfo({});
    }
    if (KvFaceConfigDateBaseModel *dataBases = Model_ServiceLocator::getFaceConfigDataBaseModel())
        dataBases->clearRows();
    if (!m_pSelDev)
        return;
    disconnect(m_pSelDev, &DeviceIteminfo::sendHttpObjSigCognition, this, &kvRecognition::recHttpResp);
    // A snapped-face search the face pages started on this device would go
    // on filling the device's result buffer after the window is gone.
    const QJsonObject stop{{QStringLiteral("msgType"), QStringLiteral("AI_stopSearchSnapedFaces")},
                           {QStringLiteral("data"), QJsonObject{{QStringLiteral("MsgId"), QStringLiteral("VMS")},
                                                                {QStringLiteral("Engine"), QJsonArray{0, 1}}}}};
    if (m_pSelDev->m_realProtocol == kMediaProtocol) {
        if (auto *ops = qobject_cast<FaceOperateObj *>(m_pSelDev->m_faceOperate))
            ops->OnOperateRsp(stop, m_pSelDev);
    } else if (m_pSelDev->m_httpObj) {
        m_pSelDev->m_httpObj->postAPI(QStringLiteral("/API/AI/SnapedFaces/StopSearch"), stop, kStopSearchType,
                                      kRecogTimeoutSec, -1);
    }
}

int kvRecognition::currentPage() const { return m_stackedWidget->currentIndex(); }

QWidget *kvRecognition::makeModelPage()
{
    auto *page = new QWidget(m_stackedWidget);
    auto *column = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    m_pBtnModelSave = textButton(221, page);
    m_pBtnModelRefresh = textButton(1231, page);
    m_plabAutoSelect = new QLabel(LoadStringFromID(1637), page);
    m_plabAutoSelect->setMinimumWidth(200);
    m_pBtnAutoSelect = new KvAlarmConfigBtn(page);
    buttons->addWidget(m_pBtnModelSave);
    buttons->addWidget(m_pBtnModelRefresh);
    buttons->addStretch(1);
    buttons->addWidget(m_plabAutoSelect);
    buttons->addWidget(m_pBtnAutoSelect);
    column->addLayout(buttons);
    m_pModelView = new QTableView(page);
    m_pModelView->setFocusPolicy(Qt::NoFocus);
    m_pModelView->horizontalHeader()->setFixedHeight(30);
    m_pModelView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pModelView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pModelView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pModelView->verticalHeader()->hide();
    m_pModelConfiguration = sharedModelTable();
    m_pModelView->setModel(m_pModelConfiguration);
    m_pModelDelegate = new kvFaceConfigurationDelegate(m_pModelView);
    m_pModelView->setItemDelegate(m_pModelDelegate);
    for (int c = 0; c < 4; ++c)
        m_pModelView->setColumnWidth(c, 200);
    m_pModelView->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(m_pModelView, 1);
    m_plabAutoSelect->hide();
    m_pBtnAutoSelect->hide();
    return page;
}

QWidget *kvRecognition::makeGroupPage(QTableView *&view, QPushButton *&add, QPushButton *&save, QPushButton *&refresh)
{
    auto *page = new QWidget(m_stackedWidget);
    auto *column = new QVBoxLayout(page);
    auto *buttons = new QHBoxLayout;
    add = textButton(720, page);
    save = textButton(221, page);
    refresh = textButton(1231, page);
    buttons->addWidget(add);
    buttons->addWidget(save);
    buttons->addWidget(refresh);
    buttons->addStretch(1);
    column->addLayout(buttons);
    view = new QTableView(page);
    column->addWidget(view, 1);
    return page;
}

void kvRecognition::setupGroupView(QTableView *view, KvFaceGroupsConfigModel *model, KvFaceGroupsDelegate *delegate)
{
    view->setFocusPolicy(Qt::NoFocus);
    view->horizontalHeader()->setFixedHeight(30);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->setEditTriggers(QAbstractItemView::CurrentChanged);
    view->setModel(model);
    view->setItemDelegate(delegate);
    // The delete and edit buttons light up and show the hand under the pointer.
    view->setMouseTracking(true);
    const int widths[] = {100, 400, 100, 100};
    for (int c = 0; c < 4; ++c)
        view->setColumnWidth(c, widths[c]);
    view->horizontalHeader()->setStretchLastSection(true);
}

void kvRecognition::init()
{
    auto *row = new QHBoxLayout(this);
    auto *buttons = new QVBoxLayout;
    for (int k = 0; k < 4; ++k) {
        auto *button = new QPushButton(this);
        button->setObjectName(QStringLiteral("tabbutton"));
        button->setFixedSize(48, 48);
        button->setIconSize(QSize(48, 48));
        button->setToolTip(LoadStringFromID(kPageButtons[k].tip));
        button->setIcon(pageIcon(k, k == 0));
        if (settingsPlainButtons())
            button->setStyleSheet(QStringLiteral("background-color:#f0f0f0"));
        m_pageButtons[k] = button;
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    row->addLayout(buttons);
    m_pListGroup = new QListWidget(this);
    m_pListGroup->setSortingEnabled(true);
    m_pListGroup->setFixedWidth(200);
    row->addWidget(m_pListGroup);
    m_stackedWidget = new QStackedWidget(this);
    row->addWidget(m_stackedWidget, 1);

    m_stackedWidget->addWidget(makeModelPage());
    QWidget *groupPage = makeGroupPage(m_pFaceView, m_pBtnAdd, m_pBtnSaveGroupInfo, m_pBtnRefresh);
    makeFacePager(groupPage);
    m_stackedWidget->addWidget(groupPage);
    auto *dataBasePage = new QWidget(m_stackedWidget);
    auto *dataBaseGrid = new QGridLayout(dataBasePage);
    m_pDataBaseTab = new QTabWidget(dataBasePage);
    m_pDataBaseTab->setStyleSheet(QStringLiteral("QTabBar::tab{min-width:200}"));
    m_pDataBaseTab->tabBar()->setObjectName(QStringLiteral("tabbar"));
    m_pFaceDataBaseWidget = new KvFaceLpdDataBaseWidget(0, this);
    m_pDataBaseTab->insertTab(0, m_pFaceDataBaseWidget, LoadStringFromID(1310));
    const KvAppSettings *settings = KvAppSettings::instance();
    if (settings && settings->isTolva) {
        m_pageButtons[PlatePage]->hide();
    } else {
        m_pLPDataBaseWidget = new KvFaceLpdDataBaseWidget(2, this);
        m_pDataBaseTab->insertTab(1, m_pLPDataBaseWidget, LoadStringFromID(2020));
    }
    dataBaseGrid->addWidget(m_pDataBaseTab, 0, 0);
    m_stackedWidget->addWidget(dataBasePage);
    m_stackedWidget->addWidget(makeGroupPage(m_LPView, m_addLPBtn, m_saveLPBtn, m_refreshLPBtn));

    m_pFaceGroupsModel = new KvFaceGroupsConfigModel(this);
    m_pFaceGroupsDelegate = new KvFaceGroupsDelegate(m_pFaceView);
    setupGroupView(m_pFaceView, m_pFaceGroupsModel, m_pFaceGroupsDelegate);
    m_pFaceView->setAlternatingRowColors(true);
    m_pFaceView->setShowGrid(false);
    // The face list's model and delegate; no view of this page shows them.
    m_pFaceConfigModel = sharedModel(&Model_ServiceLocator::getFaceConfigModel);
    m_pFaceConfigDelegate = new KvFaceConfigDelegate(m_pFaceView);
    m_pLPGroupsModel = new KvFaceGroupsConfigModel(m_LPView);
    m_pLPGroupsDelegate = new KvFaceGroupsDelegate(m_LPView);
    setupGroupView(m_LPView, m_pLPGroupsModel, m_pLPGroupsDelegate);

    setbuttonUpdata(m_pageButtons[0], true);
    m_stackedWidget->setCurrentIndex(0);
    HidePageBtn(true);
    updataDevLogin();
}

void kvRecognition::CreateConnect()
{
    for (KvClientSvgPushBtn *b : {m_pBtnFirst, m_pBtnPrev, m_pBtnNext, m_pBtnLast})
        connect(b, &QAbstractButton::clicked, this, &kvRecognition::OnPageBtnClick);
    connect(m_pBtnModelRefresh, &QPushButton::clicked, this, &kvRecognition::OnBtnModelRefreshClick);
    connect(m_pBtnModelSave, &QPushButton::clicked, this, &kvRecognition::OnBtnSaveClick);
    connect(m_pModelDelegate, &kvFaceConfigurationDelegate::setModelDatesig, this, [this](KvAlarmConfigBtn *b) {
        const QList<Configuration *> rows = m_pModelConfiguration->rows();
        if (b && b->m_row >= 0 && b->m_row < rows.size())
            rows.at(b->m_row)->enable_face_recognition = b->getBtnStatus();
    });
    connect(m_pBtnAutoSelect, &KvAlarmConfigBtn::statusChange, m_pModelDelegate,
            &kvFaceConfigurationDelegate::setAutoSelectmodel);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &kvRecognition::AddFaceGroupforDev);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, [this] {
        m_bQuietRefresh = false;
        GetFaceGroupsInfo();
    });
    connect(m_pBtnSaveGroupInfo, &QPushButton::clicked, this, &kvRecognition::SaveFaceGroupInfo);
    connect(m_addLPBtn, &QPushButton::clicked, this, &kvRecognition::AddLPGroupforDev);
    connect(m_refreshLPBtn, &QPushButton::clicked, this, &kvRecognition::OnBtnLPRefreshClick);
    connect(m_saveLPBtn, &QPushButton::clicked, this, &kvRecognition::SaveLPGroupInfo);
    connect(m_pListGroup, &QListWidget::itemClicked, this, &kvRecognition::OnSingleClicked);
    if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this, [this] { m_statusRebuild.request(); });
    // A device added, removed or renamed in the tree changes who is listed at
    // once; the rebuild also answers the connection changes before it.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &kvTreeModel::UpdataConfig, this, [this] {
            m_statusRebuild.answered();
            updataDevLogin();
        });
    for (int k = 0; k < 4; ++k)
        connect(m_pageButtons[k], &QPushButton::clicked, this, [this, k] { showPage(k); });
    connect(m_pFaceGroupsDelegate, &KvFaceGroupsDelegate::DeleteGroupFace, this, &kvRecognition::DeleteFaceGroupInfo);
    connect(m_pFaceGroupsDelegate, &KvFaceGroupsDelegate::EditFGroupFace, this, &kvRecognition::EditFGroupFace);
    connect(m_pFaceGroupsDelegate, &KvFaceGroupsDelegate::setModelDatesig, m_pFaceGroupsModel,
            &KvFaceGroupsConfigModel::setdataChange);
    connect(m_pLPGroupsDelegate, &KvFaceGroupsDelegate::DeleteGroupFace, this, &kvRecognition::DeleteLPGroupInfo);
    connect(m_pLPGroupsDelegate, &KvFaceGroupsDelegate::EditFGroupFace, this, &kvRecognition::editPlateGroup);
    connect(m_pLPGroupsDelegate, &KvFaceGroupsDelegate::setModelDatesig, m_pLPGroupsModel,
            &KvFaceGroupsConfigModel::setdataChange);
    connect(m_pFaceConfigDelegate, &KvFaceConfigDelegate::EditInfo, this, &kvRecognition::OnEditInfo);
    connect(m_pFaceConfigDelegate, &KvFaceConfigDelegate::DelInfo, this, &kvRecognition::OnDelInfo);
}

void kvRecognition::setbuttonUpdata(QWidget *button, bool selected)
{
    button->setProperty("selected", selected);
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

void kvRecognition::showPage(int page)
{
    m_stackedWidget->setCurrentIndex(page);
    updataDevLogin();
    for (int k = 0; k < 4; ++k) {
        setbuttonUpdata(m_pageButtons[k], k == page);
        m_pageButtons[k]->setIcon(pageIcon(k, k == page));
    }
    m_pListGroup->setVisible(page != DataBasePage);
    if (page == ModelPage)
        StartAddInfo();
    else if (page == GroupPage)
        GetFaceGroupsInfo();
    else if (page == PlatePage)
        OnBtnLPRefreshClick();
}

bool kvRecognition::qualifies(DeviceIteminfo *device, int page) const
{
    const bool face = device->m_supportFaceOp;
    const bool pageFits = page == ModelPage ? face && !device->isIPCDevice()
                          : page == PlatePage ? device->m_supportPlate
                                              : face;
    return pageFits && device->isOnlineDev() && device->m_realProtocol != kMediaProtocol;
}

void kvRecognition::updataDevLogin(quint64)
{
    const int page = currentPage();
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    m_pListGroup->clear();
    bool chosenListed = false;
    for (DeviceIteminfo *device : kvfaces::env().devices()) {
        if (!device || !qualifies(device, page))
            continue;
        auto *item = new QListWidgetItem(device->m_name);
        item->setData(kDeviceIdRole, device->deviceId());
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        item->setSizeHint(QSize(0, 30));
        if (tree)
            if (kvGroupData *node = tree->getGroupByGrpID(device->m_groupId))
                item->setIcon(node->icon(kGroupIconCode));
        m_pListGroup->addItem(item);
        if (m_pSelDev && m_pSelDev->deviceId() == device->deviceId()) {
            item->setSelected(true);
            chosenListed = true;
        }
    }
    if (!chosenListed && m_pSelDev) {
        // A device dropped from the list no longer answers to this page.
        disconnect(m_pSelDev, &DeviceIteminfo::sendHttpObjSigCognition, this, &kvRecognition::recHttpResp);
        m_pSelDev = nullptr;
    }
}

void kvRecognition::selectDevice(DeviceIteminfo *device)
{
    if (m_pSelDev)
        disconnect(m_pSelDev, &DeviceIteminfo::sendHttpObjSigCognition, this, &kvRecognition::recHttpResp);
    m_pSelDev = device;
    m_plabAutoSelect->hide();
    m_pBtnAutoSelect->hide();
    clearModelRows();
    if (device)
        connect(device, &DeviceIteminfo::sendHttpObjSigCognition, this, &kvRecognition::recHttpResp,
                Qt::UniqueConnection);
}

void kvRecognition::OnSingleClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    // The click lets the page's device go first: an item whose device has
    // gone meanwhile keeps that device chosen, but no longer answering here.
    if (m_pSelDev)
        disconnect(m_pSelDev, &DeviceIteminfo::sendHttpObjSigCognition, this, &kvRecognition::recHttpResp);
    // The item names its device by id: devices may share a name.
    const qulonglong id = item->data(kDeviceIdRole).toULongLong();
    for (DeviceIteminfo *device : kvfaces::env().devices()) {
        if (device && quint64(device->deviceId()) == id) {
            selectDevice(device);
            break;
        }
    }
    if (currentPage() == ModelPage)
        StartAddInfo();
    else if (currentPage() == GroupPage)
        GetFaceGroupsInfo();
    else if (currentPage() == PlatePage)
        OnBtnLPRefreshClick();
}

bool kvRecognition::deviceReady(bool stopWait)
{
    if (!m_pSelDev) {
        if (stopWait)
            kvfaces::stopWait();
        kvfaces::notice(474, false);
        return false;
    }
    if (!m_pSelDev->isLoggedIn() || !m_pSelDev->isOnlineDev()) {
        if (stopWait)
            kvfaces::stopWait();
        kvfaces::notice(1199, false);
        return false;
    }
    return true;
}

bool kvRecognition::post(const QString &path, const QJsonObject &data, int type, bool startWait)
{
    if (!m_pSelDev || !m_pSelDev->m_httpObj)
        return false;
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
    const bool sent = m_pSelDev->m_httpObj->postAPI(path, body, type, kRecogTimeoutSec, -1);
    if (sent && startWait)
        kvfaces::startWait(this, kRecogWaitSec);
    return sent;
}

void kvRecognition::openSwitches(QTableView *view, int rows)
{
    for (int r = 0; r < rows; ++r)
        view->openPersistentEditor(view->model()->index(r, 4));
}

bool kvRecognition::confirmDelete()
{
    auto *box = new Widget_ConfirmBox(LoadStringFromID(21), nullptr, false, QString(), Widget_ConfirmBox::kNoCountDown);
    Dialog_Base dialog(box, LoadStringFromID(45), this);
    return kvwidgets::runDialog(&dialog) == ResultConfirmed;
}

// ---- replies ----

void kvRecognition::recHttpResp(int type, QJsonObject reply, int status)
{
    qDebug() << "recHttpResp" << type << "keys" << reply.keys();
    if (status == 1 || status == 2 || reply.isEmpty()) {
        kvfaces::stopWait();
        kvfaces::notice(kTextRequestFailed, false);
        m_bQuietRefresh = false;
        return;
    }
    switch (type) {
    case 78: analyzeGetFaceModel(reply); break;
    case 79: analyzeSetFaceModel(reply); break;
    case 85: readGroupsReply(reply, false); break;
    case 86: addGroupsReply(reply, false); break;
    case 87: analyzeSaveFaceGroups(reply); break;
    case 88: deleteGroupsReply(reply, false); break;
    case 190: readGroupsReply(reply, true); break;
    case 191: addGroupsReply(reply, true); break;
    case 192: analyzeSaveLPGroups(reply); break;
    case 193: deleteGroupsReply(reply, true); break;
    default: break;
    }
}

// ---- AI models ----

void kvRecognition::clearModelRows()
{
    m_modelRows.clear();
    m_pModelDelegate->clearButtons();
    m_pModelConfiguration->initData({});
}

void kvRecognition::OnBtnModelRefreshClick() { StartAddInfo(); }

void kvRecognition::OnBtnRefreshClick() { StartAddInfo(); }

void kvRecognition::GetLPGroupsInfo() {}

void kvRecognition::headerCheckBoxRsp() {}

void kvRecognition::tableItemChangedRsp(int) {}

void kvRecognition::StartAddInfo()
{
    if (!m_pSelDev) {
        kvfaces::notice(621, false);
        return;
    }
    if (!m_pSelDev->isLoggedIn() || !m_pSelDev->isOnlineDev()) {
        kvfaces::notice(1199, false);
        return;
    }
    m_pBtnModelRefresh->setEnabled(false);
    m_pBtnModelSave->setEnabled(false);
    clearModelRows();
    const QJsonObject body{{QStringLiteral("version"), QStringLiteral("1.0")}};
    if (m_pSelDev->m_httpObj
        && m_pSelDev->m_httpObj->postAPI(QStringLiteral("/API/AI/Model/Get"), body, 78, kRecogTimeoutSec, -1)) {
        kvfaces::startWait(this, kRecogWaitSec);
        return;
    }
    // No request went out, so no answer will give the buttons back.
    m_pBtnModelRefresh->setEnabled(true);
    m_pBtnModelSave->setEnabled(true);
}

void kvRecognition::analyzeGetFaceModel(const QJsonObject &reply)
{
    if (reply.value(QStringLiteral("result")).toString() != QLatin1String("success")) {
        kvfaces::stopWait();
        kvfaces::notice(1397, false);
        return;
    }
    m_pBtnModelRefresh->setEnabled(true);
    m_pBtnModelSave->setEnabled(true);
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_pModelDelegate->clearButtons();
    const QJsonValue autoSelect = data.value(QStringLiteral("auto_select_enable"));
    const bool shown = !autoSelect.isUndefined() && !autoSelect.isNull();
    m_plabAutoSelect->setVisible(shown);
    m_pBtnAutoSelect->setVisible(shown);
    if (shown)
        m_pBtnAutoSelect->setBtnStatus(autoSelect.toBool());
    m_modelRows.clear();
    for (const QJsonValue &v : data.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject o = v.toObject();
        auto *row = new Configuration;
        row->channel = o.value(QStringLiteral("channel")).toString();
        row->face_recognition = o.value(QStringLiteral("face_recognition")).toString();
        row->face_detection = o.value(QStringLiteral("face_detection")).toString();
        row->enable_face_recognition = o.value(QStringLiteral("enable_face_recognition")).toBool();
        m_modelRows << row;
    }
    kvfaces::stopWait();
    m_pModelConfiguration->initData(m_modelRows);
    m_pModelDelegate->setCurBtndata(m_modelRows);
    for (int r = 0; r < m_modelRows.size(); ++r)
        m_pModelView->openPersistentEditor(m_pModelConfiguration->index(r, 3));
    if (shown)
        m_pModelDelegate->setAutoSelectmodel(m_pBtnAutoSelect->getBtnStatus());
}

void kvRecognition::OnBtnSaveClick()
{
    if (m_pModelConfiguration->rowCount() == 0)
        kvfaces::notice(1421, false);
    m_modelRows = m_pModelConfiguration->rows();
    QJsonArray rows;
    for (const Configuration *row : qAsConst(m_modelRows))
        rows.append(QJsonObject{{QStringLiteral("channel"), row->channel},
                                {QStringLiteral("face_recognition"), row->face_recognition},
                                {QStringLiteral("face_detection"), row->face_detection},
                                {QStringLiteral("enable_face_recognition"), row->enable_face_recognition}});
    QJsonObject data{{QStringLiteral("rows"), rows}};
    if (m_pBtnAutoSelect->isVisibleTo(this))
        data.insert(QStringLiteral("auto_select_enable"), m_pBtnAutoSelect->getBtnStatus());
    if (!m_pSelDev || !m_pSelDev->m_httpObj)
        return;
    const QJsonObject body{{QStringLiteral("data"), data}, {QStringLiteral("version"), QStringLiteral("1.0")}};
    if (m_pSelDev->m_httpObj->postAPI(QStringLiteral("/API/AI/Model/Set"), body, 79, kRecogTimeoutSec, -1))
        kvfaces::startWait(this, kRecogWaitSec);
}

void kvRecognition::analyzeSetFaceModel(const QJsonObject &reply)
{
    kvfaces::stopWait();
    const bool ok = reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
    kvfaces::notice(ok ? 1171 : 1061, ok);
}

// ---- face and plate groups ----

void kvRecognition::GetFaceGroupsInfo()
{
    if (!m_pSelDev) {
        deviceReady(true);
        return;
    }
    m_pBtnAdd->setEnabled(false);
    m_pBtnRefresh->setEnabled(false);
    m_pBtnSaveGroupInfo->setEnabled(false);
    m_pFaceGroupsModel->clearData();
    if (!deviceReady(true))
        return;
    if (!post(QStringLiteral("/API/AI/FDGroup/Get"),
              QJsonObject{{QStringLiteral("TypeFlags"), 1},
                          {QStringLiteral("DefaultVal"), 0},
                          {QStringLiteral("WithInternal"), 0},
                          {QStringLiteral("SimpleInfo"), 0}},
              85)) {
        // No request went out, so no answer will give the buttons back or end
        // the wait of a save that reads the groups again.
        kvfaces::stopWait();
        m_pBtnAdd->setEnabled(true);
        m_pBtnRefresh->setEnabled(true);
        m_pBtnSaveGroupInfo->setEnabled(true);
    }
}

void kvRecognition::OnBtnLPRefreshClick()
{
    if (!m_pSelDev) {
        deviceReady(true);
        m_bQuietRefresh = false;
        return;
    }
    m_addLPBtn->setEnabled(false);
    m_refreshLPBtn->setEnabled(false);
    m_saveLPBtn->setEnabled(false);
    m_pLPGroupsModel->clearData();
    if (!deviceReady(true)) {
        m_bQuietRefresh = false;
        return;
    }
    if (!post(QStringLiteral("/API/AI/PlateGroup/Get"),
              QJsonObject{{QStringLiteral("MsgId"), QStringLiteral("kvRecognition")},
                          {QStringLiteral("DefaultVal"), 0},
                          {QStringLiteral("SimpleInfo"), 0}},
              190)) {
        kvfaces::stopWait();
        m_bQuietRefresh = false;
        m_addLPBtn->setEnabled(true);
        m_refreshLPBtn->setEnabled(true);
        m_saveLPBtn->setEnabled(true);
    }
}

void kvRecognition::readGroupsReply(const QJsonObject &reply, bool plates)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (plates && data.value(QStringLiteral("MsgId")).toString() != QLatin1String("kvRecognition"))
        return;
    if (!kvrecognition::groupReadSucceeded(reply)) {
        kvfaces::stopWait();
        if (!m_bQuietRefresh)
            kvfaces::notice(1397, false);
        m_bQuietRefresh = false;
        return;
    }
    if (!m_bQuietRefresh)
        kvfaces::notice(209, true);
    m_bQuietRefresh = false;
    if (!m_pSelDev) {
        kvfaces::stopWait();
        return;
    }
    QMap<qint64, QJsonObject> &map = plates ? m_pSelDev->m_plateGroups : m_pSelDev->m_faceGroups;
    map.clear();
    for (const QJsonValue &v : data.value(QStringLiteral("Group")).toArray()) {
        const QJsonObject group = v.toObject();
        map.insert(group.value(QStringLiteral("Id")).toVariant().toLongLong(), group);
    }
    KvFaceGroupsConfigModel *model = plates ? m_pLPGroupsModel : m_pFaceGroupsModel;
    model->initData(map);
    openSwitches(plates ? m_LPView : m_pFaceView, map.size());
    const bool any = !map.isEmpty();
    (plates ? m_addLPBtn : m_pBtnAdd)->setEnabled(any);
    (plates ? m_saveLPBtn : m_pBtnSaveGroupInfo)->setEnabled(any);
    (plates ? m_refreshLPBtn : m_pBtnRefresh)->setEnabled(true);
    if (!any)
        kvfaces::notice(plates ? 2606 : 1186, false);
    kvfaces::stopWait();
}

void kvRecognition::AddFaceGroupforDev()
{
    if (!m_pSelDev) {
        deviceReady(false);
        return;
    }
    if (m_pFaceGroupsModel->getGroupinfoCout() >= kvrecognition::kMaxFaceGroups) {
        kvfaces::notice(1420, false);
        return;
    }
    if (!deviceReady(false))
        return;
    const QString name = kvrecognition::nextFaceGroupName(LoadStringFromID(940), m_pFaceGroupsModel->groups());
    const QJsonObject group{{QStringLiteral("DetectType"), 0}, {QStringLiteral("Name"), name}};
    post(QStringLiteral("/API/AI/FDGroup/Add"), QJsonObject{{QStringLiteral("Group"), QJsonArray{group}}}, 86);
}

void kvRecognition::AddLPGroupforDev()
{
    if (!m_pSelDev) {
        deviceReady(false);
        return;
    }
    if (m_pLPGroupsModel->getGroupinfoCout() >= kvrecognition::kMaxPlateGroups) {
        kvfaces::notice(1420, false);
        return;
    }
    if (!deviceReady(false))
        return;
    const QString name = kvrecognition::nextPlateGroupName(LoadStringFromID(940), m_pLPGroupsModel->groups());
    post(QStringLiteral("/API/AI/PlateGroup/Add"),
         QJsonObject{{QStringLiteral("Group"), QJsonArray{QJsonObject{{QStringLiteral("Name"), name}}}}}, 191);
}

void kvRecognition::addGroupsReply(const QJsonObject &reply, bool plates)
{
    if (!kvrecognition::groupChangeSucceeded(reply)) {
        kvfaces::stopWait();
        kvfaces::notice(1399, false);
        return;
    }
    kvfaces::notice(1172, true);
    KvFaceGroupsConfigModel *model = plates ? m_pLPGroupsModel : m_pFaceGroupsModel;
    const QJsonArray added = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("Group")).toArray();
    for (const QJsonValue &v : added) {
        const QJsonObject group = v.toObject();
        model->addData(group);
        if (m_pSelDev)
            (plates ? m_pSelDev->m_plateGroups : m_pSelDev->m_faceGroups)
                .insert(group.value(QStringLiteral("Id")).toVariant().toLongLong(), group);
    }
    openSwitches(plates ? m_LPView : m_pFaceView, model->rowCount());
    kvfaces::stopWait();
}

void kvRecognition::SaveFaceGroupInfo()
{
    if (!deviceReady(false))
        return;
    QJsonArray groups;
    m_pFaceGroupsModel->GetCurGroupsInfo(groups);
    if (const int fault = kvrecognition::groupNamesFault(groups)) {
        kvfaces::notice(fault, false);
        return;
    }
    post(QStringLiteral("/API/AI/FDGroup/Modify"), QJsonObject{{QStringLiteral("Group"), groups}}, 87);
}

void kvRecognition::SaveLPGroupInfo()
{
    if (!deviceReady(false))
        return;
    QJsonArray all;
    m_pLPGroupsModel->GetCurGroupsInfo(all);
    if (const int fault = kvrecognition::groupNamesFault(all)) {
        kvfaces::notice(fault, false);
        return;
    }
    m_nLPBatchOffset = 0;
    m_bQuietRefresh = true;
    QJsonArray batch;
    m_pLPGroupsModel->GetBatchCurGroupsInfo(batch, 0);
    post(QStringLiteral("/API/AI/PlateGroup/Modify"), QJsonObject{{QStringLiteral("Group"), batch}}, 192);
}

void kvRecognition::analyzeSaveFaceGroups(const QJsonObject &reply)
{
    if (kvrecognition::groupSaveSucceeded(reply))
        kvfaces::notice(1171, true);
    else
        kvfaces::notice(1061, false);
    m_bQuietRefresh = true;
    GetFaceGroupsInfo();
}

void kvRecognition::analyzeSaveLPGroups(const QJsonObject &reply)
{
    if (!kvrecognition::groupSaveSucceeded(reply)) {
        kvfaces::notice(1061, false);
        OnBtnLPRefreshClick();
        return;
    }
    m_nLPBatchOffset += kvrecognition::kPlateSaveBatch;
    if (m_nLPBatchOffset < m_pLPGroupsModel->rowCount()) {
        QJsonArray batch;
        m_pLPGroupsModel->GetBatchCurGroupsInfo(batch, m_nLPBatchOffset);
        if (post(QStringLiteral("/API/AI/PlateGroup/Modify"), QJsonObject{{QStringLiteral("Group"), batch}}, 192,
                 false))
            return;
        // The rest of the groups could not leave: the save ends here.
        kvfaces::stopWait();
        m_bQuietRefresh = false;
        kvfaces::notice(1061, false);
        return;
    }
    kvfaces::notice(1171, true);
    OnBtnLPRefreshClick();
}

void kvRecognition::DeleteFaceGroupInfo(int id)
{
    if (!deviceReady(false) || !confirmDelete())
        return;
    post(QStringLiteral("/API/AI/FDGroup/Remove"),
         QJsonObject{{QStringLiteral("Group"), QJsonArray{QJsonObject{{QStringLiteral("Id"), id}}}}}, 88);
}

void kvRecognition::DeleteLPGroupInfo(int id)
{
    if (!deviceReady(false) || !confirmDelete())
        return;
    post(QStringLiteral("/API/AI/PlateGroup/Remove"),
         QJsonObject{{QStringLiteral("Group"), QJsonArray{QJsonObject{{QStringLiteral("Id"), id}}}}}, 193);
}

void kvRecognition::deleteGroupsReply(const QJsonObject &reply, bool plates)
{
    if (!kvrecognition::groupChangeSucceeded(reply)) {
        kvfaces::stopWait();
        kvfaces::notice(1398, false);
        return;
    }
    kvfaces::notice(1307, true);
    KvFaceGroupsConfigModel *model = plates ? m_pLPGroupsModel : m_pFaceGroupsModel;
    for (int id : kvrecognition::deletedGroupIds(reply)) {
        model->deleteData(id);
        if (m_pSelDev)
            (plates ? m_pSelDev->m_plateGroups : m_pSelDev->m_faceGroups).remove(id);
    }
    openSwitches(plates ? m_LPView : m_pFaceView, model->rowCount());
    kvfaces::stopWait();
}

void kvRecognition::EditFGroupFace(int id, const QString &name)
{
    if (!deviceReady(false))
        return;
    auto *editor = new kvChangeGroupFace(nullptr, m_pSelDev);
    editor->setGroupId(id, this);
    connect(editor, &kvChangeGroupFace::raiseFGwidget, this, [this] { window()->activateWindow(); });
    Dialog_Base dialog(editor, name, this, true, 0);
    dialog.setWindowModality(Qt::WindowModal);
    kvwidgets::runDialog(&dialog);
    KvApplyToDeviceModel *apply = kvfaces::applyModel();
    qDeleteAll(apply->m_devList);
    apply->m_devList.clear();
    apply->clearChk();
}

void kvRecognition::editPlateGroup(int id, const QString &name)
{
    if (!deviceReady(false))
        return;
    QMap<int, QString> others;
    for (const QJsonObject &group : qAsConst(m_pSelDev->m_plateGroups)) {
        const int other = group.value(QStringLiteral("Id")).toInt();
        const QString otherName = group.value(QStringLiteral("Name")).toString();
        if (other != id && otherName != QLatin1String("Unkown"))
            others.insert(other, otherName);
    }
    auto *plates = new kvLPwidget(m_pSelDev, id, others, QString(), 0, QStringList(), nullptr);
    connect(plates, &kvLPwidget::raiselpwidget, this, [this] { window()->activateWindow(); });
    Dialog_Base dialog(plates, name, this, true, 0);
    dialog.setWindowModality(Qt::WindowModal);
    kvwidgets::runDialog(&dialog);
}
