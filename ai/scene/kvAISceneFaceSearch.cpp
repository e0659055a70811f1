#include "kvAISceneFaceSearch.h"

#include "CXmlLanguage.h"
#include "KvXPComboBox.h"
#include "kvAISceneEnv.h"

#include <QAbstractItemView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kTextRangeLabel = 1392;
constexpr int kTextOk = 715;
constexpr int kTextCancel = 28;
constexpr int kTextDay = 909;
constexpr int kTextDays = 910;
constexpr int kTextThisMonth = 912;
constexpr int kTextThisYear = 1359;
constexpr int kEntryMonth = 7;
constexpr int kEntryYear = 8;

QPushButton *formButton(QWidget *parent, const char *name, int textId)
{
    auto *b = new QPushButton(LoadStringFromID(textId), parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(80, 30);
    return b;
}
} // namespace

kvAISceneFaceSearch::kvAISceneFaceSearch(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("kvAISceneFaceSearch"));
    resize(313, 100);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *top = new QHBoxLayout;
    m_pLabName = new QLabel(LoadStringFromID(kTextRangeLabel), this);
    m_pLabName->setObjectName(QStringLiteral("m_pLabName"));
    m_pLabName->setMinimumHeight(25);
    m_pComTime = new KvXPComboBox(this);
    m_pComTime->setMinimumHeight(40);
    top->addWidget(m_pLabName);
    top->addWidget(m_pComTime);
    grid->addLayout(top, 0, 0);
    auto *buttons = new QHBoxLayout;
    m_pBtnOK = formButton(this, "m_pBtnOK", kTextOk);
    m_pBtnCancel = formButton(this, "m_pBtnCancel", kTextCancel);
    buttons->addStretch();
    buttons->addWidget(m_pBtnOK);
    buttons->addStretch();
    buttons->addWidget(m_pBtnCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 0);

    // The theme's style sheet addresses them by these names.
    m_pComTime->setObjectName(QStringLiteral("aiscene"));
    m_pComTime->view()->setObjectName(QStringLiteral("aiscene"));
    m_pBtnOK->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnCancel->setObjectName(QStringLiteral("tablebtn"));

    m_pComTime->addItem(QStringLiteral("1 ") + LoadStringFromID(kTextDay));
    for (int days = 2; days <= 7; ++days)
        m_pComTime->addItem(QString::number(days) + QLatin1Char(' ') + LoadStringFromID(kTextDays));
    m_pComTime->addItem(LoadStringFromID(kTextThisMonth));
    m_pComTime->addItem(LoadStringFromID(kTextThisYear));

    connect(m_pBtnOK, &QPushButton::clicked, this, &kvAISceneFaceSearch::saveSearchTime);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &kvAISceneFaceSearch::cancelSearch);
}

void kvAISceneFaceSearch::setCurSelTime(int index)
{
    // Only the entries that exist: 9 or a value below 0 would leave the box
    // without a choice, and OK would then silently search from today.
    if (index >= 0 && index < kEntries)
        m_pComTime->setCurrentIndex(index);
}

int kvAISceneFaceSearch::getCurSelTime() const
{
    return m_pComTime->currentIndex();
}

void kvAISceneFaceSearch::getTime()
{
    const QDateTime end = kvaiscene::now();
    QDateTime start = end;
    const int index = getCurSelTime();
    if (index >= 1 && index <= 6)
        start = end.addDays(-index);
    else if (index == kEntryMonth)
        start = end.addDays(-(end.date().day() - 1));
    else if (index == kEntryYear)
        start = end.addDays(-(end.date().dayOfYear() - 1));
    start.setTime(QTime(0, 0, 0, 0));
    m_startTime = start;
    m_endTime = end;
}

void kvAISceneFaceSearch::saveSearchTime()
{
    getTime();
    emit doneRequest(ResultType(1), nullptr);
}

void kvAISceneFaceSearch::cancelSearch()
{
    emit doneRequest(ResultType(-1), nullptr);
}
