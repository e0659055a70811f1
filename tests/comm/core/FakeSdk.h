#pragma once
// A recording stand-in for the device SDK wrapper (kv_*): every call is
// recorded with its JSON texts, pointers and numbers, and answered with a
// scripted value. Scripts may call the caller's callbacks, also from other
// threads, as the device library does.
#include <QList>
#include <QMutex>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct FakeCall {
    explicit FakeCall(const char *name) : name(name) {}
    void addText(const char *text);
    void addPointer(const void *pointer) { pointers.push_back(const_cast<void *>(pointer)); }
    void addNumber(long long number) { numbers.push_back(number); }

    std::string name;
    std::vector<std::string> texts;
    std::vector<bool> textNull;
    std::vector<void *> pointers;
    std::vector<long long> numbers;
};

class FakeSdk {
public:
    static constexpr std::intptr_t kHandle = -1;
    static FakeSdk &instance();

    // Answer of a call: the script's value, or the default (0, or a fresh
    // handle for calls returning one).
    std::intptr_t answer(FakeCall &call, std::intptr_t fallback);

    void reset();
    void script(const std::string &name, std::function<std::intptr_t(FakeCall &)> script);
    void answerWith(const std::string &name, std::intptr_t value);

    std::vector<FakeCall> calls() const;
    std::vector<FakeCall> callsOf(const std::string &name) const;
    int count(const std::string &name) const;

private:
    mutable QMutex m_mutex;
    std::vector<FakeCall> m_calls;
    std::map<std::string, std::function<std::intptr_t(FakeCall &)>> m_scripts;
    std::intptr_t m_nextHandle = 0x1000;
};


