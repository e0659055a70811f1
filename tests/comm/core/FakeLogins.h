#pragma once
// The logins of devices on the fake device library, each session its own
// handle: the status callback of every login is kept, and the device
// answers through the last one's as the library reports it. The session's
// answers to the login reply's questions are those of a line device with
// four channels. Every report is followed by the device worker's settling,
// so what the device posted there has been delivered.
#include "FakeSdk.h"
#include "Model_ServiceLocator.h"
#include "kvDevThread.h"
#include "kv_sdk_wrapper.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSharedPointer>

#include <cstring>
#include <vector>

namespace kvtest {

class FakeLogins {
public:
    FakeLogins()
    {
        FakeSdk &sdk = FakeSdk::instance();
        sdk.script("kv_create_device", [this](FakeCall &) { return std::intptr_t(0x7000 + ++m_made); });
        sdk.script("kv_device_login_ex", [this](FakeCall &call) {
            QMutexLocker lock(&m_mutex);
            m_logins.push_back(*static_cast<device_login_param *>(call.pointers.at(0)));
            return std::intptr_t(0);
        });
        sdk.script("kv_get_login_rsp", [](FakeCall &call) {
            std::memcpy(call.pointers.at(1), "{}", 3);
            return std::intptr_t(0);
        });
        sdk.answerWith("kv_get_channel_number", 4);
        sdk.answerWith("kv_get_analogy_channel_number", 0);
        sdk.answerWith("kv_get_device_type", 4);
    }
    int logins() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_logins.size());
    }
    // The device library's handle of the last session a login started.
    void *lastSession() const
    {
        QMutexLocker lock(&m_mutex);
        return m_logins.empty() ? nullptr : m_logins.back().device;
    }
    void report(const char *status) { reportJson(QByteArray("{\"status\":\"") + status + "\"}"); }
    // A whole report of the last session, as the library sends it.
    void reportJson(const QByteArray &json)
    {
        device_login_param last{};
        {
            QMutexLocker lock(&m_mutex);
            if (m_logins.empty())
                return;
            last = m_logins.back();
        }
        last.status_callback(json.constData(), last.user);
        settleWorker();
    }
    // Runs every job posted to the device worker so far and delivers what it
    // reported.
    static void settleWorker()
    {
        for (int i = 0; i < 2; ++i) {
            Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
            for (int k = 0; k < 3; ++k)
                QCoreApplication::processEvents();
        }
    }

private:
    mutable QMutex m_mutex;
    std::vector<device_login_param> m_logins;
    int m_made = 0;
};

} // namespace kvtest
