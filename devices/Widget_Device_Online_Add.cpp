#include "Widget_Device_Online_Add.h"

#include "CXmlLanguage.h"
#include "KvEquipment.h"
#include "kvBaseLineEdit.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>

namespace {
constexpr int kOnlineAddUserText = 2540;
constexpr int kOnlineAddPasswordText = 174;
constexpr int kOnlineAddAddText = 720;
constexpr int kOnlineAddNoUserText = 576;
constexpr int kOnlineAddLabelMinWidth = 75;
constexpr int kOnlineAddFieldMinWidth = 175;
constexpr int kOnlineAddFieldMinHeight = 35;
} // namespace

Widget_Device_Online_Add::Widget_Device_Online_Add(QWidget *parent)
    : Widget_DialogBase(parent)
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    auto *grid = new QGridLayout(this);
    grid->setSpacing(3);
    grid->setContentsMargins(6, 9, 6, 6);
    m_labelUser = new QLabel(LoadStringFromID(kOnlineAddUserText), this);
    m_labelUser->setObjectName(QStringLiteral("label_user"));
    m_labelUser->setMinimumWidth(kOnlineAddLabelMinWidth);
    m_labelPassword = new QLabel(LoadStringFromID(kOnlineAddPasswordText), this);
    m_labelPassword->setObjectName(QStringLiteral("label_passwd"));
    m_labelPassword->setMinimumWidth(kOnlineAddLabelMinWidth);
    m_user = new kvBaseLineEdit(this);
    m_user->setObjectName(QStringLiteral("lineEdit_user"));
    m_user->setMinimumSize(kOnlineAddFieldMinWidth, kOnlineAddFieldMinHeight);
    m_password = new kvBaseLineEdit(this);
    m_password->setObjectName(QStringLiteral("lineEdit_passwd"));
    m_password->setMinimumSize(kOnlineAddFieldMinWidth, kOnlineAddFieldMinHeight);
    m_password->setEchoMode(QLineEdit::Password);
    m_labtime = new QLabel(this);
    m_labtime->setObjectName(QStringLiteral("m_labtime"));
    m_labtime->setWordWrap(true);
    m_pBtnAdd = new QPushButton(LoadStringFromID(kOnlineAddAddText), this);
    m_pBtnAdd->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnAdd->setMinimumSize(75, 25);
    grid->addWidget(m_labelUser, 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(m_labelPassword, 1, 0);
    grid->addWidget(m_password, 1, 1);
    grid->setRowStretch(2, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(m_labtime);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_pBtnAdd);
    grid->addLayout(row, 3, 0, 1, 2);
    resize(QSize(315, 148).expandedTo(minimumSizeHint()));
    setTabOrder(m_user, m_password);
    setTabOrder(m_password, m_pBtnAdd);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &Widget_Device_Online_Add::AddOnlineDevice);
}

void Widget_Device_Online_Add::setDefaultFouce()
{
    m_user->setFocus(Qt::OtherFocusReason);
}

void Widget_Device_Online_Add::AddOnlineDevice()
{
    if (m_user->text().isEmpty()) {
        m_user->setFocus(Qt::OtherFocusReason);
        QToolTip::showText(m_user->mapToGlobal(QPoint(0, 0)), LoadStringFromID(kOnlineAddNoUserText), m_user);
        return;
    }
    if (!m_pOnlineDev) {
        m_credentials = QStringList{m_user->text(), m_password->text()};
        emit doneRequest(ResultAccepted, this);
        return;
    }
    m_pOnlineDev->user = m_user->text();
    m_pOnlineDev->password = m_password->text();
    m_pOnlineDev->p2pLogin = false;
    emit doneRequest(ResultAccepted, nullptr);
}

void Widget_Device_Online_Add::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        AddOnlineDevice();
    event->ignore();
}
