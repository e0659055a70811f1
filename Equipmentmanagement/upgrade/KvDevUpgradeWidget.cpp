#include "KvDevUpgradeWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvDevUpgradeDelegate.h"
#include "KvDevUpgradeModel.h"
#include "KvEquipmentHeadView.h"
#include "KvFileDialog.h"
#include "KvSubDevInfo.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegExp>
#include <QSpacerItem>
#include <QTableView>
#include <QTimer>

namespace {
constexpr int kPageWidth = 1400;
constexpr int kPageHeight = 600;
constexpr int kMessageMs = 3000;
constexpr int kReadChunk = 1024;
constexpr int kSwitchHttpOk = 200;
constexpr int kDefaultWebPort = 80;
const int kColumnWidths[] = {20, 30, 200, 110, 100, 250, 100};
// Texts.
constexpr int kTextPathLabel = 1858;
constexpr int kTextOpen = 1857;
constexpr int kTextUser = 728;
constexpr int kTextPassword = 174;
constexpr int kTextRefresh = 1231;
constexpr int kTextUpgrade = 1661;
constexpr int kTextHint = 1856;
constexpr int kTextVersionsRead = 209;
constexpr int kTextNoFile = 1665;
constexpr int kTextNoneTicked = 1847;
constexpr int kTextNoPath = 1833;
constexpr int kTextNoUser = 576;
constexpr int kTextNoPassword = 1671;
const char kPortsPath[] = "/API/switch/portConfig/status/Get";
const char kVersionsPath[] = "/API/switch/broadcast/Get";

KvDevUpgradeWidget::PortListSource &portSource()
{
    static KvDevUpgradeWidget::PortListSource s;
    return s;
}
KvDevUpgradeWidget::SubDevFactory &subDevFactory()
{
    static KvDevUpgradeWidget::SubDevFactory f;
    return f;
}

// Port devices of these type numbers are not upgraded from here (7: no type).
bool skippedType(int type) { return type == 1 || type == 6 || type == 7; }

QPushButton *tableButton(int text, QWidget *parent)
{
    auto *b = new QPushButton(LoadStringFromID(text), parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    return b;
}
} // namespace

void KvDevUpgradeWidget::setPortListSource(PortListSource source) { portSource() = std::move(source); }
void KvDevUpgradeWidget::setSubDevFactory(SubDevFactory factory) { subDevFactory() = std::move(factory); }

KvDevUpgradeWidget::KvDevUpgradeWidget(DeviceIteminfo *device, QWidget *parent)
    : Widget_DialogBase(parent), m_device(device)
{
    m_model = new KvDevUpgradeModel(this);
    m_header = new KvEquipmentHeadView(0, Qt::Horizontal, this);
    m_delegate = new KvDevUpgradeDelegate(this);
    m_refreshGuard = new QTimer(this);
    m_refreshGuard->setSingleShot(true);
    m_refreshGuard->setInterval(kRefreshGuardMs);
    setupUi();
    if (m_device)
        connect(m_device, &DeviceIteminfo::sendSwitchStatusInfo, this, &KvDevUpgradeWidget::AnalyseSubDevInfo);
    connect(m_header, &KvEquipmentHeadView::checkStateChange, m_model, &KvDevUpgradeModel::onCheckStateChange);
    connect(m_model, &KvDevUpgradeModel::checkStateToHeaderView, m_header,
            &KvEquipmentHeadView::onCheckStateChangeToTable);
    connect(m_btnUpgrade, &QPushButton::clicked, this, &KvDevUpgradeWidget::UpgradeSelSubDev);
    connect(m_btnRefresh, &QPushButton::clicked, this, &KvDevUpgradeWidget::RefreshDevVersion);
    connect(m_btnOpen, &QPushButton::clicked, this, &KvDevUpgradeWidget::SetUpgradPath);
    connect(m_refreshGuard, &QTimer::timeout, this, [this] { m_btnRefresh->setEnabled(true); });
    getAllPortDevList();
}

KvDevUpgradeWidget::~KvDevUpgradeWidget() = default;

void KvDevUpgradeWidget::setupUi()
{
    setObjectName(QStringLiteral("KvDevUpgradeWidget"));
    resize(kPageWidth, kPageHeight);
    setMinimumSize(kPageWidth, kPageHeight);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    auto *label = new QLabel(LoadStringFromID(kTextPathLabel), this);
    label->setObjectName(QStringLiteral("label"));
    m_LineUpgradePath = new kvBaseLineEdit(this);
    m_LineUpgradePath->setObjectName(QStringLiteral("m_LineUpgradePath"));
    m_LineUpgradePath->setReadOnly(true);
    m_LineUpgradePath->setMinimumSize(600, 35);
    m_btnOpen = tableButton(kTextOpen, this);
    auto *labName = new QLabel(LoadStringFromID(kTextUser), this);
    labName->setObjectName(QStringLiteral("lab_Name"));
    lineEdit_User = new kvBaseLineEdit(this);
    lineEdit_User->setObjectName(QStringLiteral("lineEdit_User"));
    lineEdit_User->setMinimumHeight(35);
    auto *labPassword = new QLabel(LoadStringFromID(kTextPassword), this);
    labPassword->setObjectName(QStringLiteral("lab_Password"));
    lineEdit_Password = new kvBaseLineEdit(this);
    lineEdit_Password->setObjectName(QStringLiteral("lineEdit_Password"));
    lineEdit_Password->setMinimumHeight(35);
    lineEdit_Password->setEchoMode(QLineEdit::Password);
    m_btnRefresh = tableButton(kTextRefresh, this);
    m_btnUpgrade = tableButton(kTextUpgrade, this);
    row->addWidget(label);
    row->addWidget(m_LineUpgradePath);
    row->addWidget(m_btnOpen);
    row->addWidget(labName);
    row->addWidget(lineEdit_User);
    row->addWidget(labPassword);
    row->addWidget(lineEdit_Password);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_btnRefresh);
    row->addWidget(m_btnUpgrade);
    grid->addLayout(row, 0, 0);

    m_tableview = new QTableView(this);
    m_tableview->setObjectName(QStringLiteral("m_tableview"));
    m_tableview->setModel(m_model);
    m_tableview->setItemDelegate(m_delegate);
    m_tableview->verticalHeader()->hide();
    m_tableview->setMouseTracking(true);
    m_tableview->setFocusPolicy(Qt::NoFocus);
    m_tableview->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableview->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableview->setAlternatingRowColors(true);
    m_tableview->setShowGrid(false);
    m_tableview->setHorizontalHeader(m_header);
    m_header->setStretchLastSection(true);
    for (int c = 0; c < int(sizeof(kColumnWidths) / sizeof(kColumnWidths[0])); ++c)
        m_tableview->setColumnWidth(c, kColumnWidths[c]);
    grid->addWidget(m_tableview, 1, 0);
    label_2 = new QLabel(LoadStringFromID(kTextHint), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    grid->addWidget(label_2, 2, 0);
}

void KvDevUpgradeWidget::warn(int text)
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(text), false, 0, false, kMessageMs, true);
}

void KvDevUpgradeWidget::getAllPortDevList()
{
    if (m_device && m_device->m_httpObj)
        m_device->m_httpObj->postAPI(QString::fromLatin1(kPortsPath), QJsonObject(), kTypePorts, kRequestTimeoutSec,
                                     -1);
}

void KvDevUpgradeWidget::RefreshDevVersion()
{
    if (!m_device || !m_device->m_httpObj)
        return;
    m_device->m_httpObj->postAPI(QString::fromLatin1(kVersionsPath),
                                 QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}}, kTypeVersions,
                                 kRequestTimeoutSec, -1);
    m_btnRefresh->setEnabled(false);
    m_refreshGuard->start();
}

void KvDevUpgradeWidget::AnalyseSubDevInfo(int type, QJsonObject reply, int status)
{
    Q_UNUSED(status);
    if (type == kTypeVersions) {
        m_refreshGuard->stop();
        m_btnRefresh->setEnabled(true);
    }
    const QJsonValue httpStatus = reply.value(QStringLiteral("htt_status"));
    if (httpStatus.isNull() || httpStatus.isUndefined() || httpStatus.toInt() != kSwitchHttpOk)
        return;
    if (type == kTypeVersions) {
        m_model->UpdateVersion(reply);
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(LoadStringFromID(kTextVersionsRead), true, 0, false, kMessageMs, true);
        return;
    }
    if (type != kTypePorts)
        return;
    QMap<int, KvPortRecord> ports;
    if (portSource())
        ports = portSource()(m_device ? m_device->m_macAddr : QString(), m_device ? int(m_device->m_channelNum) : 0);
    QList<KvSubDevInfo *> rows;
    const QJsonArray portInfo =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("port_info")).toArray();
    for (const QJsonValue &v : portInfo) {
        const int index = v.toObject().value(QStringLiteral("index")).toInt();
        const auto found = ports.constFind(index);
        if (found == ports.constEnd())
            continue;
        const KvPortRecord &rec = found.value();
        if (skippedType(rec.devType))
            continue;
        KvSubDevInfo *sub = subDevFactory() ? subDevFactory()() : new KvSubDevInfo;
        const int port = rec.port == 0 ? kDefaultWebPort : rec.port;
        sub->m_name = rec.name;
        sub->m_ip = getRealIp(rec.ip);
        sub->m_port = port;
        sub->m_webPort = port;
        sub->m_activeState = rec.activeState;
        sub->m_devType = quint64(rec.devType);
        sub->m_version = rec.version;
        sub->m_mac = rec.mac;
        sub->m_portIndex = index;
        sub->sendcgi();
        connect(sub, &KvSubDevInfo::sendUpdateModel, m_model, &KvDevUpgradeModel::updateUpgradeModel,
                Qt::UniqueConnection);
        rows << sub;
    }
    m_model->SetSubDevList(rows);
    RefreshDevVersion();
}

QString KvDevUpgradeWidget::getRealIp(const QString &text)
{
    static const QRegExp dotted(QStringLiteral(
        "\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b"));
    if (!dotted.exactMatch(text))
        return text;
    QStringList parts;
    for (const QString &p : text.split(QLatin1Char('.')))
        parts << QString::number(p.toInt());
    const QString out = parts.join(QLatin1Char('.'));
    return out.isEmpty() ? text : out;
}

void KvDevUpgradeWidget::SetUpgradPath()
{
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::ExistingFiles;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.m_strFilter = QStringLiteral("*.sw *.bin *.img");
    dialog.showDialog();
    const QString path = dialog.m_fileList.value(0);
    if (path.isEmpty()) {
        warn(kTextNoFile);
        return;
    }
    Model_ServiceLocator::s_bcurPath = QFileInfo(path).absolutePath();
    m_LineUpgradePath->setText(path);
}

void KvDevUpgradeWidget::readUpgradeFile(const QString &path)
{
    m_fileName = path.split(QLatin1Char('/')).last();
    m_fileSize = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // No bytes of an earlier file are sent under this file's name.
        m_fileData.clear();
        return;
    }
    m_fileData.clear();
    m_fileSize = file.size();
    m_fileData.reserve(int(m_fileSize));
    while (m_fileData.size() < m_fileSize) {
        const QByteArray chunk = file.read(qMin<qint64>(kReadChunk, m_fileSize - m_fileData.size()));
        if (chunk.isEmpty())
            break; // read error: what was read stays short of the size
        m_fileData += chunk;
    }
    if (m_fileData.size() != m_fileSize)
        m_fileData.clear();
}

void KvDevUpgradeWidget::UpgradeSelSubDev()
{
    const QList<KvSubDevInfo *> selected = m_model->getSelSubDev();
    if (selected.isEmpty())
        return warn(kTextNoneTicked);
    const QString path = m_LineUpgradePath->text();
    if (path.isEmpty())
        return warn(kTextNoPath);
    const QString user = lineEdit_User->text();
    if (user.isEmpty())
        return warn(kTextNoUser);
    const QString password = lineEdit_Password->text();
    if (password.isEmpty())
        return warn(kTextNoPassword);
    readUpgradeFile(path);
    if (m_fileData.isEmpty())
        return warn(kTextNoPath);
    for (KvSubDevInfo *sub : selected)
        sub->SetUpgradeInfo(user, password, path, m_fileName, m_fileData, m_fileSize);
}
