#pragma once
// Shared aids of the device HTTP client tests: a device record, the shared
// network manager and a clock the tests move by hand.
#include "FakeDeviceServer.h"
#include "KvClock.h"
#include "KvTestSupport.h"
#include "httpObj.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>
#include <memory>

struct FakeDevice : KvHttpDeviceInfo {
    QString address = QStringLiteral("127.0.0.1");
    int port = 0;
    int protocol = 0;
    QString infoIp = QStringLiteral("127.0.0.1");
    int infoPort = 0;
    QString token = QStringLiteral("tok-123");
    QString cookie = QStringLiteral("session=abc");
    bool gzip = false;
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("pw-secret");

    QString httpAddress() const override { return address; }
    int httpPort() const override { return port; }
    int httpProtocol() const override { return protocol; }
    QString loginInfoIp() const override { return infoIp; }
    int loginInfoPort() const override { return infoPort; }
    QString sessionToken() const override { return token; }
    QString sessionCookie() const override { return cookie; }
    bool acceptsGzip() const override { return gzip; }
    QString loginUser() const override { return user; }
    QString loginPassword() const override { return password; }

    void pointAt(const FakeDeviceServer &server, int proto)
    {
        protocol = proto;
        port = infoPort = server.serverPort();
    }
};

// A device added by its IPv6 address and the server that answers for it on ::1.
struct Ipv6Device {
    FakeDeviceServer server;
    FakeDevice device;
    // Starts the server and points the device at it.
    bool start()
    {
        if (!server.startIpv6())
            return false;
        device.address = device.infoIp = QStringLiteral("::1");
        device.pointAt(server, 0);
        return true;
    }
};

struct Answer {
    int msgType = 0;
    QJsonObject obj;
    int code = -1;
    long long param = 0;
};

// Ticks every 10 ms; request times are judged by the manual clock, in the same scale.
class DevHttpTest : public ::testing::Test {
protected:
    static constexpr int kScale = 100;
    void SetUp() override
    {
        kv::setTimeScale(kScale);
        kv::setClock(&clock);
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
    }
    void TearDown() override
    {
        kvhttp::setSharedManager(nullptr);
        kvhttp::setMaxReplyBytes(0);
        manager.reset();
        kv::setClock(nullptr);
        kv::setTimeScale(1);
    }
    // Moves the clock by a real duration, in the tests' scale.
    void advanceSeconds(double s) { clock.advanceMs(static_cast<qint64>(s * 1000 / kScale)); }
    static bool wait(const std::function<bool()> &pred) { return kvtest::waitUntil(pred, 10000); }
    // Lets the event loop run a while (used to show that nothing more arrives).
    static void settle(int ms = 100)
    {
        kvtest::waitUntil([] { return false; }, ms);
    }

    kv::ManualClock clock;
    std::unique_ptr<QNetworkAccessManager> manager;
};
