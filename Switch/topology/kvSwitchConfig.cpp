#include "kvSwitchConfig.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "Model_ServiceLocator.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QVBoxLayout>

namespace {
constexpr int kCaptionText = 2006;
constexpr int kLevelOkText = 715;
} // namespace

kvSwitchConfig::kvSwitchConfig(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("kvSwitchConfig"));
    resize(498, 149);
    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    m_pLabSetLevel = new QLabel(this);
    m_pLabSetLevel->setObjectName(QStringLiteral("m_pLabSetLevel"));
    m_pSliderLevel = new QSlider(Qt::Horizontal, this);
    m_pSliderLevel->setObjectName(QStringLiteral("m_pSliderLevel"));
    m_pSliderLevel->setMinimumWidth(200);
    m_pLabLevelNum = new QLabel(this);
    m_pLabLevelNum->setObjectName(QStringLiteral("m_pLabLevelNum"));
    m_pLabLevelNum->setMinimumWidth(80);
    row->addWidget(m_pLabSetLevel);
    row->addWidget(m_pSliderLevel, 1);
    row->addWidget(m_pLabLevelNum);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pBtnOK = new QPushButton(this);
    buttons->addWidget(m_pBtnOK);
    outer->addLayout(row);
    outer->addLayout(buttons);
    Init();
    CreateConnect();
}

void kvSwitchConfig::Init()
{
    setWindowFlags(Qt::Popup);
    m_pLabSetLevel->setText(LoadStringFromID(kCaptionText));
    m_pBtnOK->setText(LoadStringFromID(kLevelOkText));
    m_pBtnOK->setObjectName(QStringLiteral("tablebtn"));
    m_pSliderLevel->setRange(kMinLevel, kMaxLevel);
    m_pSliderLevel->setPageStep(1);
    m_pSliderLevel->setValue(m_level);
    m_pLabLevelNum->setText(QString::number(m_level));
    if (KvAppSettings *settings = Model_ServiceLocator::getSettings()) {
        const int stored = settings->switch_level.value();
        if (stored >= kMinLevel && stored <= kMaxLevel) {
            m_level = stored;
            m_pSliderLevel->setValue(m_level);
            m_pLabLevelNum->setText(QString::number(m_level));
        }
    }
}

void kvSwitchConfig::CreateConnect()
{
    connect(m_pSliderLevel, &QSlider::valueChanged, this, &kvSwitchConfig::LevelNumChange);
    connect(m_pBtnOK, &QPushButton::clicked, this, &kvSwitchConfig::OnOKClicked);
}

void kvSwitchConfig::InitStatus()
{
    m_pSliderLevel->setValue(m_level);
    m_pLabLevelNum->setText(QString::number(m_level));
}

void kvSwitchConfig::LevelNumChange(int value) { m_pLabLevelNum->setText(QString::number(value)); }

void kvSwitchConfig::OnOKClicked()
{
    m_level = m_pSliderLevel->value();
    KvAppSettings *settings = Model_ServiceLocator::getSettings();
    QSettings *store = KvAppSettingItemBase::settings();
    if (settings && store)
        store->setValue(settings->switch_level.key, m_level);
    hide();
    emit setConfirmlevel();
}

void kvSwitchConfig::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
