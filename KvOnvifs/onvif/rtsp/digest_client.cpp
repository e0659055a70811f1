#include "digest_client.h"

#include "hl_strand.h"
#include "http_auth.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace digest_client {

namespace {

constexpr std::size_t kMaxChallengeBytes = 1024;
constexpr auto kExpiryPeriod = std::chrono::seconds(20);
// Servers choose the nonces: the cache holds at most this many entries, and a
// new one pushes out the oldest-aged entry when it is full.
constexpr std::size_t kMaxEntries = 4096;

std::string lowered(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Challenges joined by ';' (outside quoted values).
std::vector<std::string> split_challenges(const std::string &text)
{
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' && (i == 0 || text[i - 1] != '\\'))
            quoted = !quoted;
        if (c == ';' && !quoted) {
            out.push_back(cur);
            cur.clear();
            continue;
        }
        cur += c;
    }
    out.push_back(cur);
    return out;
}

std::string scheme_of(const std::string &challenge)
{
    std::size_t b = challenge.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    std::size_t e = challenge.find_first_of(" \t", b);
    return lowered(challenge.substr(b, e == std::string::npos ? std::string::npos : e - b));
}

std::string algorithm_of(const std::string &challenge)
{
    hl::crypto::auth_params p;
    const std::size_t at = lowered(challenge).find("digest");
    if (at == std::string::npos || !hl::crypto::parse_auth_params(challenge.substr(at + 6), p))
        return "?";
    auto it = p.find("algorithm");
    return it == p.end() ? std::string("MD5") : it->second;
}

bool is_sha256(const material &m)
{
    auto it = m.find("algorithm");
    return it != m.end() && lowered(it->second).rfind("sha-256", 0) == 0;
}
bool is_sess(const material &m)
{
    auto it = m.find("algorithm");
    if (it == m.end())
        return false;
    const std::string a = lowered(it->second);
    return a.size() > 5 && a.compare(a.size() - 5, 5, "-sess") == 0;
}

std::string get(const material &m, const char *name)
{
    auto it = m.find(name);
    return it == m.end() ? std::string() : it->second;
}

bool known_algorithm(const std::string &a)
{
    const std::string l = lowered(a);
    return l == "md5" || l == "md5-sess" || l == "sha-256" || l == "sha-256-sess";
}

} // namespace

bool composes(const std::string &algorithm)
{
    return algorithm.empty() || known_algorithm(algorithm);
}

std::string choose_qop(const std::string &offered)
{
    bool has_int = false;
    std::size_t i = 0;
    while (i <= offered.size()) {
        std::size_t j = offered.find(',', i);
        if (j == std::string::npos)
            j = offered.size();
        std::string item = offered.substr(i, j - i);
        item.erase(0, item.find_first_not_of(" \t"));
        item.erase(item.find_last_not_of(" \t") + 1);
        if (item == "auth")
            return "auth";
        if (item == "auth-int")
            has_int = true;
        i = j + 1;
    }
    return has_int ? "auth-int" : std::string();
}

std::string base64_encode(const unsigned char *bytes, uint32_t length, bool line_breaks)
{
    std::string out(4 * ((static_cast<std::size_t>(length) + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(&out[0]), bytes, static_cast<int>(length));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    if (line_breaks) {
        std::string wrapped;
        for (std::size_t i = 0; i < out.size(); i += 64)
            wrapped += out.substr(i, 64) + "\n";
        return wrapped;
    }
    return out;
}

std::string select_challenge(const std::string &www_authenticate, bool &basic_offered)
{
    basic_offered = false;
    std::string md5_choice;
    std::string sha_choice;
    for (const std::string &c : split_challenges(www_authenticate)) {
        const std::string scheme = scheme_of(c);
        if (scheme == "basic") {
            basic_offered = true;
            continue;
        }
        if (scheme != "digest")
            continue;
        const std::string alg = lowered(algorithm_of(c));
        if (alg.rfind("sha-256", 0) == 0 && known_algorithm(alg)) {
            if (sha_choice.empty())
                sha_choice = c;
        } else if (known_algorithm(alg) && md5_choice.empty()) {
            md5_choice = c;
        }
    }
    return !sha_choice.empty() ? sha_choice : md5_choice;
}

std::string compose_header(const material &m, const std::string &uri, const std::string &method)
{
    const bool sha = is_sha256(m);
    auto H = [sha](const std::string &t) { return sha ? parse_details::sha256(t) : parse_details::md5(t); };
    const std::string user = get(m, "username");
    const std::string realm = get(m, "realm");
    const std::string nonce = get(m, "nonce");
    const std::string cnonce = get(m, "cnonce");
    const std::string nc = get(m, "nc");
    const bool userhash = get(m, "userhash") == "true";
    const std::string algorithm = get(m, "algorithm");
    const std::string qop = choose_qop(get(m, "qop"));

    std::string ha1 = H(user + ":" + realm + ":" + get(m, "pwd"));
    if (is_sess(m))
        ha1 = H(ha1 + ":" + nonce + ":" + cnonce);
    std::string a2 = method + ":" + uri;
    if (qop == "auth-int")
        a2 += ":" + H(std::string()); // requests carry no body
    const std::string ha2 = H(a2);
    const std::string response = qop.empty() ? H(ha1 + ":" + nonce + ":" + ha2)
                                             : H(ha1 + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);

    std::string v = "Digest username=" + hl::crypto::quoted(userhash ? H(user + ":" + realm) : user);
    // algorithm and userhash are tokens: RFC 7616 (3.4) forbids quoting them,
    // and a server that compares the raw token refuses "MD5" in quotes.
    if (userhash)
        v += ", userhash=true";
    v += ", realm=" + hl::crypto::quoted(realm);
    v += ", nonce=" + hl::crypto::quoted(nonce);
    v += ", uri=" + hl::crypto::quoted(uri);
    if (!algorithm.empty())
        v += ", algorithm=" + algorithm;
    v += ", response=" + hl::crypto::quoted(response);
    if (!qop.empty())
        v += ", qop=" + qop + ", nc=" + nc + ", cnonce=" + hl::crypto::quoted(cnonce);
    if (m.count("opaque"))
        v += ", opaque=" + hl::crypto::quoted(get(m, "opaque"));
    return v;
}

bool authorize(const std::string &challenge, const std::string &user, const std::string &password,
               const std::string &host, const std::string &uri, const std::string &method, std::string &value,
               std::string &key)
{
    value.clear();
    if (challenge.size() > kMaxChallengeBytes)
        return false;
    const std::size_t at = lowered(challenge).find("digest");
    if (at == std::string::npos)
        return false;
    material m;
    if (!hl::crypto::parse_auth_params(challenge.substr(at + 6), m))
        return false;
    for (const auto &kv : m)
        if (kv.first.size() > kMaxChallengeBytes || kv.second.size() > kMaxChallengeBytes)
            return false;
    if (get(m, "nonce").empty() || (m.count("algorithm") && !known_algorithm(get(m, "algorithm"))))
        return false;
    m["username"] = user;
    m["pwd"] = password;
    m["cnonce"] = kvnet::make_uuid_string();
    std::string new_key;
    if (!resp_material_manager::instance().create(host, m, new_key))
        return false;
    key = new_key;
    return authorize_again(key, uri, method, value);
}

bool authorize_again(const std::string &key, const std::string &uri, const std::string &method, std::string &value)
{
    value.clear();
    material m;
    if (key.empty() || !resp_material_manager::instance().use(key, m))
        return false;
    value = compose_header(m, uri, method);
    return true;
}

struct resp_material_manager::timer_state {
    hl::strand::cpu_strand strand;
    boost::asio::steady_timer timer{hl::strand::__backend<hl::strand::__cpu_tag>::get_io_context()};
};

resp_material_manager::resp_material_manager() : m_timer(new timer_state) {}

resp_material_manager &resp_material_manager::instance()
{
    // Lives until the process ends: its timer keeps running on the backend.
    static resp_material_manager *m = [] {
        auto *p = new resp_material_manager;
        p->start_timer();
        return p;
    }();
    return *m;
}

void resp_material_manager::start_timer()
{
    m_timer->timer.expires_after(kExpiryPeriod);
    m_timer->timer.async_wait(boost::asio::bind_executor(m_timer->strand.native(), [this](const boost::system::error_code &) {
        expire();
        start_timer();
    }));
}

bool resp_material_manager::create(const std::string &host, const material &m, std::string &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string nonce = get(m, "nonce");
    if (nonce.empty())
        return false;
    // One entry per host, user, realm and nonce; '\n' cannot occur in any of them.
    key = host + "\n" + get(m, "username") + "\n" + get(m, "realm") + "\n" + nonce;
    if (m_entries.size() >= kMaxEntries && m_entries.find(key) == m_entries.end()) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (std::atoi(get(it->second, "tick").c_str()) > std::atoi(get(oldest->second, "tick").c_str()))
                oldest = it;
        m_entries.erase(oldest);
    }
    material &e = m_entries[key];
    const bool same_nonce = !e.empty();
    const std::string nc = same_nonce ? get(e, "nc") : std::string("00000000");
    const std::string cnonce = same_nonce ? get(e, "cnonce") : get(m, "cnonce");
    e = m;
    e["nc"] = nc;
    e["cnonce"] = cnonce;
    e["tick"] = "0";
    return true;
}

bool resp_material_manager::use(const std::string &key, material &m)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return false;
    material &e = it->second;
    unsigned long count = std::strtoul(get(e, "nc").c_str(), nullptr, 16) + 1;
    char nc[16];
    std::snprintf(nc, sizeof nc, "%08lx", count & 0xFFFFFFFFul);
    e["nc"] = nc;
    e["tick"] = "0";
    m = e;
    return true;
}

void resp_material_manager::expire()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const int tick = std::atoi(get(it->second, "tick").c_str());
        if (tick >= 2) {
            it = m_entries.erase(it);
        } else {
            it->second["tick"] = std::to_string(tick + 1);
            ++it;
        }
    }
}

std::size_t resp_material_manager::size()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

} // namespace digest_client
