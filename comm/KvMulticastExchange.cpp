#include "KvMulticastExchange.h"

#include "KvAppSettings.h"
#include "KvClock.h"
#include "Model_ServiceLocator.h"
#include "X25519EncDec.h"
#include "multicast.pb.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QUuid>

namespace {

const char kPrefix[] = {char(0x11), char(0xAA)};
constexpr int kPrefixSize = 2;
constexpr quint32 kSearchOption = 200;
constexpr int kWelgarSecondKind = 6;
// DeviceInfo fields a network change applies: wired_ip, wired_mask, wired_gw, dhcp.
constexpr quint32 kUpdatedFields[] = {14, 15, 16, 21};
const char kStaticMode[] = "static";
const char kDhcpMode[] = "dhcp";

// Device type codes of found records, by category and channel counts.
constexpr quint64 kSwitch4Ports = 0x4B760700012F0501ULL;
constexpr quint64 kSwitch8Ports = 0x4B760700012F0901ULL;
constexpr quint64 kSwitch16Ports = 0x4B76070001331802ULL;
constexpr quint64 kNvrDigital = 0x4B76030000000000ULL;
constexpr quint64 kNvrAnalog = 0x4B76000000000000ULL;
constexpr quint64 kNvrHybrid = 0x4B76060000000000ULL;
constexpr quint64 kIpc = 0x4B76040000000000ULL;

QByteArray bytesOf(const std::string &s) { return QByteArray(s.data(), int(s.size())); }
std::string stdOf(const QByteArray &b) { return std::string(b.constData(), std::size_t(b.size())); }
std::string utf8Of(const QString &s) { return stdOf(s.toUtf8()); }
QString textOf(const std::string &s) { return QString::fromUtf8(s.data(), int(s.size())); }

QByteArray datagramOf(const multicast::Multicast &message)
{
    std::string body;
    if (!message.SerializeToString(&body))
        return QByteArray();
    return QByteArray(kPrefix, kPrefixSize) + bytesOf(body);
}

quint64 deviceTypeCode(int category, quint32 channels, quint32 analog)
{
    switch (category) {
    case multicast::SWITCH:
        if (channels >= 4 && channels <= 6)
            return kSwitch4Ports;
        if (channels >= 8 && channels <= 10)
            return kSwitch8Ports;
        if (channels >= 16 && channels <= 18)
            return kSwitch16Ports;
        return 0;
    case multicast::NVR:
        if (analog == 0)
            return kNvrDigital;
        return analog == channels ? kNvrAnalog : kNvrHybrid;
    case multicast::IPC:
        return kIpc;
    default:
        return 0;
    }
}

QString characterClassWord(int type)
{
    switch (type) {
    case multicast::DeviceInfoLimit_CharacterType_UPPER_ALPHA:
        return QStringLiteral("ALPHA");
    case multicast::DeviceInfoLimit_CharacterType_LOWER_ALPHA:
        return QStringLiteral("alpha");
    case multicast::DeviceInfoLimit_CharacterType_ALPHA:
        return QStringLiteral("ALLAlpha");
    case multicast::DeviceInfoLimit_CharacterType_DIGIT:
        return QStringLiteral("digit");
    case multicast::DeviceInfoLimit_CharacterType_SPECIAL:
        return QStringLiteral("special");
    default:
        return QString();
    }
}

} // namespace

KvMulticastEditions KvMulticastEditions::fromSettings(const KvAppSettings *settings)
{
    KvMulticastEditions e;
    if (!settings)
        return e;
    e.sorbell = settings->isSorbell;
    e.nuvix = settings->isNuvix;
    e.qel = settings->isQEL;
    e.welgar = settings->isWelgar;
    e.orsandWithVariant = settings->isOrsand && settings->isOrsandVariant;
    e.velbrook = settings->isVelbrook;
    return e;
}

KvMulticastExchange::KvMulticastExchange(kvMulticastSearch *transport, QObject *parent,
                                         const KvMulticastTimings &timings)
    : QObject(parent), m_transport(transport)
{
    m_keyCtx = createX25519();
    m_publicKey = getPublicKey(m_keyCtx, true);
    m_searchWindow.setInterval(kv::scaledMs(timings.searchWindowMs));
    m_operationTimer.setInterval(kv::scaledMs(timings.operationMs));
    m_batchTimer.setInterval(kv::scaledMs(timings.batchMs));
    connect(&m_searchWindow, &QTimer::timeout, this, [this] {
        m_searchWindow.stop();
        if (m_transport)
            m_transport->stopResv();
        emit searchWindowClosed();
    });
    connect(&m_operationTimer, &QTimer::timeout, this, [this] {
        // The pending set stays: a late answer is still handled.
        m_operationTimer.stop();
        if (m_transport)
            m_transport->stopResv();
        emit operationTimedOut();
    });
    connect(&m_batchTimer, &QTimer::timeout, this, [this] {
        m_batchTimer.stop();
        emit batchFinished(true);
        emit busyChanged(false);
    });
    if (m_transport)
        connect(m_transport, &kvMulticastSearch::resvData, this, &KvMulticastExchange::recv_search);
}

KvMulticastExchange::~KvMulticastExchange() { destroyX25519(m_keyCtx); }

void KvMulticastExchange::setEditions(const KvMulticastEditions &editions) { m_editions = editions; }

QByteArray KvMulticastExchange::publicKeyText() const { return bytesOf(m_publicKey); }

void KvMulticastExchange::clearDevices()
{
    m_devices.clear();
    m_multicastFound.clear();
}

QByteArray KvMulticastExchange::buildSearchDatagram(int protocolType)
{
    if (!m_editions)
        m_editions = KvMulticastEditions::fromSettings(Model_ServiceLocator::getSettings());
    multicast::Multicast message;
    multicast::Multicast_SearchDeviceRequest *search = message.mutable_search();
    search->add_dev_categories(multicast::SWITCH);
    search->add_dev_categories(multicast::IPC);
    search->add_dev_categories(multicast::NVR);
    search->set_search_option(kSearchOption);
    const char *code = nullptr;
    if (m_editions->sorbell)
        code = "148";
    else if (m_editions->nuvix)
        code = "298";
    else if (m_editions->qel)
        code = "199";
    else if (m_editions->welgar)
        code = protocolType == kWelgarSecondKind ? "144" : "43";
    else if (m_editions->orsandWithVariant)
        code = "142";
    else if (m_editions->velbrook)
        code = "440";
    if (code) {
        search->set_manufacture_filter(true);
        search->add_manufactures(code);
    }
    message.add_msg_uuids(utf8Of(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    message.set_public_key(m_publicKey);
    return datagramOf(message);
}

bool KvMulticastExchange::start_search(int protocolType)
{
    m_protocolType = protocolType;
    const QByteArray datagram = buildSearchDatagram(protocolType);
    m_multicastFound.clear();
    if (datagram.isEmpty() || !m_transport)
        return false;
    m_searchWindow.start();
    m_transport->sendSearchWork(datagram);
    return true;
}

multicast::DecRequest KvMulticastExchange::makeSetPassword(const QString &password, bool connIpcEnable,
                                                           const QString &connIpcPwd)
{
    multicast::DecRequest request;
    multicast::DecRequest_SetPassword *set = request.mutable_set_pwd();
    set->set_password(utf8Of(password));
    set->set_conn_ipc_enable(connIpcEnable);
    set->set_conn_ipc_pwd(utf8Of(connIpcPwd));
    return request;
}

multicast::DecRequest KvMulticastExchange::makeModifyNonceRequest(const QString &userName)
{
    multicast::DecRequest request;
    multicast::DecRequest_UpdateInfo *update = request.mutable_update();
    update->set_username(utf8Of(userName));
    update->mutable_dst_dev_info();
    return request;
}

multicast::DecRequest KvMulticastExchange::makeModifyRequest(const QString &userName, const QString &password,
                                                             const QByteArray &nonce, const DevinceInfo &edited)
{
    multicast::DecRequest request;
    multicast::DecRequest_UpdateInfo *update = request.mutable_update();
    update->set_username(utf8Of(userName));
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8() + nonce, QCryptographicHash::Sha256);
    update->set_pwd_digest(stdOf(digest));
    update->set_nonce(stdOf(nonce));
    multicast::DeviceInfo *info = update->mutable_dst_dev_info();
    info->set_wired_ip(utf8Of(edited.ip));
    info->set_wired_mask(utf8Of(edited.netmask));
    info->set_wired_gw(utf8Of(edited.gateway));
    info->set_dhcp(edited.networkMode != QLatin1String(kStaticMode));
    for (quint32 field : kUpdatedFields)
        update->add_update_fields(field);
    return request;
}

QByteArray KvMulticastExchange::sealOperation(const DevinceInfo &target, const multicast::DecRequest &request)
{
    std::string plain;
    if (!request.SerializeToString(&plain))
        return QByteArray();
    // The key is whatever the device sent with its search answer; see the
    // note on trust in the header.
    std::string sealed;
    const bool ok = encrypt(m_keyCtx, stdOf(target.peerPublicKey), plain, sealed, true);
    std::fill(plain.begin(), plain.end(), '\0');
    if (!ok)
        return QByteArray();
    multicast::Multicast message;
    message.add_msg_uuids(utf8Of(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    message.set_public_key(m_publicKey);
    multicast::Multicast_Request_PackRequest *pack = message.mutable_request()->add_pack_requests();
    pack->set_multi_id(stdOf(target.multicastId));
    pack->set_sealed_request(sealed);
    return datagramOf(message);
}

bool KvMulticastExchange::sendOperation(const DevinceInfo &target, const multicast::DecRequest &request)
{
    const QByteArray datagram = sealOperation(target, request);
    if (datagram.isEmpty() || !m_transport)
        return false;
    m_pendingIds.insert(target.multicastId);
    if (request.has_update())
        m_pendingUpdates.insert(target.multicastId);
    else
        m_pendingUpdates.remove(target.multicastId);
    m_transport->sendSearchWork(datagram);
    emit busyChanged(true);
    return true;
}

bool KvMulticastExchange::set_pwd(const DevinceInfo &dev, const QString &userName, const QString &password,
                                  bool connIpcEnable, const QString &connIpcPwd, bool networkChangeFollows)
{
    if (!sendOperation(dev, makeSetPassword(password, connIpcEnable, connIpcPwd)))
        return false;
    const int index = indexOf(dev.multicastId);
    if (index >= 0)
        m_devices[index].answered = false;
    m_batchAwaiting.insert(dev.multicastId);
    m_modifyFollows = networkChangeFollows;
    if (networkChangeFollows)
        m_modifyRecord = dev;
    m_modifyUser = userName;
    m_modifyPassword = password;
    if (!m_operationTimer.isActive())
        m_operationTimer.start();
    if (!m_batchTimer.isActive())
        m_batchTimer.start();
    return true;
}

bool KvMulticastExchange::encodeModify_net(const DevinceInfo &edited, const QString &userName, const QString &password)
{
    if (!sendOperation(edited, makeModifyNonceRequest(userName)))
        return false;
    m_modifyUser = userName;
    m_modifyPassword = password;
    m_modifyRecord = edited;
    m_awaitingNonce = true;
    m_awaitingResult = false;
    m_operationTimer.start();
    return true;
}

bool KvMulticastExchange::modify_net(const QByteArray &nonce)
{
    if (!sendOperation(m_modifyRecord, makeModifyRequest(m_modifyUser, m_modifyPassword, nonce, m_modifyRecord)))
        return false;
    m_awaitingResult = true;
    m_operationTimer.start();
    return true;
}

void KvMulticastExchange::recv_search(QByteArray datagram)
{
    if (datagram.size() <= kPrefixSize)
        return;
    multicast::Multicast message;
    if (!message.ParseFromArray(datagram.constData() + kPrefixSize, datagram.size() - kPrefixSize))
        return;
    qDebug() << "****:" << (message.has_reply() ? "true" : "false");
    if (!message.has_reply())
        return;
    std::string plain;
    if (!decrypt(m_keyCtx, message.public_key(), message.reply().sealed_reply(), plain)) {
        qDebug() << "decrypt fail";
        return;
    }
    multicast::DecReply reply;
    if (!reply.ParseFromString(plain))
        return;
    const QByteArray multiId = bytesOf(reply.multi_id());
    switch (reply.msg_case()) {
    case multicast::DecReply::kSearch:
        if (reply.search().has_dev_info())
            analysis_devInfo(multiId, reply.search(), bytesOf(message.public_key()));
        break;
    case multicast::DecReply::kSetPwd:
        // A repeated set-password answer after the network change began is stale.
        if (!m_pendingUpdates.contains(multiId) && m_pendingIds.remove(multiId))
            onSetPassword(multiId, reply.set_pwd());
        break;
    case multicast::DecReply::kUpdate:
        if (!m_pendingUpdates.contains(multiId))
            break;
        // The result of step 2 carries no nonce: a nonce now is a repeat of the
        // step-1 answer and leaves the result awaited.
        if (m_awaitingResult && !reply.update().nonce().empty()) {
            qDebug() << "hasUdpInfo repeated nonce answer ignored";
            break;
        }
        m_pendingUpdates.remove(multiId);
        if (m_pendingIds.remove(multiId))
            onUpdate(multiId, reply.update(), int(reply.ByteSizeLong()));
        break;
    default:
        break;
    }
}

DevinceInfo KvMulticastExchange::recordFromAnswer(const QByteArray &multiId,
                                                  const multicast::DecReply_SearchDevice &answer,
                                                  const QByteArray &peerKey, int protocolType)
{
    const multicast::DeviceInfo &info = answer.dev_info();
    DevinceInfo d;
    d.ip = ipTrimmed(textOf(info.wired_ip()));
    d.deviceTypeText = textOf(info.dev_type());
    d.version = textOf(info.software_version());
    d.name = textOf(info.dev_name());
    d.mac = textOf(info.mac()).replace(QLatin1Char(':'), QLatin1Char('-')).toUpper();
    d.manufacturer = textOf(info.manufacture());
    d.p2pId = textOf(info.p2pid());
    d.netmask = textOf(info.wired_mask());
    d.gateway = textOf(info.wired_gw());
    d.webPort = quint16(info.web_port());
    d.mediaPort = quint16(info.media_port());
    d.channelNum = info.channel_number();
    d.analogChannelNum = info.analogy_channel_number();
    d.sysChannelNum = info.sys_channel_num();
    d.activated = info.activated();
    d.wired = info.unused_22();
    d.ipcPwdPresent = info.unused_34();
    d.networkMode = QLatin1String(info.dhcp() ? kDhcpMode : kStaticMode);
    d.deviceTypeCode = deviceTypeCode(info.dev_category(), d.channelNum, d.analogChannelNum);
    d.protocolType = protocolType;
    d.multicastId = multiId;
    d.peerPublicKey = peerKey;
    if (answer.has_dev_limit() && answer.dev_limit().has_password()) {
        const multicast::DeviceInfoLimit_StringRule &rule = answer.dev_limit().password();
        d.pwdMinLen = rule.min_length();
        d.pwdMaxLen = rule.max_length();
        d.pwdRuleCount = rule.character_combinations_num();
        d.pwdSpecialChars = textOf(rule.special_character_set());
        for (int type : rule.character_combinations()) {
            const QString word = characterClassWord(type);
            if (!word.isEmpty())
                d.pwdCharTypes.append(word);
        }
    }
    return d;
}

bool KvMulticastExchange::analysis_devInfo(const QByteArray &multiId, const multicast::DecReply_SearchDevice &answer,
                                           const QByteArray &peerKey)
{
    const DevinceInfo d = recordFromAnswer(multiId, answer, peerKey, m_protocolType);
    if (m_multicastFound.contains(d.mac)) {
        qDebug() << "switch Device flag true:" << d.ip << d.webPort;
        return false;
    }
    m_multicastFound.insert(d.mac);
    qDebug() << "analysis_devInfo"
             << "Multicast dev mac:" << d.mac << "Multicast ip" << d.ip;
    for (DevinceInfo &known : m_devices) {
        // A device listed by an earlier search takes the new identity and key;
        // the page still hears of it, to merge the answer into the rows shown.
        if (known.mac == d.mac) {
            known.multicastId = d.multicastId;
            known.peerPublicKey = d.peerPublicKey;
            known.activated = d.activated;
            known.wired = d.wired;
            known.ipcPwdPresent = d.ipcPwdPresent;
            emit deviceFound(d);
            return false;
        }
    }
    m_devices.append(d);
    emit deviceFound(d);
    return true;
}

int KvMulticastExchange::indexOf(const QByteArray &multiId) const
{
    for (int i = 0; i < m_devices.size(); ++i) {
        if (m_devices.at(i).multicastId == multiId)
            return i;
    }
    return -1;
}

void KvMulticastExchange::leaveBatch(const QByteArray &multiId)
{
    m_batchAwaiting.remove(multiId);
    if (m_batchAwaiting.isEmpty() && !m_modifyFollows && m_batchTimer.isActive()) {
        m_batchTimer.stop();
        emit batchFinished(false);
    }
}

void KvMulticastExchange::onSetPassword(const QByteArray &multiId, const multicast::DecReply_SetPassword &answer)
{
    const int code = answer.err_code();
    qDebug() << "hasSetPwd"
             << "err:" << code << "multi_id:" << multiId;
    const int index = indexOf(multiId);
    const bool accepted = code == multicast::DecReply_SetPassword_ErrorCode_NO_ERROR ||
                          code == multicast::DecReply_SetPassword_ErrorCode_ACTIVATED;
    if (accepted && index >= 0 && !m_devices.at(index).answered) {
        m_operationTimer.stop();
        DevinceInfo &dev = m_devices[index];
        dev.userName = m_modifyUser;
        dev.password = m_modifyPassword;
        dev.answered = true;
        dev.activated = true;
        if (m_modifyFollows) {
            m_modifyFollows = false;
            DevinceInfo edited = m_modifyRecord;
            edited.multicastId = dev.multicastId;
            edited.peerPublicKey = dev.peerPublicKey;
            m_batchAwaiting.remove(multiId);
            // The change goes out before the page hears of the activation, so
            // that the page sees it waiting and keeps its controls locked.
            if (encodeModify_net(edited, m_modifyUser, m_modifyPassword)) {
                emit activationFinished(multiId, true, 0);
                return;
            }
            // The change could not be sent: the activation alone is done.
            m_awaitingNonce = false;
            m_awaitingResult = false;
        }
        emit activationFinished(multiId, true, 0);
        emit busyChanged(false);
    } else {
        // No network change follows a refused activation.
        m_modifyFollows = false;
        emit busyChanged(false);
        m_operationTimer.stop();
        qDebug() << " Modify Password fail :"
                 << QString::fromStdString(multicast::DecReply_SetPassword_ErrorCode_Name(
                        multicast::DecReply_SetPassword_ErrorCode(code)));
        emit activationFinished(multiId, false, setPasswordTextId(code));
    }
    leaveBatch(multiId);
}

void KvMulticastExchange::onUpdate(const QByteArray &multiId, const multicast::DecReply_UpdateInfo &answer,
                                   int encodedSize)
{
    const QByteArray nonce = bytesOf(answer.nonce());
    if (m_awaitingNonce) {
        m_nonce = nonce;
        qDebug() << "m_nonce :" << m_nonce.toHex();
        m_awaitingNonce = false;
        qDebug() << "hasUdpInfo"
                 << "udpInfo size:" << encodedSize;
        modify_net(m_nonce);
        return;
    }
    if (!nonce.isEmpty()) {
        emit busyChanged(false);
        return;
    }
    const int code = answer.err_code();
    qDebug() << "hasUdpInfo"
             << "err:" << code << encodedSize;
    const bool accepted = code == multicast::DecReply_UpdateInfo_ErrorCode_NO_ERROR ||
                          code == multicast::DecReply_UpdateInfo_ErrorCode_UPDATE_FAILED;
    if (accepted && m_awaitingResult) {
        m_awaitingResult = false;
        m_operationTimer.stop();
        const int index = indexOf(multiId);
        if (index >= 0) {
            m_devices[index].ip = m_modifyRecord.ip;
            m_devices[index].netmask = m_modifyRecord.netmask;
            m_devices[index].gateway = m_modifyRecord.gateway;
            m_devices[index].networkMode = m_modifyRecord.networkMode;
            m_devices[index].userName = m_modifyUser;
            m_devices[index].password = m_modifyPassword;
        }
        emit networkChangeFinished(multiId, true, 0);
        return;
    }
    m_operationTimer.stop();
    m_awaitingNonce = false;
    if (code >= multicast::DecReply_UpdateInfo_ErrorCode_NO_SUPPORT &&
        code <= multicast::DecReply_UpdateInfo_ErrorCode_AUTH_FAILED)
        qDebug() << " Modify Net fail :"
                 << QString::fromStdString(multicast::DecReply_UpdateInfo_ErrorCode_Name(
                        multicast::DecReply_UpdateInfo_ErrorCode(code)));
    emit networkChangeFinished(multiId, false, updateTextId(code));
    emit busyChanged(false);
}

bool KvMulticastExchange::isSmallSwitchCode(quint64 code)
{
    return code == kSwitch4Ports || code == kSwitch8Ports;
}

QString KvMulticastExchange::ipTrimmed(const QString &ip)
{
    if (ip.isEmpty())
        return ip;
    QStringList parts = ip.split(QLatin1Char('.'));
    for (QString &part : parts)
        part = QString::number(part.toInt());
    return parts.join(QLatin1Char('.'));
}

int KvMulticastExchange::setPasswordTextId(int code)
{
    switch (code) {
    case multicast::DecReply_SetPassword_ErrorCode_NO_SUPPORT:
        return 1822;
    case multicast::DecReply_SetPassword_ErrorCode_CHECK_ERROR:
        return 1823;
    case multicast::DecReply_SetPassword_ErrorCode_KEY_ERROR:
        return 1825;
    case multicast::DecReply_SetPassword_ErrorCode_RULE_NOT_MET:
        return 1826;
    case multicast::DecReply_SetPassword_ErrorCode_WEAK_PWD_DICT:
        return 1827;
    case multicast::DecReply_SetPassword_ErrorCode_IPC_RULE_NOT_MET:
        return 2828;
    default:
        return 0;
    }
}

int KvMulticastExchange::updateTextId(int code)
{
    switch (code) {
    case multicast::DecReply_UpdateInfo_ErrorCode_NO_SUPPORT:
        return 1822;
    case multicast::DecReply_UpdateInfo_ErrorCode_CHECK_ERROR:
        return 1823;
    case multicast::DecReply_UpdateInfo_ErrorCode_AUTH_FAILED:
        return 1824;
    default:
        return 0;
    }
}
