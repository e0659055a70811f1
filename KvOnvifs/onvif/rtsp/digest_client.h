#pragma once
// Answers to an RTSP server's 401: Basic (RFC 7617) or Digest (RFC 7616).
// Digest material lives in a process-wide cache keyed by host, user, realm and
// nonce, so sessions of different users never share a password, and ages out
// when no request has used it for 40 to 60 seconds.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace digest_client {

using material = std::map<std::string, std::string>;

std::string base64_encode(const unsigned char *bytes, uint32_t length, bool line_breaks);

// Picks the challenge to answer from a WWW-Authenticate value (several values
// joined by ';'): a Digest one with SHA-256 before one with MD5 (plain or
// -sess); Basic only when no Digest challenge is offered. Returns the chosen
// Digest challenge, empty when none; basic_offered tells whether Basic was.
std::string select_challenge(const std::string &www_authenticate, bool &basic_offered);

// Parses the challenge, stores its material and composes the first answer.
// key receives the cache key. False on a malformed or unusable challenge.
bool authorize(const std::string &challenge, const std::string &user, const std::string &password,
               const std::string &host, const std::string &uri, const std::string &method, std::string &value,
               std::string &key);
// The next answer from the material cached under key (nc counts up).
bool authorize_again(const std::string &key, const std::string &uri, const std::string &method, std::string &value);

// "auth" when the offered qop list holds it, else "auth-int" when that is
// offered, else empty (the RFC 2069 answer).
std::string choose_qop(const std::string &offered);

// True for the algorithms compose_header answers: MD5, SHA-256 and their
// -sess forms (empty: MD5).
bool composes(const std::string &algorithm);

// Composes the header value from material m (nc and cnonce already set).
std::string compose_header(const material &m, const std::string &uri, const std::string &method);

class resp_material_manager {
public:
    static resp_material_manager &instance();
    bool create(const std::string &host, const material &m, std::string &key);
    // Copies the entry and counts one more use of its nonce (nc).
    bool use(const std::string &key, material &m);
    // One timer period: entries unused for two periods go.
    void expire();
    std::size_t size();

private:
    resp_material_manager();
    void start_timer();
    std::mutex m_mutex;
    std::map<std::string, material> m_entries;
    struct timer_state;
    timer_state *m_timer = nullptr;
};

} // namespace digest_client
