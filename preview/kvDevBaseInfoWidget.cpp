#include "kvDevBaseInfoWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvAppSettings.h"
#include "KvDialogRunner.h"
#include "KvPreviewCommon.h"
#include "Model_MsgHelper.h"
#include "QBarcode.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

namespace {
constexpr int kDevInfoMsgMs = 3000;
constexpr int kTextDevice = 107;
constexpr int kTextChannels = 2592;
constexpr int kTextRecords = 2596;
constexpr int kTextNetwork = 2589;
constexpr int kTextRefresh = 1231;
constexpr int kTextRefreshed = 209;
constexpr int kTextQrTitle = 589;
constexpr int kEntryWidth = 100;
constexpr int kEntryHeight = 50;
constexpr int kTableRowHeight = 60;
constexpr int kHeadingSpacing = 9;
constexpr int kSiteRowFirst = 17; // rows 18 and 19, counted from 0
constexpr int kSiteRowLast = 18;

// A label given as a string id, a literal, or both (literal first when
// `literalFirst`).
struct Label {
    const char *key;
    int id;
    const char *literal;
    bool literalFirst;
};

QString labelText(const Label &l)
{
    const QString id = l.id > 0 ? LoadStringFromID(l.id) : QString();
    const QString lit = QString::fromUtf8(l.literal ? l.literal : "");
    return l.literalFirst ? lit + id : id + lit;
}

const Label kDeviceRows[] = {
    {"device_id", 1319, " ID", false},          {"device_name", 480, nullptr, false},
    {"device_type", 695, nullptr, false},      {"wifi_version", 3238, nullptr, false},
    {"hardware_version", 1651, nullptr, false}, {"software_version", 1652, nullptr, false},
    {"ie_client_version", 2586, nullptr, false}, {"video_format", 2587, nullptr, false},
    {"hdd_volume", 2588, nullptr, false},      {"ip_address", 727, nullptr, false},
    {"ipv6_address", 2000, nullptr, false},    {"web", 708, "Http/Https/RTSP ", true},
    {"client", 40, nullptr, false},            {"mac_address", 710, nullptr, false},
    {"wireless_mac", 3239, nullptr, false},    {"network_state", 2589, nullptr, false},
    {"p2p_id", 0, "P2P ID", false},            {"site_number", 0, "Site NO.", false},
    {"service_url", 0, "Service URL", false},  {"serialNum", 0, "SN", false},
};

const Label kNetworkRows[] = {
    {"wan", 0, "WAN", false},                {"dhcp_wan", 0, "DHCP", false},
    {"ip_address_wan", 727, nullptr, false}, {"subnet_mask_wan", 729, nullptr, false},
    {"gateway_wan", 725, nullptr, false},    {"ipv6_address_wan", 2000, nullptr, false},
    {"ipv6_gateway_wan", 2002, nullptr, false}, {"mac_address_wan", 710, nullptr, false},
    {"lan", 0, "Lan", false},                {"lan1", 0, "Lan1", false},
    {"dhcp1", 0, "DHCP", false},             {"ip_address1", 727, nullptr, false},
    {"subnet_mask1", 729, nullptr, false},   {"gateway1", 725, nullptr, false},
    {"ipv6_address1", 2000, nullptr, false}, {"ipv6_gateway1", 2002, nullptr, false},
    {"mac_address1", 710, nullptr, false},   {"lan2", 0, "Lan2", false},
    {"dhcp2", 0, "DHCP", false},             {"ip_address2", 727, nullptr, false},
    {"subnet_mask2", 729, nullptr, false},   {"gateway2", 725, nullptr, false},
    {"ipv6_address2", 2000, nullptr, false}, {"ipv6_gateway2", 2002, nullptr, false},
    {"mac_address2", 710, nullptr, false},   {"dns1", 0, "DNS 1", false},
    {"dns2", 0, "DNS 2", false},             {"poe", 0, "POE", false},
    {"dhcp_poe", 0, "POE DHCP", false},      {"ip_address_poe", 727, "POE ", true},
    {"subnet_mask_poe", 729, "POE ", true},  {"pppoe", 0, "PPPoE", false},
    {"PPPoE", 0, "PPPoE", false},            {"port", 708, nullptr, false},
    {"web", 708, "Http/Https/RTSP ", true},  {"client", 40, nullptr, false},
    {"bandwidth", 1977, nullptr, false},     {"total_bandwidth", 2597, nullptr, false},
    {"used_bandwidth", 2598, nullptr, false},
};
const QStringList kHeadingKeys = {"wan", "lan", "lan1", "lan2", "poe", "pppoe", "port", "bandwidth"};

const QPair<const char *, int> kValueWords[] = {
    {"Online", 1688},    {"Offline", 1006},  {"Nonsupport", 2514}, {"Support", 3098},
    {"Enable", 75},      {"Disable", 70},    {"On", 2455},         {"Off", 2456},
    {"DualStream", 3099}, {"Connected", 1841}, {"Disconnected", 3107}, {"Inactive", 3108},
    {"Activate", 3300},
};

const QStringList kChannelFields = {"", "alias", "state", "mainstream", "substream", "mobile_stream",
                                    "motion_detection", "privacy_zone"};
const QStringList kRecordFields = {"", "record_state", "record_switch", "stream_type", "resolution", "fps", "bitrate"};

int keyNumber(QString key, const QString &prefix)
{
    bool ok = false;
    const int n = key.remove(prefix).toInt(&ok);
    return ok ? n : 0;
}

QFrame *rule(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setStyleSheet(QStringLiteral("QFrame{background: #8f8f8f;}"));
    return f;
}
} // namespace

// ---- one row --------------------------------------------------------------------------------

kvDevInfoItem::kvDevInfoItem(const QString &label, QWidget *parent, int indent, bool qrcode)
    : QWidget(parent), m_nIndent(indent)
{
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    if (indent > 0) {
        row->setSpacing(kHeadingSpacing);
        QFrame *lead = rule(this);
        lead->setFixedSize(indent, 1);
        m_pNameLabel = new QLabel(label, this);
        m_pNameLabel->setStyleSheet(QStringLiteral("QLabel{font-size: 13px;color: #8f8f8f;}"));
        QFrame *tail = rule(this);
        tail->setFixedHeight(1);
        tail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(lead);
        row->addWidget(m_pNameLabel);
        row->addWidget(tail);
        return;
    }
    m_pNameLabel = new QLabel(label, this);
    row->addWidget(m_pNameLabel, 1);
    if (qrcode) {
        m_pQrcodeBtn = new QPushButton(this);
        m_pQrcodeBtn->setObjectName(QStringLiteral("TableP2Pbtn"));
        m_pQrcodeBtn->setFixedHeight(height());
        m_pQrcodeBtn->hide();
        row->addWidget(m_pQrcodeBtn, 1, Qt::AlignLeft);
        QObject::connect(m_pQrcodeBtn, &QPushButton::clicked, this, [this] { showQrcode(); });
    } else {
        m_pValueLabel = new QLabel(this);
        m_pValueLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(m_pValueLabel, 1, Qt::AlignLeft);
    }
}

void kvDevInfoItem::SetTextValue(const QString &value)
{
    m_strValue = value;
    if (m_pValueLabel)
        m_pValueLabel->setText(value);
    // The QR code button carries the theme's picture only: a text would be
    // drawn over it.
    if (m_pQrcodeBtn)
        m_pQrcodeBtn->setVisible(!value.isEmpty());
}

void kvDevInfoItem::SetQrcodeString(const QString &code) { m_strQrcode = code; }

void kvDevInfoItem::showQrcode()
{
    if (m_strValue.isEmpty())
        return;
    m_strValue = m_strValue.left(kMaxP2pIdLength);
    auto *content = new Widget_QBarcode(nullptr);
    content->InitWindows(m_strValue, m_strQrcode);
    auto *dialog = new Dialog_Base(content, LoadStringFromID(kTextQrTitle), this, true, 0);
    kvwidgets::runDialog(dialog);
    delete dialog;
}

// ---- the panel ------------------------------------------------------------------------------

kvDevBaseInfoWidget::kvDevBaseInfoWidget(DeviceIteminfo *device, QWidget *parent) : kvpopupwidget(parent)
{
    SetWidth(kWidth);
    if (const KvAppSettings *settings = KvAppSettings::instance())
        m_siteInfo = settings->siteInfoEdition;
    Init();
    SetCurDevice(device);
    connect(m_pPageTabs, &QTabWidget::currentChanged, this, &kvDevBaseInfoWidget::GetCurrentPageInfo);
}

QTableWidget *kvDevBaseInfoWidget::makeTable(const QStringList &headers)
{
    auto *t = new QTableWidget(0, headers.size(), this);
    t->setHorizontalHeaderLabels(headers);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setFocusPolicy(Qt::NoFocus);
    t->setShowGrid(false);
    t->setAlternatingRowColors(true);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(kTableRowHeight);
    t->verticalHeader()->hide();
    t->setStyleSheet(QStringLiteral("QTableWidget{outline: 0px;}"));
    return t;
}

void kvDevBaseInfoWidget::Init()
{
    for (const auto &w : kValueWords)
        m_valueTextMap.insert(QLatin1String(w.first), LoadStringFromID(w.second));

    m_pDevList = new QListWidget(this);
    m_pDevList->setAlternatingRowColors(true);
    m_pDevList->setStyleSheet(kvpv::schemeListStyle());
    int index = 0;
    for (const Label &l : kDeviceRows) {
        const QString key = QLatin1String(l.key);
        m_devKeys << key;
        auto *item = new kvDevInfoItem(labelText(l), m_pDevList, 0, key == QLatin1String("p2p_id"));
        m_devItemMap.insert(key, item);
        auto *entry = new QListWidgetItem(m_pDevList);
        entry->setSizeHint(QSize(kEntryWidth, kEntryHeight));
        m_pDevList->setItemWidget(entry, item);
        if ((index == kSiteRowFirst || index == kSiteRowLast) && !m_siteInfo)
            entry->setHidden(true);
        ++index;
    }
    m_pPageTabs = new QTabWidget(this);
    m_pPageTabs->insertTab(0, m_pDevList, LoadStringFromID(kTextDevice));
    QStringList channelHeaders;
    for (int id : {751, 2590, 265, 130, 272, 2076, 2059, 2591})
        channelHeaders << LoadStringFromID(id);
    m_pChannelTable = makeTable(channelHeaders);
    m_pPageTabs->insertTab(1, m_pChannelTable, LoadStringFromID(kTextChannels));
    QStringList recordHeaders;
    for (int id : {751, 2593, 2594, 779, 1068, 0, 2595})
        recordHeaders << (id ? LoadStringFromID(id) : QStringLiteral("FPS"));
    m_pRecordTable = makeTable(recordHeaders);
    m_pPageTabs->insertTab(2, m_pRecordTable, LoadStringFromID(kTextRecords));
    m_pPageTabs->tabBar()->setObjectName(QStringLiteral("tabbar"));

    m_pNetList = new QListWidget(this);
    for (const Label &l : kNetworkRows) {
        const QString key = QLatin1String(l.key);
        m_netLabelMap.insert(key, labelText(l));
        const bool heading = kHeadingKeys.contains(key);
        auto *item = new kvDevInfoItem(labelText(l), m_pNetList, heading ? kvDevInfoItem::kHeadingIndent : 0, false);
        m_netItemMap.insert(key, item);
        auto *entry = new QListWidgetItem(m_pNetList);
        entry->setSizeHint(QSize(kEntryWidth, kEntryHeight));
        m_pNetList->setItemWidget(entry, item);
    }
    m_pNetList->setAlternatingRowColors(true);
    m_pNetList->setStyleSheet(kvpv::schemeListStyle());
    m_pPageTabs->insertTab(3, m_pNetList, LoadStringFromID(kTextNetwork));

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_pPageTabs, 0, 0);
    auto *bottom = new QHBoxLayout;
    m_pRefresh = new QPushButton(LoadStringFromID(kTextRefresh), this);
    m_pRefresh->setObjectName(QStringLiteral("tablebtn"));
    bottom->addWidget(m_pRefresh);
    bottom->addStretch(1);
    grid->addLayout(bottom, 1, 0);
    connect(m_pRefresh, &QPushButton::clicked, this, [this] {
        m_bRefreshClicked = true;
        GetCurrentPageInfo(m_pPageTabs->currentIndex());
    });
}

void kvDevBaseInfoWidget::SetCurDevice(DeviceIteminfo *device)
{
    for (kvDevInfoItem *item : m_devItemMap) {
        item->SetTextValue(QString());
        item->SetQrcodeString(QString());
    }
    m_pChannelTable->clearContents();
    m_pRecordTable->clearContents();
    if (m_pCurDevice)
        disconnect(m_pCurDevice, &DeviceIteminfo::SendHttpDevInfo, this, &kvDevBaseInfoWidget::RecvHttpDevInfo);
    m_pCurDevice = device;
    if (device)
        connect(device, &DeviceIteminfo::SendHttpDevInfo, this, &kvDevBaseInfoWidget::RecvHttpDevInfo,
                Qt::UniqueConnection);
    if (device && device->isIPCDevice()) {
        for (QWidget *page : QList<QWidget *>{m_pChannelTable, m_pRecordTable, m_pNetList}) {
            const int i = m_pPageTabs->indexOf(page);
            if (i >= 0)
                m_pPageTabs->removeTab(i);
        }
        m_pPageTabs->setCurrentIndex(0);
    } else if (m_pPageTabs->widget(3) != m_pNetList) {
        m_pPageTabs->insertTab(1, m_pChannelTable, LoadStringFromID(kTextChannels));
        m_pPageTabs->insertTab(2, m_pRecordTable, LoadStringFromID(kTextRecords));
        m_pPageTabs->insertTab(3, m_pNetList, LoadStringFromID(kTextNetwork));
    }
    GetCurrentPageInfo(m_pPageTabs->currentIndex());
}

void kvDevBaseInfoWidget::cleardevInfo()
{
    for (int i = 0; i < m_pDevList->count(); ++i)
        m_pDevList->item(i)->setHidden(true);
}

void kvDevBaseInfoWidget::clearNetInfo()
{
    for (int i = 0; i < m_pNetList->count(); ++i)
        m_pNetList->item(i)->setHidden(true);
}

void kvDevBaseInfoWidget::GetCurrentPageInfo(int pageindex)
{
    if (!m_pCurDevice)
        return;
    switch (pageindex) {
    case 0:
        cleardevInfo();
        m_pCurDevice->PostHttpApi(kBaseInfo);
        break;
    case 1:
        m_pCurDevice->PostHttpApi(kChannelInfo);
        break;
    case 2:
        m_pCurDevice->PostHttpApi(kRecordInfo);
        break;
    case 3:
        clearNetInfo();
        m_pCurDevice->PostHttpApi(kNetworkInfo);
        break;
    default:
        m_pCurDevice->PostHttpApi(kBaseInfo);
        break;
    }
}

void kvDevBaseInfoWidget::changeInfoByIndex() { GetCurrentPageInfo(m_pPageTabs->currentIndex()); }

QString kvDevBaseInfoWidget::valueText(const QString &value) const
{
    const QString text = m_valueTextMap.value(value);
    return text.isEmpty() ? value : text;
}

bool kvDevBaseInfoWidget::rowShown(kvDevInfoItem *item) const
{
    for (QListWidget *list : {m_pDevList, m_pNetList})
        for (int i = 0; i < list->count(); ++i)
            if (list->itemWidget(list->item(i)) == item)
                return !list->item(i)->isHidden();
    return false;
}

void kvDevBaseInfoWidget::setListRowShown(QListWidget *list, kvDevInfoItem *item, bool shown)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->itemWidget(list->item(i)) == item) {
            list->item(i)->setHidden(!shown);
            return;
        }
}

void kvDevBaseInfoWidget::InsertDevItem(kvDevInfoItem *item)
{
    const int index = m_devKeys.indexOf(m_devItemMap.key(item));
    if ((index == kSiteRowFirst || index == kSiteRowLast) && !m_siteInfo)
        return;
    setListRowShown(m_pDevList, item, true);
}

bool kvDevBaseInfoWidget::channelKeyBefore(const QString &a, const QString &b)
{
    const QString ip = QStringLiteral("IP_CH");
    const QString ch = QStringLiteral("CH");
    if (a.isEmpty() || b.isEmpty())
        return a < b;
    const bool aIp = a.contains(ip);
    const bool bIp = b.contains(ip);
    if (aIp && bIp)
        return keyNumber(a, ip) < keyNumber(b, ip);
    if (aIp != bIp)
        return bIp;
    if (a.contains(ch) && b.contains(ch))
        return keyNumber(a, ch) < keyNumber(b, ch);
    return a < b;
}

QString kvDevBaseInfoWidget::bandwidthText(const QString &key, const QString &value)
{
    if ((key != QLatin1String("total_bandwidth") && key != QLatin1String("used_bandwidth")) ||
        !value.contains(QLatin1String("Kbps")))
        return value;
    QString number = value;
    number.remove(QStringLiteral("Kbps"));
    bool ok = false;
    const int kbps = number.toInt(&ok);
    return QString::asprintf("%g", (ok ? kbps : 0) / 1024.0) + QStringLiteral("Mbps");
}

void kvDevBaseInfoWidget::InsertNetItem(const QString &key, bool, QString value, int)
{
    value = bandwidthText(key, value);
    kvDevInfoItem *item = m_netItemMap.value(key);
    if (!item)
        return;
    if (value == QLatin1String("disable"))
        value = QStringLiteral("Disable");
    if (value.contains(QLatin1Char(','))) {
        QStringList out;
        for (const QString &part : value.split(QLatin1Char(','))) {
            if (out.isEmpty() && part.isEmpty())
                continue; // leading empty parts go
            out << valueText(part);
        }
        value = out.join(QLatin1Char(','));
    } else {
        value = valueText(value);
    }
    item->SetTextValue(value);
    if (!value.isEmpty() || item->isHeading())
        setListRowShown(m_pNetList, item, true);
}

void kvDevBaseInfoWidget::fillTable(QTableWidget *table, const QStringList &fields, const QJsonObject &data)
{
    const QJsonObject channels = data.value(QStringLiteral("channel_info")).toObject();
    QList<QJsonObject> rows;
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        QJsonObject o = it.value().toObject();
        o.insert(QStringLiteral("keych"), it.key());
        rows << o;
    }
    std::sort(rows.begin(), rows.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return channelKeyBefore(a.value(QStringLiteral("keych")).toString(), b.value(QStringLiteral("keych")).toString());
    });
    table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < fields.size(); ++c) {
            const QString text = c == 0 ? rows[r].value(QStringLiteral("keych")).toString()
                                        : valueText(rows[r].value(fields[c]).toString());
            auto *cell = new QTableWidgetItem(text);
            cell->setTextAlignment(Qt::AlignCenter);
            table->setItem(r, c, cell);
        }
    }
}

void kvDevBaseInfoWidget::RecvHttpDevInfo(int index, QJsonObject obj, int Res)
{
    qDebug() << "RecvHttpDevInfo" << "index" << index << "res:" << Res << "obj:" << obj;
    if (obj.value(QStringLiteral("result")).toString() == QLatin1String("success") && m_bRefreshClicked)
        Msg()->setMsg(LoadStringFromID(kTextRefreshed), true, 0, false, kDevInfoMsgMs, true);
    m_bRefreshClicked = false;
    const QJsonObject data = obj.value(QStringLiteral("data")).toObject();
    switch (index) {
    case kBaseInfo:
        for (auto it = data.begin(); it != data.end(); ++it) {
            const QString value = it.value().toString();
            kvDevInfoItem *item = m_devItemMap.value(it.key());
            if (!item) {
                if (it.key() == QLatin1String("qrcode_str") && !value.isEmpty()) {
                    kvDevInfoItem *p2p = m_devItemMap.value(QStringLiteral("p2p_id"));
                    p2p->SetQrcodeString(value);
                    InsertDevItem(p2p);
                }
                continue;
            }
            if (value.isEmpty())
                continue;
            item->SetTextValue(valueText(value));
            InsertDevItem(item);
        }
        break;
    case kChannelInfo:
        fillTable(m_pChannelTable, kChannelFields, data);
        break;
    case kRecordInfo:
        fillTable(m_pRecordTable, kRecordFields, data);
        break;
    case kNetworkInfo:
        for (auto it = data.begin(); it != data.end(); ++it) {
            const QString k = it.key();
            InsertNetItem(k, false, it.value().isString() ? it.value().toString() : QString());
            const QJsonObject fields = it.value().toObject();
            for (auto f = fields.begin(); f != fields.end(); ++f) {
                const QString name = f.key();
                QString rowKey = name;
                if (k == QLatin1String("pppoe"))
                    rowKey = m_netLabelMap.value(QStringLiteral("pppoe"));
                else if (k == QLatin1String("lan2"))
                    rowKey = name == QLatin1String("lan2") ? name : name + QLatin1Char('2');
                else if (k == QLatin1String("lan1") || k == QLatin1String("lan"))
                    rowKey = name == QLatin1String("lan1") ? name : name + QLatin1Char('1');
                else if (k == QLatin1String("poe"))
                    rowKey = name + QStringLiteral("_poe");
                else if (k == QLatin1String("wan"))
                    rowKey = name + QStringLiteral("_wan");
                InsertNetItem(rowKey, false, f.value().toString());
            }
        }
        break;
    default:
        break;
    }
}

void kvDevBaseInfoWidget::closeEvent(QCloseEvent *event)
{
    emit pagehide();
    kvpopupwidget::closeEvent(event);
}
