#include "widget_syncIpc_password.h"

#include "CXmlLanguage.h"
#include "KvPasswordUi.h"
#include "kvLineEdit.h"
#include "kvSyncIPCPasswordModel.h"
#include "widget_syncipc_warning.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {
using namespace kvpwdui;
constexpr int kActivationText = 2824;
constexpr int kUseDevicePwdText = 2825;
} // namespace

widget_syncIpc_password::widget_syncIpc_password(QWidget *parent)
    : Widget_DialogBase(parent)
{
    auto *grid = new QGridLayout(this);
    auto *top = new QHBoxLayout;
    m_pLabActivationPwd = new QLabel(LoadStringFromID(kActivationText), this);
    m_pLineActivationPwd = new kvLineEdit(this);
    m_pLineActivationPwd->setEchoMode(QLineEdit::Password);
    m_pLineActivationPwd->setEyesShow(true);
    m_pChkActivation = new QCheckBox(LoadStringFromID(kUseDevicePwdText), this);
    top->addWidget(m_pLabActivationPwd);
    top->addWidget(m_pLineActivationPwd, 1);
    top->addWidget(m_pChkActivation);
    grid->addLayout(top, 0, 0);

    m_pModel = new kvSyncIPCPasswordModel(this);
    m_ptableView = new QTableView(this);
    m_ptableView->setModel(m_pModel);
    m_ptableView->verticalHeader()->hide();
    m_ptableView->setFocusPolicy(Qt::NoFocus);
    m_ptableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_ptableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_ptableView->setAlternatingRowColors(true);
    m_ptableView->setShowGrid(false);
    m_ptableView->setMouseTracking(true);
    m_ptableView->horizontalHeader()->setMouseTracking(true);
    // Addresses and versions are read whole: columns take their contents' width.
    m_ptableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_ptableView->horizontalHeader()->setStretchLastSection(true);
    grid->addWidget(m_ptableView, 1, 0);
    grid->setRowStretch(1, 1);
    grid->addLayout(okCancelRow(this, &m_pBtnOK, &m_pBtnCancel, QSize(kButtonMinWidth, 0)), 2, 0);

    connect(m_pChkActivation, &QCheckBox::stateChanged, this, &widget_syncIpc_password::setStateChanged);
    connect(m_pBtnOK, &QPushButton::clicked, this, &widget_syncIpc_password::onOKclicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, &widget_syncIpc_password::onCancelClicked);
}

void widget_syncIpc_password::setDeviceInfoList(QList<KvEquipment *> devices) { m_pModel->InitData(devices); }

bool widget_syncIpc_password::getEnableActivation() const { return m_pChkActivation->isChecked(); }

QString widget_syncIpc_password::getActivationPwd() const { return m_pLineActivationPwd->text(); }

void widget_syncIpc_password::setStateChanged(int)
{
    widget_syncipc_warning::onActivationBox(m_pChkActivation, m_pLineActivationPwd, m_pLabActivationPwd, this);
}

void widget_syncIpc_password::onOKclicked() { emit doneRequest(ResultAccepted, nullptr); }
void widget_syncIpc_password::onCancelClicked() { emit doneRequest(ResultCancelled, nullptr); }
