/*
 * Builds a question with two buttons and a hint beside each, and turns a click on either into
 * doneRequest carrying that button's result number. The dialog adds no device and starts no search
 * itself; the receiver of the signal acts on the number, since the second argument is null.
 */
#include "kvWizardWidget.h"

#include "CXmlLanguage.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kQuestionText = 2627;
constexpr int kSearchText = 559;
constexpr int kSearchHint = 2628;
constexpr int kManualText = 2626;
constexpr int kManualHint = 2629;
constexpr int kGridSpacing = 20;
} // namespace

kvWizardWidget::kvWizardWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    auto *layout = new QVBoxLayout(this);
    label = new QLabel(LoadStringFromID(kQuestionText), this);
    label->setWordWrap(true);
    layout->addWidget(label);
    // Created without a parent; addLayout below hands it over to the dialog's layout.
    auto *grid = new QGridLayout;
    grid->setSpacing(kGridSpacing);
    m_pAutobtn = new QPushButton(LoadStringFromID(kSearchText), this);
    m_Autolab = new QLabel(LoadStringFromID(kSearchHint), this);
    m_pManualbtn = new QPushButton(LoadStringFromID(kManualText), this);
    m_Manuallab = new QLabel(LoadStringFromID(kManualHint), this);
    for (QLabel *hint : {m_Autolab, m_Manuallab})
        hint->setWordWrap(true);
    m_pAutobtn->setObjectName(QStringLiteral("tablebtn"));
    m_pManualbtn->setObjectName(QStringLiteral("tablebtn"));
    grid->addWidget(m_pAutobtn, 0, 0);
    grid->addWidget(m_Autolab, 0, 1);
    grid->addWidget(m_pManualbtn, 1, 0);
    grid->addWidget(m_Manuallab, 1, 1);
    // The hint column takes the spare width, so the wrapped hints get the room and the buttons do
    // not stretch.
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    setMinimumWidth(460);
    connect(m_pAutobtn, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType(kResultSearch), nullptr); });
    connect(m_pManualbtn, &QPushButton::clicked, this, [this] { emit doneRequest(ResultType(kResultManual), nullptr); });
}
