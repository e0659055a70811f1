// The multicast discovery exchange without a network: request bytes against
// the protocol's own examples, and answers sealed in-process by a second
// X25519 context that plays the device.
#include "KvAppSettings.h"
#include "KvMulticastExchange.h"
#include "KvTestSupport.h"
#include "X25519EncDec.h"
#include "multicast.pb.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(QByteArray(text).replace(' ', "")); }
QByteArray bytesOf(const std::string &s) { return QByteArray(s.data(), int(s.size())); }

// Every debug line while the object lives, from any thread (the transport's
// worker logs too).
class LogCapture {
public:
    LogCapture()
    {
        {
            QMutexLocker lock(&s_mutex);
            s_lines.clear();
        }
        m_old = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_old); }
    static QStringList lines()
    {
        QMutexLocker lock(&s_mutex);
        return s_lines;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        QMutexLocker lock(&s_mutex);
        s_lines.append(msg);
    }
    static QMutex s_mutex;
    static QStringList s_lines;
    QtMessageHandler m_old = nullptr;
};
QMutex LogCapture::s_mutex;
QStringList LogCapture::s_lines;

// The device side: its own key pair, sealing answers for the client's key.
class FakeDevice {
public:
    FakeDevice() : m_ctx(createX25519()), m_key(bytesOf(getPublicKey(m_ctx, true))) {}
    ~FakeDevice() { destroyX25519(m_ctx); }
    QByteArray key() const { return m_key; }
    QByteArray datagram(const multicast::DecReply &reply, const QByteArray &clientKey) const
    {
        return datagramOfPlain(reply.SerializeAsString(), clientKey);
    }
    QByteArray datagramOfPlain(const std::string &plain, const QByteArray &clientKey) const
    {
        std::string sealed;
        EXPECT_TRUE(encrypt(m_ctx, clientKey.toStdString(), plain, sealed, true));
        multicast::Multicast message;
        message.add_msg_uuids("11111111-2222-4333-8444-555555555555");
        message.set_public_key(m_key.toStdString());
        message.mutable_reply()->set_sealed_reply(sealed);
        return QByteArray("\x11\xAA", 2) + bytesOf(message.SerializeAsString());
    }

private:
    void *m_ctx;
    QByteArray m_key;
};

multicast::DecReply searchAnswer(const std::string &multiId, const std::string &mac)
{
    multicast::DecReply reply;
    reply.set_multi_id(multiId);
    multicast::DeviceInfo *info = reply.mutable_search()->mutable_dev_info();
    info->set_mac(mac);
    info->set_wired_ip("192.168.1.50");
    info->set_dev_category(multicast::IPC);
    return reply;
}

multicast::DecReply setPwdAnswer(const std::string &multiId, int code)
{
    multicast::DecReply reply;
    reply.set_multi_id(multiId);
    reply.mutable_set_pwd()->set_err_code(multicast::DecReply_SetPassword_ErrorCode(code));
    return reply;
}

multicast::DecReply updateAnswer(const std::string &multiId, int code, const std::string &nonce)
{
    multicast::DecReply reply;
    reply.set_multi_id(multiId);
    reply.mutable_update()->set_err_code(multicast::DecReply_UpdateInfo_ErrorCode(code));
    reply.mutable_update()->set_nonce(nonce);
    return reply;
}

// Search datagram minus its UUID and key: the "search" member.
QByteArray searchMember(const QByteArray &datagram) { return datagram.mid(2 + 2 + 36 + 2 + 45); }

TEST(MulticastMessages, search_member_by_edition)
{
    struct Row {
        const char *name;
        KvMulticastEditions editions;
        int protocolType;
        const char *member;
    };
    KvMulticastEditions none;
    KvMulticastEditions sorbell;
    sorbell.sorbell = true;
    KvMulticastEditions welgar;
    welgar.welgar = true;
    KvMulticastEditions sorbellAndWelgar = sorbell;
    sorbellAndWelgar.welgar = true;
    const Row rows[] = {
        {"no filter", none, 0, "1A 08 10 C8 01 22 03 02 00 01"},
        {"sorbell", sorbell, 0, "1A 0F 08 01 10 C8 01 1A 03 31 34 38 22 03 02 00 01"},
        {"welgar kind 6", welgar, 6, "1A 0F 08 01 10 C8 01 1A 03 31 34 34 22 03 02 00 01"},
        {"welgar other kind", welgar, 1, "1A 0E 08 01 10 C8 01 1A 02 34 33 22 03 02 00 01"},
        {"first row wins", sorbellAndWelgar, 6, "1A 0F 08 01 10 C8 01 1A 03 31 34 38 22 03 02 00 01"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        KvMulticastExchange exchange(nullptr);
        exchange.setEditions(row.editions);
        EXPECT_EQ(searchMember(exchange.buildSearchDatagram(row.protocolType)).toHex(' '),
                  hex(row.member).toHex(' '));
    }
}

// The filter as the client's edition string chooses it: edition table,
// settings flag, exchange.
TEST(MulticastMessages, search_filter_from_the_edition_string)
{
    struct Row {
        const char *edition;
        const char *member;
    };
    const Row rows[] = {
        {"VELBROOK", "1A 0F 08 01 10 C8 01 1A 03 34 34 30 22 03 02 00 01"},
        {"WELGAR", "1A 0E 08 01 10 C8 01 1A 02 34 33 22 03 02 00 01"},
        {"VELMOR", "1A 08 10 C8 01 22 03 02 00 01"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.edition);
        KvAppSettings settings;
        settings.InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0"), false, true);
        KvMulticastExchange exchange(nullptr);
        exchange.setEditions(KvMulticastEditions::fromSettings(&settings));
        EXPECT_EQ(searchMember(exchange.buildSearchDatagram(0)).toHex(' '), hex(row.member).toHex(' '));
    }
}

TEST(MulticastMessages, search_datagram_layout)
{
    KvMulticastExchange exchange(nullptr);
    exchange.setEditions(KvMulticastEditions());
    const QByteArray key = exchange.publicKeyText();
    ASSERT_EQ(key.size(), 45);
    EXPECT_EQ(key.at(0), '0');
    const QByteArray d = exchange.buildSearchDatagram(0);
    EXPECT_EQ(d.left(4), hex("11 AA 0A 24"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(QString::fromLatin1(d.mid(4, 36)))
                    .hasMatch());
    EXPECT_EQ(d.mid(40, 2), hex("12 2D"));
    EXPECT_EQ(d.mid(42, 45), key);
    EXPECT_EQ(d.mid(87), hex("1A 08 10 C8 01 22 03 02 00 01"));
    // Every message carries the same key; the UUID is fresh.
    const QByteArray again = exchange.buildSearchDatagram(0);
    EXPECT_EQ(again.mid(42, 45), key);
    EXPECT_NE(again.mid(4, 36), d.mid(4, 36));
}

TEST(MulticastMessages, network_change_requests)
{
    EXPECT_EQ(bytesOf(KvMulticastExchange::makeModifyNonceRequest(QStringLiteral("admin")).SerializeAsString()),
              hex("12 09 0A 05 61 64 6D 69 6E 22 00"));

    DevinceInfo edited;
    edited.ip = QStringLiteral("192.168.1.20");
    edited.netmask = QStringLiteral("255.255.255.0");
    edited.gateway = QStringLiteral("192.168.1.1");
    edited.networkMode = QStringLiteral("dhcp");
    // Digests from hashlib.sha256(b"pw" + nonce).
    EXPECT_EQ(bytesOf(KvMulticastExchange::makeModifyRequest(QStringLiteral("admin"), QStringLiteral("pw"),
                                                             hex("01 02 03"), edited)
                          .SerializeAsString())
                  .toHex(' '),
              hex("12 64 0A 05 61 64 6D 69 6E 12 20 F9 0D C6 81 0A A9 F1 63 94 F7 82 9A 95 B8 7C C6 D0 25 BA E2 93 "
                  "EB 43 A6 A1 34 59 DF 5A 39 D4 66 1A 03 01 02 03 22 2E 72 0C 31 39 32 2E 31 36 38 2E 31 2E 32 30 "
                  "7A 0D 32 35 35 2E 32 35 35 2E 32 35 35 2E 30 82 01 0B 31 39 32 2E 31 36 38 2E 31 2E 31 A8 01 01 "
                  "2A 04 0E 0F 10 15")
                  .toHex(' '));
    // An empty nonce still gives a second request, without a nonce field.
    EXPECT_EQ(bytesOf(KvMulticastExchange::makeModifyRequest(QStringLiteral("admin"), QStringLiteral("pw"),
                                                             QByteArray(), edited)
                          .SerializeAsString())
                  .toHex(' '),
              hex("12 5F 0A 05 61 64 6D 69 6E 12 20 30 C9 52 FA B1 22 C3 F9 75 9F 02 A6 D9 5C 37 58 B2 46 B4 FE E2 "
                  "39 95 7B 2D 4F EE 46 E2 61 70 C4 22 2E 72 0C 31 39 32 2E 31 36 38 2E 31 2E 32 30 7A 0D 32 35 35 "
                  "2E 32 35 35 2E 32 35 35 2E 30 82 01 0B 31 39 32 2E 31 36 38 2E 31 2E 31 A8 01 01 2A 04 0E 0F 10 "
                  "15")
                  .toHex(' '));
    // Static mode leaves dhcp off the wire.
    edited.networkMode = QStringLiteral("static");
    const QByteArray staticReq = bytesOf(
        KvMulticastExchange::makeModifyRequest(QStringLiteral("admin"), QStringLiteral("pw"), QByteArray(), edited)
            .SerializeAsString());
    EXPECT_FALSE(staticReq.contains(hex("A8 01 01")));
    EXPECT_TRUE(staticReq.endsWith(hex("2A 04 0E 0F 10 15")));
}

TEST(MulticastMessages, set_password_request)
{
    EXPECT_EQ(bytesOf(KvMulticastExchange::makeSetPassword(QStringLiteral("Ab1"), false, QString()).SerializeAsString()),
              hex("0A 05 0A 03 41 62 31"));
    EXPECT_EQ(bytesOf(KvMulticastExchange::makeSetPassword(QStringLiteral("Ab1"), true, QStringLiteral("c"))
                          .SerializeAsString()),
              hex("0A 0A 0A 03 41 62 31 20 01 2A 01 63"));
}

TEST(MulticastMessages, update_fields_packed_or_single)
{
    multicast::DecRequest_UpdateInfo packed;
    multicast::DecRequest_UpdateInfo single;
    const QByteArray a = hex("2A 04 0E 0F 10 15");
    const QByteArray b = hex("28 0E 28 0F 28 10 28 15");
    ASSERT_TRUE(packed.ParseFromArray(a.constData(), a.size()));
    ASSERT_TRUE(single.ParseFromArray(b.constData(), b.size()));
    EXPECT_EQ(std::vector<quint32>(packed.update_fields().begin(), packed.update_fields().end()),
              (std::vector<quint32>{14, 15, 16, 21}));
    EXPECT_EQ(std::vector<quint32>(single.update_fields().begin(), single.update_fields().end()),
              (std::vector<quint32>{14, 15, 16, 21}));
}

TEST(MulticastMessages, unknown_fields_survive_verbatim)
{
    // Multicast with a public key, then unknown field 9 (bytes) and 200 (varint).
    const QByteArray envelope = hex("12 02 30 41 4A 03 01 02 03 C0 0C 07");
    multicast::Multicast m;
    ASSERT_TRUE(m.ParseFromArray(envelope.constData(), envelope.size()));
    EXPECT_EQ(bytesOf(m.SerializeAsString()), envelope);
    // DeviceInfo with dev_name and unknown field 50.
    const QByteArray info = hex("1A 01 41 92 03 01 5A");
    multicast::DeviceInfo d;
    ASSERT_TRUE(d.ParseFromArray(info.constData(), info.size()));
    EXPECT_EQ(d.dev_name(), "A");
    EXPECT_EQ(bytesOf(d.SerializeAsString()), info);
}

TEST(MulticastMessages, found_record_from_answer)
{
    multicast::DecReply_SearchDevice answer;
    multicast::DeviceInfo *info = answer.mutable_dev_info();
    info->set_wired_ip("192.168.001.010");
    info->set_mac("aa:bb:cc:00:11:22");
    info->set_web_port(65616);
    info->set_media_port(9000);
    info->set_dev_category(multicast::SWITCH);
    info->set_channel_number(8);
    info->set_dhcp(true);
    multicast::DeviceInfoLimit_StringRule *rule = answer.mutable_dev_limit()->mutable_password();
    rule->set_min_length(8);
    rule->set_max_length(16);
    rule->set_character_combinations_num(2);
    rule->add_character_combinations(multicast::DeviceInfoLimit_CharacterType_LOWER_ALPHA);
    rule->add_character_combinations(multicast::DeviceInfoLimit_CharacterType(7));
    rule->add_character_combinations(multicast::DeviceInfoLimit_CharacterType_DIGIT);
    const DevinceInfo d = KvMulticastExchange::recordFromAnswer("id-1", answer, "0key", 0);
    EXPECT_EQ(d.ip, QStringLiteral("192.168.1.10"));
    EXPECT_EQ(d.mac, QStringLiteral("AA-BB-CC-00-11-22"));
    EXPECT_EQ(d.webPort, 80);
    EXPECT_EQ(d.mediaPort, 9000);
    EXPECT_EQ(d.networkMode, QStringLiteral("dhcp"));
    EXPECT_FALSE(d.activated);
    EXPECT_EQ(d.deviceTypeCode, 0x4B760700012F0901ULL);
    EXPECT_EQ(d.multicastId, QByteArray("id-1"));
    EXPECT_EQ(d.peerPublicKey, QByteArray("0key"));
    EXPECT_EQ(d.pwdMinLen, 8u);
    EXPECT_EQ(d.pwdMaxLen, 16u);
    EXPECT_EQ(d.pwdRuleCount, 2u);
    EXPECT_EQ(d.pwdCharTypes, (QStringList{QStringLiteral("alpha"), QStringLiteral("digit")}));

    // Without a limit the rule is empty; a static device.
    answer.clear_dev_limit();
    answer.mutable_dev_info()->set_dhcp(false);
    const DevinceInfo e = KvMulticastExchange::recordFromAnswer("id-1", answer, "0key", 0);
    EXPECT_EQ(e.pwdMinLen, 0u);
    EXPECT_TRUE(e.pwdCharTypes.isEmpty());
    EXPECT_EQ(e.networkMode, QStringLiteral("static"));
}

TEST(MulticastMessages, outcome_texts)
{
    const int setPwd[] = {0, 1822, 1823, 1825, 1826, 1827, 0, 0, 2828, 0};
    for (int code = 0; code < 10; ++code)
        EXPECT_EQ(KvMulticastExchange::setPasswordTextId(code), setPwd[code]) << code;
    const int update[] = {0, 1822, 1823, 1824, 0, 0};
    for (int code = 0; code < 6; ++code)
        EXPECT_EQ(KvMulticastExchange::updateTextId(code), update[code]) << code;
}

// Receive path: a transport whose "group" is a sink on loopback, so that
// operations count as sent; answers are handed straight to recv_search.
class MulticastExchangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sink.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        KvMulticastTransport t;
        t.group = QHostAddress(QStringLiteral("127.0.0.1"));
        t.port = sink.localPort();
        // A local port of this process's own: test processes run side by side.
        t.localPort = kvtest::freeUdpPort();
        t.addresses = [] {
            QNetworkAddressEntry entry;
            entry.setIp(QHostAddress(QStringLiteral("127.0.0.2")));
            return QList<KvMulticastAddress>{{QNetworkInterface::interfaceFromName(QStringLiteral("lo")), entry}};
        };
        transport = std::make_unique<kvMulticastSearch>(t, nullptr);
        KvMulticastTimings timings;
        timings.operationMs = 50;
        timings.batchMs = 60000;
        exchange = std::make_unique<KvMulticastExchange>(transport.get(), nullptr, timings);
        exchange->setEditions(KvMulticastEditions());
    }
    // Lists a device answering with multiId and returns its record.
    DevinceInfo find(const std::string &multiId, const std::string &mac)
    {
        exchange->recv_search(device.datagram(searchAnswer(multiId, mac), exchange->publicKeyText()));
        for (const DevinceInfo &d : exchange->devices()) {
            if (d.multicastId == QByteArray::fromStdString(multiId))
                return d;
        }
        ADD_FAILURE() << "device not found";
        return DevinceInfo();
    }
    void answer(const multicast::DecReply &reply)
    {
        exchange->recv_search(device.datagram(reply, exchange->publicKeyText()));
    }

    QUdpSocket sink;
    FakeDevice device;
    std::unique_ptr<kvMulticastSearch> transport;
    std::unique_ptr<KvMulticastExchange> exchange;
};

TEST_F(MulticastExchangeTest, short_datagrams_and_foreign_prefix)
{
    LogCapture log;
    QSignalSpy found(exchange.get(), &KvMulticastExchange::deviceFound);
    for (const QByteArray &d : {QByteArray(), hex("11"), hex("11 AA"), hex("11 AA 0A")})
        exchange->recv_search(d);
    EXPECT_EQ(found.count(), 0);
    EXPECT_FALSE(log.lines().join('\n').contains(QStringLiteral("****")));
    // Any two first bytes: the rest is parsed from the third byte.
    QByteArray d = device.datagram(searchAnswer("id-A", "aa:00:00:00:00:01"), exchange->publicKeyText());
    d[0] = 0;
    d[1] = 0;
    exchange->recv_search(d);
    EXPECT_EQ(found.count(), 1);
}

TEST_F(MulticastExchangeTest, unopenable_replies_only_log_decrypt_fail)
{
    QSignalSpy found(exchange.get(), &KvMulticastExchange::deviceFound);
    const auto envelope = [](const std::string &key, const std::string &sealed) {
        multicast::Multicast m;
        m.set_public_key(key);
        m.mutable_reply()->set_sealed_reply(sealed);
        return QByteArray("\x11\xAA", 2) + bytesOf(m.SerializeAsString());
    };
    const std::string good = device.key().toStdString();
    const std::string sealed28 = "0" + X25519EncDec::base64_encode(std::string(28, '\x01'));
    const QByteArray cases[] = {
        envelope("0not base64", sealed28 + "AAAA"),
        envelope("1" + good.substr(1), sealed28 + "AAAA"),
        envelope(good, sealed28),
    };
    for (const QByteArray &d : cases) {
        LogCapture log;
        exchange->recv_search(d);
        const QStringList lines = log.lines().filter(QStringLiteral("decrypt fail"));
        EXPECT_EQ(lines.size(), 1);
    }
    EXPECT_EQ(found.count(), 0);
}

TEST_F(MulticastExchangeTest, reply_with_invalid_utf8_is_dropped)
{
    QSignalSpy found(exchange.get(), &KvMulticastExchange::deviceFound);
    multicast::DecReply reply = searchAnswer("id-A", "aa:00:00:00:00:01");
    reply.mutable_search()->mutable_dev_info()->set_dev_name("\xC3\x28");
    answer(reply); // the device writes it anyway; the client's parse refuses it
    EXPECT_EQ(found.count(), 0);
    reply.mutable_search()->mutable_dev_info()->set_dev_name("ok");
    answer(reply);
    EXPECT_EQ(found.count(), 1);
}

TEST_F(MulticastExchangeTest, repeated_search_answer_adds_no_device)
{
    QSignalSpy found(exchange.get(), &KvMulticastExchange::deviceFound);
    find("id-A", "aa:00:00:00:00:01");
    find("id-A", "aa:00:00:00:00:01");
    find("id-B", "aa:00:00:00:00:02");
    EXPECT_EQ(found.count(), 2);
    EXPECT_EQ(exchange->devices().size(), 2);
}

TEST_F(MulticastExchangeTest, activation_outcomes)
{
    struct Row {
        int code;
        bool success;
        int textId;
    };
    const Row rows[] = {{0, true, 0}, {6, true, 0}, {7, false, 0}, {1, false, 1822}, {8, false, 2828}, {42, false, 0}};
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        const std::string id = "id-" + std::to_string(n);
        const DevinceInfo dev = find(id, "aa:00:00:00:01:" + std::to_string(10 + n));
        ++n;
        QSignalSpy done(exchange.get(), &KvMulticastExchange::activationFinished);
        ASSERT_TRUE(exchange->set_pwd(dev, QStringLiteral("admin"), QStringLiteral("Secret#123"), false, QString()));
        EXPECT_TRUE(exchange->isPending(dev.multicastId));
        answer(setPwdAnswer(id, row.code));
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(1).toBool(), row.success);
        EXPECT_EQ(done.at(0).at(2).toInt(), row.textId);
        EXPECT_FALSE(exchange->isPending(dev.multicastId));
    }
}

TEST_F(MulticastExchangeTest, answers_match_pending_identity_exactly_once)
{
    const DevinceInfo dev = find("Dev-A", "aa:00:00:00:00:01");
    QSignalSpy done(exchange.get(), &KvMulticastExchange::activationFinished);
    ASSERT_TRUE(exchange->set_pwd(dev, QStringLiteral("admin"), QStringLiteral("Secret#123"), false, QString()));
    answer(setPwdAnswer("dev-a", 0)); // differs in case only
    EXPECT_EQ(done.count(), 0);
    answer(setPwdAnswer("Dev-A", 0));
    answer(setPwdAnswer("Dev-A", 0));
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(exchange->pendingCount(), 0);
}

TEST_F(MulticastExchangeTest, late_answer_after_timeout_is_handled)
{
    const DevinceInfo dev = find("id-A", "aa:00:00:00:00:01");
    QSignalSpy timedOut(exchange.get(), &KvMulticastExchange::operationTimedOut);
    QSignalSpy done(exchange.get(), &KvMulticastExchange::activationFinished);
    ASSERT_TRUE(exchange->set_pwd(dev, QStringLiteral("admin"), QStringLiteral("Secret#123"), false, QString()));
    ASSERT_TRUE(timedOut.wait(kvtest::deadlineMs(5000)));
    EXPECT_TRUE(exchange->isPending(dev.multicastId));
    answer(setPwdAnswer("id-A", 0));
    ASSERT_EQ(done.count(), 1);
    EXPECT_TRUE(done.at(0).at(1).toBool());
}

TEST_F(MulticastExchangeTest, network_change_final_outcomes)
{
    struct Row {
        int code;
        bool success;
        int textId;
    };
    const Row rows[] = {{0, true, 0}, {4, true, 0}, {3, false, 1824}, {1, false, 1822}};
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        const std::string id = "net-" + std::to_string(n);
        DevinceInfo dev = find(id, "aa:00:00:00:02:" + std::to_string(10 + n));
        ++n;
        dev.ip = QStringLiteral("192.168.1.77");
        dev.networkMode = QStringLiteral("static");
        QSignalSpy done(exchange.get(), &KvMulticastExchange::networkChangeFinished);
        ASSERT_TRUE(exchange->encodeModify_net(dev, QStringLiteral("admin"), QStringLiteral("Secret#123")));
        EXPECT_TRUE(exchange->awaitingNonce());
        // The nonce answer is taken as such whatever its code; it sends step 2.
        answer(updateAnswer(id, 2, ""));
        EXPECT_FALSE(exchange->awaitingNonce());
        EXPECT_TRUE(exchange->awaitingResult());
        EXPECT_TRUE(exchange->isPending(dev.multicastId));
        answer(updateAnswer(id, row.code, ""));
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(1).toBool(), row.success);
        EXPECT_EQ(done.at(0).at(2).toInt(), row.textId);
        for (const DevinceInfo &d : exchange->devices()) {
            if (d.multicastId == dev.multicastId)
                EXPECT_EQ(d.ip == QStringLiteral("192.168.1.77"), row.success);
        }
    }
}

// Devices repeat their answers: a repeat must not take the place of the
// answer still awaited, or the exchange waits until its time-out.
TEST_F(MulticastExchangeTest, repeated_answers_do_not_stand_in_for_the_awaited_one)
{
    DevinceInfo dev = find("rep-1", "aa:00:00:00:03:01");
    dev.ip = QStringLiteral("192.168.1.78");
    dev.networkMode = QStringLiteral("static");
    QSignalSpy done(exchange.get(), &KvMulticastExchange::networkChangeFinished);
    QSignalSpy activated(exchange.get(), &KvMulticastExchange::activationFinished);
    // Activation followed by the network change.
    ASSERT_TRUE(exchange->set_pwd(dev, QStringLiteral("admin"), QStringLiteral("Secret#123"), false, QString(), true));
    answer(setPwdAnswer("rep-1", 0));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_TRUE(exchange->awaitingNonce());
    // The set-password answer again, while the nonce is awaited.
    answer(setPwdAnswer("rep-1", 0));
    EXPECT_EQ(activated.count(), 1);
    EXPECT_TRUE(exchange->isPending(dev.multicastId));
    answer(updateAnswer("rep-1", 0, "n1"));
    EXPECT_TRUE(exchange->awaitingResult());
    // The nonce answer again, while the result is awaited.
    answer(updateAnswer("rep-1", 0, "n1"));
    EXPECT_TRUE(exchange->awaitingResult());
    EXPECT_TRUE(exchange->isPending(dev.multicastId));
    EXPECT_EQ(done.count(), 0);
    answer(updateAnswer("rep-1", 0, ""));
    ASSERT_EQ(done.count(), 1);
    EXPECT_TRUE(done.at(0).at(1).toBool());
    EXPECT_FALSE(exchange->isPending(dev.multicastId));
    // A repeat of the result after the end changes nothing.
    answer(updateAnswer("rep-1", 3, ""));
    EXPECT_EQ(done.count(), 1);
}

// No network change follows a refused activation: the batch ends with the
// answer, not at its timer, and the next activation starts clean.
TEST_F(MulticastExchangeTest, refused_activation_ends_the_batch_and_its_network_change)
{
    DevinceInfo dev = find("ref-1", "aa:00:00:00:04:01");
    dev.ip = QStringLiteral("192.168.1.79");
    dev.networkMode = QStringLiteral("static");
    QSignalSpy batch(exchange.get(), &KvMulticastExchange::batchFinished);
    QSignalSpy activated(exchange.get(), &KvMulticastExchange::activationFinished);
    ASSERT_TRUE(exchange->set_pwd(dev, QStringLiteral("admin"), QStringLiteral("Secret#123"), false, QString(), true));
    answer(setPwdAnswer("ref-1", 4));
    ASSERT_EQ(activated.count(), 1);
    EXPECT_FALSE(activated.at(0).at(1).toBool());
    EXPECT_EQ(activated.at(0).at(2).toInt(), 1826);
    ASSERT_EQ(batch.count(), 1);
    EXPECT_FALSE(batch.at(0).at(0).toBool()) << "ended by the answer, not by the timer";
    EXPECT_FALSE(exchange->awaitingNonce());
    EXPECT_EQ(exchange->pendingCount(), 0);
    // A later plain activation of the same device ends its batch on its answer too.
    ASSERT_TRUE(exchange->set_pwd(dev, QStringLiteral("admin"), QStringLiteral("Secret#123"), false, QString()));
    answer(setPwdAnswer("ref-1", 0));
    EXPECT_EQ(batch.count(), 2);
    EXPECT_FALSE(exchange->awaitingNonce());
}

TEST_F(MulticastExchangeTest, sealing_failure_sends_nothing)
{
    DevinceInfo dev = find("id-A", "aa:00:00:00:00:01");
    dev.peerPublicKey = "0garbage";
    QSignalSpy busy(exchange.get(), &KvMulticastExchange::busyChanged);
    EXPECT_FALSE(exchange->set_pwd(dev, QStringLiteral("admin"), QStringLiteral("Secret#123"), false, QString()));
    EXPECT_FALSE(exchange->encodeModify_net(dev, QStringLiteral("admin"), QStringLiteral("Secret#123")));
    EXPECT_EQ(exchange->pendingCount(), 0);
    EXPECT_FALSE(exchange->awaitingNonce());
    EXPECT_EQ(busy.count(), 0);
}

} // namespace

namespace {

TEST_F(MulticastExchangeTest, search_window_closes_and_batch_ends_when_all_answered)
{
    KvMulticastTimings timings;
    timings.searchWindowMs = 30;
    KvMulticastExchange quick(transport.get(), nullptr, timings);
    quick.setEditions(KvMulticastEditions());
    QSignalSpy closed(&quick, &KvMulticastExchange::searchWindowClosed);
    ASSERT_TRUE(quick.start_search(0));
    EXPECT_TRUE(quick.isSearching());
    ASSERT_TRUE(closed.wait(kvtest::deadlineMs(5000)));
    EXPECT_FALSE(quick.isSearching());

    // A batch of two: finished once both have answered, whatever the outcome.
    const DevinceInfo a = find("id-A", "aa:00:00:00:00:01");
    const DevinceInfo b = find("id-B", "aa:00:00:00:00:02");
    QSignalSpy batch(exchange.get(), &KvMulticastExchange::batchFinished);
    ASSERT_TRUE(exchange->set_pwd(a, QStringLiteral("admin"), QStringLiteral("Secret#123"), false, QString()));
    ASSERT_TRUE(exchange->set_pwd(b, QStringLiteral("admin"), QStringLiteral("Secret#123"), false, QString()));
    answer(setPwdAnswer("id-A", 0));
    EXPECT_EQ(batch.count(), 0);
    answer(setPwdAnswer("id-B", 4));
    ASSERT_EQ(batch.count(), 1);
    EXPECT_FALSE(batch.at(0).at(0).toBool());
}

TEST_F(MulticastExchangeTest, search_answer_without_record_and_auth_answers_are_dropped)
{
    QSignalSpy found(exchange.get(), &KvMulticastExchange::deviceFound);
    multicast::DecReply bare;
    bare.set_multi_id("id-A");
    bare.mutable_search();
    answer(bare);
    multicast::DecReply auth;
    auth.set_multi_id("id-A");
    auth.mutable_auth_op()->set_ro_param("x");
    answer(auth);
    EXPECT_EQ(found.count(), 0);
    EXPECT_TRUE(exchange->devices().isEmpty());
}

} // namespace
