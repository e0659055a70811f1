#pragma once

// One object of T per process, built on first use and destroyed at exit.
// T takes `token` as its first constructor argument; only this template (and
// classes derived from it) can name that type, so nobody else builds a T.
template <typename T>
class kvSingleton
{
public:
    kvSingleton(const kvSingleton &) = delete;
    kvSingleton &operator=(const kvSingleton &) = delete;

    // A function-local static: built once even when several callers race.
    static T *getInstance()
    {
        static T instance{token{}, nullptr};
        return &instance;
    }

protected:
    struct token {
    };
    kvSingleton() = default;
    ~kvSingleton() = default;
};
