#include "kvRemoteSwitchSetting.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "ResFun.h"
#include "kvRemoteSwitchSettingAdvancedConfig.h"
#include "kvRemoteSwitchSettingAttriConfig.h"
#include "kvRemoteSwitchSettingInfo.h"
#include "kvRemoteSwitchSettingLog.h"
#include "kvRemoteSwitchSettingLongDistance.h"
#include "kvRemoteSwitchSettingNetWork.h"
#include "kvRemoteSwitchSettingPOEportConfig.h"
#include "kvRemoteSwitchSettingPortIsolation.h"
#include "kvRemoteSwitchSettingPortMirroring.h"
#include "kvRemoteSwitchSettingSysMain.h"
#include "kvRemoteSwitchSettingUser.h"
#include "kvSwitchBtn.h"
#include "kvSwitchPageLook.h"
#include "kvSwitchRequests.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <iterator>
#include <utility>

using namespace kvswitchreq;

namespace {
constexpr int kWinWidth = 960;
constexpr int kWinHeight = 750;
constexpr int kWinListWidth = 260;
constexpr int kWinMaxHeight = 16777215;
constexpr int kWinEntryWidth = 250;
constexpr int kWinEntryHeight = 66;
constexpr int kWinIconSize = 40;
const QSize kWinTabMin(75, 25);
// Navigation entries (item types) and the main pages they show.
constexpr int kEntryDevice = 1;
constexpr int kEntryNetwork = 2;
constexpr int kEntryPorts = 3;
constexpr int kEntryLog = 4;
constexpr int kEntryUser = 5;
constexpr int kEntryAdvanced = 6;
constexpr int kMainDevice = 0;
constexpr int kMainNetwork = 1;
constexpr int kMainPorts = 2;
constexpr int kMainLog = 3;
constexpr int kMainUser = 4;
constexpr int kMainAdvanced = 5;
// Request kinds of GetSwitchInfo.
constexpr int kKindInfo = 1;
constexpr int kKindUser = 2;
constexpr int kKindNetwork = 5;
constexpr int kKindAttribute = 6;
constexpr int kKindLongDistance = 7;
constexpr int kKindPoe = 8;
constexpr int kKindMirroring = 9;
constexpr int kKindIsolation = 10;
constexpr int kKindAdvanced = 11;
// Notices.
constexpr int kIdSaved = 222;
constexpr int kIdRefreshDone = 209;
constexpr int kIdResetDone = 1974;
constexpr int kIdNetworkChanged = 1976;
constexpr int kIdNotSent = 1199;
constexpr int kIdSaveFailed = 17;
constexpr int kIdSaveNotAnswered = 4597;

std::function<void(DeviceIteminfo *)> &deviceSaver()
{
    static std::function<void(DeviceIteminfo *)> saver;
    return saver;
}

std::function<void(DeviceIteminfo *)> &loginRunner()
{
    static std::function<void(DeviceIteminfo *)> runner;
    return runner;
}

QString listStyle()
{
    // The light list; the editions differ in the selected item's colour.
    const auto light = [](const char *selected) {
        return QStringLiteral("QListWidget{border:1px solid gray; color:black; background:#e7eff4;}"
                              "QListWidget::Item{padding-top:20px; padding-bottom:4px; }"
                              "QListWidget::Item:hover{background:#d5e6ef;color:black; }"
                              "QListWidget::item:selected{border:0px;background:#ffffff; color:%1; }")
            .arg(QLatin1String(selected));
    };
    const KvAppSettings *s = KvAppSettings::instance();
    if (s && s->isQuarn)
        return light("#16272f");
    if (s && s->isCrimson)
        return light("#ae2424");
    if (s && s->isTan)
        return light("#932900");
    if (s && s->isGrey)
        return QStringLiteral("QListWidget{border:1px solid #424242; color: #dddddd; background:#535353;}"
                              "QListWidget::Item{padding-top:20px; padding-bottom:4px;background:#4d4d4d;}"
                              "QListWidget::Item:hover{background:#6b6b6b;color:#dddddd; }"
                              "QListWidget::item:selected{border:0px;background:#6b6b6b; color:#dddddd; }");
    return light("#0f4cb2");
}

// A main page: a row of tab buttons over its content.
QWidget *mainPage(QStackedWidget *stack, const char *name, const QList<kvSwitchBtn *> &tabs, QWidget *content)
{
    auto *page = new QWidget(stack);
    page->setObjectName(QLatin1String(name));
    auto *column = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    for (kvSwitchBtn *tab : tabs) {
        tab->setParent(page);
        tab->setMinimumSize(kWinTabMin);
        row->addWidget(tab);
    }
    row->addStretch(1);
    column->addLayout(row);
    content->setParent(page);
    column->addWidget(content, 1);
    stack->addWidget(page);
    return page;
}

kvSwitchBtn *tabButton(const char *name)
{
    auto *b = new kvSwitchBtn;
    b->setObjectName(QLatin1String(name));
    return b;
}

QStackedWidget *subStack(const char *name, const QList<QWidget *> &pages)
{
    auto *stack = new QStackedWidget;
    stack->setObjectName(QLatin1String(name));
    for (QWidget *p : pages)
        stack->addWidget(p);
    return stack;
}
} // namespace

kvRemoteSwitchSetting::kvRemoteSwitchSetting(DeviceIteminfo *device, QWidget *parent)
    : Widget_DialogBase(parent)
    , m_device(device)
    , ui(new kvRemoteSwitchSettingForm)
{
    buildForm();
    Init();
    CreateConnect();
    GetSwitchInfo(kKindInfo);
}

kvRemoteSwitchSetting::~kvRemoteSwitchSetting() { delete ui; }

void kvRemoteSwitchSetting::setDeviceSaver(std::function<void(DeviceIteminfo *)> saver)
{
    deviceSaver() = std::move(saver);
}

void kvRemoteSwitchSetting::setLoginRunner(std::function<void(DeviceIteminfo *)> runner)
{
    loginRunner() = std::move(runner);
}

void kvRemoteSwitchSetting::openDialog(DeviceIteminfo *device, QWidget *parent)
{
    auto *window = new kvRemoteSwitchSetting(device, nullptr);
    Dialog_Base dialog(window, LoadStringFromID(kTitleText), parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.activateWindow();
    dialog.raise();
    kvwidgets::runDialog(&dialog);
}

void kvRemoteSwitchSetting::buildForm()
{
    setObjectName(QStringLiteral("kvRemoteSwitchSetting"));
    setMinimumSize(kWinWidth, kWinHeight);
    resize(kWinWidth, kWinHeight);
    setWindowTitle(QStringLiteral("Form"));
    kvRemoteSwitchSettingForm &f = *ui;
    f.gridLayout_2 = new QGridLayout(this);
    f.gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    f.listWidget = new QListWidget(this);
    f.listWidget->setObjectName(QStringLiteral("listWidget"));
    f.listWidget->setMinimumSize(kWinListWidth, 0);
    f.listWidget->setMaximumSize(kWinListWidth, kWinMaxHeight);
    f.stackedWidget_2 = new QStackedWidget(this);
    f.stackedWidget_2->setObjectName(QStringLiteral("stackedWidget_2"));
    f.gridLayout_2->addWidget(f.listWidget, 0, 0);
    f.gridLayout_2->addWidget(f.stackedWidget_2, 0, 1);

    f.m_Information = new kvRemoteSwitchSettingInfo;
    f.m_System = new kvRemoteSwitchSettingSysMain;
    f.m_General = new kvRemoteSwitchSettingNetWork;
    f.m_Attribute = new kvRemoteSwitchSettingAttriConfig;
    f.m_LongDistance = new kvRemoteSwitchSettingLongDistance;
    f.m_POEportA = new kvRemoteSwitchSettingPOEportConfig;
    f.m_PortMirroring = new kvRemoteSwitchSettingPortMirroring;
    f.m_PortIsolation = new kvRemoteSwitchSettingPortIsolation;
    f.m_LogA = new kvRemoteSwitchSettingLog;
    f.m_UserA = new kvRemoteSwitchSettingUser;
    f.m_advancedConfigA = new kvRemoteSwitchSettingAdvancedConfig;
    f.m_Information->setObjectName(QStringLiteral("m_Information"));
    f.m_System->setObjectName(QStringLiteral("m_System"));

    f.stackedWidget_3 = subStack("stackedWidget_3", {f.m_Information, f.m_System});
    f.stackedWidget = subStack("stackedWidget", {f.m_Attribute, f.m_LongDistance, f.m_POEportA, f.m_PortMirroring,
                                                 f.m_PortIsolation});
    f.m_pWidInformation = tabButton("m_pWidInformation");
    f.m_pWidSystem = tabButton("m_pWidSystem");
    f.m_pWidInternet = tabButton("m_pWidInternet");
    f.m_pWidAttribute = tabButton("m_pWidAttribute");
    f.m_pWidLongDistance = tabButton("m_pWidLongDistance");
    f.m_pWidPOEport = tabButton("m_pWidPOEport");
    f.m_pWidPortMirroring = tabButton("m_pWidPortMirroring");
    f.m_pWidPortIsolation = tabButton("m_pWidPortIsolation");
    f.m_pWidLog_2 = tabButton("m_pWidLog_2");
    f.m_pWidUser_2 = tabButton("m_pWidUser_2");
    f.m_pWidAdvancedConfig = tabButton("m_pWidAdvancedConfig");
    f.m_Device = mainPage(f.stackedWidget_2, "m_Device", {f.m_pWidInformation, f.m_pWidSystem}, f.stackedWidget_3);
    f.m_Internet = mainPage(f.stackedWidget_2, "m_Internet", {f.m_pWidInternet}, f.m_General);
    f.m_POEport = mainPage(f.stackedWidget_2, "m_POEport",
                           {f.m_pWidAttribute, f.m_pWidLongDistance, f.m_pWidPOEport, f.m_pWidPortMirroring,
                            f.m_pWidPortIsolation},
                           f.stackedWidget);
    f.m_Log = mainPage(f.stackedWidget_2, "m_Log", {f.m_pWidLog_2}, f.m_LogA);
    f.m_User = mainPage(f.stackedWidget_2, "m_User", {f.m_pWidUser_2}, f.m_UserA);
    f.m_advancedConfig =
        mainPage(f.stackedWidget_2, "m_advancedConfig", {f.m_pWidAdvancedConfig}, f.m_advancedConfigA);
}

void kvRemoteSwitchSetting::Init()
{
    kvRemoteSwitchSettingForm &f = *ui;
    f.stackedWidget->setCurrentIndex(0);
    f.stackedWidget_3->setCurrentIndex(0);
    f.stackedWidget_2->setCurrentIndex(kMainDevice);
    const quint64 typeCode = m_device ? m_device->m_devSubType : 0;
    if (m_device) {
        f.m_System->setPassword(m_device->m_password);
        f.m_UserA->setPassword(m_device->m_password);
    }
    f.m_LogA->setPortSubInfo(typeCode);
    f.m_General->setCurDevice(m_device);

    f.listWidget->setStyleSheet(listStyle());
    f.listWidget->setIconSize(QSize(kWinIconSize, kWinIconSize));
    f.listWidget->setFocusPolicy(Qt::NoFocus);
    setListInfo(QStringLiteral("Switch/remoteConfig"), LoadStringFromID(761), kEntryDevice);
    setListInfo(QStringLiteral("Switch/remoteNet"), LoadStringFromID(1910), kEntryNetwork);
    setListInfo(QStringLiteral("Switch/remotePort"), LoadStringFromID(708), kEntryPorts);
    setListInfo(QStringLiteral("Switch/remoteLog"), LoadStringFromID(1909), kEntryLog);
    setListInfo(QStringLiteral("Switch/remoteUser"), LoadStringFromID(734), kEntryUser);
    if (typeCode == kAdvancedModel) {
        setListInfo(QStringLiteral("Switch/remoteAdance"), LoadStringFromID(2437), kEntryAdvanced);
    } else {
        f.m_pWidPortMirroring->hide();
        f.m_pWidPortIsolation->hide();
    }

    const std::pair<kvSwitchBtn *, int> tabs[] = {
        {f.m_pWidInformation, 107}, {f.m_pWidSystem, 1911},        {f.m_pWidInternet, 1910},
        {f.m_pWidAttribute, 1912},  {f.m_pWidLongDistance, 1913},  {f.m_pWidPOEport, 1914},
        {f.m_pWidPortMirroring, 2438}, {f.m_pWidPortIsolation, 2439}, {f.m_pWidLog_2, 1909},
        {f.m_pWidUser_2, 734},      {f.m_pWidAdvancedConfig, 2437}};
    for (const auto &tab : tabs) {
        tab.first->setName(LoadStringFromID(tab.second));
        tab.first->hoverColorChange(tab.first != f.m_pWidAdvancedConfig);
    }
    f.m_pWidInformation->setSelectedEx(true, true);
    f.m_pWidSystem->setSelectedEx(false, true);
}

void kvRemoteSwitchSetting::setListInfo(QString icon, QString text, int type)
{
    auto *item = new QListWidgetItem(QIcon(ResFun::GetPngResUrlByName(icon, true, QStringLiteral("png"))), text,
                                     nullptr, type);
    item->setSizeHint(QSize(kWinEntryWidth, kWinEntryHeight));
    ui->listWidget->addItem(item);
    if (type == kEntryDevice)
        ui->listWidget->setCurrentItem(item);
}

void kvRemoteSwitchSetting::CreateConnect()
{
    kvRemoteSwitchSettingForm &f = *ui;
    if (m_device) {
        connect(m_device, &DeviceIteminfo::sendSwitchRemoteSetting, this, &kvRemoteSwitchSetting::AnalyseSwitchInfo);
        connect(m_device, &DeviceIteminfo::sendGetPasswordRuleRes, this, &kvRemoteSwitchSetting::AnalyseSwitchInfo);
    }
    connect(f.m_Information, &kvRemoteSwitchSettingInfo::SaveDevInfoSig, this, &kvRemoteSwitchSetting::SaveDevInfoRes);
    connect(f.m_Information, &kvRemoteSwitchSettingInfo::refreshDeviceInfo, this, [this] { GetSwitchInfo(kKindInfo); });
    connect(f.m_System, &kvRemoteSwitchSettingSysMain::DownLoadLogSig, this, &kvRemoteSwitchSetting::DownLoadLogSlot);
    connect(f.m_System, &kvRemoteSwitchSettingSysMain::disablebtn, this, &kvRemoteSwitchSetting::setVisitTree);
    connect(f.m_System, &kvRemoteSwitchSettingSysMain::loginDevice, this, &kvRemoteSwitchSetting::loginCurDevice);
    connect(f.m_System, &kvRemoteSwitchSettingSysMain::UserOperatesig, this, &kvRemoteSwitchSetting::getencryption);
    connect(f.m_LogA, &kvRemoteSwitchSettingLog::SearchSwitchLogReq, this, &kvRemoteSwitchSetting::SearchSwitchLogRes);
    connect(f.m_General, &kvRemoteSwitchSettingNetWork::SaveNetworkInfo, this, &kvRemoteSwitchSetting::SaveNetWorkInfoRes);
    connect(f.m_General, &kvRemoteSwitchSettingNetWork::refreshNetwork, this, [this] { GetSwitchInfo(kKindNetwork); });
    connect(f.m_Attribute, &kvRemoteSwitchSettingAttriConfig::SaveAttriConfigInfo, this,
            &kvRemoteSwitchSetting::SavePortInfoRes);
    connect(f.m_Attribute, &kvRemoteSwitchSettingAttriConfig::refreshAttriConfig, this,
            [this] { GetSwitchInfo(kKindAttribute); });
    connect(f.m_LongDistance, &kvRemoteSwitchSettingLongDistance::SaveLongDisInfo, this,
            &kvRemoteSwitchSetting::SavePortInfoRes);
    connect(f.m_LongDistance, &kvRemoteSwitchSettingLongDistance::refreshLongDistance, this,
            [this] { GetSwitchInfo(kKindLongDistance); });
    connect(f.m_POEportA, &kvRemoteSwitchSettingPOEportConfig::SavePOEportInfo, this,
            &kvRemoteSwitchSetting::SavePortInfoRes);
    connect(f.m_POEportA, &kvRemoteSwitchSettingPOEportConfig::refreshPOEPort, this, [this] { GetSwitchInfo(kKindPoe); });
    connect(f.m_PortMirroring, &kvRemoteSwitchSettingPortMirroring::SavePortMirroringInfo, this,
            &kvRemoteSwitchSetting::SavePortInfoRes);
    connect(f.m_PortMirroring, &kvRemoteSwitchSettingPortMirroring::refreshPortMirroring, this,
            [this] { GetSwitchInfo(kKindMirroring); });
    connect(f.m_PortIsolation, &kvRemoteSwitchSettingPortIsolation::SavePortIsolationInfo, this,
            &kvRemoteSwitchSetting::SavePortInfoRes);
    connect(f.m_PortIsolation, &kvRemoteSwitchSettingPortIsolation::refreshPortIsolation, this,
            [this] { GetSwitchInfo(kKindIsolation); });
    connect(f.m_UserA, &kvRemoteSwitchSettingUser::UserSettingOperateSig, this, &kvRemoteSwitchSetting::getencryption);
    connect(f.m_UserA, &kvRemoteSwitchSettingUser::refreshUser, this, [this] { GetSwitchInfo(kKindUser); });
    connect(f.m_advancedConfigA, &kvRemoteSwitchSettingAdvancedConfig::SaveAdvanceConfigInfo, this,
            &kvRemoteSwitchSetting::SaveAdvanceConfig);
    connect(f.m_advancedConfigA, &kvRemoteSwitchSettingAdvancedConfig::refreshAdvanceConfig, this,
            [this] { GetSwitchInfo(kKindAdvanced); });
    connect(f.listWidget, &QListWidget::itemPressed, this, &kvRemoteSwitchSetting::CurItemWidget);

    connect(f.m_pWidInformation, &kvSwitchBtn::btnClicked, this, [this] {
        ui->stackedWidget_3->setCurrentIndex(0);
        ui->m_pWidInformation->setSelectedEx(true, false);
        ui->m_pWidSystem->setSelectedEx(false, false);
        ui->m_Information->refreshPending = true;
        GetSwitchInfo(kKindInfo);
    });
    connect(f.m_pWidSystem, &kvSwitchBtn::btnClicked, this, [this] {
        ui->stackedWidget_3->setCurrentIndex(1);
        ui->m_pWidInformation->setSelectedEx(false, false);
        ui->m_pWidSystem->setSelectedEx(true, false);
    });
    connect(f.m_pWidInternet, &kvSwitchBtn::btnClicked, this, [this] {
        ui->stackedWidget_2->setCurrentIndex(kMainNetwork);
        GetSwitchInfo(kKindNetwork);
    });
    const std::pair<kvSwitchBtn *, int> portTabs[] = {{f.m_pWidAttribute, 0}, {f.m_pWidLongDistance, 1},
                                                      {f.m_pWidPOEport, 2},   {f.m_pWidPortMirroring, 3},
                                                      {f.m_pWidPortIsolation, 4}};
    for (const auto &tab : portTabs) {
        const int subPage = tab.second;
        connect(tab.first, &kvSwitchBtn::btnClicked, this, [this, subPage] { showPortTab(subPage); });
    }
    connect(f.m_pWidLog_2, &kvSwitchBtn::btnClicked, this, [this] { ui->stackedWidget_2->setCurrentIndex(kMainLog); });
    connect(f.m_pWidUser_2, &kvSwitchBtn::btnClicked, this, [this] {
        ui->stackedWidget_2->setCurrentIndex(kMainUser);
        ui->m_UserA->refreshPending = true;
        GetSwitchInfo(kKindUser);
    });
}

void kvRemoteSwitchSetting::showPortTab(int subPage)
{
    kvRemoteSwitchSettingForm &f = *ui;
    kvSwitchBtn *tabs[] = {f.m_pWidAttribute, f.m_pWidLongDistance, f.m_pWidPOEport, f.m_pWidPortMirroring,
                           f.m_pWidPortIsolation};
    bool *pending[] = {&f.m_Attribute->refreshPending, &f.m_LongDistance->refreshPending,
                       &f.m_POEportA->refreshPending, &f.m_PortMirroring->refreshPending,
                       &f.m_PortIsolation->refreshPending};
    f.stackedWidget->setCurrentIndex(subPage);
    selectPortTab(tabs[subPage]);
    *pending[subPage] = true;
    GetSwitchInfo(kKindAttribute + subPage);
}

void kvRemoteSwitchSetting::selectPortTab(kvSwitchBtn *tab)
{
    kvRemoteSwitchSettingForm &f = *ui;
    for (kvSwitchBtn *b : {f.m_pWidAttribute, f.m_pWidLongDistance, f.m_pWidPOEport, f.m_pWidPortMirroring,
                           f.m_pWidPortIsolation})
        b->setSelectedEx(b == tab, false);
}

void kvRemoteSwitchSetting::CurItemWidget(QListWidgetItem *item)
{
    if (!item)
        return;
    kvRemoteSwitchSettingForm &f = *ui;
    switch (item->type()) {
    case kEntryDevice:
        f.stackedWidget_2->setCurrentIndex(kMainDevice);
        GetSwitchInfo(kKindInfo);
        break;
    case kEntryNetwork:
        f.stackedWidget_2->setCurrentIndex(kMainNetwork);
        f.m_pWidInternet->setSelectedEx(true, false);
        GetSwitchInfo(kKindNetwork);
        break;
    case kEntryPorts: {
        f.stackedWidget_2->setCurrentIndex(kMainPorts);
        const kvSwitchBtn *tabs[] = {f.m_pWidAttribute, f.m_pWidLongDistance, f.m_pWidPOEport,
                                     f.m_pWidPortMirroring, f.m_pWidPortIsolation};
        int kind = -1;
        for (int i = 0; i < int(std::size(tabs)); ++i) {
            if (tabs[i]->isSelected())
                kind = kKindAttribute + i;
        }
        if (kind < 0) {
            selectPortTab(f.m_pWidAttribute);
            f.stackedWidget->setCurrentIndex(0);
            kind = kKindAttribute;
        }
        GetSwitchInfo(kind);
        break;
    }
    case kEntryLog:
        f.stackedWidget_2->setCurrentIndex(kMainLog);
        f.m_pWidLog_2->setSelectedEx(true, false);
        break;
    case kEntryUser:
        f.stackedWidget_2->setCurrentIndex(kMainUser);
        f.m_pWidUser_2->setSelectedEx(true, false);
        if (m_device)
            f.m_UserA->setPassword(m_device->m_password);
        GetSwitchInfo(kKindUser);
        break;
    case kEntryAdvanced:
        f.stackedWidget_2->setCurrentIndex(kMainAdvanced);
        f.m_pWidAdvancedConfig->setSelectedEx(true, false);
        GetSwitchInfo(kKindAdvanced);
        break;
    default:
        break;
    }
}

bool kvRemoteSwitchSetting::post(const QString &path, const QJsonObject &body, int type)
{
    if (!m_device || !m_device->m_httpObj)
        return false;
    return m_device->m_httpObj->postAPI(path, body, type, kRequestTimeoutSec, -1);
}

void kvRemoteSwitchSetting::GetSwitchInfo(int kind)
{
    switch (kind) {
    case kKindInfo:
        post(QLatin1String(kPathGeneralGet), QJsonObject(), kGeneralGet);
        post(QLatin1String(kPathPortInfoGet), QJsonObject(), kPortInfoGet);
        break;
    case kKindUser:
        post(QLatin1String(kPathUserGet), QJsonObject(), kUserGet);
        break;
    case kKindNetwork:
        post(QLatin1String(kPathNetGet), QJsonObject(), kNetGet);
        break;
    case kKindAttribute:
    case kKindLongDistance:
    case kKindPoe:
    case kKindMirroring:
    case kKindIsolation:
        post(QLatin1String(kPathPortInfoGet), QJsonObject(), kPortInfoGet);
        break;
    case kKindAdvanced:
        post(QLatin1String(kPathAdvancedGet), QJsonObject(), kAdvancedGet);
        break;
    default:
        break;
    }
}

void kvRemoteSwitchSetting::AnalyseSwitchInfo(int index, QJsonObject obj, int res)
{
    const int status = obj.value(QStringLiteral("htt_status")).toInt();
    // Replies carry tokens and key material: only their kind goes to the log.
    qDebug() << "AnalyseSwitchInfo" << index << "status" << status << "parse" << res;
    if (index == kTransKey && status != kHttpOk && m_pendingOperation == kUpgradeToken)
        ui->m_System->stopSwUpgrade();
    if (index == kTransKey && status != kHttpOk)
        m_pendingOperation = kNoPendingOperation;
    if (status == kHttpOk)
        dispatchSuccess(index, obj);
    else
        dispatchRefusal(index, obj);
}

void kvRemoteSwitchSetting::dispatchSuccess(int index, const QJsonObject &obj)
{
    kvRemoteSwitchSettingForm &f = *ui;
    switch (index) {
    case kUserGet:
        f.m_UserA->setCurUserInfo(obj);
        getPassWordRule();
        break;
    case kUserSet:
        // The switch took the new password: keep it as the stored one too, or
        // the next login would offer the old password and be refused.
        passwordChanged();
        break;
    case kGeneralGet:
        f.m_Information->setDeviceBasInfo(obj);
        break;
    case kPortInfoGet:
        f.m_Information->setPortInfo(obj);
        f.m_Attribute->setPortAttriconfiginfo(obj);
        f.m_LongDistance->setPortLongDistanceinfo(obj);
        f.m_POEportA->setPortPOEportConfiginfo(obj);
        f.m_PortMirroring->setPortMirroringinfo(obj);
        f.m_PortIsolation->setPortIsolationConfiginfo(obj);
        break;
    case kGeneralSet:
    case kPortInfoSet:
    case kAdvancedSet:
        kvswitchlook::notice(kIdSaved, true);
        break;
    case kReset:
        kvswitchlook::notice(kIdResetDone, true);
        break;
    case kReboot:
        break;
    case kUpgradeToken:
        AnalyseSwitchUpgrade(obj);
        break;
    case kUpgradeFile:
        f.m_System->upgradeToreboot();
        break;
    case kLogSearch:
        f.m_LogA->AnalysisSwitchLog(obj);
        break;
    case kNetGet:
        f.m_General->setcurNetworkInfo(obj);
        break;
    case kNetSet:
        kvswitchlook::notice(kIdSaved, true);
        if (m_device) {
            // The switch is reached at the address the operator gave it; a
            // save that kept its address keeps the one the client reaches
            // it at (a forwarded port, another interface, a name), where the
            // address it reports of itself may be out of the client's reach.
            if (f.m_General->lastSaveChangedAddress())
                m_device->m_address = f.m_General->lastSavedWan().value(QStringLiteral("ip_address")).toString();
            loginCurDevice();
            storeDevice();
        }
        break;
    case kLogToken:
        GetBoardEndLog(obj);
        break;
    case kLogDownload:
        DownLoadLogText(obj);
        break;
    case kPasswordRules:
        f.m_UserA->getPassWordRule(obj);
        break;
    case kTransKey:
        AnalyseMainTransKey(obj);
        break;
    case kAdvancedGet:
        f.m_advancedConfigA->setCurAdvanceConfig(obj, m_device);
        if (m_suppressAdvancedNotice)
            m_suppressAdvancedNotice = false;
        else if (!obj.isEmpty())
            kvswitchlook::notice(kIdRefreshDone, true);
        break;
    default:
        break;
    }
}

namespace {

// The saves of the window, each told when it does not take (fault change:
// a refused or unanswered save was silent, the operator left thinking it
// was made).
bool isSave(int index)
{
    return index == kUserSet || index == kGeneralSet || index == kPortInfoSet || index == kNetSet
           || index == kAdvancedSet;
}

} // namespace

void kvRemoteSwitchSetting::dispatchRefusal(int index, const QJsonObject &obj)
{
    const QString code = obj.value(QStringLiteral("error_code")).toString();
    // A time-out arrives as a reply with no status at all.
    if (isSave(index) && !obj.contains(QStringLiteral("htt_status"))) {
        kvswitchlook::notice(kIdSaveNotAnswered, false);
        return;
    }
    bool stopUpgrade = true;
    if (const int conflict = conflictNotice(code)) {
        kvswitchlook::notice(conflict, false);
        stopUpgrade = false;
        if (code == QLatin1String(kLinkMutexVlan)) {
            m_suppressAdvancedNotice = true;
            GetSwitchInfo(kKindAdvanced);
        }
    } else if (code == QLatin1String("no_permission")) {
        kvswitchlook::notice(kNoticeNoPermission, false);
    } else if (code == QLatin1String("farswitch_is_open")) {
        kvswitchlook::notice(kNoticeFarSwitch, false);
    } else if (code == QLatin1String(kParamChanged)) {
        if (index == kUserSet)
            passwordChanged();
        else if (index == kReset)
            kvswitchlook::notice(kIdResetDone, true);
    } else if (index == kNetSet && code == QLatin1String("network_changed")) {
        kvswitchlook::notice(kIdNetworkChanged, false);
        stopUpgrade = false;
    } else if (!code.isEmpty()) {
        kvswitchlook::noticeText(code, false);
    } else if (isSave(index)) {
        kvswitchlook::notice(kIdSaveFailed, false);
    }
    if (stopUpgrade && (index == kUpgradeToken || index == kUpgradeFile))
        ui->m_System->stopSwUpgrade();
}

void kvRemoteSwitchSetting::SaveDevInfoRes()
{
    // A Save the session cannot send is told, as the network Save's is.
    if (!post(QLatin1String(kPathGeneralSet), ui->m_Information->getSaveInfo(), kGeneralSet))
        kvswitchlook::notice(kIdNotSent, false);
}

void kvRemoteSwitchSetting::SavePortInfoRes()
{
    kvRemoteSwitchSettingForm &f = *ui;
    QObject *from = sender();
    QJsonObject body;
    if (from == f.m_Attribute) {
        body = f.m_Attribute->getAttriConfigSaveInfo();
    } else if (from == f.m_LongDistance) {
        body = f.m_LongDistance->getLongDistanceSaveInfo();
    } else if (from == f.m_POEportA) {
        body = f.m_POEportA->getPOEportConfigSaveInfo();
    } else if (from == f.m_PortMirroring) {
        body = f.m_PortMirroring->getPortMirroringSaveInfo();
    } else {
        body = f.m_PortIsolation->getPortIsolationSaveInfo();
        // Isolation and VLANs exclude each other on the switch.
        const QJsonArray ports = body.value(QStringLiteral("data")).toObject().value(QStringLiteral("port")).toArray();
        for (const QJsonValue &p : ports) {
            if (p.toObject().value(QStringLiteral("port_isolate_switch")).toBool()) {
                f.m_advancedConfigA->enableVlan(false);
                break;
            }
        }
    }
    if (!post(QLatin1String(kPathPortInfoSet), body, kPortInfoSet))
        kvswitchlook::notice(kIdNotSent, false);
}

void kvRemoteSwitchSetting::SearchSwitchLogRes()
{
    post(QLatin1String(kPathLogSearch), ui->m_LogA->getSwitchLogObj(), kLogSearch);
}

void kvRemoteSwitchSetting::SaveNetWorkInfoRes(QJsonObject obj)
{
    // A Save the session cannot send (the switch logged out, or being
    // logged in again) is told, where the operator was left waiting.
    if (!post(QLatin1String(kPathNetSet), obj, kNetSet))
        kvswitchlook::notice(kIdNotSent, false);
}

void kvRemoteSwitchSetting::SaveAdvanceConfig(QJsonObject obj)
{
    qDebug() << "SaveAdvanceConfig" << obj;
    if (!post(QLatin1String(kPathAdvancedSet), obj, kAdvancedSet))
        kvswitchlook::notice(kIdNotSent, false);
}

void kvRemoteSwitchSetting::setVisitTree(bool b)
{
    ui->m_pWidInformation->setEnabled(!b);
    ui->m_pWidSystem->setEnabled(!b);
}

void kvRemoteSwitchSetting::loginCurDevice()
{
    if (!m_device)
        return;
    connect(m_device, &DeviceIteminfo::loginSuccess, this, &kvRemoteSwitchSetting::loginStatusSuccess,
            Qt::UniqueConnection);
    if (loginRunner())
        loginRunner()(m_device);
    else
        m_device->ResetLoginCurDev(true, true, true);
}

void kvRemoteSwitchSetting::loginStatusSuccess() { ui->m_System->showStatus(QString()); }

void kvRemoteSwitchSetting::storeDevice()
{
    if (!m_device)
        return;
    if (deviceSaver())
        deviceSaver()(m_device);
    else
        saveDeviceRow(m_device);
}
