#include "kvModifyRecoverPwdPge.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Model_MsgHelper.h"
#include "kvLineEdit.h"
#include "recoverPswInitPage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {
constexpr int kModifyPasswordLabel = 1664;
constexpr int kModifyVerifyText = 860;
constexpr int kModifyWrongPassword = 851;
constexpr int kModifyPopupMs = 3000;
} // namespace

kvModifyRecoverPwdPge::kvModifyRecoverPwdPge(DeviceIteminfo *device, QWidget *parent)
    : Widget_DialogBase(parent)
    , m_device(device)
{
    auto *grid = new QGridLayout(this);
    m_pStack = new QStackedWidget(this);
    grid->addWidget(m_pStack, 0, 0);

    auto *check = new QWidget(m_pStack);
    auto *row = new QHBoxLayout(check);
    row->addWidget(new QLabel(LoadStringFromID(kModifyPasswordLabel), check));
    m_pPasswordEdit = new kvLineEdit(check);
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);
    m_pPasswordEdit->setEyesShow(true);
    row->addWidget(m_pPasswordEdit, 1);
    m_pVerifyButton = new QPushButton(LoadStringFromID(kModifyVerifyText), check);
    m_pVerifyButton->setObjectName(QStringLiteral("tablebtn"));
    row->addWidget(m_pVerifyButton);
    m_pStack->addWidget(check);

    m_pInitPage = new recoverPswInitPage(device, m_pStack);
    m_pStack->addWidget(m_pInitPage);
    m_pStack->setCurrentIndex(kCheckPage);
    setFixedSize(kWidth, kHeight);

    connect(m_pVerifyButton, &QPushButton::clicked, this, &kvModifyRecoverPwdPge::verify);
    connect(m_pInitPage, &recoverPswInitPage::SwitchRecoverPage, this, &kvModifyRecoverPwdPge::SwitchPage);
    connect(m_pInitPage, &Widget_DialogBase::doneRequest, this, &Widget_DialogBase::doneRequest);
}

void kvModifyRecoverPwdPge::verify()
{
    if (m_device && m_pPasswordEdit->text() == m_device->m_password) {
        m_pInitPage->SendRequestToDev(recoverPswInitPage::kRangeType);
        return;
    }
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(kModifyWrongPassword), false, 0, false, kModifyPopupMs);
}

void kvModifyRecoverPwdPge::SwitchPage() { m_pStack->setCurrentIndex(kSetUpPage); }

bool kvModifyRecoverPwdPge::getvalidatestate() const { return m_pStack->currentIndex() == kSetUpPage; }

QJsonObject kvModifyRecoverPwdPge::getObj() const { return m_pInitPage->m_jsonResult; }
