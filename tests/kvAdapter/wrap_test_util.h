#pragma once
// Small helpers every area's wrapper tests use, with or without a device:
// reading the JSON texts the wrapper hands out, and collecting the texts of
// status and report callbacks that fire on SDK threads. Header only, so the unit tests
// need not link the device support library.
#include <gtest/gtest.h>
#include "KvTestSupport.h"
#include <json/json.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace kvwraptest {

// The JSON value of `text`; a text that is not JSON fails the test.
inline Json::Value parse(const std::string &text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string err;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(b, in, &v, &err)) << text;
    return v;
}

// The JSON value of `text` without judging it (whatever the reader made of
// a text that is not JSON).
inline Json::Value read_json(const std::string &text)
{
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string err;
    std::istringstream in(text);
    Json::parseFromStream(b, in, &v, &err);
    return v;
}

// Texts a status callback received, from any thread; a null text is kept
// as "(null)".
struct CallbackTexts {
    std::mutex m;
    std::vector<std::string> got;
    static void cb(const char *json, void *user)
    {
        auto *t = static_cast<CallbackTexts *>(user);
        std::lock_guard<std::mutex> g(t->m);
        t->got.emplace_back(json ? json : "(null)");
    }
    std::vector<std::string> all()
    {
        std::lock_guard<std::mutex> g(m);
        return got;
    }
    std::size_t size() { return all().size(); }
    bool has(const std::string &s)
    {
        for (const auto &x : all())
            if (x == s)
                return true;
        return false;
    }
};

// The texts of a report callback that ends its report with a null text.
struct ReportTexts {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> texts;
    int ends = 0;
    static void on_text(const char *json, void *user)
    {
        auto *r = static_cast<ReportTexts *>(user);
        // Notified under the lock: the waiter may destroy these texts as
        // soon as it sees the end.
        std::lock_guard<std::mutex> lock(r->mutex);
        if (json)
            r->texts.emplace_back(json);
        else
            ++r->ends;
        r->cv.notify_all();
    }
    // Waits (bounded) for the null text.
    bool wait_end(int timeout_ms)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::milliseconds(kvtest::deadlineMs(timeout_ms)), [&] { return ends > 0; });
    }
};

} // namespace kvwraptest
