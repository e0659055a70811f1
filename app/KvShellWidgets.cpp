#include "KvShellWidgets.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvClock.h"
#include "KvShellServices.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"

#include <QAbstractButton>
#include <QDebug>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

int kvshell::confirm(const QString &text, const QString &title, bool tipsOnly, QWidget *parent)
{
    Dialog_Base dialog(title, parent, true, 0);
    auto *box = new Widget_ConfirmBox(text);
    if (tipsOnly)
        box->OnlyTipsStyle();
    dialog.setContentWidget(box);
    dialog.activateWindow();
    return dialog.exec();
}

KvEmptyPage::KvEmptyPage(const QString &title, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("KvEmptyPage"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("KvEmptyPageTitle"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

Widget_Account_Lock::Widget_Account_Lock(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("LockWidget"));
    auto *row = new QHBoxLayout(this);
    m_hint = new QLabel(this);
    m_hint->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("home/Header/lock"))));
    row->addStretch();
    row->addWidget(m_hint);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setFixedWidth(200);
    row->addWidget(m_password);
    m_unlock = new QPushButton(QStringLiteral("\u2192"), this);
    row->addWidget(m_unlock);
    row->addStretch();
    connect(m_unlock, &QPushButton::clicked, this, &Widget_Account_Lock::tryUnlock);
    connect(m_password, &QLineEdit::returnPressed, this, &Widget_Account_Lock::tryUnlock);
}

void Widget_Account_Lock::ClearPwd() { m_password->clear(); }

void Widget_Account_Lock::ShowPicOnly()
{
    m_password->hide();
    m_unlock->hide();
}

void Widget_Account_Lock::tryUnlock()
{
    if (KvShellServices::instance()->checkPassword(m_password->text())) {
        m_password->clear();
        emit UnlockApp();
    } else {
        m_password->clear();
    }
}

