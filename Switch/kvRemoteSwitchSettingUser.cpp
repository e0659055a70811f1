#include "kvRemoteSwitchSettingUser.h"

#include "CXmlLanguage.h"
#include "Widget_CipherStrength.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"
#include "kvSwitchPageLook.h"
#include "kvSwitchPortTables.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>
#include <initializer_list>
#include <iterator>

using namespace kvswitchports;

namespace {
constexpr int kUserFormWidth = 583;
constexpr int kUserFormHeight = 508;
const QSize kUserTitleMin(140, 25);
const QSize kUserCaptionMin(100, 25);
const QSize kUserWideCheckMin(200, 25);
constexpr int kUserFieldMinHeight = 35;
constexpr int kUserCheckMinHeight = 25;
constexpr int kIdUserTitle = 1916;
constexpr int kIdUserName = 734;
constexpr int kIdUserPassword = 174;
constexpr int kIdUserConfirm = 837;
// Shown after the password question was closed unconfirmed (it tells a wrong
// entry itself, and stays open for another try).
constexpr int kIdUserNotConfirmed = 4056;
constexpr int kIdUserMismatch = 2005;
const char *const kUserSalt = "base_salt";
const char *const kUserPublic = "base_x_public";
// Permission keys of the user reply and the change request, in box order.
const char *const kUserPermissionKeys[] = {"log_search", "parameter", "remote_reboot", "remote_upgrade",
                                           "remote_reset"};
} // namespace

kvRemoteSwitchSettingUser::kvRemoteSwitchSettingUser(QWidget *parent)
    : QWidget(parent)
{
    buildForm();
    Init();
    CreateConnect();
}

kvRemoteSwitchSettingUser::~kvRemoteSwitchSettingUser() = default;

void kvRemoteSwitchSettingUser::buildForm()
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingUser"));
    resize(kUserFormWidth, kUserFormHeight);
    setWindowTitle(QStringLiteral("Form"));
    auto *gridLayout_2 = new QGridLayout(this);
    auto *verticalLayout = new QVBoxLayout;
    gridLayout_2->addLayout(verticalLayout, 0, 0);
    gridLayout_2->addItem(new QSpacerItem(20, 275, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);

    auto *titleRow = new QHBoxLayout;
    auto *title = namedChild<QLabel>(this, "label", kUserTitleMin);
    title->setText(LoadStringFromID(kIdUserTitle));
    titleRow->addWidget(title);
    titleRow->addWidget(kvswitchlook::dividerLine(this, "line"), 1);
    verticalLayout->addLayout(titleRow);

    auto *gridLayout = new QGridLayout;
    auto caption = [this](const char *name, int textId) {
        auto *l = namedChild<QLabel>(this, name, kUserCaptionMin);
        l->setText(LoadStringFromID(textId));
        l->setMinimumWidth(qMax(kUserCaptionMin.width(), l->sizeHint().width()));
        return l;
    };
    m_pLineUser = namedChild<kvBaseLineEdit>(this, "m_pLineUser");
    m_pLineUser->setReadOnly(true);
    m_pLinePassword = namedChild<kvLineEdit>(this, "m_pLinePassword");
    m_pLinePassword->setEchoMode(QLineEdit::Password);
    m_pLineConfirm = namedChild<kvBaseLineEdit>(this, "m_pLineConfirm");
    m_pLineConfirm->setEchoMode(QLineEdit::Password);
    for (QLineEdit *e : std::initializer_list<QLineEdit *>{m_pLineUser, m_pLinePassword, m_pLineConfirm})
        e->setMinimumHeight(kUserFieldMinHeight);
    gridLayout->addWidget(caption("m_pLabUser", kIdUserName), 0, 0);
    gridLayout->addWidget(m_pLineUser, 0, 1);
    gridLayout->addWidget(caption("m_pLabPassword", kIdUserPassword), 1, 0);
    gridLayout->addWidget(m_pLinePassword, 1, 1);
    gridLayout->addWidget(caption("m_pLabConfirm", kIdUserConfirm), 1, 2);
    gridLayout->addWidget(m_pLineConfirm, 1, 3);
    widget = namedChild<Widget_CipherStrength>(this, "widget");
    gridLayout->addWidget(widget, 2, 1);
    verticalLayout->addLayout(gridLayout);

    auto *hiddenTitle = new QHBoxLayout;
    label_2 = namedChild<QLabel>(this, "label_2");
    line_2 = kvswitchlook::dividerLine(this, "line_2");
    hiddenTitle->addWidget(label_2);
    hiddenTitle->addWidget(line_2, 1);
    verticalLayout->addLayout(hiddenTitle);

    auto *boxes = new QHBoxLayout;
    auto *gridLayout_3 = new QGridLayout;
    m_pChkLogpermission = namedChild<QCheckBox>(this, "m_pChkLogpermission");
    m_pChkParameterpermission = namedChild<QCheckBox>(this, "m_pChkParameterpermission");
    m_pChkRebootpermission = namedChild<QCheckBox>(this, "m_pChkRebootpermission");
    m_pChkUpgradepermission = namedChild<QCheckBox>(this, "m_pChkUpgradepermission", kUserWideCheckMin);
    m_pChkResetpermission = namedChild<QCheckBox>(this, "m_pChkResetpermission", kUserWideCheckMin);
    m_pChkLogpermission->setText(QStringLiteral("Log permission"));
    m_pChkParameterpermission->setText(QStringLiteral("Parameter Setting permission"));
    m_pChkRebootpermission->setText(QStringLiteral("Reboot permission"));
    m_pChkUpgradepermission->setText(QStringLiteral("Upgrade permission"));
    m_pChkResetpermission->setText(QStringLiteral("Reset permission"));
    int r = 0;
    for (QCheckBox *b : {m_pChkLogpermission, m_pChkParameterpermission, m_pChkRebootpermission,
                         m_pChkUpgradepermission, m_pChkResetpermission}) {
        b->setMinimumHeight(kUserCheckMinHeight);
        gridLayout_3->addWidget(b, r++, 0);
    }
    boxes->addLayout(gridLayout_3);
    boxes->addStretch(1);
    verticalLayout->addLayout(boxes);

    auto *horizontalLayout = new QHBoxLayout;
    m_pBtnSave = namedChild<QPushButton>(this, "m_pBtnSave");
    m_pBtnRefresh = namedChild<QPushButton>(this, "m_pBtnRefresh");
    horizontalLayout->addWidget(m_pBtnSave);
    horizontalLayout->addWidget(m_pBtnRefresh);
    horizontalLayout->addWidget(namedChild<QLabel>(this, "m_pLabInfo"));
    horizontalLayout->addStretch(1);
    verticalLayout->addLayout(horizontalLayout);
}

void kvRemoteSwitchSettingUser::Init()
{
    setupPageButtons(m_pBtnSave, m_pBtnRefresh);
    m_pBtnRefresh->hide();
    label_2->hide();
    line_2->hide();
    for (QCheckBox *b : {m_pChkLogpermission, m_pChkParameterpermission, m_pChkRebootpermission,
                         m_pChkUpgradepermission, m_pChkResetpermission})
        b->hide();
    passwordRules.reset();
}

void kvRemoteSwitchSettingUser::CreateConnect()
{
    connect(m_pLinePassword, &kvLineEdit::pwdChanged, widget, &Widget_CipherStrength::onPasswordEditTextChange);
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvRemoteSwitchSettingUser::onSaveClicked);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, [this] {
        refreshPending = true;
        emit refreshUser();
    });
}

void kvRemoteSwitchSettingUser::setPassword(QString password)
{
    loginPassword = password;
    m_pLinePassword->setText(password);
    m_pLineConfirm->setText(password);
}

QString kvRemoteSwitchSettingUser::getPassword() const { return m_pLinePassword->text(); }

void kvRemoteSwitchSettingUser::setCurUserInfo(QJsonObject reply)
{
    if (reply.isEmpty())
        return;
    showRefreshNotice(refreshPending);
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    m_pLineUser->setText(data.value(QStringLiteral("user_info")).toObject().value(QStringLiteral("username")).toString());
    // The account keeps the permissions the switch reports; one it does not
    // report stays granted.
    const QJsonObject permission = data.value(QStringLiteral("permission")).toObject();
    QCheckBox *boxes[] = {m_pChkLogpermission, m_pChkParameterpermission, m_pChkRebootpermission,
                          m_pChkUpgradepermission, m_pChkResetpermission};
    for (int i = 0; i < int(std::size(boxes)); ++i)
        boxes[i]->setChecked(permission.value(QLatin1String(kUserPermissionKeys[i])).toBool(true));
}

void kvRemoteSwitchSettingUser::getPassWordRule(QJsonObject reply)
{
    passwordRules.setPswObj(
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("password")).toObject());
    m_pLinePassword->setToolTip(passwordRules.getTips());
}

void kvRemoteSwitchSettingUser::onSaveClicked()
{
    if (m_pLinePassword->text() != m_pLineConfirm->text()) {
        kvswitchlook::notice(kIdUserMismatch, false);
        return;
    }
    passwordRules.m_password = m_pLinePassword->text();
    QString message;
    const bool ok = passwordRules.isPasswordOk(message);
    passwordRules.m_password.clear();
    if (!ok) {
        kvswitchlook::noticeText(message, false);
        return;
    }
    if (kvswitchlook::confirmPassword(this, loginPassword))
        emit UserSettingOperateSig(kOpChangePassword);
    else
        kvswitchlook::notice(kIdUserNotConfirmed, false);
}

QJsonObject kvRemoteSwitchSettingUser::getSendJsonObj(QJsonObject transKeyReply) const
{
    const QJsonArray keys = transKeyReply.value(QStringLiteral("data")).toObject().value(QStringLiteral("Key_lists")).toArray();
    if (keys.size() < 2)
        return QJsonObject();
    QJsonObject auth;
    QJsonObject sealed;
    for (const QJsonValue &v : keys) {
        const QJsonObject entry = v.toObject();
        const QString type = entry.value(QStringLiteral("type")).toString();
        const std::string key = entry.value(QStringLiteral("key")).toString().toUtf8().toStdString();
        const int seq = entry.value(QStringLiteral("seq")).toInt();
        if (type == QLatin1String(kUserSalt)) {
            useRecoverPwdInfo derive;
            derive.setSalt(key, seq, entry.value(QStringLiteral("iter")).toInt(), true);
            auth = QJsonObject{
                {QStringLiteral("cipher"),
                 QString::fromStdString(derive.enc_salt(loginPassword.toUtf8().toStdString(), true))},
                {QStringLiteral("seq"), seq}};
        } else if (type == QLatin1String(kUserPublic)) {
            useRecoverPwdInfo seal;
            seal.setBasex(key, seq);
            sealed = QJsonObject{
                {QStringLiteral("peer_key"), QString::fromStdString(seal.getMyPbk())},
                {QStringLiteral("seq"), seq},
                {QStringLiteral("cipher"),
                 QString::fromStdString(seal.enc_baseX(m_pLinePassword->text().toUtf8().toStdString()))}};
        }
    }
    QJsonObject permission;
    const QCheckBox *boxes[] = {m_pChkLogpermission, m_pChkParameterpermission, m_pChkRebootpermission,
                                m_pChkUpgradepermission, m_pChkResetpermission};
    for (int i = 0; i < int(std::size(boxes)); ++i)
        permission.insert(QLatin1String(kUserPermissionKeys[i]), boxes[i]->isChecked());
    QJsonObject userInfo{{QStringLiteral("username"), m_pLineUser->text()},
                         {QStringLiteral("base_enc_password"), sealed}};
    QJsonObject data{{QStringLiteral("base_secondary_authentication"), auth},
                     {QStringLiteral("user_info"), userInfo},
                     {QStringLiteral("permission"), permission}};
    return QJsonObject{{QStringLiteral("data"), data}};
}
