#include "Widget_Device_Online_Add.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvClock.h"
#include "KvEquipment.h"
#include "KvEquipmentModel.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "KvDeviceFieldRules.h"
#include "kvLineEdit.h"

#include <QAction>
#include <QIcon>
#include <QTimer>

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
constexpr int kOnlineAddTolvaAddText = 715;
constexpr int kOnlineAddWaitingText = 2778;
constexpr int kOnlineAddFailedText = 2775;
constexpr int kOnlineAddFirstPasswordText = 1693;
constexpr int kOnlineAddUserBytesText = 4482;
constexpr int kOnlineAddPasswordBytesText = 4483;
constexpr int kOnlineAddNotStorableText = 4484;
constexpr int kOnlineAddWaitSeconds = 30;
constexpr int kOnlineAddTickMs = 1000;
constexpr int kOnlineAddMessageMs = 3000;
// A found row has no device id: only address and port can match.
constexpr qulonglong kOnlineAddNoDeviceId = ~qulonglong(0);

bool onlineAddTolva()
{
    const KvAppSettings *settings = KvAppSettings::instance();
    return settings && settings->isTolva;
}

QIcon onlineAddEye(const char *name)
{
    return QIcon(ResFun::GetPngResUrlByName(QString::fromLatin1(name), true, QStringLiteral("svg")));
}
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
    m_user = new kvLineEdit(this);
    m_user->m_bPlainEditing = true;
    m_user->setObjectName(QStringLiteral("lineEdit_user"));
    m_user->setMinimumSize(kOnlineAddFieldMinWidth, kOnlineAddFieldMinHeight);
    m_password = new kvLineEdit(this);
    m_password->m_bPlainEditing = true;
    m_password->setObjectName(QStringLiteral("lineEdit_passwd"));
    m_password->setMinimumSize(kOnlineAddFieldMinWidth, kOnlineAddFieldMinHeight);
    m_password->setEchoMode(QLineEdit::Password);
    // The device table keeps both in the stored-password form, which holds
    // 32 bytes: a longer text would be stored as nothing.
    const int bytes = kvdevicefields::kStoredCredentialBytes;
    m_user->SetByteLength(bytes, LoadStringFromID(kOnlineAddUserBytesText).arg(bytes));
    m_password->SetByteLength(bytes, LoadStringFromID(kOnlineAddPasswordBytesText).arg(bytes));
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
    m_pEyeAction = m_password->addAction(onlineAddEye("login/Invisible"), QLineEdit::TrailingPosition);
    m_pCountTimer = new QTimer(this);
    m_pCountTimer->setInterval(kv::scaledMs(kOnlineAddTickMs));
    if (onlineAddTolva()) {
        m_user->setText(QStringLiteral("admin"));
        m_pBtnAdd->setText(LoadStringFromID(kOnlineAddTolvaAddText));
    }
    connect(m_pCountTimer, &QTimer::timeout, this, &Widget_Device_Online_Add::ShowCountDown);
    connect(m_pBtnAdd, &QPushButton::clicked, this, &Widget_Device_Online_Add::AddOnlineDevice);
    connect(m_pEyeAction, &QAction::triggered, this, &Widget_Device_Online_Add::ShowpassWord);
}

void Widget_Device_Online_Add::setDefaultFouce()
{
    (onlineAddTolva() ? m_password : m_user)->setFocus(Qt::OtherFocusReason);
}

void Widget_Device_Online_Add::AddOnlineDevice()
{
    if (m_user->text().isEmpty()) {
        m_user->setFocus(Qt::OtherFocusReason);
        QToolTip::showText(m_user->mapToGlobal(QPoint(0, 0)), LoadStringFromID(kOnlineAddNoUserText), m_user);
        return;
    }
    if (!storable(m_user, kOnlineAddUserBytesText) || !storable(m_password, kOnlineAddPasswordBytesText))
        return;
    if (!m_pOnlineDev) {
        m_credentials = QStringList{m_user->text(), m_password->text()};
        emit doneRequest(ResultAccepted, this);
        return;
    }
    m_pOnlineDev->user = m_user->text();
    m_pOnlineDev->password = m_password->text();
    const bool tolva = onlineAddTolva();
    m_pOnlineDev->p2pLogin = tolva && !m_pOnlineDev->p2pId.isEmpty();
    if (!tolva) {
        emit doneRequest(ResultAccepted, m_pLoginDev);
        return;
    }
    m_nCountDown = kOnlineAddWaitSeconds;
    m_waitCause.clear();
    m_labtime->setText(LoadStringFromID(kOnlineAddWaitingText));
    m_pBtnAdd->setEnabled(false);
    m_pCountTimer->start();
    if (m_pLoginDev) {
        connect(m_pLoginDev, &DeviceIteminfo::webConnectstatus, this, &Widget_Device_Online_Add::RevDevStatus,
                Qt::UniqueConnection);
        m_pLoginDev->m_user = m_pOnlineDev->user;
        m_pLoginDev->m_password = m_pOnlineDev->password;
        m_pLoginDev->replaceSession(false, false, true, true);
        return;
    }
    KvEquipmentModel *devices = m_devices ? m_devices : Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo *same = devices ? devices->getSameDevice(kOnlineAddNoDeviceId, m_pOnlineDev->ipAddress,
                                                            m_pOnlineDev->mediaPort)
                                   : nullptr;
    if (same) {
        // Already listed: wait for its next status report.
        SetTolvaDev(same);
        return;
    }
    m_bAddRequested = true;
    emit AddCurDevSig(m_pOnlineDev);
}

// What the table could not store would come back empty at the next start.
bool Widget_Device_Online_Add::storable(kvLineEdit *field, int tooLongText)
{
    const QString value = field->text();
    if (kvdevicefields::storesWhole(value))
        return true;
    const int bytes = kvdevicefields::kStoredCredentialBytes;
    const QString tip = value.toUtf8().size() > bytes ? LoadStringFromID(tooLongText).arg(bytes)
                                                       : LoadStringFromID(kOnlineAddNotStorableText);
    field->setFocus(Qt::OtherFocusReason);
    QToolTip::showText(field->mapToGlobal(QPoint(0, 0)), tip, field);
    return false;
}

void Widget_Device_Online_Add::SetTolvaDev(DeviceIteminfo *device)
{
    if (!device || (m_pLoginDev && m_pLoginDev->deviceId() == device->deviceId()))
        return;
    stopWatching();
    m_pLoginDev = device;
    connect(m_pLoginDev, &DeviceIteminfo::webConnectstatus, this, &Widget_Device_Online_Add::RevDevStatus,
            Qt::UniqueConnection);
}

void Widget_Device_Online_Add::stopWatching()
{
    if (m_pLoginDev)
        disconnect(m_pLoginDev, &DeviceIteminfo::webConnectstatus, this, &Widget_Device_Online_Add::RevDevStatus);
}

void Widget_Device_Online_Add::endWaiting(int textId)
{
    m_pCountTimer->stop();
    stopWatching();
    const QString cause = textId == kOnlineAddFailedText ? m_waitCause.text(m_pLoginDev) : QString();
    Msg()->setMsg(cause.isEmpty() ? LoadStringFromID(textId) : cause, false, 0, false, kOnlineAddMessageMs, true);
    emit doneRequest(ResultCancelled, nullptr);
}

void Widget_Device_Online_Add::RevDevStatus(int status)
{
    auto *device = qobject_cast<DeviceIteminfo *>(sender());
    if (!device)
        return;
    m_waitCause.seen(*device, status);
    if (device->isOnlineDev()) {
        m_pCountTimer->stop();
        emit doneRequest(ResultConfirmed, nullptr);
        return;
    }
    const QString error = device->getErrorStatus();
    if (error.isEmpty())
        return;
    endWaiting(error == LoadStringFromID(kOnlineAddFirstPasswordText) ? kOnlineAddFirstPasswordText
                                                                      : kOnlineAddFailedText);
}

void Widget_Device_Online_Add::ShowCountDown()
{
    if (--m_nCountDown <= 0) {
        endWaiting(kOnlineAddFailedText);
        return;
    }
    m_labtime->setText(LoadStringFromID(kOnlineAddWaitingText));
}

void Widget_Device_Online_Add::ShowpassWord()
{
    if (m_password->echoMode() == QLineEdit::Password) {
        m_password->setEchoMode(QLineEdit::Normal);
        m_pEyeAction->setIcon(onlineAddEye("login/Visible"));
    } else if (m_password->echoMode() == QLineEdit::Normal) {
        m_password->setEchoMode(QLineEdit::Password);
        m_pEyeAction->setIcon(onlineAddEye("login/Invisible"));
    }
}

void Widget_Device_Online_Add::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        AddOnlineDevice();
    event->ignore();
}
