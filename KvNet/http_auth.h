#pragma once
// Answers to an HTTP 401 challenge: Digest (RFC 7616, MD5 or SHA-256) or
// Basic. Pure functions: challenge text and credentials in, header value out.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace hl {
namespace crypto {

using auth_params = std::map<std::string, std::string>;

// A parameter value as an RFC 7230 quoted-string.
std::string quoted(const std::string &value);
void set_auth_param(const std::string &name, const std::string &value, auth_params &set);
bool get_auth_param(std::string &out, const std::string &name, auth_params &set);
// Parameters after the word "Digest"; false on a malformed text.
bool parse_auth_params(const std::string &text, auth_params &set);
void digest_response(std::string &out, auth_params &set);
// 0 no answer (failure), 1 answered, 2 no answer because stale is "false".
int http_auth_response(const std::string &challenge, const std::string &user, const std::string &password,
                       const std::string &uri, const std::string &method, std::string &out, auth_params &set);

} // namespace crypto
} // namespace hl

namespace parse_details {
std::string md5(const std::string &text);
std::string sha256(const std::string &text);
} // namespace parse_details

namespace kvnet {

// A fresh client nonce: 16 bytes from the cryptographic random source in the
// 8-4-4-4-12 layout (36 characters).
std::string make_uuid_string();
// Tests inject a fixed client nonce; an empty function restores the random one.
void set_cnonce_source(std::function<std::string()> source);

// The Authorization value for a challenge: a Digest answer when the challenge
// names Digest, else Basic credentials.
bool make_authorization(const std::string &user, const std::string &password, const std::string &challenge,
                        const std::string &method, const std::string &uri, std::string &out);

// A 401 that refuses nothing (RFC 7616 3.3): its Digest challenge calls the
// nonce of the answer sent (`sent`, the request's Authorization value) stale
// and brings a nonce that answer did not use. The request goes again with the
// answer to the new nonce; any other 401 to an answer refuses the credentials.
bool stale_nonce_renewed(const std::string &challenge, const std::string &sent);

// The challenge to answer among the WWW-Authenticate fields of one response:
// the first Digest one, so that a device that also offers Basic never gets
// the password merely encoded; else the first field; empty for none.
std::string preferred_challenge(const std::vector<std::string> &offered);
template <class Fields, class Name>
std::string preferred_challenge(const Fields &fields, Name name)
{
    std::vector<std::string> offered;
    for (auto range = fields.equal_range(name); range.first != range.second; ++range.first)
        offered.emplace_back(range.first->value());
    return preferred_challenge(offered);
}

} // namespace kvnet
