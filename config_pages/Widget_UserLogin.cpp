#include "Widget_UserLogin.h"

#include "CXmlLanguage.h"
#include "KvAccountForms.h"
#include "KvUser.h"
#include "kvAccountTableModel.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "Model_MsgHelper.h"
#include "Widget_ResetPwd.h"
#include "KvDeviceLoginPane.h"
#include "ResFun.h"
#include "kvLineEdit.h"
#include "KvAppSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kTitleText = 886;
constexpr int kUserText = 300;
constexpr int kPasswordText = 174;
constexpr int kRememberText = 884;
constexpr int kAutoLoginText = 885;
constexpr int kLoginText = 2160;
constexpr int kRememberedInvalidText = 888;
constexpr int kNoUserText = 889;
constexpr int kWrongPasswordText = 890;
constexpr int kForgotText = 887;
constexpr int kChooseAdminText = 891;
constexpr int kOnlyAdminText = 892;
constexpr int kResetTitleText = 893;
constexpr int kResetDoneText = 894;
constexpr int kResetMessageMs = 3000;
constexpr int kPlaceholderChars = 8;
constexpr int kFieldWidth = 260;
constexpr int kAccountTypeText = 882;
constexpr int kDeviceTypeText = 883;
constexpr int kAccountPage = 0;
constexpr int kDevicePage = 1;
const QChar kPlaceholderChar = QLatin1Char('*');
const QSize kLoginTypeMinimum(172, 40);
} // namespace

QString Widget_UserLogin::wordWrap(const QString &text, int width)
{
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(14);
    font.setWeight(QFont::Bold);
    if (QFontMetrics(font).horizontalAdvance(text) <= width)
        return text;
    QString wrapped = text;
    wrapped.insert(text.size() / 2, QLatin1Char('\n'));
    return wrapped;
}

Widget_UserLogin::Widget_UserLogin(QWidget *parent, bool switchUser)
    : Widget_DialogBase(parent), m_switchUser(switchUser)
{
    setObjectName(QStringLiteral("Widget_UserLogin"));
    auto *outer = new QVBoxLayout(this);
    // The hosting frame's title bar is hidden: the dialog's own close button
    // ends it (and, at start-up, the program).
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("m_pBtnClose"));
    m_close->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("common/CustomDialog/dialog-closebutton"), true)));
    m_close->setAutoRaise(true);
    outer->addWidget(m_close, 0, Qt::AlignRight);
    connect(m_close, &QToolButton::clicked, this, &Widget_UserLogin::cancelResponse);
    auto *types = new QHBoxLayout;
    m_accountType = new QPushButton(LoadStringFromID(kAccountTypeText), this);
    m_deviceType = new QPushButton(LoadStringFromID(kDeviceTypeText), this);
    for (QPushButton *button : {m_accountType, m_deviceType}) {
        button->setObjectName(QStringLiteral("LBtnLogin"));
        button->setMinimumSize(kLoginTypeMinimum);
        // Both buttons break their text by the account button's width.
        button->setText(wordWrap(button->text(), m_accountType->minimumWidth()));
        types->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, button] {
            m_stack->setCurrentIndex(button == m_accountType ? kAccountPage : kDevicePage);
        });
    }
    outer->addLayout(types);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);
    auto *accountPage = new QWidget(m_stack);
    m_stack->addWidget(accountPage);
    auto *layout = new QVBoxLayout(accountPage);
    auto *title = new QLabel(LoadStringFromID(kTitleText), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    m_users = new QComboBox(this);
    m_users->setObjectName(QStringLiteral("m_EdtAccountName"));
    m_users->setEditable(true);
    m_users->setFixedWidth(kFieldWidth);
    m_users->lineEdit()->setPlaceholderText(LoadStringFromID(kUserText));
    layout->addWidget(m_users, 0, Qt::AlignHCenter);
    auto *password = new kvLineEdit(this);
    // Selecting, copying, cutting and pasting the password are blocked, except
    // in the Kestrin edition, which edits it like any field.
    const KvAppSettings *editions = KvAppSettings::instance();
    password->m_bPlainEditing = editions && editions->isKestrin;
    m_password = password;
    m_password->setObjectName(QStringLiteral("m_EdtAccountPwd"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setFixedWidth(kFieldWidth);
    m_password->setPlaceholderText(LoadStringFromID(kPasswordText));
    // The field never hands its text out.
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    // The field's eye (hidden at first) shows only once the operator types:
    // a filled-in remembered password can never be revealed.
    m_eye = password->eyeAction();
    m_eye->setObjectName(QStringLiteral("accountEye"));
    layout->addWidget(m_password, 0, Qt::AlignHCenter);
    auto *boxes = new QHBoxLayout;
    m_remember = new QCheckBox(LoadStringFromID(kRememberText), this);
    m_autoLogin = new QCheckBox(LoadStringFromID(kAutoLoginText), this);
    m_remember->setObjectName(QStringLiteral("m_pChkRememberPwd"));
    m_autoLogin->setObjectName(QStringLiteral("m_pChkAutoLogin"));
    boxes->addWidget(m_remember);
    boxes->addWidget(m_autoLogin);
    layout->addLayout(boxes);
    layout->setAlignment(boxes, Qt::AlignHCenter);
    m_tip = new QLabel(this);
    m_tip->setObjectName(QStringLiteral("LabelRedTip"));
    m_tip->setWordWrap(true);
    m_tip->setFixedWidth(kFieldWidth);
    layout->addWidget(m_tip, 0, Qt::AlignHCenter);
    m_login = new QPushButton(LoadStringFromID(kLoginText), this);
    m_login->setObjectName(QStringLiteral("tablebtn"));
    m_login->setFixedWidth(kFieldWidth);
    layout->addWidget(m_login, 0, Qt::AlignHCenter);

    m_forgot = kvaccountforms::link(QStringLiteral("reset"), kForgotText, this);
    layout->addWidget(m_forgot, 0, Qt::AlignHCenter);

    // Switching the user of a running client offers the accounts only.
    m_device = m_switchUser ? nullptr : KvDeviceLoginPane::create(m_stack);
    if (m_device) {
        m_stack->addWidget(m_device);
        connect(m_device, &KvDeviceLoginPane::loginAccepted, this, [this] { emit doneRequest(ResultAccepted, nullptr); });
        connect(m_device, &KvDeviceLoginPane::loginTypeButtonsEnabled, this, [this](bool enabled) {
            m_accountType->setEnabled(enabled);
            m_deviceType->setEnabled(enabled);
        });
    }
    updateLoginTypes();

    connect(m_login, &QPushButton::clicked, this, &Widget_UserLogin::loginResponse);
    connect(m_forgot, &QLabel::linkActivated, this, [this] { openUrl(); });
    connect(m_users, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { selectUser(m_users->itemText(index)); });
    connect(m_users->lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        m_tip->clear();
        selectUser(text);
    });
    connect(m_password, &QLineEdit::textEdited, this, &Widget_UserLogin::OnAccountPwdEdit);
    m_users->installEventFilter(this);
    m_users->lineEdit()->installEventFilter(this);
    connect(m_autoLogin, &QCheckBox::stateChanged, this, [this](int state) {
        if (state == Qt::Checked)
            m_remember->setChecked(true);
    });
}

Widget_UserLogin::~Widget_UserLogin() = default;

void Widget_UserLogin::setAccountLogin(kvAccountTableModel *accounts)
{
    m_accounts = accounts;
    m_users->clear();
    updateLoginTypes();
    if (!m_accounts)
        return;
    for (const KvUser *u : m_accounts->users())
        m_users->addItem(u->Name);
    const KvUser *current = m_accounts->current();
    selectUser(current ? current->Name : (m_users->count() ? m_users->itemText(0) : QString()));
}

void Widget_UserLogin::selectUser(const QString &name)
{
    // The name may be the selected user's own (a reload after a password
    // reset): read it before that user is freed.
    const QString wanted = name;
    m_selected.reset();
    KvUserTable table;
    if (!wanted.isEmpty())
        m_selected.reset(table.getUser(wanted));
    FillPassword();
}

void Widget_UserLogin::FillPassword()
{
    m_pwdEdited = false;
    if (!m_selected) {
        m_autoLogin->setChecked(false);
        m_remember->setChecked(false);
        m_password->clear();
        return;
    }
    if (m_users->currentText() != m_selected->Name)
        m_users->setEditText(m_selected->Name);
    m_remember->setChecked(m_selected->RememberPwd);
    // Never the password: a placeholder that says a password is remembered.
    m_placeholder = m_selected->RememberPwd ? QString(kPlaceholderChars, kPlaceholderChar) : QString();
    m_password->setText(m_placeholder);
    if (m_selected->RememberPwd) {
        if (m_password->echoMode() != QLineEdit::Password)
            m_password->ShowpassWord();
        m_eye->setVisible(false);
    }
    m_autoLogin->setChecked(m_selected->AutoLogin);
}

bool Widget_UserLogin::showsRememberedPassword() const
{
    return m_selected && m_selected->RememberPwd && !m_pwdEdited;
}

void Widget_UserLogin::OnAccountPwdEdit(const QString &text)
{
    if (!m_selected)
        return;
    if (!m_pwdEdited && m_selected->RememberPwd) {
        // The first edit of the placeholder starts a new password: keep only
        // what was typed into it.
        m_pwdEdited = true;
        m_password->setText(text.size() > m_placeholder.size() ? text.right(1) : QString());
    }
    m_eye->setVisible(true);
}

bool Widget_UserLogin::eventFilter(QObject *watched, QEvent *event)
{
    // Tab in the user name goes on to the password, ready to type at its end.
    if ((watched == m_users || watched == m_users->lineEdit()) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        m_password->setFocus(Qt::TabFocusReason);
        m_password->end(false);
        return true;
    }
    return Widget_DialogBase::eventFilter(watched, event);
}

// Page 0 with local accounts, else the device page; the login-type buttons
// only when both pages are offered and not in switch-user mode.
void Widget_UserLogin::updateLoginTypes()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    const bool tolva = settings && settings->isTolva;
    const bool both = m_accounts && m_device && !m_switchUser && !tolva;
    m_accountType->setVisible(both);
    m_deviceType->setVisible(both);
    m_stack->setCurrentIndex(m_accounts || !m_device ? kAccountPage : kDevicePage);
}

bool Widget_UserLogin::showsDevicePage() const { return m_device && m_stack->currentWidget() == m_device; }

void Widget_UserLogin::loginResponse()
{
    if (showsDevicePage()) {
        m_device->loginResponse();
        return;
    }
    if (!m_accounts)
        return;
    m_tip->clear();
    if (!m_selected) {
        m_tip->setText(LoadStringFromID(kNoUserText));
        return;
    }
    const bool autoLogin = m_autoLogin->isChecked();
    const bool remember = m_remember->isChecked();
    int result;
    if (showsRememberedPassword()) {
        if (m_resetAccepted || !m_accounts->checkPwd(m_selected.get())) {
            m_tip->setText(LoadStringFromID(kRememberedInvalidText));
            return;
        }
        result = m_accounts->userloginRemembered(m_selected->Name, autoLogin, remember, m_switchUser);
    } else {
        result = m_accounts->userlogin(m_users->currentText(), m_password->text(), autoLogin, remember, m_switchUser);
    }
    if (result == kvAccountTableModel::NoSuchAccount)
        m_tip->setText(LoadStringFromID(kWrongPasswordText));
    else if (result == kvAccountTableModel::LoggedIn)
        emit doneRequest(ResultAccepted, nullptr);
}

void Widget_UserLogin::openUrl()
{
    if (!m_selected) {
        m_tip->setText(LoadStringFromID(kChooseAdminText));
        return;
    }
    if (m_selected->userType() != 0) {
        m_tip->setText(LoadStringFromID(kOnlyAdminText));
        return;
    }
    auto *reset = new Widget_ResetPwd;
    reset->setPassWord(m_selected->Password);
    Dialog_Base dialog(reset, LoadStringFromID(kResetTitleText), this, true, 0);
    if (kvwidgets::runDialog(&dialog) != ResultAccepted) {
        qDebug() << "Password modification failed!";
        return;
    }
    m_resetAccepted = true;
    Msg()->setMsg(LoadStringFromID(kResetDoneText), true, 0, false, kResetMessageMs, false);
    selectUser(m_selected->Name);
}

void Widget_UserLogin::keyPressEvent(QKeyEvent *event)
{
    if ((m_accounts || showsDevicePage()) && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter))
        loginResponse();
    event->ignore();
}

void Widget_UserLogin::lastLoginByDevice(bool byDevice)
{
    if (byDevice && m_device && !m_switchUser)
        m_stack->setCurrentIndex(kDevicePage);
}

void Widget_UserLogin::setDefaultFouce()
{
    if (showsDevicePage())
        m_device->setDefaultFocus();
    else
        m_users->setFocus(Qt::OtherFocusReason);
}

// The dialog has no title bar: it is dragged by its background.
void Widget_UserLogin::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragPos = event->globalPos();
    }
    Widget_DialogBase::mousePressEvent(event);
}

void Widget_UserLogin::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        emit moveMainWindowRequest(event->globalPos() - m_dragPos);
        m_dragPos = event->globalPos();
    }
    event->ignore();
}

void Widget_UserLogin::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    Widget_DialogBase::mouseReleaseEvent(event);
}

void Widget_UserLogin::setRememberPwdVisible(bool visible)
{
    m_remember->setVisible(visible);
    if (m_device)
        m_device->setRememberPwdVisible(visible);
}

void Widget_UserLogin::cancelResponse()
{
    if (m_device)
        m_device->cancelResponse();
    emit doneRequest(ResultCancelled, nullptr);
}
