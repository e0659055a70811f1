#include "CreatChkBoxForDevWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QSpacerItem>

namespace {
constexpr int kTextSelectAll = 227;
constexpr int kBoxSpacing = 4;
constexpr int kFormWidth = 173;
constexpr int kFormHeight = 310;
constexpr int kSpacerShort = 20;
constexpr int kSpacerLong = 40;
} // namespace

CreatChkBoxForDevWidget::CreatChkBoxForDevWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CreatChkBoxForDevWidget"));
    resize(kFormWidth, kFormHeight);
    auto *outer = new QGridLayout(this);
    outer->setObjectName(QStringLiteral("gridLayout"));
    m_pGridLayout = new QGridLayout;
    m_pGridLayout->setObjectName(QStringLiteral("m_pGridLayout"));
    m_pGridLayout->setHorizontalSpacing(kBoxSpacing);
    outer->addItem(new QSpacerItem(kSpacerShort, kSpacerLong, QSizePolicy::Minimum, QSizePolicy::Expanding), 0, 1);
    outer->addItem(new QSpacerItem(kSpacerLong, kSpacerShort, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    outer->addLayout(m_pGridLayout, 1, 1);
    outer->addItem(new QSpacerItem(kSpacerLong, kSpacerShort, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    outer->addItem(new QSpacerItem(kSpacerShort, kSpacerLong, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);
}

CreatChkBoxForDevWidget::~CreatChkBoxForDevWidget() = default;

void CreatChkBoxForDevWidget::clearBoxes()
{
    for (QCheckBox *box : qAsConst(m_chBoxes))
        delete box;
    m_chBoxes.clear();
    delete m_allBox;
    m_allBox = nullptr;
    m_checkedCount = 0;
}

void CreatChkBoxForDevWidget::setDev(DeviceIteminfo *dev)
{
    // A second device must not leave the first one's boxes and count behind.
    clearBoxes();
    m_chkDevice = dev;
    CreateLayout();
}

void CreatChkBoxForDevWidget::CreateLayout()
{
    m_allBox = new QCheckBox(LoadStringFromID(kTextSelectAll), this);
    connect(m_allBox, &QCheckBox::clicked, this, [this](bool checked) {
        for (QCheckBox *box : qAsConst(m_chBoxes))
            box->setChecked(checked);
    });
    m_pGridLayout->addWidget(m_allBox, 0, 0);
    const int n = m_chkDevice ? int(m_chkDevice->stored().m_channelNum) : 0;
    for (int i = 1; i <= n; ++i) {
        auto *box = new QCheckBox(QStringLiteral("CH%1").arg(i), this);
        connect(box, &QCheckBox::stateChanged, this, &CreatChkBoxForDevWidget::changedAllState);
        if (n <= kColumnLimit)
            m_pGridLayout->addWidget(box, i, 0);
        else
            m_pGridLayout->addWidget(box, i / kColumnLimit, i % kColumnLimit);
        m_chBoxes.append(box);
    }
}

void CreatChkBoxForDevWidget::changedAllState(int state)
{
    m_checkedCount += state == Qt::Checked ? 1 : -1;
    if (!m_allBox)
        return;
    if (m_checkedCount == m_chBoxes.size())
        m_allBox->setCheckState(Qt::Checked);
    else if (m_checkedCount == 0)
        m_allBox->setCheckState(Qt::Unchecked);
    else
        m_allBox->setCheckState(Qt::PartiallyChecked);
}

void CreatChkBoxForDevWidget::getChNo(QList<int> &out) const
{
    for (int p = 0; p < m_chBoxes.size(); ++p) {
        if (m_chBoxes.at(p)->isChecked())
            out << p;
    }
}
