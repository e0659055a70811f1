#include "KvDeviceLoginPage.h"

#include "CXmlLanguage.h"
#include "KvAddressRules.h"
#include "DeviceIteminfo.h"
#include "KvAppSettingItem.h"
#include "KvAccountForms.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvComboBox.h"
#include "KvDevForCMSLoginTable.h"
#include "KvDevForCMSLogins.h"
#include "KvLoginKindRules.h"
#include "KvP2PIdExchange.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvDevWrap.h"
#include "kvLineEdit.h"
#include "widget_ChangePwd.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QIntValidator>
#include <QKeyEvent>
#include <QToolTip>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kHeadingText = 883;
constexpr int kAddressText = 65;
constexpr int kPortText = 726;
constexpr int kDeviceLoginUserText = 300;
constexpr int kDeviceLoginPasswordText = 174;
constexpr int kRememberText = 884;
constexpr int kDeviceLoginText = 2160;
constexpr int kCancelText = 28;
constexpr int kProgressText = 47;
constexpr int kSuccessText = 361;
constexpr int kLockText = 1192;
// 66 reads "Connecting", the state of a login still under way.
constexpr int kOtherFailureText = 3465;
constexpr int kNoLoginRightText = 3466;
constexpr int kCertificateChangedText = 3270;
constexpr int kTlsRefusedText = 3298;
constexpr int kTimedOutText = 128;
constexpr int kCancelledText = 896;
constexpr int kForgotPasswordText = 1759;
constexpr int kProgressDots = 5;
constexpr int kMaxPort = kvaddress::kMaxPort;
constexpr int kBadPortText = 3790;
constexpr int kFieldWidth = 280;
constexpr int kTipLines = 2;
// P2P type indexes of the spare device.
constexpr int kByAddress = 0;
constexpr int kTutk = 2;
constexpr int kKvVv = 5;
constexpr int kExchangeIdChars = 12;

// Device statuses that end a login in success.
bool isSuccess(int status) { return status == 1 || status == 13 || status == 14 || status == 18; }
} // namespace

KvDeviceLoginPage::KvDeviceLoginPage(QWidget *parent) : KvDeviceLoginPane(parent)
{
    setObjectName(QStringLiteral("KvDeviceLoginPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    outer->addWidget(m_pages);

    auto *page = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(page);
    auto *heading = new QLabel(LoadStringFromID(kHeadingText), page);
    heading->setObjectName(QStringLiteral("LabLogin"));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    m_EdtDeviceIP = new KvComboBox(page);
    m_EdtDeviceIP->lineEdit()->setPlaceholderText(LoadStringFromID(kAddressText));
    m_EdtDevicePort = new QLineEdit(page);
    m_EdtDevicePort->setValidator(new QIntValidator(0, kMaxPort, m_EdtDevicePort));
    m_EdtDevicePort->setPlaceholderText(LoadStringFromID(kPortText));
    m_EdtDeviceName = new QLineEdit(page);
    m_EdtDeviceName->setPlaceholderText(LoadStringFromID(kDeviceLoginUserText));
    m_EdtDevicePwd = new kvLineEdit(page);
    // Selecting, copying, cutting and pasting the password are blocked, except
    // in the Denvar edition, which edits and copies it like any field.
    const KvAppSettings *editions = KvAppSettings::instance();
    m_EdtDevicePwd->m_bPlainEditing = editions && editions->isDenvar;
    m_EdtDevicePwd->m_bCopyAllowed = m_EdtDevicePwd->m_bPlainEditing;
    m_EdtDevicePwd->setEchoMode(QLineEdit::Password);
    m_EdtDevicePwd->setPlaceholderText(LoadStringFromID(kDeviceLoginPasswordText));
    // The field never hands a remembered password out.
    m_EdtDevicePwd->setContextMenuPolicy(Qt::NoContextMenu);
    m_eye = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Invisible"))), QString(), this);
    m_EdtDevicePwd->addAction(m_eye, QLineEdit::TrailingPosition);
    // The same leading pictures as the account page's fields.
    auto lead = [](QLineEdit *field, const char *picture) {
        field->addAction(QIcon(ResFun::GetPngResUrlByName(QLatin1String(picture), true)), QLineEdit::LeadingPosition);
    };
    lead(m_EdtDeviceIP->lineEdit(), "login/Device");
    lead(m_EdtDevicePort, "login/Port");
    lead(m_EdtDeviceName, "login/User");
    lead(m_EdtDevicePwd, "login/Password");
    for (QWidget *field : {static_cast<QWidget *>(m_EdtDeviceIP), static_cast<QWidget *>(m_EdtDevicePort),
                           static_cast<QWidget *>(m_EdtDeviceName), static_cast<QWidget *>(m_EdtDevicePwd)}) {
        field->setFixedWidth(kFieldWidth);
        layout->addWidget(field, 0, Qt::AlignHCenter);
    }
    m_pChkRemeber = new QCheckBox(LoadStringFromID(kRememberText), page);
    m_pChkRemeber->setObjectName(QStringLiteral("HeadercheckBox"));
    layout->addWidget(m_pChkRemeber, 0, Qt::AlignHCenter);
    m_pLabDevTips = new QLabel(page);
    m_pLabDevTips->setObjectName(QStringLiteral("LabelRedTip"));
    m_pLabDevTips->setWordWrap(true);
    m_pLabDevTips->setFixedWidth(kFieldWidth);
    // Room for two lines: the lock text must not lose its count.
    m_pLabDevTips->setMinimumHeight(m_pLabDevTips->fontMetrics().lineSpacing() * kTipLines);
    layout->addWidget(m_pLabDevTips, 0, Qt::AlignHCenter);
    m_pBtnDeviceLogin = new QPushButton(LoadStringFromID(kDeviceLoginText), page);
    m_pBtnDeviceLogin->setObjectName(QStringLiteral("LoginBtn"));
    m_pBtnDeviceLogin->setFixedWidth(kFieldWidth);
    layout->addWidget(m_pBtnDeviceLogin, 0, Qt::AlignHCenter);
    m_pLabRecoverPwd = kvaccountforms::link(QStringLiteral("recover"), kForgotPasswordText, page);
    m_pLabRecoverPwd->hide();
    layout->addWidget(m_pLabRecoverPwd, 0, Qt::AlignHCenter);
    layout->addStretch();
    m_pages->addWidget(page);

    m_changePwd = new widget_ChangePwd(m_pages);
    m_pages->addWidget(m_changePwd);

    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(kv::scaledMs(kProgressMs));
    m_loginTimer = new QTimer(this);
    m_loginTimer->setSingleShot(true);
    m_loginTimer->setInterval(kv::scaledMs(kLoginTimeoutMs));
    m_lockTimer = new QTimer(this);
    m_lockTimer->setInterval(kv::scaledMs(kLockTickMs));
    connect(m_progressTimer, &QTimer::timeout, this, &KvDeviceLoginPage::OnTimeOut);
    connect(m_loginTimer, &QTimer::timeout, this, [this] { OnLoginTimeOut(false); });
    connect(m_lockTimer, &QTimer::timeout, this, &KvDeviceLoginPage::onLockTick);
    m_exchange = new KvP2PIdExchange(this);
    connect(m_exchange, &KvP2PIdExchange::resolved, this, &KvDeviceLoginPage::setRealP2PID);
    connect(m_exchange, &KvP2PIdExchange::finished, this, &KvDeviceLoginPage::stopGetP2P);

    connect(m_pBtnDeviceLogin, &QPushButton::clicked, this, &KvDeviceLoginPage::loginResponse);
    connect(m_EdtDeviceIP, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &KvDeviceLoginPage::OnDevComboxIndexChange);
    connect(m_EdtDeviceIP, &QComboBox::currentTextChanged, m_pLabRecoverPwd, &QWidget::hide);
    connect(m_EdtDeviceIP, &KvComboBox::removeItemReq, this, &KvDeviceLoginPage::removeItemRspForDev);
    connect(m_EdtDevicePwd, &QLineEdit::textEdited, this, &KvDeviceLoginPage::OnDevicePwdChange);
    connect(m_pLabRecoverPwd, &QLabel::linkActivated, this, &KvDeviceLoginPage::OnRecoverPwdClicked);
    m_EdtDeviceName->installEventFilter(this);
    connect(m_eye, &QAction::triggered, this, [this] {
        const bool hidden = m_EdtDevicePwd->echoMode() == QLineEdit::Password;
        m_EdtDevicePwd->setEchoMode(hidden ? QLineEdit::Normal : QLineEdit::Password);
        m_eye->setIcon(QIcon(ResFun::GetPngResUrlByName(hidden ? QStringLiteral("login/Visible")
                                                                : QStringLiteral("login/Invisible"))));
    });
    connect(m_changePwd, &widget_ChangePwd::changePwd, this, &KvDeviceLoginPage::recieveChangepwd);
    connect(m_changePwd, &widget_ChangePwd::encryChangePwd, this, &KvDeviceLoginPage::recvEncryPwdChange);
    if (DeviceIteminfo *dev = device()) {
        connect(dev, &DeviceIteminfo::SetEncyPwdSuccess, this, &KvDeviceLoginPage::recvSetEncyPwdSuccess,
                Qt::UniqueConnection);
        connect(dev, &DeviceIteminfo::encInitPasswordApi, this, &KvDeviceLoginPage::encMiradInitPasswordApi,
                Qt::UniqueConnection);
        connect(dev, &DeviceIteminfo::devLoginCancel, this, &KvDeviceLoginPage::OnDevLoginCancel,
                Qt::UniqueConnection);
        connect(dev, &DeviceIteminfo::recoverSetupOver, this, &KvDeviceLoginPage::onRecoverSetupOver,
                Qt::UniqueConnection);
    }
    fillList();
}

KvDeviceLoginPage::~KvDeviceLoginPage()
{
    // A user list query or change still on its way finds no page to post to.
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->RemoveWebRemoteMap(this);
}

bool KvDeviceLoginPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_EdtDeviceName && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        m_EdtDevicePwd->setFocus(Qt::TabFocusReason);
        m_EdtDevicePwd->end(false);
        return true;
    }
    return KvDeviceLoginPane::eventFilter(watched, event);
}

void KvDeviceLoginPage::install()
{
    KvDeviceLoginPane::setMaker([](QWidget *parent) { return new KvDeviceLoginPage(parent); });
}

DeviceIteminfo *KvDeviceLoginPage::device() const { return Model_ServiceLocator::getDevForDevLogin(); }

int KvDeviceLoginPage::currentPage() const { return m_pages->currentIndex(); }
bool KvDeviceLoginPage::lockCountingDown() const { return m_lockTimer->isActive(); }
bool KvDeviceLoginPage::loggingIn() const { return m_loginTimer->isActive(); }

void KvDeviceLoginPage::setDefaultFocus() { m_EdtDeviceIP->setFocus(Qt::OtherFocusReason); }

// The remembered logins in their list order; the last one marked as the
// last login is selected (or the first).
void KvDeviceLoginPage::fillList()
{
    KvDevForCMSLogins *logins = Model_ServiceLocator::getDevForCMSLogins();
    if (!logins)
        return;
    int select = 0;
    m_EdtDeviceIP->blockSignals(true);
    for (const KvDevForCMSLogin *entry : logins->entries()) {
        m_EdtDeviceIP->insertItem(entry->IP, entry->ID, true);
        m_EdtDeviceIP->setItemData(m_EdtDeviceIP->count() - 1, entry->ID, Qt::UserRole);
        if (entry->lastLogin)
            select = m_EdtDeviceIP->count() - 1;
    }
    m_EdtDeviceIP->QComboBox::setCurrentIndex(-1);
    m_EdtDeviceIP->blockSignals(false);
    if (m_EdtDeviceIP->count() > 0)
        m_EdtDeviceIP->setCurrentIndex(select);
}

void KvDeviceLoginPage::setFieldsEnabled(bool enabled)
{
    for (QWidget *field : {static_cast<QWidget *>(m_EdtDeviceIP), static_cast<QWidget *>(m_EdtDevicePort),
                           static_cast<QWidget *>(m_EdtDeviceName), static_cast<QWidget *>(m_EdtDevicePwd)})
        field->setEnabled(enabled);
}

void KvDeviceLoginPage::loginResponse()
{
    m_pLabRecoverPwd->hide();
    m_realP2PId.clear();
    if (m_loginTimer->isActive())
        OnLoginTimeOut(true);
    else
        DeviceloginResponse(0);
}

void KvDeviceLoginPage::cancelResponse()
{
    DeviceIteminfo *dev = device();
    if (dev && dev->m_conn && m_loginTimer->isActive())
        OnLoginTimeOut(true);
}

void KvDeviceLoginPage::DeviceloginResponse(int)
{
    // An address no host has (0.0.0.0 reaches this machine) is never the
    // device's, whatever form of login it reads as, and a link-local IPv6
    // address reaches none without its interface; it is judged as the spare
    // device takes it, without blanks.
    const kvaddress::HostProblem addressProblem =
        kvaddress::hostProblem(QString(m_EdtDeviceIP->currentText()).remove(QLatin1Char(' ')));
    if (addressProblem == kvaddress::HostProblem::NoHostAddress
        || addressProblem == kvaddress::HostProblem::LinkLocalWithoutZone) {
        m_EdtDeviceIP->setFocus(Qt::OtherFocusReason);
        QToolTip::showText(m_EdtDeviceIP->mapToGlobal(QPoint(0, 0)),
                           LoadStringFromID(kvaddress::hostProblemTextId(addressProblem, 0)), m_EdtDeviceIP);
        return;
    }
    // A typed port out of range would reach the device cut to 16 bits; an
    // empty field stays the automatic port.
    int typedPort = 0;
    if (!m_EdtDevicePort->text().trimmed().isEmpty() && !kvaddress::portFromText(m_EdtDevicePort->text(), typedPort)) {
        m_EdtDevicePort->setFocus(Qt::OtherFocusReason);
        QToolTip::showText(m_EdtDevicePort->mapToGlobal(QPoint(0, 0)), LoadStringFromID(kBadPortText),
                           m_EdtDevicePort);
        return;
    }
    m_lockTimer->stop();
    m_progress = 0;
    const QString address = m_EdtDeviceIP->currentText();
    const QString user = m_EdtDeviceName->text();
    const QString password = m_EdtDevicePwd->text();
    const int port = m_EdtDevicePort->text().toInt();
    int realPort = 0;
    int loginPortType = 3;
    int webPort = 0;
    int mediaPort = 0;
    KvDevForCMSLogins *logins = Model_ServiceLocator::getDevForCMSLogins();
    m_remembered = logins && logins->isNewDev(address, port, realPort, loginPortType, webPort, mediaPort) ? 1 : 0;
    setFieldsEnabled(false);
    KvAppSettings *settings = KvAppSettings::instance();
    if (settings)
        KvAppSettingItemBase::settings()->setValue(settings->Login_LastLoginType.key, true);
    Model_ServiceLocator::kv_nLoginType = 1;
    if (Model_ServiceLocator *services = Model_ServiceLocator::m_pthis) {
        services->reSetDevLogin();
        services->fillDevParam(address, port, user, password, loginPortType, webPort, mediaPort);
    }
    DeviceIteminfo *dev = device();
    m_progressTimer->start();
    m_loginTimer->start();
    m_pBtnDeviceLogin->setText(LoadStringFromID(kCancelText));
    if (!dev)
        return;
    if (settings && settings->isMirad) {
        bool isAddress = true;
        int kind = kByAddress;
        KvLoginKindRules::miradDevLoginType(isAddress, kind, address);
        dev->m_loginType = kind;
        const KvDevForCMSLogin *entry = logins ? logins->current() : nullptr;
        if (kind != kByAddress && m_remembered == 1 && entry && !entry->p2pId.isEmpty()) {
            m_realP2PId = entry->p2pId;
            dev->m_loginType = kTutk;
            startLogin(m_realP2PId);
        } else if (kind != kByAddress && address.size() == kExchangeIdChars && kind != kKvVv) {
            // The login follows the answer; without one the time-out ends it.
            getRealP2PID(address);
        } else {
            startLogin(QString());
        }
        return;
    }
    startLogin(QString());
}

void KvDeviceLoginPage::getRealP2PID(const QString &id)
{
    if (!m_exchange->start(id))
        qDebug() << "device login: identifier exchange unavailable";
}

void KvDeviceLoginPage::setRealP2PID(const QString &id)
{
    m_realP2PId = id;
    DeviceIteminfo *dev = device();
    // Not after the login was cancelled or ended meanwhile.
    if (!dev || m_pBtnDeviceLogin->text() == LoadStringFromID(kDeviceLoginText))
        return;
    dev->m_loginType = kTutk;
    startLogin(id);
}

void KvDeviceLoginPage::stopGetP2P() { m_exchange->stop(); }

void KvDeviceLoginPage::startLogin(const QString &p2pId)
{
    DeviceIteminfo *dev = device();
    if (!dev)
        return;
    dev->CreateConnection();
    connect(dev, &DeviceIteminfo::sendConnectStatus, this, &KvDeviceLoginPage::recvDevConnectStatus,
            Qt::UniqueConnection);
    dev->login(true, true, p2pId);
}

void KvDeviceLoginPage::OnTimeOut()
{
    ++m_progress;
    m_pLabDevTips->setText(LoadStringFromID(kProgressText) + QString(QStringLiteral("..")).repeated(m_progress % kProgressDots));
}

void KvDeviceLoginPage::OnLoginTimeOut(bool cancelled)
{
    m_exchange->stop();
    m_pBtnDeviceLogin->setText(LoadStringFromID(kDeviceLoginText));
    m_loginTimer->stop();
    m_progressTimer->stop();
    setFieldsEnabled(true);
    if (DeviceIteminfo *dev = device())
        dev->logout(false, false, true, true);
    if (cancelled) {
        m_pLabDevTips->setText(LoadStringFromID(kCancelledText));
    } else {
        ResetRealPort();
        m_pLabDevTips->setText(LoadStringFromID(kTimedOutText));
    }
}

QString KvDeviceLoginPage::statusText(int status)
{
    // 6 is the device account's missing login right, not the local device
    // management right; 20 and 21 say what the operator must do about TLS.
    static const QMap<int, int> texts{{2, 895},   {3, 291},   {4, 299},   {5, 302},   {6, kNoLoginRightText},
                                      {7, 116},   {8, 133},   {9, 296},   {10, 93},   {11, 125},
                                      {15, 1799}, {16, 1745}, {17, 1749}, {19, 2031},
                                      {20, kCertificateChangedText}, {21, kTlsRefusedText}};
    return LoadStringFromID(texts.value(status, kOtherFailureText));
}

void KvDeviceLoginPage::recvDevConnectStatus(int status, bool afterSuccess, int p2pType)
{
    if (Model_ServiceLocator::kv_nLoginType == 0 || afterSuccess || status == 0)
        return;
    DeviceIteminfo *dev = device();
    if (dev && dev->m_supportRecoverPwd && dev->m_useRecoverPwd && dev->m_loginType == kByAddress)
        m_pLabRecoverPwd->show();
    setFieldsEnabled(true);
    if (isSuccess(status)) {
        m_progressTimer->stop();
        m_loginTimer->stop();
        m_lockTimer->stop();
        m_pLabDevTips->setText(LoadStringFromID(kSuccessText));
        rememberLogin(p2pType);
        emit loginAccepted();
        return;
    }
    qDebug() << "login s:" << status << "logout";
    m_progressTimer->stop();
    m_loginTimer->stop();
    if (dev)
        dev->logout(false, false, true, true);
    m_pBtnDeviceLogin->setText(LoadStringFromID(kDeviceLoginText));
    ResetRealPort();
    if (status == 12) {
        if (dev)
            dev->stopDevLockTimedown();
        m_lockTimer->start();
        return;
    }
    if (!m_lockTimer->isActive())
        m_pLabDevTips->setText(statusText(status));
}

// Shows the device's lock: its login limit and the seconds left, one second
// less at each tick; the tick that shows 0 ends the count-down.
void KvDeviceLoginPage::onLockTick()
{
    DeviceIteminfo *dev = device();
    if (!dev) {
        m_lockTimer->stop();
        return;
    }
    const int seconds = dev->m_lockSeconds.toInt();
    m_pLabDevTips->setText(LoadStringFromID(kLockText).arg(dev->m_loginLimitCount).arg(seconds));
    if (seconds > 0)
        dev->m_lockSeconds = QString::number(seconds - 1);
    else
        m_lockTimer->stop();
}

void KvDeviceLoginPage::rememberLogin(int p2pType)
{
    KvDevForCMSLogins *logins = Model_ServiceLocator::getDevForCMSLogins();
    DeviceIteminfo *dev = device();
    if (!logins || !dev)
        return;
    const bool remember = m_pChkRemeber->isChecked();
    auto fill = [&](KvDevForCMSLogin *entry) {
        entry->user = m_EdtDeviceName->text();
        entry->rememberPwd = remember;
        entry->password = remember ? m_EdtDevicePwd->text() : QString();
        entry->webPort = dev->m_webPort;
        entry->mediaPort = dev->m_mediaPort;
        entry->loginPortType = dev->m_loginPortType;
    };
    if (m_remembered == 1 && logins->current()) {
        KvDevForCMSLogin *entry = logins->current();
        fill(entry);
        if (logins->clearLastLogin()) {
            entry->lastLogin = true;
            logins->modDev(entry);
        }
        return;
    }
    const QString address = m_EdtDeviceIP->currentText();
    const int port = m_EdtDevicePort->text().toInt();
    int realPort = 0;
    int loginPortType = 3;
    int webPort = 0;
    int mediaPort = 0;
    if (logins->isNewDev(address, port, realPort, loginPortType, webPort, mediaPort))
        return;
    auto *entry = new KvDevForCMSLogin(nullptr);
    entry->IP = address;
    entry->port = port;
    fill(entry);
    if (p2pType == kTutk)
        entry->p2pId = m_realP2PId;
    if (!logins->addDev(entry)) {
        delete entry;
        return;
    }
    logins->clearLastLogin();
    entry->lastLogin = true;
    logins->modDev(entry);
}

void KvDeviceLoginPage::ResetRealPort()
{
    KvDevForCMSLogins *logins = Model_ServiceLocator::getDevForCMSLogins();
    if (m_remembered == 1 && logins)
        logins->ClearRealPort(m_EdtDeviceIP->currentText(), m_EdtDevicePort->text().toInt());
}

void KvDeviceLoginPage::OnDevComboxIndexChange(int index)
{
    KvDevForCMSLogins *logins = Model_ServiceLocator::getDevForCMSLogins();
    if (!logins || index < 0)
        return;
    const KvDevForCMSLogin *entry = logins->getCurDev(m_EdtDeviceIP->itemData(index, Qt::UserRole).toLongLong());
    if (!entry)
        return;
    m_EdtDeviceIP->setEditText(entry->IP);
    m_EdtDevicePort->setText(QString::number(entry->port));
    m_EdtDeviceName->setText(entry->user);
    m_pLabRecoverPwd->hide();
    if (entry->rememberPwd) {
        m_pChkRemeber->setChecked(true);
        m_EdtDevicePwd->setText(entry->password);
        m_heldPassword = entry->password;
        m_pwdEdited = false;
        m_EdtDevicePwd->setEchoMode(QLineEdit::Password);
        m_eye->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Invisible"))));
    } else {
        m_pChkRemeber->setChecked(false);
        m_EdtDevicePwd->clear();
    }
    // A filled-in remembered password can never be revealed.
    m_eye->setVisible(!entry->rememberPwd);
}

void KvDeviceLoginPage::removeItemRspForDev(qint64 id)
{
    m_EdtDevicePort->clear();
    m_EdtDeviceName->clear();
    m_EdtDevicePwd->clear();
    if (KvDevForCMSLogins *logins = Model_ServiceLocator::getDevForCMSLogins())
        logins->delDev(id);
}

void KvDeviceLoginPage::OnDevicePwdChange(const QString &text)
{
    if (m_pwdEdited)
        return;
    m_pwdEdited = true;
    m_eye->setVisible(true);
    if (m_heldPassword.isEmpty())
        return;
    // The first edit of a filled-in remembered password starts a new one.
    m_EdtDevicePwd->setText(kvLineEdit::typedAtFirstEdit(m_EdtDevicePwd, m_heldPassword, text));
}
