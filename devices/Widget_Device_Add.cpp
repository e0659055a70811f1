#include "Widget_Device_Add.h"

#include "CXmlLanguage.h"
#include "KvAddressRules.h"
#include "KvDeviceFieldRules.h"
#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelEnv.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvLineEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

namespace {

constexpr int kFieldHeight = 35;
constexpr int kStatusHeight = 70;
constexpr int kDialogWidth = 470;
constexpr int kDialogHeight = 460;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kStatusRow = 8;

enum Text {
    kTxtName = 564, kTxtLogin = 566, kTxtIp = 565, kTxtP2PId = 580, kTxtProtocol = 571, kTxtOwnProtocol = 567,
    kTxtOnvif = 570, kTxtHttpPort = 2030, kTxtHttpsPort = 2604, kTxtMediaPort = 582, kTxtOtherPort = 1753,
    kTxtUser = 752, kTxtPassword = 572, kTxtStatus = 722, kTxtAdd = 720, kTxtSave = 2112, kTxtCancel = 28,
    kTxtByAddress = 736, kTxtByP2P = 563, kTxtNoName = 573, kTxtNoAddress = 574, kTxtNoUser = 576,
    kTxtApostrophe = 577, kTxtNameUsed = 578, kTxtDeviceUsed = 579, kTxtNotQuad = 2339, kTxtLocked = 1192,
    kTxtWaiting = 2778, kTxtAddFailed = 2775, kTxtFirstPassword = 1693, kTxtOtherState = 1006,
    kTxtBadPort = 3790, kTxtBadAddress = 3791, kTxtBlankName = 3792, kTxtUserBytes = 4482, kTxtPasswordBytes = 4483,
    kTxtNotStorable = 4484, kTxtOnvifAddressBytes = 4431,
};

enum Protocol { kOwn = 0, kOnvif = 3, kWelgar = 6, kOstrevi = 7 };
enum PortKind { kHttp = 0, kHttps = 1, kMedia = 2 };

QString text(int id) { return LoadStringFromID(id); }

// Text of a login state in the status line.
int stateText(int state)
{
    static const QMap<int, int> texts{{0, 66},    {1, 68},    {2, 67},    {3, 63},   {4, 298},  {5, 302},
                                      {6, 313},   {7, 64},    {8, 287},   {9, 301},  {10, 95},  {11, 125},
                                      {13, 169},  {14, 171},  {15, 1693}, {16, 1745}, {17, 1749}, {18, 1750},
                                      {19, 2031}};
    return texts.value(state, kTxtOtherState);
}

int portLabelOfKind(int kind)
{
    switch (kind) {
    case kMedia: return kTxtMediaPort;
    case kHttps: return kTxtHttpsPort;
    case kHttp: return kTxtHttpPort;
    default: return 0;
    }
}

// A dotted quad: four parts, each non-empty, 0 to 255 (letters count as 0).
bool isDottedQuad(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts) {
        if (part.isEmpty())
            return false;
        const int value = part.toInt();
        if (value < 0 || value > 255)
            return false;
    }
    return true;
}

void showMessage(int id) { Msg()->setMsg(text(id), false, 0, false, Widget_Device_Add::kMessageMs, true); }

} // namespace

Widget_Device_Add::Widget_Device_Add(QObject *dev, QWidget *parent)
    : Widget_DialogBase(dev, parent)
{
    m_model = Model_ServiceLocator::getDevicesModel();
    device = qobject_cast<DeviceIteminfo *>(dev);
    m_addMode = device == nullptr;
    if (m_addMode) {
        device = new DeviceIteminfo(true, nullptr);
        m_ownsRecord = true;
    }
    m_editMode = m_addMode ? 0 : 1;
    m_pwdUntouched = m_addMode;
    setupUi();
    m_labtime->setWordWrap(true);
    m_waitTimer = new QTimer(this);
    m_waitTimer->setInterval(kTickMs);
    connect(m_waitTimer, &QTimer::timeout, this, &Widget_Device_Add::ShowCountDown);
    m_pAddDevice->setObjectName(QStringLiteral("tablebtn"));
    m_pCancel->setObjectName(QStringLiteral("tablebtn"));
    m_lockTimer = new QTimer(this);
    m_lockTimer->setInterval(kTickMs);

    m_eyeAction = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Invisible"))), QString(), this);
    if (m_addMode)
        m_plinepassword->addAction(m_eyeAction, QLineEdit::TrailingPosition);
    else
        m_eyeAction->setVisible(false);

    m_pUserName->installEventFilter(this);
    Init();

    connect(m_pAddDevice, &QPushButton::clicked, this, &Widget_Device_Add::addDevice);
    connect(m_pCancel, &QPushButton::clicked, this, &Widget_Device_Add::Canceladd);
    connect(m_pLoginType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Widget_Device_Add::ModifyLoginType);
    connect(m_pAgreementType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Widget_Device_Add::ModifyAgreementType);
    connect(m_pComPortType, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &Widget_Device_Add::changePortLabText);
    connect(m_ChePortType, &QCheckBox::clicked, this, &Widget_Device_Add::portCheckClicked);
    connect(m_plinepassword, &QLineEdit::textEdited, this, &Widget_Device_Add::OnDevicePwdEdit);
    connect(m_eyeAction, &QAction::triggered, this, &Widget_Device_Add::ShowpassWord);
    connect(m_lockTimer, &QTimer::timeout, this, &Widget_Device_Add::lockTick);
}

Widget_Device_Add::~Widget_Device_Add()
{
    if (m_lockTimer->isActive())
        m_lockTimer->stop();
    // A new record that the table never took (cancelled, closed, refused).
    if (m_ownsRecord)
        delete device;
}

void Widget_Device_Add::setupUi()
{
    setObjectName(QStringLiteral("Mydialogwidget"));
    setWindowTitle(QStringLiteral("Form"));
    setMinimumSize(kDialogWidth, kDialogHeight);
    resize(kDialogWidth, kDialogHeight);
    m_grid = new QGridLayout(this);
    auto label = [this](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto line = [this](const char *name) {
        auto *e = new kvBaseLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumHeight(kFieldHeight);
        return e;
    };
    auto combo = [this](const char *name) {
        auto *c = new KvXPComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMinimumHeight(kFieldHeight);
        return c;
    };
    labDevice = label("labDevice", text(kTxtName));
    m_pDeviceName = line("m_pDeviceName");
    labLogin = label("labLogin", text(kTxtLogin));
    m_pLoginType = combo("m_pLoginType");
    m_pLoginType->addItem(text(kTxtByAddress));
    m_pLoginType->addItem(text(kTxtByP2P));
    labIp = label("labIp", text(kTxtIp));
    m_pIpAddress = line("m_pIpAddress");
    labAgreenment = label("labAgreenment", text(kTxtProtocol));
    m_pAgreementType = combo("m_pAgreementType");
    m_pAgreementType->addItem(text(kTxtOwnProtocol), kOwn);
    if (kvedition::is("WELGAR")) {
        m_pAgreementType->addItem(QStringLiteral("WELGAR"), kWelgar);
        m_pAgreementType->addItem(QStringLiteral("Ostrevi Blue"), kOstrevi);
    }
    if (!kvedition::is("ZELMOT"))
        m_pAgreementType->addItem(text(kTxtOnvif), kOnvif);
    m_LabPortType = label("m_LabPortType", QStringLiteral("Port Type:"));
    m_ChePortType = new QCheckBox(this);
    m_ChePortType->setObjectName(QStringLiteral("m_ChePortType"));
    m_ChePortType->setMaximumWidth(15);
    m_pComPortType = new KvXPComboBox(this);
    m_pComPortType->setObjectName(QStringLiteral("m_pComPortType"));
    m_pComPortType->setMinimumWidth(100);
    m_pComPortType->addItem(QStringLiteral("Http"), kHttp);
    m_pComPortType->addItem(QStringLiteral("Https"), kHttps);
    m_pComPortType->addItem(QStringLiteral("Media"), kMedia);
    // Until a login tells the port's kind the port is tried as either: the
    // plain port label (the labels of the kinds follow with the kind).
    labPort = label("labPort", text(kTxtOtherPort));
    m_pPort = line("m_pPort");
    m_pPort->setValidator(new QIntValidator(0, 65535, m_pPort));
    labUser = label("labUser", text(kTxtUser));
    m_pUserName = new kvLineEdit(this);
    m_pUserName->setObjectName(QStringLiteral("m_pUserName"));
    m_pUserName->setMinimumHeight(kFieldHeight);
    m_pUserName->m_bPlainEditing = true;
    labPwd = label("labPwd", text(kTxtPassword));
    m_plinepassword = new kvLineEdit(this);
    m_plinepassword->setObjectName(QStringLiteral("m_plinepassword"));
    m_plinepassword->setMinimumHeight(kFieldHeight);
    m_plinepassword->setEchoMode(QLineEdit::Password);
    // The device table keeps both in the stored-password form, which holds
    // 32 bytes: a longer text would be stored as nothing.
    const int bytes = kvdevicefields::kStoredCredentialBytes;
    m_pUserName->SetByteLength(bytes, text(kTxtUserBytes).arg(bytes));
    m_plinepassword->SetByteLength(bytes, text(kTxtPasswordBytes).arg(bytes));
    labLoginStatus = label("labLoginStatus", text(kTxtStatus));
    m_pDevLoginStatus = label("m_pDevLoginStatus", QString());
    m_pDevLoginStatus->setMinimumHeight(kStatusHeight);
    m_pDevLoginStatus->setWordWrap(true);
    m_labtime = label("m_labtime", QString());
    m_pAddDevice = new QPushButton(text(m_addMode ? kTxtAdd : kTxtSave), this);
    m_pCancel = new QPushButton(text(kTxtCancel), this);
    for (QPushButton *b : {m_pAddDevice, m_pCancel})
        b->setMinimumSize(kButtonWidth, kButtonHeight);

    m_grid->addWidget(labDevice, 0, 0);
    m_grid->addWidget(m_pDeviceName, 0, 1);
    m_grid->addWidget(labLogin, 1, 0);
    m_grid->addWidget(m_pLoginType, 1, 1);
    m_grid->addWidget(labIp, 2, 0);
    m_grid->addWidget(m_pIpAddress, 2, 1);
    m_grid->addWidget(labAgreenment, 3, 0);
    m_grid->addWidget(m_pAgreementType, 3, 1);
    auto *portKind = new QHBoxLayout;
    // Beside its label also while the kind list beside it is hidden.
    portKind->addWidget(m_ChePortType, 0, Qt::AlignLeft | Qt::AlignVCenter);
    portKind->addWidget(m_pComPortType, 1);
    m_grid->addWidget(m_LabPortType, 4, 0);
    m_grid->addLayout(portKind, 4, 1);
    m_grid->addWidget(labPort, 5, 0);
    m_grid->addWidget(m_pPort, 5, 1);
    m_grid->addWidget(labUser, 6, 0);
    m_grid->addWidget(m_pUserName, 6, 1);
    m_grid->addWidget(labPwd, 7, 0);
    m_grid->addWidget(m_plinepassword, 7, 1);
    m_grid->addWidget(labLoginStatus, kStatusRow, 0, Qt::AlignTop);
    m_grid->addWidget(m_pDevLoginStatus, kStatusRow, 1);
    m_grid->setRowStretch(kStatusRow, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_labtime, 1);
    buttons->addStretch();
    buttons->addWidget(m_pAddDevice);
    buttons->addWidget(m_pCancel);
    buttons->addStretch();
    m_grid->addLayout(buttons, 10, 0, 1, 2);
    m_grid->setColumnStretch(1, 1);
    setTabOrder(m_pDeviceName, m_pLoginType);
    setTabOrder(m_pLoginType, m_pIpAddress);
    setTabOrder(m_pIpAddress, m_pAgreementType);
    setTabOrder(m_pAgreementType, m_pPort);
    setTabOrder(m_pPort, m_pUserName);
    setTabOrder(m_pUserName, m_plinepassword);
    setTabOrder(m_plinepassword, m_pAddDevice);
    setTabOrder(m_pAddDevice, m_pCancel);
}

void Widget_Device_Add::Init()
{
    m_pComPortType->hide();
    m_LabPortType->hide();
    m_ChePortType->hide();
    if (m_addMode) {
        if (kvedition::is("TOLVA")) {
            m_pLoginType->setCurrentIndex(1);
            m_pAgreementType->setEnabled(false);
            labIp->setText(text(kTxtP2PId));
        }
        labLoginStatus->hide();
        m_pDevLoginStatus->hide();
        m_grid->setRowStretch(kStatusRow, 0);
        return;
    }
    m_pComPortType->setFixedHeight(kFieldHeight);
    m_LabPortType->setFixedHeight(kFieldHeight);
    m_pComPortType->setCurrentIndex(device->m_loginPortType < m_pComPortType->count() && device->m_loginPortType >= 0
                                        ? device->m_loginPortType
                                        : 0);
    m_ChePortType->setChecked(device->m_checkSelPortType);
    m_pDeviceName->setText(device->m_name);
    if (device->m_loginType != 0) {
        m_pLoginType->setCurrentIndex(1);
        m_pIpAddress->setText(device->m_p2pId);
        m_pAgreementType->setEnabled(false);
    } else {
        m_pLoginType->setCurrentIndex(0);
        m_pIpAddress->setText(device->m_address);
    }
    m_pPort->setText(QString::number(device->m_port));
    selectProtocol(device->m_factoryType);
    m_pUserName->setText(device->m_user);
    m_plinepassword->setText(device->m_password);
    labIp->setText(text(m_pLoginType->currentIndex() == 1 ? kTxtP2PId : kTxtIp));
    const int vendor = device->getfactoryType();
    if (vendor == kOnvif) {
        labPort->setText(text(kTxtHttpPort));
    } else if (vendor != kOwn) {
        labPort->setText(text(kTxtOtherPort));
    } else {
        m_LabPortType->show();
        m_ChePortType->show();
        m_pComPortType->setVisible(device->m_checkSelPortType);
        if (const int id = portLabelOfKind(device->m_loginPortType))
            labPort->setText(text(id));
    }
    if (device->m_connectStatus == kLockedState) {
        device->stopDevLockTimedown();
        m_lockTimer->start();
    } else if (device->hostNameUnresolved()) {
        // The cause, as the device tree tells it.
        m_pDevLoginStatus->setText(device->getDevLoginStatus());
    } else {
        m_pDevLoginStatus->setText(text(stateText(device->m_connectStatus)));
    }
}

void Widget_Device_Add::setDefaultFouce() { m_pDeviceName->setFocus(Qt::OtherFocusReason); }

void Widget_Device_Add::selectProtocol(int factoryType)
{
    const int index = m_pAgreementType->findData(factoryType);
    if (index >= 0)
        m_pAgreementType->setCurrentIndex(index);
}

int Widget_Device_Add::selectedProtocol() const { return m_pAgreementType->currentData().toInt(); }

void Widget_Device_Add::lockTick()
{
    m_pDevLoginStatus->setText(text(kTxtLocked).arg(device->m_loginLimitCount, device->m_lockSeconds));
    const int left = device->m_lockSeconds.toInt();
    if (left != 0)
        device->m_lockSeconds = QString::number(left - 1);
    else
        m_lockTimer->stop();
}

void Widget_Device_Add::ModifyLoginType(int index)
{
    if (index == 1) {
        if (m_editMode)
            m_pIpAddress->setText(device->m_p2pId);
        labIp->setText(text(kTxtP2PId));
        const int protocol = selectedProtocol();
        if (protocol != kOwn && protocol != kWelgar && protocol != kOstrevi)
            m_pAgreementType->setCurrentIndex(0);
        m_pAgreementType->setEnabled(false);
    } else {
        if (m_editMode) {
            m_pIpAddress->setText(device->m_address);
            selectProtocol(device->m_factoryType);
        }
        labIp->setText(text(kTxtIp));
        m_pAgreementType->setEnabled(true);
    }
}

void Widget_Device_Add::setPortLabelByKind(int kind)
{
    if (const int id = portLabelOfKind(kind))
        labPort->setText(text(id));
}

void Widget_Device_Add::ModifyAgreementType(int index)
{
    const int vendor = DeviceIteminfo::getVendor(m_pAgreementType->itemData(index).toInt());
    if (vendor == kOnvif)
        labPort->setText(text(kTxtHttpPort));
    else if (vendor != kOwn)
        labPort->setText(text(kTxtOtherPort));
    else if (m_ChePortType->isChecked())
        setPortLabelByKind(m_pComPortType->currentIndex());
    else
        labPort->setText(text(kTxtHttpPort));
    const bool portKind = vendor == kOwn && m_editMode;
    m_ChePortType->setVisible(portKind);
    m_LabPortType->setVisible(portKind);
    m_pComPortType->setVisible(portKind && m_ChePortType->isChecked());
}

void Widget_Device_Add::portCheckClicked(bool checked)
{
    m_pComPortType->setVisible(checked);
    if (checked)
        setPortLabelByKind(m_pComPortType->currentIndex());
    else
        labPort->setText(text(kTxtHttpPort));
}

void Widget_Device_Add::changePortLabText(int index)
{
    const bool tolva = kvedition::is("TOLVA");
    int label = kTxtOtherPort;
    int port = tolva ? 85 : 80;
    switch (index) {
    case kMedia:
        label = kTxtMediaPort;
        port = kvedition::is("PURVANE") ? 9555 : 9000;
        break;
    case kHttps:
        label = kTxtHttpsPort;
        port = 443;
        break;
    case kHttp:
        label = kTxtHttpPort;
        break;
    default:
        break;
    }
    labPort->setText(text(label));
    m_pPort->setText(QString::number(port));
}

void Widget_Device_Add::fail(QWidget *field, const QString &tip)
{
    field->setFocus(Qt::OtherFocusReason);
    QToolTip::showText(field->mapToGlobal(QPoint(0, 0)), tip, field);
}

bool Widget_Device_Add::checkInput(int &kind, int &port)
{
    KvEquipmentModel *model = m_model;
    const qint64 self = kvedition::is("TOLVA") ? device->m_id : (m_editMode ? device->m_id : -1);
    const QString name = m_pDeviceName->text();
    if (name.isEmpty()) {
        fail(m_pDeviceName, text(kTxtNoName));
        return false;
    }
    // A name of blanks shows as nothing in the list and the tree.
    if (name.trimmed().isEmpty()) {
        fail(m_pDeviceName, text(kTxtBlankName));
        return false;
    }
    if (m_pIpAddress->text().isEmpty()) {
        fail(m_pIpAddress, text(kTxtNoAddress));
        return false;
    }
    if (m_pUserName->text().isEmpty()) {
        fail(m_pUserName, text(kTxtNoUser));
        return false;
    }
    // What the table could not store would come back empty at the next start.
    for (kvLineEdit *field : {m_pUserName, m_plinepassword}) {
        if (!kvdevicefields::storesWhole(field->text())) {
            const bool tooLong = field->text().toUtf8().size() > kvdevicefields::kStoredCredentialBytes;
            fail(field, tooLong ? text(field == m_pUserName ? kTxtUserBytes : kTxtPasswordBytes)
                                      .arg(kvdevicefields::kStoredCredentialBytes)
                                : text(kTxtNotStorable));
            return false;
        }
    }
    if (name.contains(QLatin1Char('\''))) {
        showMessage(kTxtApostrophe);
        return false;
    }
    if (model && model->checkDevice(self, name)) {
        fail(m_pDeviceName, text(kTxtNameUsed));
        return false;
    }
    QString address = m_pIpAddress->text().trimmed();
    if (selectedProtocol() == kOnvif) {
        const bool quad = address.contains(QLatin1Char('.')) ? isDottedQuad(address) : m_pAgreementType->isHidden();
        if (!quad) {
            showMessage(kTxtNotQuad);
            return false;
        }
        // Longer, the camera would be refused at every login and never come
        // on line, with nothing said.
        if (address.toUtf8().size() > kvaddress::kOnvifAddressBytes) {
            fail(m_pIpAddress, text(kTxtOnvifAddressBytes).arg(kvaddress::kOnvifAddressBytes));
            return false;
        }
    }
    kind = 0;
    if (m_pLoginType->currentIndex() == 1) {
        bool isAddress = true;
        int unused1 = 0, unused2 = 0;
        setDeviceLoginType(isAddress, kind, unused1, unused2, address);
    }
    // Every device reached by address needs an address it can be reached at
    // and a port it listens on; a P2P device is reached by its identifier
    // and keeps an empty port as 0.
    // An address no host has (0.0.0.0 reaches this machine) would be tried
    // every few seconds for good.
    const kvaddress::HostProblem addressProblem = kvaddress::hostProblem(address);
    // A link-local IPv6 address names a host only with its interface.
    if (kind == 0 && addressProblem != kvaddress::HostProblem::None) {
        fail(m_pIpAddress, text(kvaddress::hostProblemTextId(addressProblem, kTxtBadAddress)));
        return false;
    }
    if (kind == 0 || !m_pPort->text().trimmed().isEmpty()) {
        if (!kvaddress::portFromText(m_pPort->text(), port)) {
            fail(m_pPort, text(kTxtBadPort));
            return false;
        }
    } else {
        port = 0;
    }
    QString other;
    bool used = false;
    if (kind != 0)
        used = model && model->checkP2PID(self, address, other);
    else if (!address.isEmpty())
        used = model && model->checkDevice(self, device->getRealIpOrID(address), port, other);
    if (used) {
        fail(m_pIpAddress, QStringLiteral("%1%2").arg(other, text(kTxtDeviceUsed)));
        return false;
    }
    return true;
}

void Widget_Device_Add::addDevice()
{
    int kind = 0;
    int port = 0;
    if (!checkInput(kind, port))
        return;
    const QString address = m_pIpAddress->text().trimmed();
    if (m_pDeviceName->text() != device->m_name)
        m_bNameChanged = true;
    if (m_pAgreementType->isHidden()) {
        device->m_agreementType = text(kTxtOwnProtocol);
        device->m_factoryType = kOwn;
    } else {
        device->m_factoryType = selectedProtocol();
        device->m_agreementType = m_pAgreementType->currentText();
    }
    if (m_editMode && device->getfactoryType() == kOwn) {
        if (m_ChePortType->isChecked()) {
            if (m_pComPortType->currentIndex() == kMedia)
                device->m_mediaPort = quint16(port);
            else
                device->m_webPort = quint16(port);
        }
        device->m_checkSelPortType = m_ChePortType->isChecked();
        device->m_loginPortType = m_pComPortType->currentIndex();
    }
    device->m_ddnsServerAddr = DeviceIteminfo::editionRules().ddnsServerHost;
    device->m_checked = false;
    device->m_name = m_pDeviceName->text();
    device->m_loginType = kind;
    device->m_equipmentType.clear();
    device->m_logined = false;
    device->m_firstLoginPending = false;
    if (kind == 0) {
        device->m_address = address;
        device->m_p2pId.clear();
    } else {
        device->m_p2pId = address;
    }
    device->m_port = quint16(port);
    device->m_p2pIdChecked = kind != 0;
    device->m_user = m_pUserName->text();
    device->m_password = m_plinepassword->text();

    if (m_editMode || !kvedition::is("TOLVA")) {
        m_ownsRecord = false;
        emit doneRequest(ResultAccepted, device);
        return;
    }
    m_waitCount = kWaitTicks;
    m_waitCause.clear();
    m_labtime->setText(text(kTxtWaiting));
    m_pAddDevice->setEnabled(false);
    m_waitTimer->start();
    connect(device, &DeviceIteminfo::webConnectstatus, this, &Widget_Device_Add::RevDevStatus, Qt::UniqueConnection);
    m_handedOver = true;
    m_ownsRecord = false;
    emit SendAddDevSig(device);
}

void Widget_Device_Add::Canceladd() { emit doneRequest(ResultCancelled, nullptr); }

void Widget_Device_Add::endWait(ResultType result, int message)
{
    m_waitTimer->stop();
    disconnect(device, &DeviceIteminfo::webConnectstatus, this, &Widget_Device_Add::RevDevStatus);
    const QString cause = message == kTxtAddFailed ? m_waitCause.text(device) : QString();
    if (!cause.isEmpty())
        Msg()->setMsg(cause, false, 0, false, kMessageMs, true);
    else if (message)
        showMessage(message);
    emit doneRequest(result, nullptr);
}

void Widget_Device_Add::RevDevStatus(int status)
{
    auto *dev = qobject_cast<DeviceIteminfo *>(sender());
    if (!dev)
        return;
    m_waitCause.seen(*dev, status);
    if (dev->isOnlineDev()) {
        endWait(ResultConfirmed, 0);
        return;
    }
    const QString error = dev->getErrorStatus();
    if (error.isEmpty())
        return;
    endWait(ResultCancelled, error == text(kTxtFirstPassword) ? kTxtFirstPassword : kTxtAddFailed);
}

void Widget_Device_Add::ShowCountDown()
{
    if (--m_waitCount <= 0) {
        endWait(ResultCancelled, kTxtAddFailed);
        return;
    }
    m_labtime->setText(text(kTxtWaiting));
}

void Widget_Device_Add::showEye()
{
    if (!m_plinepassword->actions().contains(m_eyeAction))
        m_plinepassword->addAction(m_eyeAction, QLineEdit::TrailingPosition);
    m_eyeAction->setVisible(true);
}

void Widget_Device_Add::OnDevicePwdEdit(const QString &edited)
{
    if (!m_pwdUntouched) {
        m_pwdUntouched = true;
        // Only what the operator typed stays, wherever the cursor was.
        m_plinepassword->setText(kvLineEdit::typedAtFirstEdit(m_plinepassword, device->m_password, edited));
    }
    showEye();
}

void Widget_Device_Add::ShowpassWord()
{
    if (m_plinepassword->echoMode() == QLineEdit::Password) {
        m_plinepassword->setEchoMode(QLineEdit::Normal);
        m_eyeAction->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Visible"))));
    } else if (m_plinepassword->echoMode() == QLineEdit::Normal) {
        m_plinepassword->setEchoMode(QLineEdit::Password);
        m_eyeAction->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("login/Invisible"))));
    }
}

bool Widget_Device_Add::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pUserName && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        if (m_pUserName->hasFocus())
            focusNextChild();
        m_plinepassword->setFocus(Qt::OtherFocusReason);
        m_plinepassword->setCursorPosition(m_plinepassword->text().size());
        return true;
    }
    return Widget_DialogBase::eventFilter(watched, event);
}
