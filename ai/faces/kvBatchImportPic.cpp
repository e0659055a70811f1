#include "kvBatchImportPic.h"

#include "CXmlLanguage.h"
#include "kvFacesEnv.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kChoiceWidth = 253;
constexpr int kChoiceHeight = 159;
constexpr int kChoiceButtonWidth = 150;
constexpr int kChoiceButtonHeight = 35;
} // namespace

kvBatchImportPic::kvBatchImportPic(QWidget *parent) : Widget_DialogBase(parent)
{
    resize(kChoiceWidth, kChoiceHeight);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout"));
    m_pBtnImportRemote = new QPushButton(this);
    m_pBtnImportPic = new QPushButton(this);
    m_pBtnImportDir = new QPushButton(this);
    for (QPushButton *b : {m_pBtnImportRemote, m_pBtnImportPic, m_pBtnImportDir}) {
        b->setMinimumSize(kChoiceButtonWidth, kChoiceButtonHeight);
        column->addWidget(b);
    }
    grid->setRowStretch(0, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    grid->addLayout(column, 1, 1);
    Init();
    connect(m_pBtnImportRemote, &QPushButton::clicked, this, &kvBatchImportPic::onImportRemoteSlot);
    connect(m_pBtnImportPic, &QPushButton::clicked, this, &kvBatchImportPic::onImportPicSlot);
    connect(m_pBtnImportDir, &QPushButton::clicked, this, &kvBatchImportPic::onImportDirSlot);
}

kvBatchImportPic::~kvBatchImportPic() { kvfaces::env().topWindow(this, false); }

void kvBatchImportPic::Init()
{
    kvfaces::env().topWindow(this, true);
    m_pBtnImportRemote->setText(LoadStringFromID(740));
    m_pBtnImportPic->setText(LoadStringFromID(739));
    m_pBtnImportDir->setText(LoadStringFromID(2285));
    for (QPushButton *b : {m_pBtnImportRemote, m_pBtnImportPic, m_pBtnImportDir})
        b->setObjectName(QStringLiteral("tablebtn"));
    m_choice = ChoiceNone;
}

void kvBatchImportPic::choose(int choice)
{
    m_choice = choice;
    emit doneRequest(ResultAccepted, nullptr);
}

void kvBatchImportPic::onImportRemoteSlot() { choose(ChoiceRemote); }
void kvBatchImportPic::onImportPicSlot() { choose(ChoicePicture); }
void kvBatchImportPic::onImportDirSlot() { choose(ChoiceFolder); }
