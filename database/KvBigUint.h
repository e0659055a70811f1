#pragma once
#include <QtGlobal>

// A set of alarm types: bit n of low is type n (0 to 63), of high type 64 + n.
struct big_uint {
    quint64 low = 0;
    quint64 high = 0;
    static constexpr int kBits = 128;
    // Types outside 0..127 have no bit: never set, never held (shifted past
    // its word, such a type would set or read another type's bit).
    bool test(int type) const
    {
        if (type < 0 || type >= kBits)
            return false;
        return type < 64 ? (low >> type) & 1u : (high >> (type - 64)) & 1u;
    }
    void set(int type)
    {
        if (type < 0 || type >= kBits)
            return;
        if (type < 64)
            low |= quint64(1) << type;
        else
            high |= quint64(1) << (type - 64);
    }
    bool operator==(const big_uint &o) const { return low == o.low && high == o.high; }
};
