#include "http_auth.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string_view>

namespace hl {
namespace crypto {
namespace {

// RFC 7230 token delimiters. Constants, not objects destroyed at exit: a
// session's last request (a TEARDOWN) may still be answered on its own
// thread while the program ends.
bool is_delimiter(unsigned char c)
{
    static constexpr std::string_view delims = "()<>[]{}@,;:\\\"/?=";
    return delims.find(static_cast<char>(c)) != std::string_view::npos;
}
bool printable_or_tab(unsigned char c) { return (c >= 32 && c <= 126) || c == '\t'; }
void skip_ws(const std::string &t, std::size_t &i)
{
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
}

bool is_sha256(auth_params &set) { return set["algorithm"] == "SHA-256"; }
std::string H(auth_params &set, const std::string &text)
{
    return is_sha256(set) ? parse_details::sha256(text) : parse_details::md5(text);
}

// A qop list ("auth, auth-int") answers with "auth" when it is offered.
std::string choose_qop(const std::string &offered)
{
    std::size_t i = 0;
    while (i < offered.size()) {
        std::size_t j = offered.find(',', i);
        if (j == std::string::npos)
            j = offered.size();
        std::string item = offered.substr(i, j - i);
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        if (item == "auth")
            return "auth";
        i = j + 1;
    }
    return offered;
}

// A value sent without quotes must be a token: nothing in it may end it.
bool is_token(const std::string &value)
{
    if (value.empty())
        return false;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || is_delimiter(u))
            return false;
    }
    return true;
}

} // namespace

// A quote or backslash in the value is escaped, so that the value read back is
// the one hashed.
std::string quoted(const std::string &value)
{
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

void set_auth_param(const std::string &name, const std::string &value, auth_params &set) { set[name] = value; }

bool get_auth_param(std::string &out, const std::string &name, auth_params &set)
{
    auto it = set.find(name);
    if (it == set.end())
        return false;
    if (name == "uri" || name == "rspauth" || name == "stale" || name == "nc")
        out = it->second;
    return name == "rspauth" || name == "stale" || name == "nc";
}

bool parse_auth_params(const std::string &t, auth_params &set)
{
    std::size_t i = 0;
    for (;;) {
        skip_ws(t, i);
        if (i >= t.size())
            return true;
        std::string name;
        while (i < t.size() && t[i] != ' ' && t[i] != '\t' && t[i] != '=') {
            const auto c = static_cast<unsigned char>(t[i]);
            if (!printable_or_tab(c) || is_delimiter(c))
                return false;
            name += t[i++];
        }
        skip_ws(t, i);
        if (i >= t.size() || t[i] != '=' || name.empty())
            return false;
        ++i;
        skip_ws(t, i);
        std::string value;
        if (i < t.size() && t[i] == '"') {
            ++i;
            bool closed = false;
            while (i < t.size()) {
                const auto c = static_cast<unsigned char>(t[i]);
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                // obs-text (RFC 9110 5.6.4): a UTF-8 realm passes unchanged.
                if (!printable_or_tab(c) && c < 0x80)
                    return false;
                if (c == '\\') {
                    // An escape at the very end has nothing to take, and an
                    // escaped character must be one the value may hold.
                    if (i + 1 >= t.size() || !printable_or_tab(static_cast<unsigned char>(t[i + 1])))
                        return false;
                    ++i;
                }
                value += t[i++];
            }
            if (!closed)
                return false;
        } else {
            while (i < t.size() && t[i] != ',') {
                const auto c = static_cast<unsigned char>(t[i]);
                if (c == ' ' || c == '\t') {
                    value += t[i++];
                    continue;
                }
                if (!printable_or_tab(c) || is_delimiter(c))
                    return false;
                value += t[i++];
            }
            value.erase(value.find_last_not_of(" \t") + 1);
        }
        set.emplace(name, value);
        skip_ws(t, i);
        if (i >= t.size())
            return true;
        if (t[i] == ';')
            return true;
        if (t[i] != ',')
            return false;
        ++i;
        skip_ws(t, i);
        if (i >= t.size())
            return true;
    }
}

void digest_response(std::string &out, auth_params &set)
{
    set["cnonce"] = kvnet::make_uuid_string();
    // A count given by the challenge is kept when it can stand unquoted.
    if (set.find("nc") == set.end() || !is_token(set["nc"]))
        set["nc"] = "00000001";
    const std::string qop = choose_qop(set["qop"]);
    const bool userhash = set["userhash"] == "true";
    const std::string user_field = userhash ? H(set, set["username"] + ":" + set["realm"]) : set["username"];

    // A1 takes the plain user name, as RFC 7616 has it, also with userhash.
    const std::string ha1 = H(set, set["username"] + ":" + set["realm"] + ":" + set["pwd"]);
    const std::string ha2 = H(set, set["method"] + ":" + set["uri"]);
    const std::string response =
        H(set, ha1 + ":" + set["nonce"] + ":" + set["nc"] + ":" + set["cnonce"] + ":" + qop + ":" + ha2);

    out = "Digest username=" + quoted(user_field);
    if (userhash)
        out += ",userhash=\"true\"";
    out += ",realm=" + quoted(set["realm"]);
    out += ",nonce=" + quoted(set["nonce"]);
    out += ",uri=" + quoted(set["uri"]);
    out += ",qop=" + quoted(qop);
    out += ",cnonce=" + quoted(set["cnonce"]);
    out += ",nc=" + set["nc"];
    // An algorithm name that is no token is not echoed: the answer is MD5,
    // which is what a missing name means.
    if (is_token(set["algorithm"]))
        out += ",algorithm=" + set["algorithm"];
    out += ",response=" + quoted(response);
    // RFC 7616: the opaque value must be returned unchanged.
    auto op = set.find("opaque");
    if (op != set.end())
        out += ",opaque=" + quoted(op->second);
}

int http_auth_response(const std::string &challenge, const std::string &user, const std::string &password,
                       const std::string &uri, const std::string &method, std::string &out, auth_params &set)
{
    set_auth_param("username", user, set);
    set_auth_param("pwd", password, set);
    set_auth_param("uri", uri, set);
    set_auth_param("method", method, set);
    const auto pos = challenge.find("Digest");
    if (pos == std::string::npos) {
        std::cout << "illegal param!!!!!!!!!!!!!!!!!!!!!" << 386 << std::endl;
        return 0;
    }
    if (!parse_auth_params(challenge.substr(pos + 6), set)) {
        std::cout << "illegal param!!!!!!!!!!!!!!!!!!!!!" << 402 << std::endl;
        return 0;
    }
    auto st = set.find("stale");
    if (st != set.end() && st->second == "false")
        return 2;
    digest_response(out, set);
    return 1;
}

} // namespace crypto
} // namespace hl

namespace parse_details {
namespace {
std::string digest_hex(const EVP_MD *md, const std::string &text)
{
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (EVP_Digest(text.data(), text.size(), d, &n, md, nullptr) != 1)
        return {};
    std::string out;
    char b[3];
    for (unsigned i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", d[i]);
        out += b;
    }
    return out;
}
} // namespace
std::string md5(const std::string &text) { return digest_hex(EVP_md5(), text); }
std::string sha256(const std::string &text) { return digest_hex(EVP_sha256(), text); }
} // namespace parse_details

namespace kvnet {
namespace {
std::mutex g_cnonce_mutex;
std::function<std::string()> g_cnonce_source;

std::string base64(const std::string &in)
{
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&out[0]),
                                  reinterpret_cast<const unsigned char *>(in.data()), static_cast<int>(in.size()));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool contains_digest_any_case(const std::string &s) { return lower(s).find("digest") != std::string::npos; }

// The parameters of a text that starts with the word Digest (in any case).
bool digest_params(const std::string &text, hl::crypto::auth_params &set)
{
    static constexpr std::string_view word = "digest";
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos || lower(text.substr(start, word.size())) != word)
        return false;
    return hl::crypto::parse_auth_params(text.substr(start + word.size()), set);
}
} // namespace

void set_cnonce_source(std::function<std::string()> source)
{
    std::lock_guard<std::mutex> lock(g_cnonce_mutex);
    g_cnonce_source = std::move(source);
}

std::string make_uuid_string()
{
    {
        std::lock_guard<std::mutex> lock(g_cnonce_mutex);
        if (g_cnonce_source)
            return g_cnonce_source();
    }
    unsigned char b[16];
    if (RAND_bytes(b, sizeof b) != 1)
        return {};
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    std::string out;
    char h[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(h, sizeof h, "%02x", b[i]);
        out += h;
        if (i == 3 || i == 5 || i == 7 || i == 9)
            out += '-';
    }
    return out;
}

bool make_authorization(const std::string &user, const std::string &password, const std::string &challenge,
                        const std::string &method, const std::string &uri, std::string &out)
{
    if (!contains_digest_any_case(challenge)) {
        // Devices that offer only Basic need it, over plain HTTP too.
        out = "Basic " + base64(user + ":" + password);
        return true;
    }
    hl::crypto::auth_params set;
    return hl::crypto::http_auth_response(challenge, user, password, uri, method, out, set) == 1;
}

bool stale_nonce_renewed(const std::string &challenge, const std::string &sent)
{
    hl::crypto::auth_params offered;
    hl::crypto::auth_params answered;
    if (!digest_params(challenge, offered) || !digest_params(sent, answered))
        return false;
    // Names and the flag in any case (RFC 7235, 7616); nonces as sent.
    const auto value = [](const hl::crypto::auth_params &set, const std::string &name) {
        for (const auto &p : set)
            if (lower(p.first) == name)
                return p.second;
        return std::string();
    };
    const std::string fresh = value(offered, "nonce");
    return lower(value(offered, "stale")) == "true" && !fresh.empty() && value(answered, "nonce") != fresh;
}

std::string preferred_challenge(const std::vector<std::string> &offered)
{
    for (const std::string &c : offered) {
        const std::size_t start = c.find_first_not_of(" \t");
        if (start == std::string::npos)
            continue;
        std::string scheme = c.substr(start, c.find_first_of(" \t,", start) - start);
        std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        if (scheme == "digest")
            return c;
    }
    return offered.empty() ? std::string() : offered.front();
}

} // namespace kvnet
