#include "KvSelectFaceGroupDialog.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvXPComboBox.h"
#include "kvFaceRules.h"
#include "kvFacesEnv.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kSelectWidth = 300;
constexpr int kSelectHeight = 107;
constexpr int kSelectMinHeight = 100;
constexpr int kRowHeight = 35;
} // namespace

KvSelectFaceGroupDialog::KvSelectFaceGroupDialog(QWidget *parent, DeviceIteminfo *device) : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("KvSelectFaceGroupDialog"));
    resize(kSelectWidth, kSelectHeight);
    setMinimumSize(kSelectWidth, kSelectMinHeight);
    auto *grid = new QGridLayout(this);
    auto *column = new QVBoxLayout;
    m_pComboxGroup = new KvXPComboBox(this);
    m_pComboxGroup->setMinimumHeight(kRowHeight);
    column->addWidget(m_pComboxGroup);
    auto *row = new QHBoxLayout;
    m_pBtnMoveto = new QPushButton(LoadStringFromID(1419), this);
    m_pBtnCancel = new QPushButton(LoadStringFromID(28), this);
    for (QPushButton *b : {m_pBtnMoveto, m_pBtnCancel}) {
        b->setMinimumHeight(kRowHeight);
        b->setObjectName(QStringLiteral("tablebtn"));
        row->addWidget(b);
    }
    column->addLayout(row);
    grid->addLayout(column, 0, 0);
    if (device)
        m_groupMap = device->m_faceGroups;
    if (m_groupMap.isEmpty())
        kvfaces::notice(kvfaces::TextNoGroups);
    else
        m_pComboxGroup->addItems(kvfaces::listedGroupNames(m_groupMap));
    connect(m_pBtnMoveto, &QPushButton::clicked, this, &KvSelectFaceGroupDialog::moveToclicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &KvSelectFaceGroupDialog::cancelclicked);
}

void KvSelectFaceGroupDialog::moveToclicked()
{
    // The exact name: a name that merely contains the chosen one is another group.
    const qint64 id = kvfaces::groupIdByName(m_groupMap, m_pComboxGroup->currentText());
    if (id < 0)
        return;
    m_nGroupId = int(m_groupMap.value(id).value(QStringLiteral("Id")).toInt(int(id)));
    emit doneRequest(ResultAccepted, nullptr);
}

void KvSelectFaceGroupDialog::cancelclicked() { emit doneRequest(ResultCancelled, nullptr); }

void KvSelectFaceGroupDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}
