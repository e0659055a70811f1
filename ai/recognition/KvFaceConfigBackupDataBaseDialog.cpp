#include "KvFaceConfigBackupDataBaseDialog.h"

#include "CXmlLanguage.h"
#include "DataBase.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "kvLineEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kBackupWidth = 380;
constexpr int kBackupRowHeight = 35;
constexpr int kBackupButtonWidth = 75;
constexpr int kBackupButtonHeight = 25;
// The face database: the transfer worker's kind 0.
constexpr int kFaceDataBaseKind = 0;
} // namespace

KvFaceConfigBackupDataBaseDialog::KvFaceConfigBackupDataBaseDialog(DeviceIteminfo *device, int number,
                                                                   QWidget *parent)
    : Widget_DialogBase(parent), m_device(device), m_number(number)
{
    setObjectName(QStringLiteral("KvFaceConfigBackupDataBaseDialog"));
    setMinimumWidth(kBackupWidth);
    auto *column = new QVBoxLayout(this);
    auto *rows = new QFormLayout;
    m_deviceName = new QLabel(device ? device->m_name : QString(), this);
    m_password = new kvLineEdit(this);
    m_password->setMinimumHeight(kBackupRowHeight);
    const KvAppSettings *settings = KvAppSettings::instance();
    m_password->SetLength(settings && settings->isTolva ? kvLineEdit::kTolvaMaxLength : kvLineEdit::kDefaultMaxLength);
    m_password->m_bLengthLimit = true;
    m_password->setEchoMode(QLineEdit::Password);
    rows->addRow(LoadStringFromID(480), m_deviceName);
    rows->addRow(LoadStringFromID(1664), m_password);
    m_state = new QLabel(this);
    rows->addRow(LoadStringFromID(2265), m_state);
    column->addLayout(rows);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_start = new QPushButton(LoadStringFromID(715), this);
    m_cancel = new QPushButton(LoadStringFromID(28), this);
    for (QPushButton *b : {m_start, m_cancel}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setFixedSize(kBackupButtonWidth, kBackupButtonHeight);
        buttons->addWidget(b);
    }
    column->addLayout(buttons);
    if (device) {
        m_worker = new DataBase(device, kFaceDataBaseKind);
        connect(m_worker, &DataBase::RefreshItem, this, &KvFaceConfigBackupDataBaseDialog::showState);
    }
    connect(m_start, &QPushButton::clicked, this, &KvFaceConfigBackupDataBaseDialog::OnStartClicked);
    // A running upload is stopped on the device when the worker goes with the dialog.
    connect(m_cancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
    showState();
}

KvFaceConfigBackupDataBaseDialog::~KvFaceConfigBackupDataBaseDialog() { delete m_worker; }

void KvFaceConfigBackupDataBaseDialog::setOperateModel(int operation)
{
    m_operation = operation == Upload ? Upload : Download;
    if (m_worker)
        m_worker->setOperateModel(m_operation == Upload ? DataBase::Upload : DataBase::Backup);
}

void KvFaceConfigBackupDataBaseDialog::OnStartClicked()
{
    if (!m_worker || m_worker->operateStatus() == DataBase::Running || m_password->text().isEmpty())
        return;
    // The worker compares the password with the device's, then asks for the
    // file (an existing "*.db" to upload, a new one to back up into).
    m_worker->OnBtnSelPathClick(m_password->text(), QString());
    showState();
}

void KvFaceConfigBackupDataBaseDialog::showState()
{
    const int status = m_worker ? m_worker->operateStatus() : DataBase::Failed;
    m_start->setEnabled(m_worker && status != DataBase::Running);
    if (status == DataBase::Running) {
        m_state->setText(QStringLiteral("%1%").arg(qMax(0, m_worker->m_curPercentage)));
        return;
    }
    const int text = DataBase::statusText(status);
    m_state->setText(text ? LoadStringFromID(text) : QString());
    if (status == DataBase::Succeeded)
        emit doneRequest(ResultAccepted, nullptr);
}
