#include "kvRemoteSwitchSettingPortMirroring.h"

#include "CXmlLanguage.h"
#include "KvAlarmConfigBtn.h"
#include "KvPortSwControlHeaderView.h"
#include "KvXPComboBox.h"
#include "kvSwitchPortTables.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTableView>

#include <iterator>

using namespace kvswitchports;

namespace {
constexpr int kMirrorFormWidth = 593;
constexpr int kMirrorFormHeight = 516;
constexpr int kMirrorLabelMinWidth = 80;
constexpr int kMirrorLabelMinHeight = 23;
constexpr int kMirrorComboMinHeight = 35;
constexpr int kMirrorSpacerWidth = 40;
constexpr int kMirrorSpacerHeight = 18;
constexpr int kIdMirrorTitle = 2438;
constexpr int kIdMirrorDestination = 2440;
constexpr int kIdMirrorDirection = 2441;
// The three directions in their order; their "mirror_mode" is position + 1.
constexpr int kIdDirections[] = {2442, 2443, 2444};

QLabel *mirrorLabel(QWidget *page, const char *name)
{
    return namedChild<QLabel>(page, name, QSize(kMirrorLabelMinWidth, kMirrorLabelMinHeight));
}

KvXPComboBox *mirrorCombo(QWidget *page, const char *name)
{
    return namedChild<KvXPComboBox>(page, name, QSize(0, kMirrorComboMinHeight));
}
} // namespace

kvRemoteSwitchSettingPortMirroring::kvRemoteSwitchSettingPortMirroring(QWidget *parent)
    : kvSwitchOnOffPortPage(KvPortSwControlHeaderView::kMirroring, kvPOEorLongDistanceConfigModel::kMirroring,
                            QStringLiteral("mirror_port_switch"), parent)
{
    buildForm();
    Init();
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvRemoteSwitchSettingPortMirroring::SavePortMirroringInfo);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, [this]() {
        refreshPending = true;
        emit refreshPortMirroring();
    });
    connect(m_pWidMirroring, &KvAlarmConfigBtn::statusChange, this,
            &kvRemoteSwitchSettingPortMirroring::MirroringstatusChange);
    connect(m_pComPortMirroring, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &kvRemoteSwitchSettingPortMirroring::setChangeTable);
}

kvRemoteSwitchSettingPortMirroring::~kvRemoteSwitchSettingPortMirroring() = default;

void kvRemoteSwitchSettingPortMirroring::buildForm()
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingPortMirroring"));
    resize(kMirrorFormWidth, kMirrorFormHeight);
    setWindowTitle(tr("Form"));
    gridLayout_2 = new QGridLayout(this);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_pLabPortMirroring = mirrorLabel(this, "m_pLabPortMirroring");
    m_pWidMirroring = namedChild<KvAlarmConfigBtn>(this, "m_pWidMirroring");
    gridLayout->addWidget(m_pLabPortMirroring, 0, 0);
    gridLayout->addWidget(m_pWidMirroring, 0, 1);
    gridLayout->addItem(new QSpacerItem(kMirrorSpacerWidth, kMirrorLabelMinHeight, QSizePolicy::Expanding,
                                        QSizePolicy::Minimum),
                        0, 2);
    m_pLabSwitchPort = mirrorLabel(this, "m_pLabSwitchPort");
    m_pComPortMirroring = mirrorCombo(this, "m_pComPortMirroring");
    gridLayout->addWidget(m_pLabSwitchPort, 1, 0);
    gridLayout->addWidget(m_pComPortMirroring, 1, 1, 1, 2);
    m_pLabMirrorDirection = mirrorLabel(this, "m_pLabMirrorDirection");
    m_pComMirrorDirection = mirrorCombo(this, "m_pComMirrorDirection");
    gridLayout->addWidget(m_pLabMirrorDirection, 2, 0);
    gridLayout->addWidget(m_pComMirrorDirection, 2, 1, 1, 2);
    gridLayout_2->addLayout(gridLayout, 0, 0);
    gridLayout_2->addItem(
        new QSpacerItem(kMirrorSpacerWidth, kMirrorSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    m_pTabPortMirroring = namedChild<QTableView>(this, "m_pTabPortMirroring");
    gridLayout_2->addWidget(m_pTabPortMirroring, 1, 0, 1, 2);
    horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pBtnSave = new QPushButton(this);
    m_pBtnRefresh = new QPushButton(this);
    m_LabInfo = namedChild<QLabel>(this, "m_LabInfo");
    m_pLabInfo = namedChild<QLabel>(this, "m_pLabInfo");
    for (QWidget *w : {static_cast<QWidget *>(m_pBtnSave), static_cast<QWidget *>(m_pBtnRefresh),
                       static_cast<QWidget *>(m_LabInfo), static_cast<QWidget *>(m_pLabInfo)})
        horizontalLayout->addWidget(w);
    horizontalLayout->addItem(
        new QSpacerItem(kMirrorSpacerWidth, kMirrorSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout_2->addLayout(horizontalLayout, 2, 0, 1, 2);
}

void kvRemoteSwitchSettingPortMirroring::Init()
{
    m_pLabPortMirroring->setText(LoadStringFromID(kIdMirrorTitle));
    m_pLabSwitchPort->setText(LoadStringFromID(kIdMirrorDestination));
    m_pLabMirrorDirection->setText(LoadStringFromID(kIdMirrorDirection));
    initTable(m_pTabPortMirroring, m_pBtnSave, m_pBtnRefresh);
    m_pTabPortMirroring->horizontalHeader()->setMouseTracking(true);
    m_pTabPortMirroring->resizeColumnsToContents();
}

void kvRemoteSwitchSettingPortMirroring::addDirections()
{
    for (int i = 0; i < int(std::size(kIdDirections)); ++i)
        m_pComMirrorDirection->insertItem(m_pComMirrorDirection->count(), LoadStringFromID(kIdDirections[i]), i + 1);
}

void kvRemoteSwitchSettingPortMirroring::setPortMirroringinfo(QJsonObject reply)
{
    showRefreshNotice(refreshPending);
    const QJsonObject mirror =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("port_mirror")).toObject();
    const int mode = mirror.value(QStringLiteral("mirror_mode")).toInt();
    const int monitor = mirror.value(QStringLiteral("mirror_port_monitor")).toInt();
    readRows(reply, nullptr);
    m_pComPortMirroring->clear();
    for (int i = 0; i < m_rows.size(); ++i)
        m_pComPortMirroring->insertItem(i, m_rows.at(i).portName, i);
    showRows();
    if (mode != 0) {
        m_pComMirrorDirection->clear();
        addDirections();
        m_pComMirrorDirection->setCurrentIndex(mode - 1);
        {
            // The switch turns on without re-enabling the controls.
            const QSignalBlocker quiet(m_pWidMirroring);
            m_pWidMirroring->setBtnStatus(true);
        }
        if (monitor > 0)
            m_pComPortMirroring->setCurrentIndex(monitor);
    } else {
        m_pWidMirroring->setBtnStatus(false);
        m_pComPortMirroring->setCurrentIndex(0);
    }
}

void kvRemoteSwitchSettingPortMirroring::MirroringstatusChange(bool on)
{
    if (!on) {
        m_pComMirrorDirection->clear();
        m_pComMirrorDirection->setEnabled(false);
        m_pComPortMirroring->setEnabled(false);
        m_pTabPortMirroring->setEnabled(false);
        m_pComPortMirroring->setCurrentIndex(0);
        return;
    }
    addDirections();
    m_pComMirrorDirection->setEnabled(true);
    m_pComPortMirroring->setEnabled(true);
    m_pTabPortMirroring->setEnabled(true);
}

void kvRemoteSwitchSettingPortMirroring::setChangeTable(int row)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_pTabPortMirroring->isRowHidden(i)) {
            m_pTabPortMirroring->setRowHidden(i, false);
            break;
        }
    }
    m_pTabPortMirroring->setRowHidden(row, true);
    m_pTabPortMirroring->update();
}

QJsonObject kvRemoteSwitchSettingPortMirroring::getPortMirroringSaveInfo() const
{
    const int mode = m_pComMirrorDirection->currentData().toInt();
    const int monitor = m_pComPortMirroring->currentData().toInt();
    const QJsonObject mirror{{QStringLiteral("mirror_mode"), mode}, {QStringLiteral("mirror_port_monitor"), monitor}};
    // The destination port receives the copies and is never a source itself.
    return portSaveBody(savedPorts(monitor + 1), QJsonObject{{QStringLiteral("port_mirror"), mirror}});
}
