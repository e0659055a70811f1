/*
 * Fills the information page from two separate replies: setDeviceBasInfo writes the device values
 * into labels, and setPortInfo rebuilds the port table. The constructor builds the widgets first,
 * then sets their texts, then configures the table, and each step relies on the widgets made
 * before it. getSaveInfo reads the values back from the widgets, including hidden ones, so those
 * widgets are the working state of the page.
 */
#include "kvRemoteSwitchSettingInfo.h"

#include "CXmlLanguage.h"
#include "kvBaseLineEdit.h"
#include "kvSwitchPageLook.h"
#include "kvSwitchPortTables.h"

#include <QDebug>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <iterator>

using namespace kvswitchports;

namespace {
constexpr int kInfoFormWidth = 910;
constexpr int kInfoFormHeight = 665;
const QSize kInfoTitleMin(140, 25);
const QSize kInfoCaptionMin(150, 40);
const QSize kInfoValueMin(300, 23);
const QSize kInfoNameMin(300, 35);
constexpr int kInfoSpacerWidth = 378;
constexpr int kInfoSpacerHeight = 20;
// Widths of the first three columns; the fourth has none because the last section stretches.
constexpr int kInfoColumnWidths[] = {60, 100, 100};
constexpr int kIdInfoBasicTitle = 1979;
constexpr int kIdInfoPortTitle = 1849;
constexpr int kIdInfoModel = 1918;
constexpr int kIdInfoPortNum = 1980;
constexpr int kIdInfoSerial = 1981;
constexpr int kIdInfoVersion = 832;
constexpr int kIdInfoMac = 710;
constexpr int kIdInfoName = 480;
constexpr int kIdInfoPortTypeCopper = 3109;
constexpr int kIdInfoPortTypeFibre = 3110;
constexpr int kPortTypeFibre = 2;

// Makes a centred table cell. The caller hands it to setItem, after which the table owns it.
QTableWidgetItem *infoCell(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}
} // namespace

kvRemoteSwitchSettingInfo::kvRemoteSwitchSettingInfo(QWidget *parent)
    : QWidget(parent)
{
    // buildForm creates every widget that init and the table setup below use, so it must come
    // first.
    buildForm();
    init();
    tableWidget->setColumnCount(4);
    tableWidget->setHorizontalHeaderLabels(texts({106, 1924, 1977, 1978}));
    setColumnWidths();
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    tableWidget->verticalHeader()->setVisible(false);
    tableWidget->setShowGrid(false);
    tableWidget->setFocusPolicy(Qt::NoFocus);
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setAlternatingRowColors(true);
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvRemoteSwitchSettingInfo::SaveDevInfoSig);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, [this] {
        // Raised before the signal so that a reply handled during the emit already sees it.
        refreshPending = true;
        emit refreshDeviceInfo();
    });
    // Hidden, not removed: setDeviceBasInfo still fills the name field and getSaveInfo still reads
    // it.
    m_pLabNameN->hide();
    m_pLineName->hide();
    m_pBtnSave->hide();
}

kvRemoteSwitchSettingInfo::~kvRemoteSwitchSettingInfo() = default;

void kvRemoteSwitchSettingInfo::buildForm()
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingInfo"));
    resize(kInfoFormWidth, kInfoFormHeight);
    setWindowTitle(QStringLiteral("Form"));
    auto *gridLayout_2 = new QGridLayout(this);
    auto *verticalLayout = new QVBoxLayout;
    auto *titleRow = new QHBoxLayout;
    label = namedChild<QLabel>(this, "label", kInfoTitleMin);
    QFrame *line = kvswitchlook::dividerLine(this, "line");
    QFont big = line->font();
    big.setPointSize(13);
    line->setFont(big);
    titleRow->addWidget(label);
    titleRow->addWidget(line, 1);
    verticalLayout->addLayout(titleRow);
    auto *horizontalLayout_4 = new QHBoxLayout;
    auto *gridLayout = new QGridLayout;
    // Takes the caption pointer by reference, so the call itself sets the member. The value widget
    // is created in the argument list and is therefore assigned before the lambda runs.
    auto row = [&](int r, QLabel *&caption, const char *captionName, QWidget *value) {
        caption = namedChild<QLabel>(this, captionName, kInfoCaptionMin);
        gridLayout->addWidget(caption, r, 0);
        gridLayout->addWidget(value, r, 1);
    };
    row(1, m_pLabModelN, "m_pLabModelN", m_pLabModel = namedChild<QLabel>(this, "m_pLabModel", kInfoValueMin));
    row(2, m_pLabPortNumN, "m_pLabPortNumN", m_pLabPortNum = namedChild<QLabel>(this, "m_pLabPortNum", kInfoValueMin));
    row(3, m_pLabSerNumN, "m_pLabSerNumN", m_pLabSerNum = namedChild<QLabel>(this, "m_pLabSerNum", kInfoValueMin));
    row(4, m_pLabVersionN, "m_pLabVersionN", m_pLabVersion = namedChild<QLabel>(this, "m_pLabVersion", kInfoValueMin));
    row(5, m_pLabMacN, "m_pLabMacN", m_pLabMac = namedChild<QLabel>(this, "m_pLabMac", kInfoValueMin));
    row(6, m_pLabNameN, "m_pLabNameN", m_pLineName = namedChild<kvBaseLineEdit>(this, "m_pLineName", kInfoNameMin));
    horizontalLayout_4->addLayout(gridLayout);
    horizontalLayout_4->addSpacerItem(
        new QSpacerItem(kInfoSpacerWidth, kInfoSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout->addLayout(horizontalLayout_4);
    gridLayout_2->addLayout(verticalLayout, 0, 0);

    auto *verticalLayout_2 = new QVBoxLayout;
    auto *portTitle = new QHBoxLayout;
    label_2 = namedChild<QLabel>(this, "label_2", kInfoTitleMin);
    portTitle->addWidget(label_2);
    portTitle->addWidget(kvswitchlook::dividerLine(this, "line_2"), 1);
    verticalLayout_2->addLayout(portTitle);
    tableWidget = namedChild<QTableWidget>(this, "tableWidget");
    verticalLayout_2->addWidget(tableWidget);
    gridLayout_2->addLayout(verticalLayout_2, 1, 0);

    auto *horizontalLayout = new QHBoxLayout;
    m_pBtnSave = namedChild<QPushButton>(this, "m_pBtnSave");
    m_pBtnRefresh = namedChild<QPushButton>(this, "m_pBtnRefresh");
    m_pLabInfo = namedChild<QLabel>(this, "m_pLabInfo");
    horizontalLayout->addWidget(m_pBtnSave);
    horizontalLayout->addWidget(m_pBtnRefresh);
    horizontalLayout->addWidget(m_pLabInfo);
    horizontalLayout->addStretch(1);
    gridLayout_2->addLayout(horizontalLayout, 2, 0);
}

void kvRemoteSwitchSettingInfo::init()
{
    label->setText(LoadStringFromID(kIdInfoBasicTitle));
    label_2->setText(LoadStringFromID(kIdInfoPortTitle));
    m_pLabModelN->setText(LoadStringFromID(kIdInfoModel));
    m_pLabPortNumN->setText(LoadStringFromID(kIdInfoPortNum));
    m_pLabSerNumN->setText(LoadStringFromID(kIdInfoSerial));
    m_pLabVersionN->setText(LoadStringFromID(kIdInfoVersion));
    m_pLabMacN->setText(LoadStringFromID(kIdInfoMac));
    m_pLabNameN->setText(LoadStringFromID(kIdInfoName));
    setupPageButtons(m_pBtnSave, m_pBtnRefresh);
    // The serial row is hidden but must keep existing, since its label carries device_id from the
    // reply to getSaveInfo.
    m_pLabSerNumN->hide();
    m_pLabSerNum->hide();
}

void kvRemoteSwitchSettingInfo::setColumnWidths()
{
    for (int c = 0; c < int(std::size(kInfoColumnWidths)); ++c)
        tableWidget->setColumnWidth(c, kInfoColumnWidths[c]);
}

// Copies the reply's data object into the members and then into the widgets. If data or one of its
// fields is absent, the text becomes empty and the numbers become 0, so old values do not linger.
void kvRemoteSwitchSettingInfo::setDeviceBasInfo(QJsonObject reply)
{
    showRefreshNotice(refreshPending);
    qDebug() << "setDeviceBasInfo" << "deviceBasInfo:" << reply;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    deviceName = data.value(QStringLiteral("device_name")).toString();
    deviceId = data.value(QStringLiteral("device_id")).toInt();
    deviceType = data.value(QStringLiteral("device_type")).toString();
    firmwareVersion = data.value(QStringLiteral("firmware_version")).toString();
    portCount = data.value(QStringLiteral("port_num")).toInt();
    mac = data.value(QStringLiteral("mac")).toString();
    m_pLineName->setText(deviceName);
    m_pLabModel->setText(deviceType);
    m_pLabPortNum->setText(QString::number(portCount));
    m_pLabSerNum->setText(QString::number(deviceId));
    m_pLabVersion->setText(firmwareVersion);
    m_pLabMac->setText(mac);
}

// Rebuilds the table from a port reply. Setting the row count first drops surplus rows from an
// earlier, longer list, and setItem deletes the cell it replaces; an empty list leaves no rows.
void kvRemoteSwitchSettingInfo::setPortInfo(QJsonObject reply)
{
    setColumnWidths();
    qDebug() << "setPortInfo" << "PortInfo:" << reply;
    const QJsonArray ports = replyPorts(reply);
    tableWidget->setRowCount(ports.size());
    for (int i = 0; i < ports.size(); ++i) {
        const QJsonObject port = ports.at(i).toObject();
        const int type = port.value(QStringLiteral("port_type")).toInt();
        QString typeText;
        // Types 0 and 1 share one text and 2 has its own; any other number leaves the cell blank.
        // A port without port_type reads as 0 and so gets the shared text.
        if (type == 0 || type == 1)
            typeText = LoadStringFromID(kIdInfoPortTypeCopper);
        else if (type == kPortTypeFibre)
            typeText = LoadStringFromID(kIdInfoPortTypeFibre);
        tableWidget->setItem(i, 0, infoCell(QString::number(port.value(QStringLiteral("index")).toInt())));
        tableWidget->setItem(i, 1, infoCell(port.value(QStringLiteral("port_name")).toString()));
        // The bandwidth number is shown with an M, so 1000 becomes 1000M.
        tableWidget->setItem(i, 2,
                             infoCell(QStringLiteral("%1M").arg(port.value(QStringLiteral("bandwidth")).toInt())));
        tableWidget->setItem(i, 3, infoCell(typeText));
    }
}

// Wraps the widget texts in a data object with the field names that setDeviceBasInfo reads. The
// port count and device id return from text to number, and before the first reply their empty
// labels give 0.
QJsonObject kvRemoteSwitchSettingInfo::getSaveInfo() const
{
    QJsonObject data;
    data.insert(QStringLiteral("device_name"), m_pLineName->text());
    data.insert(QStringLiteral("device_type"), m_pLabModel->text());
    data.insert(QStringLiteral("port_num"), m_pLabPortNum->text().toInt());
    data.insert(QStringLiteral("device_id"), m_pLabSerNum->text().toInt());
    data.insert(QStringLiteral("firmware_version"), m_pLabVersion->text());
    data.insert(QStringLiteral("mac"), m_pLabMac->text());
    return QJsonObject{{QStringLiteral("data"), data}};
}
