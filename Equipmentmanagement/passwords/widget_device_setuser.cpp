#include "widget_device_setuser.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvPasswordUi.h"
#include "Widget_CipherStrength.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"
#include "useRecoverPwdInfo.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
using namespace kvpwdui;
constexpr int kAddTitle = 720;
constexpr int kDeleteTitle = 953;
constexpr int kAddHeading = 3248;
constexpr int kDeleteHeading = 3249;
constexpr int kUserNameText = 2540;
constexpr int kUserNewPwdText = 836;
constexpr int kUserConfirmText = 837;
constexpr int kRightsHeading = 1435;
constexpr int kSelectAllText = 227;
constexpr int kNumberHeader = 154;
constexpr int kNameHeader = 3303;
constexpr int kResultHeader = 1320;
constexpr int kReasonHeader = 1251;
constexpr int kFailed = 2267;
constexpr int kSucceeded = 2268;
constexpr int kUserNoPassword = 3038;
constexpr int kBadLength = 2961;
constexpr int kSameAsUser = 3040;
constexpr int kTooFewClasses = 2962;
constexpr int kUserMismatch = 3039;
constexpr int kNotAvailable = 3247;
constexpr int kRequestFailed = 1648;
constexpr int kAnswerFailed = 2405;
constexpr int kUserSealFailed = 3290;
constexpr int kNoFreeSlot = 3288;  // every user slot of the device is in use
constexpr int kNoSuchUser = 3289;  // the device has no user of that name
constexpr int kRuleLength = 1737;
constexpr int kRuleClasses = 1738;
constexpr int kRuleSpecials = 1739;
constexpr int kRuleNotUser = 1740;
constexpr int kMinLength = 6;
constexpr int kMaxLength = 15;
constexpr int kClassesNeeded = 2;
constexpr int kNameMaxLength = 32;
constexpr int kNumberWidth = 30;
constexpr int kPageMinWidth = 720;
constexpr int kNameWidth = 160;
constexpr int kResultWidth = 120;
constexpr int kButtonWidth = 100;
constexpr int kHeadingPoints = 11;
constexpr int kTabMinHeight = 100;
constexpr int kRightColumns = 3;
constexpr int kMediaPortOnly = 2;
constexpr char kSpecials[] = "~!@#$%^&*()-_+|{}[]:;<>/?";

struct Right {
    const char *object;
    int text;
    const char *key;
    int row;
    int column;
};

// In the order of the rights list; row and column place them in the grid.
const Right kRights[] = {
    {"m_pChkLogSearch", 369, "log_search", 2, 0},
    {"m_pChkParameter", 3240, "parameter", 2, 1},
    {"m_pChkAutoReboot", 2044, "auto_reboot", 2, 2},
    {"m_pChkManualRecord", 1311, "manual_record", 3, 0},
    {"m_pChkManualCapture", 2178, "manual_capture", 4, 1},
    // 71 is the disk alarm of the alarm lists; the right is to manage the disks.
    {"m_pChkDisk", 3636, "disk", 3, 1},
    {"m_pChkRemoteLogin", 3242, "remote_login", 3, 2},
    {"m_pChkSEQControl", 3243, "seq_control", 4, 0},
    {"m_pChkFaceDatabase", 3244, "face_search", 4, 2},
    {"m_pChkAudio", 3135, "audio", 5, 0},
    {"m_pChkLicensePlate", 2223, "license_plate", 5, 1},
    {"m_pChkChangePassword", 3245, "change_password", 5, 2},
    {"m_pChkBackup", 757, "backup_enable", 6, 0},
    {"m_pChkLive", 1512, "live_enable", 6, 1},
    {"m_pChkPlayback", 2173, "playback_enable", 6, 2},
    {"m_pChkPTZ", 663, "ptz_enable", 7, 0},
};

bool success(const QJsonObject &reply) { return reply.value(QStringLiteral("result")).toString() == QLatin1String("success"); }

QString str(int id) { return LoadStringFromID(id); }
} // namespace

widget_device_setuser::widget_device_setuser(QWidget *parent)
    : Widget_DialogBase(parent)
{
    setupUi();
}

QStringList widget_device_setuser::rightKeys()
{
    QStringList keys;
    for (const Right &r : kRights)
        keys << QString::fromLatin1(r.key);
    return keys;
}

void widget_device_setuser::setupUi()
{
    setMinimumWidth(kPageMinWidth);
    auto *layout = new QVBoxLayout(this);
    m_tabWidget = new QTabWidget(this);
    m_tabWidget->setObjectName(QStringLiteral("m_tabWidget"));
    m_tabWidget->setMinimumHeight(kTabMinHeight);
    m_tabWidget->setStyleSheet(QStringLiteral("QTabBar::tab{min-width:100}"));
    QFont headingFont = font();
    headingFont.setPointSize(kHeadingPoints);

    auto *tab1 = new QWidget(m_tabWidget);
    auto *addGrid = new QGridLayout(tab1);
    auto *addHeading = new QLabel(str(kAddHeading), tab1);
    addHeading->setFont(headingFont);
    addGrid->addWidget(addHeading, 0, 0, 1, 2);
    m_pEdtUsername = new kvBaseLineEdit(tab1);
    m_pEdtUsername->setMaxLength(kNameMaxLength);
    m_pEdtUsername->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$")), m_pEdtUsername));
    m_pEdtNewPassword = new kvLineEdit(tab1);
    m_pEdtNewPassword->setEchoMode(QLineEdit::Password);
    m_pEdtNewPassword->setEyesShow(true);
    m_pWidgetCipherStrength_2 = new Widget_CipherStrength(tab1);
    m_pEdtConfirmPwd = new kvLineEdit(tab1);
    m_pEdtConfirmPwd->setMaxLength(kNameMaxLength);
    m_pEdtConfirmPwd->setEchoMode(QLineEdit::Password);
    m_pEdtConfirmPwd->setEyesShow(true);
    addGrid->addWidget(new QLabel(str(kUserNameText), tab1), 1, 0);
    addGrid->addWidget(m_pEdtUsername, 1, 1);
    addGrid->addWidget(new QLabel(str(kUserNewPwdText), tab1), 2, 0);
    addGrid->addWidget(m_pEdtNewPassword, 2, 1);
    addGrid->addWidget(m_pWidgetCipherStrength_2, 3, 1);
    addGrid->addWidget(new QLabel(str(kUserConfirmText), tab1), 4, 0);
    addGrid->addWidget(m_pEdtConfirmPwd, 4, 1);
    m_pLabTip = new QLabel(tab1);
    m_pLabTip->setObjectName(QStringLiteral("LabelRedTip"));
    m_pLabTip->setWordWrap(true);
    addGrid->addWidget(m_pLabTip, 5, 0, 1, 2);
    addGrid->setColumnStretch(1, 1);
    m_tabWidget->addTab(tab1, str(kAddTitle));

    auto *tab2 = new QWidget(m_tabWidget);
    auto *delGrid = new QGridLayout(tab2);
    auto *delHeading = new QLabel(str(kDeleteHeading), tab2);
    delHeading->setFont(headingFont);
    delGrid->addWidget(delHeading, 0, 0, 1, 2);
    delGrid->addWidget(new QLabel(str(kUserNameText), tab2), 1, 0);
    m_pEdtDelUsername_2 = new kvBaseLineEdit(tab2);
    m_pEdtDelUsername_2->setMaxLength(kNameMaxLength);
    delGrid->addWidget(m_pEdtDelUsername_2, 1, 1);
    delGrid->setColumnStretch(1, 1);
    delGrid->setRowStretch(2, 1);
    m_tabWidget->addTab(tab2, str(kDeleteTitle));
    layout->addWidget(m_tabWidget);

    m_PolicyWidget = new QWidget(this);
    auto *rights = new QGridLayout(m_PolicyWidget);
    rights->addWidget(new QLabel(str(kRightsHeading), m_PolicyWidget), 0, 0, 1, kRightColumns);
    m_pChkSelectALL = new QCheckBox(str(kSelectAllText), m_PolicyWidget);
    m_pChkSelectALL->setObjectName(QStringLiteral("ChkAlarm"));
    rights->addWidget(m_pChkSelectALL, 1, 0);
    for (const Right &r : kRights) {
        auto *box = new QCheckBox(str(r.text), m_PolicyWidget);
        box->setObjectName(QStringLiteral("ChkAlarm"));
        box->setProperty("right", QString::fromLatin1(r.key));
        rights->addWidget(box, r.row, r.column);
        m_rights << box;
        connect(box, &QCheckBox::clicked, this, &widget_device_setuser::OnChkRight);
    }
    layout->addWidget(m_PolicyWidget);

    m_pResultWidget = new QTableWidget(0, 4, this);
    m_pResultWidget->setHorizontalHeaderLabels({str(kNumberHeader), str(kNameHeader), str(kResultHeader), str(kReasonHeader)});
    m_pResultWidget->verticalHeader()->hide();
    m_pResultWidget->setFocusPolicy(Qt::NoFocus);
    m_pResultWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pResultWidget->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_pResultWidget->horizontalHeader()->setStretchLastSection(true);
    m_pResultWidget->setColumnWidth(kColNumber, kNumberWidth);
    m_pResultWidget->setColumnWidth(kColName, kNameWidth);
    m_pResultWidget->setColumnWidth(kColResult, kResultWidth);
    layout->addWidget(m_pResultWidget, 1);
    layout->addLayout(okCancelRow(this, &m_pBtnOK, &m_pBtnCancel, QSize(kButtonWidth, 0)));

    const QString rule = str(kRuleLength).arg(QStringLiteral("8"), QStringLiteral("15")) + QLatin1Char('\n')
                         + str(kRuleClasses).arg(QStringLiteral("2")) + QLatin1Char('\n')
                         + str(kRuleSpecials).arg(QString::fromLatin1(kSpecials)) + QLatin1Char('\n')
                         + str(kRuleNotUser);
    m_pEdtNewPassword->setToolTip(rule);
    m_pEdtConfirmPwd->setToolTip(rule);

    connect(m_pChkSelectALL, &QCheckBox::clicked, this, &widget_device_setuser::OnChkAllClicked);
    connect(m_pEdtNewPassword, &kvLineEdit::pwdChanged, m_pWidgetCipherStrength_2,
            &Widget_CipherStrength::onPasswordEditTextChange);
    connect(m_pBtnOK, &QPushButton::clicked, this, &widget_device_setuser::OnBtnOKClicked);
    connect(m_pBtnCancel, &QPushButton::clicked, this, [this] { emit doneRequest(ResultCancelled, nullptr); });
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &widget_device_setuser::on_m_tabWidget_currentChanged);
}

void widget_device_setuser::setDeviceList(QList<DeviceIteminfo *> devices)
{
    for (const QPointer<DeviceIteminfo> &old : m_devices)
        if (old)
            disconnect(old.data(), nullptr, this, nullptr);
    m_devices.clear();
    m_chains.clear();
    m_pResultWidget->setRowCount(devices.size());
    for (int i = 0; i < devices.size(); ++i) {
        DeviceIteminfo *device = devices.at(i);
        m_devices << device;
        auto *number = new QTableWidgetItem(QString::number(i + 1));
        number->setTextAlignment(Qt::AlignCenter);
        m_pResultWidget->setItem(i, kColNumber, number);
        m_pResultWidget->setItem(i, kColName, new QTableWidgetItem(device ? device->m_name : QString()));
        m_pResultWidget->setItem(i, kColResult, new QTableWidgetItem);
        m_pResultWidget->setItem(i, kColReason, new QTableWidgetItem);
        if (!device)
            continue;
        m_chains[device].row = i;
        // Queued: replies that come after the page is gone are dropped.
        connect(device, &DeviceIteminfo::sendUserResq, this, &widget_device_setuser::recHttpResp,
                Qt::QueuedConnection);
        // A device deleted during a batch still ends its line.
        connect(device, &QObject::destroyed, this, [this, i] {
            for (const Chain &chain : qAsConst(m_chains))
                if (chain.row == i && chain.awaiting != 0)
                    return setResult(i, str(kNotAvailable));
        });
    }
}

QString widget_device_setuser::checkNewPassword(const QString &userName, const QString &password, const QString &confirm)
{
    if (password.isEmpty())
        return str(kUserNoPassword);
    if (password.size() < kMinLength || password.size() > kMaxLength)
        return str(kBadLength);
    if (password == userName)
        return str(kSameAsUser);
    if (password != confirm)
        return str(kUserMismatch);
    int classes = 0;
    for (const char *pattern : {"[A-Z]+", "([a-z]+)", "((\\d+))", "([^A-Za-z0-9]+)"})
        classes += password.contains(QRegularExpression(QString::fromLatin1(pattern))) ? 1 : 0;
    return classes < kClassesNeeded ? str(kTooFewClasses) : QString();
}

void widget_device_setuser::clearResults()
{
    for (int row = 0; row < m_pResultWidget->rowCount(); ++row)
        for (int column : {kColResult, kColReason})
            if (QTableWidgetItem *item = m_pResultWidget->item(row, column))
                item->setText(QString());
}

void widget_device_setuser::OnBtnOKClicked()
{
    m_pLabTip->clear();
    m_batchCount = 0;
    m_finished = 0;
    clearResults();
    m_tabWidget->setEnabled(false);
    m_pBtnOK->setEnabled(false);
    m_batchTab = m_tabWidget->currentIndex();
    if (m_batchTab == kAddTab) {
        const QString reason =
            checkNewPassword(m_pEdtUsername->text(), m_pEdtNewPassword->text(), m_pEdtConfirmPwd->text());
        if (!reason.isEmpty()) {
            m_pLabTip->setText(reason);
            m_tabWidget->setEnabled(true);
            m_pBtnOK->setEnabled(true);
            return;
        }
    }
    m_batchCount = m_devices.size();
    for (int row = 0; row < m_devices.size(); ++row) {
        DeviceIteminfo *device = m_devices.at(row);
        if (!device) {
            setResult(row, str(kNotAvailable));
            continue;
        }
        Chain &chain = m_chains[device];
        chain = Chain();
        chain.row = row;
        startChain(device);
    }
}

void widget_device_setuser::startChain(DeviceIteminfo *device)
{
    Chain &chain = m_chains[device];
    if (!device->isOnlineDev() || device->isIPCDevice() || device->httpProtocol() == kMediaPortOnly
        || !device->m_httpObj) {
        setResult(chain.row, str(kNotAvailable));
        return;
    }
    chain.awaiting = kGetUsers;
    post(device, kGetUsers, QStringLiteral("/API/SystemConfig/User/Get"), QJsonObject());
}

void widget_device_setuser::post(DeviceIteminfo *device, int messageType, const QString &path, const QJsonObject &data)
{
    m_chains[device].awaiting = messageType;
    device->m_httpObj->postAPI(path, QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}},
                               messageType, kRequestTimeoutSec);
}

void widget_device_setuser::recHttpResp(DeviceIteminfo *device, int messageType, QJsonObject reply, int status)
{
    auto it = m_chains.find(device);
    // Only the reply the device's chain waits for counts: a late answer of an
    // earlier batch, or one after the device's line is final, changes nothing.
    if (it == m_chains.end() || it->awaiting == 0 || it->awaiting != messageType)
        return;
    Chain &chain = *it;
    if (status == 1 || reply.isEmpty()) {
        setResult(chain.row, str(kRequestFailed));
        return;
    }
    if (status == 2) {
        setResult(chain.row, str(kAnswerFailed));
        return;
    }
    if (!success(reply)) {
        setResult(chain.row, reply.value(QStringLiteral("error_code")).toString());
        return;
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    switch (messageType) {
    case kGetUsers:
        onUsers(device, chain, data);
        break;
    case kTransKey:
        onKeys(device, chain, data);
        break;
    case kSetUser:
        if (m_batchTab == kAddTab) {
            post(device, kSetRights, QStringLiteral("/API/SystemConfig/User/Set"),
                 QJsonObject{{QStringLiteral("type"), QStringLiteral("SavePermission")},
                             {QStringLiteral("user_info"),
                              QJsonObject{{chain.slotKey,
                                           QJsonObject{{QStringLiteral("username"), m_pEdtUsername->text()},
                                                       {QStringLiteral("permission"), rightsObject(device)}}}}}});
        } else {
            done(chain);
        }
        break;
    case kSetRights:
        done(chain);
        break;
    default:
        break;
    }
}

void widget_device_setuser::onUsers(DeviceIteminfo *device, Chain &chain, const QJsonObject &data)
{
    if (data.isEmpty()) {
        setResult(chain.row, str(kRequestFailed));
        return;
    }
    const QJsonObject users = data.value(QStringLiteral("user_info")).toObject();
    const QString deleting = m_pEdtDelUsername_2->text();
    chain.slotKey.clear();
    for (int i = 1; i <= kUserSlots; ++i) {
        const QString key = QStringLiteral("USER%1").arg(i);
        const QJsonObject entry = users.value(key).toObject();
        const bool match = m_batchTab == kAddTab
                               ? !entry.value(QStringLiteral("user_enable")).toBool()
                               : users.contains(key) && entry.value(QStringLiteral("username")).toString() == deleting;
        if (match) {
            chain.slotKey = key;
            chain.loginNum = entry.value(QStringLiteral("login_num")).toInt();
            break;
        }
    }
    // Without a slot of this batch no change is sent: any other slot would
    // belong to another user.
    if (chain.slotKey.isEmpty()) {
        setResult(chain.row, str(m_batchTab == kAddTab ? kNoFreeSlot : kNoSuchUser));
        return;
    }
    QJsonArray kinds{QStringLiteral("base_salt")};
    if (m_batchTab == kAddTab)
        kinds << QStringLiteral("base_x_public");
    post(device, kTransKey, QStringLiteral("/API/Maintenance/TransKey/Get"), QJsonObject{{QStringLiteral("type"), kinds}});
}

void widget_device_setuser::onKeys(DeviceIteminfo *device, Chain &chain, const QJsonObject &data)
{
    const QJsonArray keys = data.value(QStringLiteral("Key_lists")).toArray();
    if (keys.isEmpty()) {
        setResult(chain.row, str(kRequestFailed));
        return;
    }
    chain.salt = QJsonObject();
    chain.baseX = QJsonObject();
    for (const QJsonValue &value : keys) {
        const QJsonObject entry = value.toObject();
        const QString type = entry.value(QStringLiteral("type")).toString();
        const std::string key = entry.value(QStringLiteral("key")).toString().toStdString();
        const int seq = entry.value(QStringLiteral("seq")).toInt();
        if (type == QLatin1String("base_salt")) {
            useRecoverPwdInfo holder;
            holder.setSalt(key, seq, entry.value(QStringLiteral("iter")).toInt(), true);
            const std::string proof = holder.enc_salt(device->m_password.toUtf8().toStdString(), true);
            chain.salt = QJsonObject{{QStringLiteral("cipher"), QString::fromStdString(proof)}, {QStringLiteral("seq"), seq}};
        } else if (type == QLatin1String("base_x_public") && m_batchTab == kAddTab) {
            useRecoverPwdInfo holder;
            holder.setBasex(key, seq);
            const std::string cipher = holder.enc_baseX(m_pEdtNewPassword->text().toUtf8().toStdString());
            chain.baseX = QJsonObject{{QStringLiteral("peer_key"), QString::fromStdString(holder.getMyPbk())},
                                      {QStringLiteral("seq"), seq},
                                      {QStringLiteral("cipher"), QString::fromStdString(cipher)}};
        }
    }
    // No administrator proof, or a new password that could not be sealed
    // for the key the device gave: nothing is sent.
    const bool noProof = chain.salt.value(QStringLiteral("cipher")).toString().isEmpty();
    const bool unsealed = !chain.baseX.isEmpty() && chain.baseX.value(QStringLiteral("cipher")).toString().isEmpty();
    if (noProof || unsealed) {
        setResult(chain.row, str(kUserSealFailed));
        return;
    }
    post(device, kSetUser, QStringLiteral("/API/SystemConfig/User/Set"),
         QJsonObject{{QStringLiteral("type"), QStringLiteral("SavePassword")},
                     {QStringLiteral("user_info"), QJsonObject{{chain.slotKey, userObject(chain)}}},
                     {QStringLiteral("base_secondary_authentication"), chain.salt}});
}

QJsonObject widget_device_setuser::userObject(const Chain &chain) const
{
    QJsonObject user{{QStringLiteral("login_num"), chain.loginNum},
                     {QStringLiteral("username_enable"), true},
                     {QStringLiteral("password_empty"), true},
                     {QStringLiteral("password_disable"), false}};
    if (m_batchTab != kAddTab) {
        user.insert(QStringLiteral("user_enable"), false);
        user.insert(QStringLiteral("username"), m_pEdtDelUsername_2->text());
        return user;
    }
    user.insert(QStringLiteral("user_enable"), true);
    user.insert(QStringLiteral("username"), m_pEdtUsername->text());
    // The password goes in clear only to a device that offers no key to seal it.
    if (!chain.baseX.isEmpty()) {
        user.insert(QStringLiteral("base_enc_password"), chain.baseX);
    } else {
        user.insert(QStringLiteral("password"), m_pEdtNewPassword->text());
        user.insert(QStringLiteral("confirm_password"), m_pEdtConfirmPwd->text());
    }
    return user;
}

QJsonObject widget_device_setuser::rightsObject(DeviceIteminfo *device) const
{
    QJsonObject rights;
    for (QCheckBox *box : m_rights)
        rights.insert(box->property("right").toString(), box->isChecked());
    const QJsonArray channels = QJsonArray::fromStringList(device ? device->getChannelListString() : QStringList());
    for (const char *key : {"backup_channel", "live_channel", "playback_channel", "ptz_channel"})
        rights.insert(QString::fromLatin1(key), channels);
    return rights;
}

void widget_device_setuser::done(Chain &chain)
{
    chain.awaiting = 0;
    if (QTableWidgetItem *item = m_pResultWidget->item(chain.row, kColResult))
        item->setText(str(kSucceeded));
    finishOne();
}

void widget_device_setuser::setResult(int row, const QString &reason)
{
    for (Chain &chain : m_chains)
        if (chain.row == row)
            chain.awaiting = 0;
    if (QTableWidgetItem *item = m_pResultWidget->item(row, kColResult))
        item->setText(str(kFailed));
    if (QTableWidgetItem *item = m_pResultWidget->item(row, kColReason)) {
        item->setText(reason);
        item->setToolTip(reason);
    }
    finishOne();
}

void widget_device_setuser::finishOne()
{
    ++m_finished;
    if (m_finished == m_batchCount) {
        m_tabWidget->setEnabled(true);
        m_pBtnOK->setEnabled(true);
    }
}

void widget_device_setuser::OnChkAllClicked(bool checked)
{
    for (QCheckBox *box : m_rights)
        box->setChecked(checked);
    OnChkRight(checked);
}

void widget_device_setuser::OnChkRight(bool)
{
    int shown = 0;
    int checked = 0;
    for (QCheckBox *box : m_rights) {
        if (box->isHidden())
            continue;
        ++shown;
        checked += box->isChecked() ? 1 : 0;
    }
    const Qt::CheckState state = checked == shown ? Qt::Checked : checked == 0 ? Qt::Unchecked : Qt::PartiallyChecked;
    const QSignalBlocker blocker(m_pChkSelectALL);
    // Tri-state only while it shows "some": a click on an empty box must
    // check it, not pass through "partially checked".
    m_pChkSelectALL->setTristate(state == Qt::PartiallyChecked);
    m_pChkSelectALL->setCheckState(state);
}

void widget_device_setuser::on_m_tabWidget_currentChanged(int index)
{
    m_PolicyWidget->setVisible(index == kAddTab);
    clearResults();
}
