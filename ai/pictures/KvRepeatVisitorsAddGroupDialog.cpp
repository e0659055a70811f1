#include "KvRepeatVisitorsAddGroupDialog.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvXPComboBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

namespace {
constexpr int kTextGroup = 940;
constexpr int kTextOk = 715;
constexpr int kTextCancel = 28;
constexpr int kDialogWidth = 300;
constexpr int kDialogHeight = 128;
constexpr int kComboHeight = 35;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr qint64 kStrangerGroup = 4;
} // namespace

KvRepeatVisitorsAddGroupDialog::KvRepeatVisitorsAddGroupDialog(DeviceIteminfo *device, QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("KvRepeatVisitorsAddGroupDialog"));
    resize(kDialogWidth, kDialogHeight);
    setMinimumWidth(kDialogWidth);
    auto *grid = new QGridLayout(this);
    m_pLabGroup = new QLabel(LoadStringFromID(kTextGroup), this);
    m_pLabGroup->setAlignment(Qt::AlignCenter);
    m_pComboGroup = new KvXPComboBox(this);
    m_pComboGroup->setMinimumHeight(kComboHeight);
    m_pBtnOk = new QPushButton(LoadStringFromID(kTextOk), this);
    m_pBtnCancel = new QPushButton(LoadStringFromID(kTextCancel), this);
    for (QPushButton *b : {m_pBtnOk, m_pBtnCancel})
        b->setMinimumSize(kButtonWidth, kButtonHeight);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    grid->addWidget(m_pLabGroup, 1, 0);
    grid->addWidget(m_pComboGroup, 1, 1, 1, 2);
    grid->addWidget(m_pBtnOk, 2, 1);
    grid->addWidget(m_pBtnCancel, 2, 2);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 1);

    if (device) {
        for (auto it = device->m_faceGroups.cbegin(); it != device->m_faceGroups.cend(); ++it) {
            const QString name = it.value().value(QStringLiteral("Name")).toString();
            if (it.key() == kStrangerGroup || name == QLatin1String("Stranger"))
                continue;
            m_mapGroups.insert(it.key(), QStringLiteral("[G%1]").arg(it.key()) + name);
        }
    }
    m_pComboGroup->clear();
    for (auto it = m_mapGroups.cbegin(); it != m_mapGroups.cend(); ++it)
        m_pComboGroup->addItem(it.value(), it.key());
    if (m_pComboGroup->count() > 0)
        m_pComboGroup->setCurrentIndex(0);

    connect(m_pBtnOk, &QPushButton::clicked, this, [this] {
        m_nResult = 1;
        m_nGroupId = m_mapGroups.key(m_pComboGroup->currentText(), 0);
        emit doneRequest(ResultAccepted, nullptr);
    });
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] {
        m_nResult = -1;
        emit doneRequest(ResultAccepted, nullptr);
    });
}

KvRepeatVisitorsAddGroupDialog::~KvRepeatVisitorsAddGroupDialog() = default;
