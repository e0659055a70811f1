#include "kvEventHandling.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentHeadView.h"
#include "Model_ServiceLocator.h"
#include "kvEventHandlingModel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

namespace {
constexpr int kFitDelayMs = 250;
constexpr int kPaintCoolDownMs = 100;
} // namespace

kvEventHandling::kvEventHandling(DeviceIteminfo *device, const QString &name, QWidget *parent)
    : Widget_DialogBase(parent), m_pDevice(device), m_strName(name)
{
    setObjectName(QStringLiteral("kvEventHandling"));
    setWindowTitle(tr("Form"));
    resize(800, 618);
    setMinimumSize(800, 600);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pBtnClear = new QPushButton(this);
    m_pBtnClear->setObjectName(QStringLiteral("m_pBtnClear"));
    m_pBtnClear->setMinimumSize(80, 25);
    row->addWidget(m_pBtnClear);
    grid->addLayout(row, 0, 0);
    m_pTableViewEvent = new QTableView(this);
    m_pTableViewEvent->setObjectName(QStringLiteral("m_pTableViewEvent"));
    grid->addWidget(m_pTableViewEvent, 1, 0);

    Init();
    if (m_pModel) {
        connect(m_pModel, &kvEventHandlingModel::checkstatetoheadview, m_pHeadView,
                &KvEquipmentHeadView::onCheckStateChangeToTable);
        connect(m_pHeadView, &KvEquipmentHeadView::checkStateChange, m_pModel, &kvEventHandlingModel::oncheckstatechange);
        connect(m_pBtnClear, &QPushButton::clicked, m_pModel, &kvEventHandlingModel::clearSelectData);
    }
}

kvEventHandling::~kvEventHandling() = default;

void kvEventHandling::fitColumns()
{
    // The check box column is 20 pixels, the number 20 and the texts 170.
    // An event's time is as long in every row, and 170 pixels cut it in the
    // client's font: a column narrower than its entries would show them cut
    // in every row, none could be read, so it widens to them. Titles keep
    // the given widths.
    m_pTableViewEvent->setColumnWidth(0, 20);
    for (int column = 1; column < m_pHeadView->count(); ++column) {
        const int wanted = column == 1 ? 20 : 170;
        const int needed = static_cast<QAbstractItemView *>(m_pTableViewEvent)->sizeHintForColumn(column);
        m_pTableViewEvent->setColumnWidth(column, qMax(wanted, needed));
    }
}

void kvEventHandling::Init()
{
    m_pBtnClear->setText(LoadStringFromID(969));
    m_pBtnClear->setObjectName(QStringLiteral("tablebtn"));
    m_pHeadView = new KvEquipmentHeadView(0, Qt::Horizontal, this);
    m_pTableViewEvent->setHorizontalHeader(m_pHeadView);
    m_pHeadView->setStretchLastSection(true);
    m_pModel = Model_ServiceLocator::getEventModel();
    m_pTableViewEvent->setModel(m_pModel);
    m_pTableViewEvent->verticalHeader()->hide();
    m_pHeadView->setMouseTracking(true);
    m_pTableViewEvent->setMouseTracking(true);
    m_pTableViewEvent->setFocusPolicy(Qt::NoFocus);
    m_pTableViewEvent->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableViewEvent->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableViewEvent->setAlternatingRowColors(true);
    m_pTableViewEvent->setShowGrid(false);
    m_pHeadView->setMinimumSectionSize(20); // the style's minimum would widen the check box column
    // Rows come in storms: the columns follow them a little later, at most
    // a few times a second, not at every report.
    m_fitTimer = new QTimer(this);
    m_fitTimer->setSingleShot(true);
    m_fitTimer->setInterval(kFitDelayMs);
    connect(m_fitTimer, &QTimer::timeout, this, &kvEventHandling::fitColumns);
    // A storm resets the table many times a second; the first change shows
    // at once, later ones together once the cool-down has passed.
    m_paintTimer = new QTimer(this);
    m_paintTimer->setSingleShot(true);
    m_paintTimer->setInterval(kPaintCoolDownMs);
    connect(m_paintTimer, &QTimer::timeout, this, [this] {
        if (m_pTableViewEvent->viewport()->updatesEnabled())
            return;
        m_pTableViewEvent->viewport()->setUpdatesEnabled(true);
        m_pTableViewEvent->viewport()->update();
        m_paintTimer->start();
    });
    if (m_pModel) {
        connect(m_pModel, &QAbstractItemModel::modelReset, this, [this] {
            if (!m_fitTimer->isActive())
                m_fitTimer->start();
            if (m_paintTimer->isActive())
                m_pTableViewEvent->viewport()->setUpdatesEnabled(false);
            else
                m_paintTimer->start();
        });
        m_pModel->setCurShowDevice({}, m_pDevice);
    }
    fitColumns();
}
