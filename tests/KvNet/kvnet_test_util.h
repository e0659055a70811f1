#pragma once
// Small aids for the SDK's tests: hexadecimal texts and the golden vectors.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace kvnettest {

inline std::vector<std::uint8_t> unhex(const std::string &hex)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string unhex_str(const std::string &hex)
{
    const std::vector<std::uint8_t> b = unhex(hex);
    return std::string(b.begin(), b.end());
}

inline std::string hex(const std::uint8_t *p, std::size_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::string hex(const std::string &s)
{
    return hex(reinterpret_cast<const std::uint8_t *>(s.data()), s.size());
}

inline std::string hex(const std::vector<std::uint8_t> &v) { return hex(v.data(), v.size()); }

inline std::string source_dir()
{
    const char *env = std::getenv("KV_TEST_SOURCE_DIR");
    return env ? env : ".";
}

// The vectors made by tests/KvNet/golden/make_golden.py.
inline std::map<std::string, std::string> golden()
{
    std::map<std::string, std::string> values;
    std::ifstream in(source_dir() + "/KvNet/golden/golden.txt");
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

} // namespace kvnettest
