#include "Widget_Device_Health.h"

#include "CXmlLanguage.h"
#include "KvDeviceHealthModel.h"
#include "Model_MsgHelper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableView>

namespace {
constexpr int kHealthWidth = 471;
constexpr int kHealthHeight = 314;
constexpr int kButtonWidth = 70;
constexpr int kButtonHeight = 25;
constexpr int kTextRefresh = 1231;
constexpr int kTextRefreshed = 209;
constexpr int kHealthMessageMs = 3000;
} // namespace

Widget_Device_Health::Widget_Device_Health(QWidget *parent, KvDeviceHealthModel *model) : QWidget(parent)
{
    setObjectName(QStringLiteral("Widget_Device_Health"));
    resize(kHealthWidth, kHealthHeight);
    auto *grid = new QGridLayout(this);
    auto *row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnRfresh = new QPushButton(LoadStringFromID(kTextRefresh), this);
    m_btnRfresh->setObjectName(QStringLiteral("tablebtn"));
    m_btnRfresh->setFixedSize(kButtonWidth, kButtonHeight);
    row->addWidget(m_btnRfresh);
    grid->addLayout(row, 0, 0);
    m_tableView = new QTableView(this);
    m_tableView->setObjectName(QStringLiteral("m_tableView"));
    grid->addWidget(m_tableView, 1, 0);

    m_model = model ? model : new KvDeviceHealthModel(this);
    if (!m_model->parent())
        m_model->setParent(this);
    m_tableView->setModel(m_model);
    m_tableView->verticalHeader()->hide();
    m_tableView->setMouseTracking(true);
    m_tableView->horizontalHeader()->setMouseTracking(true);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->setShowGrid(false);
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    // The number column is narrower than a header's usual minimum.
    m_tableView->horizontalHeader()->setMinimumSectionSize(kNumberWidth);

    m_refreshTimer.setInterval(kRefreshMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, &Widget_Device_Health::refreshDone);
    connect(m_btnRfresh, &QPushButton::clicked, this, &Widget_Device_Health::onRefreshClicked);
}

Widget_Device_Health::~Widget_Device_Health() { m_refreshTimer.stop(); }

void Widget_Device_Health::onRefreshClicked()
{
    // The button stays disabled until the rows are rebuilt.
    m_btnRfresh->setEnabled(false);
    if (!m_refreshTimer.isActive())
        m_refreshTimer.start();
    m_model->refresh();
}

void Widget_Device_Health::refreshDone()
{
    m_btnRfresh->setEnabled(true);
    m_refreshTimer.stop();
    m_model->clearAll();
    m_model->updateDevice();
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(kTextRefreshed), true, 0, false, kHealthMessageMs, true);
}

QList<int> Widget_Device_Health::columnWidths(int tableWidth, int columns)
{
    QList<int> widths;
    // Below three columns there is nothing to share.
    const int shared = columns > 2 ? (tableWidth - kNumberWidth - kStateWidth) / (columns - 2) : 0;
    for (int c = 0; c < columns; ++c)
        widths << (c == 0 ? kNumberWidth : c == 2 ? kStateWidth : shared);
    return widths;
}

void Widget_Device_Health::resizeEvent(QResizeEvent *)
{
    const QList<int> widths = columnWidths(m_tableView->width(), m_model->columnCount());
    for (int c = 0; c < widths.size(); ++c)
        m_tableView->setColumnWidth(c, widths.at(c));
}
