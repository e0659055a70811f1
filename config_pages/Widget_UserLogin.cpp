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
#include "KvClientSvgPushBtn.h"
#include "KvComboBox.h"
#include "KvWebLink.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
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
constexpr int kDialogMinWidth = 720;
constexpr int kDialogHeight = 480;
constexpr int kLeftColumnMinWidth = 240;
// Only the 74-pixel spacer: the two 40-pixel ones go with the hidden top and SVG logos.
constexpr int kLogoTopSpace = 74;
constexpr int kLogoBottomSpace = 75;
constexpr int kTitleSpace = 74;
constexpr int kTypeSideMargin = 34;
constexpr int kTypeSpacing = 24;
constexpr int kCloseSize = 40;
constexpr int kCloseFrames = 4;
constexpr int kSpriteSideBySide = 3;
constexpr int kAccountRowSpacing = 25;
constexpr int kAccountSideMargin = 100;
constexpr int kAccountBottomMargin = 40;
constexpr int kTipSpacing = 4;
constexpr int kHeadingPointSize = 12;
const QSize kLogoMinSize(240, 128);
const QSize kFieldMinimum(280, 46);
const QSize kLoginButtonMinimum(280, 36);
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
    setWindowFlag(Qt::FramelessWindowHint);
    setFixedHeight(kDialogHeight);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);

    // Left column: the logo, the login-type buttons and the edition's title.
    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("LoginFrame"));
    m_frame->setMinimumWidth(kLeftColumnMinWidth);
    // The title is white: the column carries its dark ground itself, whatever the theme.
    m_frame->setStyleSheet(QStringLiteral("QFrame#LoginFrame{background-color:#1b2026;}"));
    auto *left = new QVBoxLayout(m_frame);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addSpacing(kLogoTopSpace);
    m_logo = new QLabel(m_frame);
    m_logo->setObjectName(QStringLiteral("m_pLabLogo"));
    m_logo->setMinimumSize(kLogoMinSize);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logo->setPixmap(QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("login/Logo"), true)));
    left->addWidget(m_logo);
    left->addSpacing(kLogoBottomSpace);
    auto *types = new QVBoxLayout;
    types->setContentsMargins(kTypeSideMargin, 0, kTypeSideMargin, 0);
    types->setSpacing(kTypeSpacing);
    m_accountType = new QPushButton(LoadStringFromID(kAccountTypeText), m_frame);
    m_deviceType = new QPushButton(LoadStringFromID(kDeviceTypeText), m_frame);
    for (QPushButton *button : {m_accountType, m_deviceType}) {
        button->setObjectName(QStringLiteral("LBtnLogin"));
        button->setMinimumSize(kLoginTypeMinimum);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        // Both buttons break their text by the account button's width.
        button->setText(wordWrap(button->text(), m_accountType->minimumWidth()));
        types->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, button] {
            m_stack->setCurrentIndex(button == m_accountType ? kAccountPage : kDevicePage);
        });
    }
    left->addLayout(types);
    left->addSpacing(kTitleSpace);
    m_title = new QLabel(LoadStringFromID(kTitleText), m_frame);
    m_title->setObjectName(QStringLiteral("m_pLabTitle"));
    m_title->setStyleSheet(QStringLiteral("font:bold 12px;\ncolor:white;"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    left->addWidget(m_title);
    left->addSpacing(kTitleSpace);
    left->addStretch();
    grid->addWidget(m_frame, 0, 0);

    // Right column: the close button over the page stack.
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    m_close = new KvClientSvgPushBtn(this);
    m_close->setObjectName(QStringLiteral("m_pBtnClose"));
    m_close->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("login/Close"), true), QString(),
                           kCloseFrames, kSpriteSideBySide);
    m_close->setFixedSize(kCloseSize, kCloseSize);
    connect(m_close, &QPushButton::clicked, this, &Widget_UserLogin::cancelResponse);
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(m_close);
    right->addLayout(closeRow);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("loginStackedWidget"));
    right->addWidget(m_stack, 1);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(1, 1);

    auto *accountPage = new QWidget(m_stack);
    accountPage->setObjectName(QStringLiteral("page_3"));
    m_stack->addWidget(accountPage);
    auto *layout = new QVBoxLayout(accountPage);
    layout->setSpacing(kAccountRowSpacing);
    layout->setContentsMargins(kAccountSideMargin, 0, kAccountSideMargin, kAccountBottomMargin);
    m_heading = new QLabel(LoadStringFromID(kAccountTypeText), accountPage);
    m_heading->setObjectName(QStringLiteral("LabLogin"));
    m_heading->setFont(QFont(QStringLiteral("Arial"), kHeadingPointSize));
    m_heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_heading);
    m_users = new KvComboBox(accountPage);
    m_users->setObjectName(QStringLiteral("m_EdtAccountName"));
    m_users->setEditable(true);
    m_users->setDuplicatesEnabled(true);
    m_users->setMinimumSize(kFieldMinimum);
    m_users->lineEdit()->setPlaceholderText(LoadStringFromID(kUserText));
    m_users->lineEdit()->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/User"), true)),
                                   QLineEdit::LeadingPosition);
    layout->addWidget(m_users);
    auto *password = new kvLineEdit(accountPage);
    // Selecting, copying, cutting and pasting the password are blocked, except
    // in the Kestrin edition, which edits it like any field.
    const KvAppSettings *editions = KvAppSettings::instance();
    password->m_bPlainEditing = editions && editions->isKestrin;
    m_password = password;
    m_password->setObjectName(QStringLiteral("m_EdtAccountPwd"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setMinimumSize(kFieldMinimum);
    m_password->setPlaceholderText(LoadStringFromID(kPasswordText));
    m_password->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Password"), true)),
                          QLineEdit::LeadingPosition);
    // The field never hands its text out.
    m_password->setContextMenuPolicy(Qt::NoContextMenu);
    // The field's eye (hidden at first) shows only once the operator types:
    // a filled-in remembered password can never be revealed.
    m_eye = password->eyeAction();
    m_eye->setObjectName(QStringLiteral("accountEye"));
    auto *passwordBlock = new QVBoxLayout;
    passwordBlock->setSpacing(kTipSpacing);
    passwordBlock->addWidget(m_password);
    m_tip = new QLabel(accountPage);
    m_tip->setObjectName(QStringLiteral("LabelRedTip"));
    m_tip->setWordWrap(true);
    passwordBlock->addWidget(m_tip);
    layout->addLayout(passwordBlock);
    auto *boxes = new QHBoxLayout;
    m_remember = new QCheckBox(LoadStringFromID(kRememberText), accountPage);
    m_autoLogin = new QCheckBox(LoadStringFromID(kAutoLoginText), accountPage);
    for (QCheckBox *box : {m_remember, m_autoLogin})
        box->setObjectName(QStringLiteral("HeadercheckBox"));
    boxes->addWidget(m_remember);
    boxes->addStretch();
    boxes->addWidget(m_autoLogin);
    layout->addLayout(boxes);
    m_login = new QPushButton(LoadStringFromID(kLoginText), accountPage);
    m_login->setObjectName(QStringLiteral("LoginBtn"));
    m_login->setMinimumSize(kLoginButtonMinimum);
    layout->addWidget(m_login);

    // Drawn in the forms' link blue, not #981b2f: on the dark theme's ground
    // #981b2f reads at a contrast of 1.64 : 1, too low to read as text.
    m_forgot = kvaccountforms::link(QStringLiteral("reset"), kForgotText, accountPage);
    m_forgot->setObjectName(QStringLiteral("m_LabForgotPwd"));
    layout->addWidget(m_forgot, 0, Qt::AlignHCenter);
    // The web-link editions name their firm's address; all others hide it.
    m_webLink = new QLabel(accountPage);
    m_webLink->setObjectName(QStringLiteral("m_Lablink"));
    m_webLink->setAlignment(Qt::AlignCenter);
    kvwidgets::showWebLink(m_webLink, editions && editions->webLinkEdition);
    connect(m_webLink, &QLabel::linkActivated, this, [](const QString &link) { QDesktopServices::openUrl(QUrl(link)); });
    layout->addWidget(m_webLink);
    layout->addStretch();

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
    // At least 720 wide, and wide enough that no text of the pages is cut.
    setMinimumWidth(qMax(kDialogMinWidth, grid->minimumSize().width()));
    // The login-type button of the page on show is marked.
    connect(m_stack, &QStackedWidget::currentChanged, this, [this](int page) {
        m_accountType->setChecked(page == kAccountPage);
        m_deviceType->setChecked(page == kDevicePage);
    });
    updateLoginTypes();

    connect(m_login, &QPushButton::clicked, this, &Widget_UserLogin::loginResponse);
    connect(m_forgot, &QLabel::linkActivated, this, [this] { openUrl(); });
    // The entries are labels in the drop-down, not item texts: a chosen entry
    // puts its name into the field, and the field's name selects the user.
    connect(m_users, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (KvComboBoxItem *entry = m_users->itemWidget(index))
            m_users->setEditText(entry->getItemStr());
    });
    connect(m_users, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (!m_selected || m_selected->Name != text)
            selectUser(text);
    });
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

QAbstractButton *Widget_UserLogin::closeButton() const { return m_close; }

void Widget_UserLogin::setAccountLogin(kvAccountTableModel *accounts)
{
    m_accounts = accounts;
    m_users->clear();
    updateLoginTypes();
    if (!m_accounts)
        return;
    // Every stored account, the administrator and the ordinary users: the
    // model lists an ordinary user alone, and a switch of users must offer
    // the others.
    KvUserTable table;
    const QList<KvUser *> stored = table.getAllUsers();
    const KvUser *current = m_accounts->current();
    int chosen = 0;
    {
        const QSignalBlocker quiet(m_users);
        for (int i = 0; i < stored.size(); ++i) {
            m_users->insertItem(stored.at(i)->Name, i, false);
            if (current && stored.at(i)->Name == current->Name)
                chosen = i;
        }
        if (!stored.isEmpty())
            m_users->setCurrentIndex(chosen);
    }
    qDeleteAll(stored);
    selectUser(current ? current->Name : m_users->currentText());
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
        m_password->setText(kvLineEdit::typedAtFirstEdit(m_password, m_placeholder, text));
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
    m_accountType->setChecked(m_stack->currentIndex() == kAccountPage);
    m_deviceType->setChecked(m_stack->currentIndex() == kDevicePage);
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

// The device page keeps its own box: the setting is the account page's.
void Widget_UserLogin::setRememberPwdVisible(bool visible) { m_remember->setVisible(visible); }

void Widget_UserLogin::cancelResponse()
{
    if (m_device)
        m_device->cancelResponse();
    emit doneRequest(ResultCancelled, nullptr);
}
