/*
 * Runs a device settings window: a column of buttons selects a page, the page's parameter group is
 * asked from the device as JSON, decoded into a record and handed to the page, and saving goes the
 * opposite way. Device calls pass through exchange(), which queues a job on the device's session
 * and brings the answer back to the window later, so no slot here has its result when it returns.
 * m_exchanges counts the answers still due, and afterExchanges() uses it to hold back steps that
 * depend on the device's capabilities. setCurDevice() has to come first, since without a device
 * and its session nothing is sent.
 */
#include "kvRemoteParameterSetting.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvEditionLook.h"
#include "KvFaceDevBtn.h"
#include "Model_MsgHelper.h"
#include "devBase.h"
#include "kvDevWrap.h"
#include "kvRemoteParameterSettingGeneral.h"
#include "kvRemoteParameterSettingInfo.h"
#include "kvRemoteParameterSettingLive.h"
#include "kvRemoteParameterSettingMaintain.h"
#include "kvRemoteParameterSettingNetWork.h"

#include <QCloseEvent>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <vector>

namespace {
constexpr int kWinMessageMs = 3000;
constexpr int kNavWidth = 180;
constexpr int kNavGeneralWidth = 150;
constexpr int kNavHeight = 20;
constexpr int kSystemButtonWidth = 120;
constexpr int kBottomButtonWidth = 90;
// The kText values are ids for LoadStringFromID(); a wrong number compiles and simply shows
// another text.
constexpr int kTextRefresh = 1231;
constexpr int kTextSaveAll = 1643;
constexpr int kTextSave = 221;
constexpr int kTextLive = 1512;
constexpr int kTextNetwork = 1644;
constexpr int kTextMotion = 2059;
constexpr int kTextGeneral = 100;
constexpr int kTextUsers = 1645;
constexpr int kTextInfo = 1251;
constexpr int kTextMaintain = 1646;
constexpr int kTextSystem = 1647;
constexpr int kTextTitleName = 564;
constexpr int kTextTitleAddress = 565;
constexpr int kTextQueryFailed = 1648;
constexpr int kTextSucceeded = 209;
constexpr int kTextSaved = 1171;
constexpr int kTextSaveFailed = 1061;
constexpr int kTextNotSupported = 1673;
constexpr int kTextRestored = 1649;
constexpr int kTextRestoreFailed = 1650;

void windowMessage(int text, bool success)
{
    // Without a message helper the text is dropped silently, so callers must not rely on the user
    // having seen it.
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(text), success, 0, false, kWinMessageMs, true);
}

QColor editionBackground()
{
    const KvEditionFlags f = kvEditionFlags();
    // The order matters: the first flag that is set wins, so with both mirad and denvar set the
    // colour is 185, 185, 185. With none set, the colour after the loop applies.
    const std::pair<bool, QColor> editions[] = {
        {f.tolva, QColor(119, 119, 119)}, {f.mirad, QColor(185, 185, 185)}, {f.sorvik, QColor(73, 73, 73)},
        {f.kemro, QColor(83, 83, 83)},    {f.denvar, QColor(234, 234, 234)}, {f.quarn, QColor(211, 229, 218)},
        {f.ruskel, QColor(221, 208, 231)}, {f.zandor, QColor(242, 225, 207)}};
    for (const auto &e : editions)
        if (e.first)
            return e.second;
    return QColor(214, 226, 236);
}

// Only JSON strings are taken: a missing key or a number such as 5 gives an empty string.
QString text(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toString(); }
// The JSON integer conversion; the record field then keeps its own width.
qint64 integer(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    // Fractions are cut off and booleans count as numbers: 2.9 gives 2 and true gives 1. A string,
    // even "5", and a missing key give 0, so the caller cannot tell an absent value from a real
    // zero.
    return v.isDouble() ? qint64(v.toDouble()) : (v.isBool() ? qint64(v.toBool()) : 0);
}
} // namespace

kvRemoteParameterSetting::kvRemoteParameterSetting(QWidget *parent) : QWidget(parent)
{
    // The order is fixed: init() sets texts on widgets that buildForm() creates, and
    // CreateConnect() needs the same pointers as senders and receivers.
    buildForm();
    init();
    CreateConnect();
}

// The child widgets are still alive here, as the QWidget base deletes them only after this body,
// so the live page can still be told to stop.
kvRemoteParameterSetting::~kvRemoteParameterSetting() { stopAllPreview(); }

DeviceIteminfo *kvRemoteParameterSetting::device() const { return m_device; }

void kvRemoteParameterSetting::buildForm()
{
    setObjectName(QStringLiteral("kvRemoteParameterSetting"));
    auto *outer = new QHBoxLayout(this);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setStyleSheet(QStringLiteral("border: 2px;"));
    auto *left = new QVBoxLayout(widget);
    left->setObjectName(QStringLiteral("verticalLayout"));
    // The buttons' own width spaces the column; side margins would take room the live page's
    // combo boxes need (its preview has a fixed width).
    left->setContentsMargins(0, left->contentsMargins().top(), 0, left->contentsMargins().bottom());
    // Stores the new button through the reference to the member pointer, then appends it, so the
    // order of the calls below is the order of the column from top to bottom.
    auto nav = [this, left](KvFaceDevBtn *&b, const char *name, int width) {
        b = new KvFaceDevBtn(widget);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(width, kNavHeight);
        left->addWidget(b);
    };
    nav(m_pBtnLive, "m_pBtnLive", kNavWidth);
    nav(m_pBtnNetWork, "m_pBtnNetWork", kNavWidth);
    nav(m_pBtnMotion, "m_pBtnMotion", kNavWidth);
    nav(m_pBtnGeneral, "m_pBtnGeneral", kNavGeneralWidth);
    nav(m_pBtnUsers, "m_pBtnUsers", kNavWidth);
    nav(m_pBtnReboot, "m_pBtnReboot", kNavWidth);
    // Takes up the spare height, which keeps the buttons together at the top.
    left->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto *right = new QVBoxLayout;
    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The pages are created without a parent; addWidget() on the stack further down makes the
    // stack their owner.
    m_pWidLive = new kvRemoteParameterSettingLive;
    m_pWidNetWork = new kvRemoteParameterSettingNetWork;
    m_pWidMotion = new kvRemoteParameterSettingMotion;
    m_pWidGeneral = new kvRemoteParameterSettingGeneral;
    m_pWidUsers = new kvRemoteParameterSettingUsers;
    m_pWidLive->setObjectName(QStringLiteral("m_pWidLive"));
    m_pWidNetWork->setObjectName(QStringLiteral("m_pWidNetWork"));
    m_pWidMotion->setObjectName(QStringLiteral("m_pWidMotion"));
    m_pWidGeneral->setObjectName(QStringLiteral("m_pWidGeneral"));
    m_pWidUsers->setObjectName(QStringLiteral("m_pWidUsers"));
    System = new QWidget;
    System->setObjectName(QStringLiteral("System"));
    auto *systemGrid = new QGridLayout(System);
    systemGrid->setObjectName(QStringLiteral("gridLayout_2"));
    systemGrid->setHorizontalSpacing(6);
    systemGrid->setContentsMargins(0, 0, 0, 0);
    auto *systemTop = new QHBoxLayout;
    m_pBtnMaintain = new KvFaceDevBtn(System);
    m_pBtnMaintain->setObjectName(QStringLiteral("m_pBtnMaintain"));
    m_pBtnMaintain->setMinimumWidth(kSystemButtonWidth);
    m_pBtnInfo = new KvFaceDevBtn(System);
    m_pBtnInfo->setObjectName(QStringLiteral("m_pBtnInfo"));
    m_pBtnInfo->setMinimumWidth(kSystemButtonWidth);
    systemTop->addWidget(m_pBtnMaintain);
    systemTop->addWidget(m_pBtnInfo);
    systemTop->addStretch(1);
    stackedWidget_2 = new QStackedWidget(System);
    stackedWidget_2->setObjectName(QStringLiteral("stackedWidget_2"));
    m_pWidgetMaintain = new kvRemoteParameterSettingMaintain;
    m_pWidgetMaintain->setObjectName(QStringLiteral("m_pWidgetMaintain"));
    m_pWidInfo = new kvRemoteParameterSettingInfo;
    m_pWidInfo->setObjectName(QStringLiteral("m_pWidInfo"));
    // The position in this inner stack is used as a plain number elsewhere: 0 is the maintain page
    // and 1 the info page in openSystem(), openInfo(), openMaintain() and refresh(). Swapping
    // these two calls would break all four.
    stackedWidget_2->addWidget(m_pWidgetMaintain);
    stackedWidget_2->addWidget(m_pWidInfo);
    systemGrid->addLayout(systemTop, 0, 0);
    systemGrid->addWidget(stackedWidget_2, 1, 0);
    // The pages take the indexes 0 to 5 in this order, and setCurrentIndex() is called with
    // LivePage, NetworkPage and the other page constants, so list and constants have to change
    // together. The casts give the list one element type.
    for (QWidget *page : {static_cast<QWidget *>(m_pWidLive), static_cast<QWidget *>(m_pWidNetWork),
                          static_cast<QWidget *>(m_pWidMotion), static_cast<QWidget *>(m_pWidGeneral),
                          static_cast<QWidget *>(m_pWidUsers), System})
        stackedWidget->addWidget(page);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_pBtnRefresh = new QPushButton(this);
    m_pBtnSaveAll = new QPushButton(this);
    m_pBtnSave = new QPushButton(this);
    for (QPushButton *b : {m_pBtnRefresh, m_pBtnSaveAll, m_pBtnSave}) {
        b->setMinimumWidth(kBottomButtonWidth);
        bottom->addWidget(b);
    }
    right->addWidget(stackedWidget);
    right->addLayout(bottom);
    outer->addWidget(widget);
    outer->addLayout(right, 1);
    // Shown only until setCurDevice() chooses the live or the network page. Until then
    // openSystem() returns at once, as its page is already the current one.
    stackedWidget->setCurrentIndex(SystemPage);
}

void kvRemoteParameterSetting::init()
{
    // The palette's Window colour set below is painted over the whole widget only with this
    // switched on.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, editionBackground());
    setPalette(pal);
    setFixedSize(kWidth, kHeight);
    // Both capabilities count as absent until the device has answered, so an unanswered or failed
    // service query leads to the refusing branch in onSaveClicked() and UpgradeClickedSlot().
    m_firmwareUpgrade = false;
    m_supportOsd = false;
    m_pBtnRefresh->setText(LoadStringFromID(kTextRefresh));
    m_pBtnSaveAll->setText(LoadStringFromID(kTextSaveAll));
    m_pBtnSave->setText(LoadStringFromID(kTextSave));
    m_pBtnLive->setName(LoadStringFromID(kTextLive));
    m_pBtnNetWork->setName(LoadStringFromID(kTextNetwork));
    m_pBtnMotion->setName(LoadStringFromID(kTextMotion));
    m_pBtnGeneral->setName(LoadStringFromID(kTextGeneral));
    m_pBtnUsers->setName(LoadStringFromID(kTextUsers));
    m_pBtnInfo->setName(LoadStringFromID(kTextInfo));
    m_pBtnMaintain->setName(LoadStringFromID(kTextMaintain));
    m_pBtnReboot->setName(LoadStringFromID(kTextSystem));
    for (QPushButton *b : {m_pBtnRefresh, m_pBtnSaveAll, m_pBtnSave})
        b->setObjectName(QStringLiteral("tablebtn"));
    for (KvFaceDevBtn *b : {m_pBtnLive, m_pBtnNetWork, m_pBtnMotion, m_pBtnGeneral, m_pBtnUsers, m_pBtnReboot,
                            m_pBtnMaintain, m_pBtnInfo}) {
        b->hideClose();
        // Marks the live button only; the second argument is the same in the other calls of this
        // file.
        b->setSelectedEx(b == m_pBtnLive, true);
    }
    // Explicitly hidden children stay hidden when the window itself is shown. The pages behind
    // these buttons are still built and connected, so a show() on a button is enough to make its
    // page reachable.
    for (QWidget *w : {static_cast<QWidget *>(m_pBtnMotion), static_cast<QWidget *>(m_pBtnGeneral),
                       static_cast<QWidget *>(m_pBtnUsers), static_cast<QWidget *>(m_pBtnSaveAll)})
        w->hide();
}

void kvRemoteParameterSetting::CreateConnect()
{
    connect(m_pBtnLive, &KvFaceDevBtn::btnClicked, this, &kvRemoteParameterSetting::openLive);
    connect(m_pBtnNetWork, &KvFaceDevBtn::btnClicked, this, &kvRemoteParameterSetting::openNetwork);
    connect(m_pBtnMotion, &KvFaceDevBtn::btnClicked, this, &kvRemoteParameterSetting::openMotion);
    connect(m_pBtnGeneral, &KvFaceDevBtn::btnClicked, this, &kvRemoteParameterSetting::openGeneral);
    connect(m_pBtnUsers, &KvFaceDevBtn::btnClicked, this, &kvRemoteParameterSetting::openUsers);
    connect(m_pBtnReboot, &KvFaceDevBtn::btnClicked, this, &kvRemoteParameterSetting::openSystem);
    connect(m_pBtnInfo, &KvFaceDevBtn::btnClicked, this, &kvRemoteParameterSetting::openInfo);
    connect(m_pBtnMaintain, &KvFaceDevBtn::btnClicked, this, &kvRemoteParameterSetting::openMaintain);
    // The maintain page does not talk to the device for these actions itself: it raises a signal,
    // and the window, which holds the session, sends the request and reports back through the
    // page's own methods.
    connect(m_pWidgetMaintain, &kvRemoteParameterSettingMaintain::restoreSig, this,
            &kvRemoteParameterSetting::RestoreClickedSlot);
    connect(m_pWidgetMaintain, &kvRemoteParameterSettingMaintain::rebootSig, this,
            &kvRemoteParameterSetting::RebootClickedSlot);
    connect(m_pWidgetMaintain, &kvRemoteParameterSettingMaintain::upgradeSig, this,
            &kvRemoteParameterSetting::UpgradeClickedSlot);
    connect(m_pWidgetMaintain, &kvRemoteParameterSettingMaintain::disablebtn, this,
            &kvRemoteParameterSetting::disablebtnSlot);
    connect(m_pBtnSave, &QPushButton::clicked, this, &kvRemoteParameterSetting::onSaveClicked);
    connect(m_pBtnRefresh, &QPushButton::clicked, this, &kvRemoteParameterSetting::refresh);
}

void kvRemoteParameterSetting::setCurDevice(DeviceIteminfo *device)
{
    // Null keeps the previous device and everything shown for it.
    if (!device)
        return;
    // Stored before the queries, because exchange() finds the session through m_device.
    m_device = device;
    // Asked ahead of the parameter group. Its answer is therefore already due when the user can
    // first press save or upgrade, and afterExchanges() has something to wait for.
    getServiceSupport();
    // A device with 0 or 1 channel opens on the live page; one with 2 or more opens on the network
    // page and loses the live button. The page is set directly instead of through openLive() or
    // openNetwork(), since those return early when their page is already current, and a change of
    // device would then load nothing.
    if (device->m_channelNum < 2) {
        stackedWidget->setCurrentIndex(LivePage);
        m_pWidLive->setCurDevice(device);
        m_pBtnLive->show();
        getbaseInfo(QStringLiteral("LiveParam"), 0);
    } else {
        stackedWidget->setCurrentIndex(NetworkPage);
        selectLeft(m_pBtnNetWork);
        m_pBtnSave->hide();
        m_pBtnRefresh->show();
        m_pBtnLive->hide();
        getbaseInfo(QStringLiteral("NetworkParam"), 1);
    }
    setWindowTitle(LoadStringFromID(kTextTitleName) + QLatin1Char(' ') + device->m_name + QStringLiteral("  ") +
                   LoadStringFromID(kTextTitleAddress) + QLatin1Char(' ') + device->m_address);
}

bool kvRemoteParameterSetting::exchange(Ask ask, Answer answered)
{
    // False means that nothing was queued and answered will never run; true means only that the
    // job was queued, not that the device agreed. A caller that wants to report each outcome once
    // has to handle both the return value and the callback, as onSaveClicked() does.
    devBase *session = m_device ? m_device->m_conn : nullptr;
    kvDevWrap *wrap = kvDevWrap::getDevWrap();
    if (!session || !wrap)
        return false;
    // Counted before posting, so the job is already included whenever its answer arrives.
    ++m_exchanges;
    // The session is the device's until its device task ends: a logout
    // frees it only after the call returned.
    wrap->postDevJob(
        session->m_devHandle, this, [session, ask = std::move(ask)](QByteArray &reply) { return ask(*session, reply); },
        [this, answered = std::move(answered)](int result, const QByteArray &reply) {
            // Lowered before the callback, so that a callback which itself calls afterExchanges()
            // does not wait for the exchange that has just ended.
            --m_exchanges;
            answered(result, reply);
        });
    return true;
}

void kvRemoteParameterSetting::afterExchanges(std::function<void()> step)
{
    // The worker answers in the order asked: a step queued behind the
    // exchanges under way sees what they brought.
    if (m_exchanges == 0
        || !exchange([](devBase &, QByteArray &) { return 0; },
                     [step](int, const QByteArray &) { step(); }))
        step();
}

void kvRemoteParameterSetting::getServiceSupport()
{
    exchange(
        [](devBase &session, QByteArray &reply) {
            // The buffer starts zeroed and its last byte is set to zero after the call, so the
            // conversion to QByteArray, which reads up to the first zero, cannot run past the end.
            std::vector<char> buffer(kServiceReplyBytes, 0);
            const int result = session.getServiceConfig(buffer.data(), kServiceReplyBytes);
            buffer.back() = 0;
            reply = QByteArray(buffer.data());
            return result;
        },
        [this](int result, const QByteArray &reply) {
            // An error or a reply that is no JSON object leaves both flags as they were.
            if (result != 0)
                return;
            const QJsonDocument doc = QJsonDocument::fromJson(reply);
            if (!doc.isObject())
                return;
            const QJsonObject o = doc.object();
            // toBool() accepts only a JSON true; a missing key or the number 1 reads as false.
            m_firmwareUpgrade = o.value(QStringLiteral("FirmwareUpgrade")).toBool();
            m_supportOsd = o.value(QStringLiteral("SupportOSD")).toBool();
        });
}

bool kvRemoteParameterSetting::getbaseInfo(const QString &type, int flag, std::function<void(bool)> answered)
{
    // For the live page this gives {"flag":0,"type":"LiveParam"}. The text is built here and
    // copied into the job, which runs after this method has returned.
    const QByteArray request =
        QJsonDocument(QJsonObject{{QStringLiteral("flag"), flag}, {QStringLiteral("type"), type}})
            .toJson(QJsonDocument::Compact);
    return exchange(
        [request](devBase &session, QByteArray &reply) {
            std::vector<char> buffer(kReplyBytes, 0);
            const int result = session.queryParamConfig(request.constData(), buffer.data(), kReplyBytes);
            buffer.back() = 0; // the reply is read as text whatever the adapter wrote
            reply = QByteArray(buffer.data());
            return result;
        },
        [this, type, answered = std::move(answered)](int result, const QByteArray &reply) {
            // answered hears true only if the call succeeded and the reply was a JSON object. A
            // failed call is reported to the user here, so callbacks need not show the query
            // message again; a reply that cannot be read reaches them as false without one.
            bool shown = false;
            if (result != 0)
                windowMessage(kTextQueryFailed, false);
            else
                shown = showGroup(type, reply);
            if (answered)
                answered(shown);
        });
}

bool kvRemoteParameterSetting::showGroup(const QString &type, const QByteArray &reply)
{
    const QJsonDocument doc = QJsonDocument::fromJson(reply);
    if (!doc.isObject())
        return false;
    // The values are read from the nested "data" object. If it is missing, an empty object takes
    // its place, so the page gets a record of empty strings and zeros and the result is still
    // true.
    const QJsonObject data = doc.object().value(QStringLiteral("data")).toObject();
    if (type == QLatin1String("BaseParam")) {
        // Each branch with a record allocates a fresh one and gives it up in the set call at its
        // end, so r must not be used after that call.
        auto *r = new DeviceInfo;
        r->DeviceName = text(data, "DeviceName");
        r->SoftwareVer = text(data, "SoftwareVer");
        r->HardwareVer = text(data, "HardwareVer");
        r->SerialNumberEX = text(data, "SerialNumberEX");
        r->IpAddr = text(data, "IpAddr");
        r->WebPort = qint32(integer(data, "WebPort"));
        r->MacAddr = text(data, "MacAddr");
        m_pWidInfo->setDeviceInfo(r);
    } else if (type == QLatin1String("LiveParam")) {
        auto *r = new InfoShow;
        r->ChnName = text(data, "ChnName");
        r->DateMode = qint32(integer(data, "DateMode"));
        r->TimeMode = qint32(integer(data, "TimeMode"));
        r->ShowDateTimeFlag = qint32(integer(data, "ShowDateTimeFlag"));
        r->ShowChnNameFlag = qint32(integer(data, "ShowChnNameFlag"));
        r->DateTimePosX = qint32(integer(data, "DateTimePosX"));
        r->DateTimePosY = qint32(integer(data, "DateTimePosY"));
        r->ChnNamePosX = qint32(integer(data, "ChnNamePosX"));
        r->ChnNamePosY = qint32(integer(data, "ChnNamePosY"));
        m_pWidLive->setNameTime(r);
    } else if (type == QLatin1String("NetworkParam")) {
        auto *r = new NetworkInfo;
        r->NetMask = text(data, "NetMask");
        r->IPAddr = text(data, "IPAddr");
        r->EnableDHCP = qint32(integer(data, "EnableDHCP"));
        r->NetworkMode = qint32(integer(data, "NetworkMode"));
        r->dns1 = text(data, "dns1");
        r->GateWay = text(data, "GateWay");
        r->WebPort = qint32(integer(data, "WebPort"));
        r->Port = qint32(integer(data, "Port"));
        m_pWidNetWork->setNetworkInfo(r);
    } else if (type == QLatin1String("Upgrade")) {
        const QString url = text(data, "url");
        // The user name and password that a URL can carry are kept out of the log.
        qDebug().noquote() << "url:" << QUrl(url).toString(QUrl::RemoveUserInfo);
        if (!url.isEmpty())
            m_pWidgetMaintain->sendHttp(url);
    } else if (type == QLatin1String("GeneralParam")) {
        auto *r = new SysTemDateAndTime;
        r->TimeZone = text(data, "TimeZone");
        // The casts keep only the low bits of a value too large for the field: 300 in a quint8
        // becomes 300 - 256 = 44.
        r->DateTimeType = quint8(integer(data, "DateTimeType"));
        r->DaylightSavings = quint8(integer(data, "DaylightSavings"));
        r->SyncTime = quint16(integer(data, "SyncTime"));
        r->Year = qint32(integer(data, "Year"));
        r->Month = qint8(integer(data, "Month"));
        r->Day = qint8(integer(data, "Day"));
        r->Hour = qint8(integer(data, "Hour"));
        r->Minute = qint8(integer(data, "Minute"));
        r->Second = qint8(integer(data, "Second"));
        r->HostMode = quint8(integer(data, "HostMode"));
        r->NTPServer = text(data, "NTPServer");
        m_pWidGeneral->setCurSystemInfo(r);
    }
    return true;
}

bool kvRemoteParameterSetting::savebaseInfo(const QString &type, std::function<void(bool)> saved)
{
    // When saving, the fields sit beside "type" at the top level, unlike in a reply, where they
    // are under "data". A type without a branch below, such as Reboot, is sent as
    // {"type":"Reboot"} alone.
    QJsonObject request{{QStringLiteral("type"), type}};
    // Checked before a page is asked for its record, so without a session no request is put
    // together.
    if (!m_device || !m_device->m_conn)
        return false;
    if (type == QLatin1String("LiveParam")) {
        // The page may have no record, for instance because none was ever loaded; then nothing is
        // sent and saved does not run. The record is only read here, not freed.
        const InfoShow *r = m_pWidLive->getNameTime();
        if (!r)
            return false;
        request.insert(QStringLiteral("ChnName"), r->ChnName);
        request.insert(QStringLiteral("DateMode"), r->DateMode);
        request.insert(QStringLiteral("TimeMode"), r->TimeMode);
        request.insert(QStringLiteral("ShowDateTimeFlag"), r->ShowDateTimeFlag);
        request.insert(QStringLiteral("ShowChnNameFlag"), r->ShowChnNameFlag);
        request.insert(QStringLiteral("DateTimePosX"), r->DateTimePosX);
        request.insert(QStringLiteral("DateTimePosY"), r->DateTimePosY);
        request.insert(QStringLiteral("ChnNamePosX"), r->ChnNamePosX);
        request.insert(QStringLiteral("ChnNamePosY"), r->ChnNamePosY);
    } else if (type == QLatin1String("NetworkParam")) {
        const NetworkInfo *r = m_pWidNetWork->getNetworkInfo();
        if (!r)
            return false;
        request.insert(QStringLiteral("NetMask"), r->NetMask);
        request.insert(QStringLiteral("IPAddr"), r->IPAddr);
        request.insert(QStringLiteral("NetworkMode"), r->NetworkMode);
        request.insert(QStringLiteral("dns1"), r->dns1);
        request.insert(QStringLiteral("GateWay"), r->GateWay);
        request.insert(QStringLiteral("WebPort"), r->WebPort);
        request.insert(QStringLiteral("Port"), r->Port);
    }
    // Turned into text now, so the queued job does not depend on the page's record, which may be
    // replaced before the job runs.
    const QByteArray json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    return exchange(
        [json](devBase &session, QByteArray &) {
            std::vector<char> buffer(kReplyBytes, 0); // the device's reply text is not read
            return session.setParamConfig(json.constData(), buffer.data());
        },
        [saved = std::move(saved)](int result, const QByteArray &) {
            // The callback is optional, and a result of 0 is the device call's success.
            if (saved)
                saved(result == 0);
        });
}

void kvRemoteParameterSetting::stopAllPreview()
{
    if (m_pWidLive)
        m_pWidLive->stopStream();
}

void kvRemoteParameterSetting::selectLeft(KvFaceDevBtn *chosen)
{
    // Covers the six buttons of the left column only; the maintain and info buttons inside the
    // system page are switched as a pair by the methods that open those pages.
    for (KvFaceDevBtn *b : {m_pBtnLive, m_pBtnNetWork, m_pBtnMotion, m_pBtnGeneral, m_pBtnUsers, m_pBtnReboot})
        b->setSelectedEx(b == chosen, true);
}

void kvRemoteParameterSetting::openLive()
{
    // A click on the page already shown does nothing, so it neither repeats the query nor sets the
    // device again; loading the values anew is left to refresh().
    if (stackedWidget->currentIndex() == LivePage)
        return;
    selectLeft(m_pBtnLive);
    stackedWidget->setCurrentIndex(LivePage);
    m_pBtnSave->show();
    m_pBtnRefresh->setEnabled(true);
    m_pWidLive->setCurDevice(m_device);
    getbaseInfo(QStringLiteral("LiveParam"), 0);
}

void kvRemoteParameterSetting::openNetwork()
{
    if (stackedWidget->currentIndex() == NetworkPage)
        return;
    selectLeft(m_pBtnNetWork);
    // The page changes before its values are there: it shows its earlier content until the answer
    // to the query below reaches showGroup().
    stackedWidget->setCurrentIndex(NetworkPage);
    m_pBtnSave->hide();
    m_pBtnRefresh->show();
    // The live picture is not visible from this page, so its stream is ended here; openLive()
    // gives the live page its device again.
    m_pWidLive->stopStream();
    getbaseInfo(QStringLiteral("NetworkParam"), 1);
}

void kvRemoteParameterSetting::openMotion()
{
    if (stackedWidget->currentIndex() == MotionPage)
        return;
    selectLeft(m_pBtnMotion);
    stackedWidget->setCurrentIndex(MotionPage);
}

void kvRemoteParameterSetting::openGeneral()
{
    if (stackedWidget->currentIndex() == GeneralPage)
        return;
    selectLeft(m_pBtnGeneral);
    stackedWidget->setCurrentIndex(GeneralPage);
    m_pBtnSave->show();
    m_pBtnRefresh->show();
    m_pWidLive->stopStream();
    getbaseInfo(QStringLiteral("GeneralParam"), 1);
}

void kvRemoteParameterSetting::openUsers()
{
    if (stackedWidget->currentIndex() == UsersPage)
        return;
    selectLeft(m_pBtnUsers);
    stackedWidget->setCurrentIndex(UsersPage);
    m_pBtnSave->show();
    m_pBtnRefresh->hide();
}

void kvRemoteParameterSetting::openSystem()
{
    if (stackedWidget->currentIndex() == SystemPage)
        return;
    selectLeft(m_pBtnReboot);
    stackedWidget->setCurrentIndex(SystemPage);
    // The system page is entered on its maintain part each time, even if the info part was open
    // before, and the two buttons are set to match.
    stackedWidget_2->setCurrentIndex(0);
    m_pBtnMaintain->setSelectedEx(true, true);
    m_pBtnInfo->setSelectedEx(false, true);
    // The maintain part has no values to load or save through the bottom buttons; openInfo()
    // brings the refresh button back for the info part.
    m_pBtnSave->hide();
    m_pBtnRefresh->hide();
    if (m_device)
        m_pWidgetMaintain->setCurDevice(m_device);
}

void kvRemoteParameterSetting::openInfo()
{
    // Tests the inner stack only, since the info button is part of the system page and can be
    // clicked only there.
    if (stackedWidget_2->currentIndex() == 1)
        return;
    m_pBtnInfo->setSelectedEx(true, true);
    m_pBtnMaintain->setSelectedEx(false, true);
    stackedWidget_2->setCurrentIndex(1);
    m_pBtnRefresh->show();
    m_pWidLive->stopStream();
    getbaseInfo(QStringLiteral("BaseParam"), 0);
}

void kvRemoteParameterSetting::openMaintain()
{
    if (stackedWidget_2->currentIndex() == 0)
        return;
    m_pBtnMaintain->setSelectedEx(true, true);
    m_pBtnInfo->setSelectedEx(false, true);
    stackedWidget_2->setCurrentIndex(0);
    // Undoes the show() of openInfo(), as refresh() does nothing for the maintain part.
    m_pBtnRefresh->hide();
    m_pWidLive->stopStream();
}

void kvRemoteParameterSetting::refresh()
{
    // Reports success only, because getbaseInfo() has already shown its own message when the
    // device call failed.
    const auto told = [this](bool ok) {
        if (ok)
            windowMessage(kTextSucceeded, true);
    };
    // The current page decides which group is asked for, with the same type and flag as when the
    // page was opened. A page without a branch here is left alone.
    const int page = stackedWidget->currentIndex();
    if (page == LivePage)
        getbaseInfo(QStringLiteral("LiveParam"), 0, told);
    else if (page == NetworkPage)
        getbaseInfo(QStringLiteral("NetworkParam"), 1, told);
    else if (page == SystemPage && stackedWidget_2->currentIndex() == 1)
        getbaseInfo(QStringLiteral("BaseParam"), 0, told);
}

void kvRemoteParameterSetting::onSaveClicked()
{
    const int page = stackedWidget->currentIndex();
    if (page == LivePage) {
        // Whether the device takes the overlay is known once its service
        // answer, asked when the window opened, came.
        afterExchanges([this] {
            // Runs after the answers that were due at the click, perhaps some time later. The live
            // page's record is read at this point, so changes made in between are saved too.
            if (!m_supportOsd) {
                windowMessage(kTextNotSupported, false);
                return;
            }
            // Two ways to fail, each with one message: the callback reports what the device
            // answered, and the check of sent covers a request that was never queued, for which
            // the callback does not run.
            const bool sent = savebaseInfo(QStringLiteral("LiveParam"), [this](bool ok) {
                // Only a successful save replaces the page's record with null; after a failure the
                // page keeps it and the user can save again.
                if (ok)
                    m_pWidLive->setNameTime(nullptr);
                windowMessage(ok ? kTextSaved : kTextSaveFailed, ok);
            });
            if (!sent)
                windowMessage(kTextSaveFailed, false);
        });
    } else if (page == NetworkPage) {
        // The network group needs no capability flag, so it is sent without waiting for the
        // service answer.
        const auto told = [](bool ok) { windowMessage(ok ? kTextSaved : kTextSaveFailed, ok); };
        if (!savebaseInfo(QStringLiteral("NetworkParam"), told))
            told(false);
    }
}

void kvRemoteParameterSetting::RestoreClickedSlot()
{
    const auto told = [](bool ok) { windowMessage(ok ? kTextRestored : kTextRestoreFailed, ok); };
    // told serves both outcomes: the device's answer through the callback, and here the case that
    // nothing could be queued.
    if (!savebaseInfo(QStringLiteral("Restore"), told))
        told(false);
}

void kvRemoteParameterSetting::RebootClickedSlot()
{
    savebaseInfo(QStringLiteral("Reboot"), [this](bool ok) {
        // The countdown starts once the device has accepted the request, not at the click.
        if (ok)
            m_pWidgetMaintain->setCountdown();
    });
}

void kvRemoteParameterSetting::UpgradeClickedSlot()
{
    // The device's support for an upgrade comes with its service answer.
    afterExchanges([this] {
        // A device that lacks the capability, or whose service answer never came, gets the prompt
        // and no upgrade request.
        if (!m_firmwareUpgrade) {
            m_pWidgetMaintain->prompt();
            return;
        }
        const auto told = [this](bool ok) {
            if (!ok)
                m_pWidgetMaintain->prompt();
        };
        // The reply goes through showGroup(), which passes the address in it to the maintain page;
        // the callback therefore has work only on failure.
        if (!getbaseInfo(QStringLiteral("Upgrade"), 0, told))
            told(false);
    });
}

void kvRemoteParameterSetting::disablebtnSlot(bool disable)
{
    // True disables and false enables. While the maintain page keeps these buttons disabled, the
    // user cannot leave it by a click; the bottom row is not affected.
    for (KvFaceDevBtn *b : {m_pBtnReboot, m_pBtnLive, m_pBtnNetWork, m_pBtnMotion, m_pBtnGeneral, m_pBtnUsers,
                            m_pBtnMaintain, m_pBtnInfo})
        b->setDisabled(disable);
}

void kvRemoteParameterSetting::closeEvent(QCloseEvent *event)
{
    // Emitted before the base class handles the event, so directly connected receivers run while
    // the window is still open.
    emit onvifParamClose();
    QWidget::closeEvent(event);
}
