#include "kvinputpsdwidget.h"

#include "CXmlLanguage.h"
#include "KvDialogsSupport.h"
#include "KvPasswordUi.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "kvLineEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRegExpValidator>

namespace {
constexpr int kPasswordLabel = 174;
constexpr int kRangeText = 2400;
constexpr int kInputPopupMs = 3000;
constexpr int kInputWidth = 350;
constexpr int kInputHeight = 250;
} // namespace

kvinputpsdwidget::kvinputpsdwidget(QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("kvinputpsdwidget"));
    resize(kInputWidth, kInputHeight);
    setMinimumSize(kInputWidth, kInputHeight);
    auto *grid = new QGridLayout(this);
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding), 0, 0);
    label = new QLabel(LoadStringFromID(kPasswordLabel), this);
    label->setObjectName(QStringLiteral("pwdlabel"));
    grid->addWidget(label, 0, 1);
    m_password = new kvLineEdit(this);
    m_password->setMinimumHeight(35);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("^[ -~]+$"), Qt::CaseSensitive), m_password));
    m_eye = m_password->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Invisible"))),
                                  QLineEdit::TrailingPosition);
    grid->addWidget(m_password, 0, 2, 1, 2);
    m_btnok = new QPushButton(LoadStringFromID(kvpwdui::kOkText), this);
    m_btncancel = new QPushButton(LoadStringFromID(kvpwdui::kCancelText), this);
    for (QPushButton *b : {m_btnok, m_btncancel}) {
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(75, 25);
    }
    grid->addWidget(m_btnok, 1, 1);
    grid->addWidget(m_btncancel, 1, 3);
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding), 0, 4);
    connect(m_eye, &QAction::triggered, this, &kvinputpsdwidget::ShowpassWord);
    connect(m_btnok, &QPushButton::clicked, this, &kvinputpsdwidget::onOkClicked);
    connect(m_btncancel, &QPushButton::clicked, this, &kvinputpsdwidget::onCancelClicked);
    // Stays above the main window's native video views while it asks.
    kvdialogs::registerTopWidget(this, true);
}

kvinputpsdwidget::~kvinputpsdwidget() { kvdialogs::registerTopWidget(this, false); }

void kvinputpsdwidget::SetInputLength(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
    m_password->m_bLengthLimit = true;
    m_password->SetLength(maximum);
    m_password->setMaxLength(maximum);
    m_password->setToolTip(LoadStringFromID(kRangeText).arg(minimum).arg(maximum));
}

void kvinputpsdwidget::onOkClicked()
{
    const QString text = m_password->text();
    if (text.size() < m_min || text.size() > m_max) {
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(LoadStringFromID(kRangeText).arg(m_min).arg(m_max), false, 0, false, kInputPopupMs);
        return;
    }
    m_strPassword = text;
    emit doneRequest(ResultAccepted, nullptr);
}

void kvinputpsdwidget::onCancelClicked() { emit doneRequest(ResultCancelled, nullptr); }

void kvinputpsdwidget::ShowpassWord() { kvpwdui::toggleEcho(m_password, m_eye); }
