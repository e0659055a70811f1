#include "request_context.h"

#include "digest_client.h"
#include "http_auth.h"
#include "KvDecimalText.h"
#include "onvif/onvif_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace rtsp {
namespace rtsp_client {

namespace {

constexpr char kTransportVideo[] = "RTP/AVP/TCP;unicast;interleaved=0-1";
constexpr char kTransportAudio[] = "RTP/AVP/TCP;unicast;interleaved=2-3";
constexpr char kTransportBackchannel[] = "RTP/AVP/TCP;unicast;interleaved=4-5";
constexpr char kBackchannelTag[] = "www.onvif.org/ver20/backchannel";
constexpr char kReplayTag[] = "onvif-replay";
constexpr uint32_t kDefaultTimeoutS = 60;
constexpr uint64_t kKeepaliveMs = 11000;
constexpr uint32_t kThirdsFromS = 33;

// Status text as a signed number; false when it is none.
bool rc_status_number(const std::string &s, long &out)
{
    if (s.empty())
        return false;
    errno = 0;
    char *end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return end != s.c_str() && errno == 0;
}

std::string rc_trim_spaces(const std::string &s)
{
    const std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string without_spaces(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

std::string nonce_of(const std::string &challenge)
{
    hl::crypto::auth_params p;
    const std::size_t at = challenge.find("igest");
    if (at == std::string::npos || !hl::crypto::parse_auth_params(challenge.substr(at + 5), p))
        return {};
    return p["nonce"];
}

bool stale_of(const std::string &challenge)
{
    hl::crypto::auth_params p;
    const std::size_t at = challenge.find("igest");
    if (at == std::string::npos || !hl::crypto::parse_auth_params(challenge.substr(at + 5), p))
        return false;
    std::string s = p["stale"];
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s == "true";
}

} // namespace

// A third of the time-out, in whole seconds, from 33 s on (two whole periods
// of margin), 11 s without one. A short time-out gets half of it, at most
// 11 s: a fixed 11 s let a camera with a time-out of 12 s drop the session
// whenever one keep-alive came a little late, and one of 11 s or less drop
// it every time. That half in milliseconds: whole seconds gave a time-out of
// 1 s a keep-alive every 1 s, no margin at all.
uint64_t keepalive_period_ms(uint32_t t)
{
    if (t == 0)
        return kKeepaliveMs;
    if (t >= kThirdsFromS)
        return uint64_t{t / 3} * 1000;
    return std::min(kKeepaliveMs, uint64_t{t} * 1000 / 2);
}

request_context::request_context(const client_types::connect_param &p) : param(p)
{
    session_url = "rtsp://" + nvc::urlHost(p.host) + ":" + p.port + p.path;
    param.path = session_url;
    cseq = (p.transport == 1 || p.transport == 2) ? 1 : 0;
}

std::string request_context::format_request(const std::string &method, const header_list &headers,
                                            const std::string &url)
{
    std::string text = method + " " + (url.empty() ? session_url : url) + " RTSP/1.0\r\nCSeq: " +
                       std::to_string(++cseq) + "\r\n";
    for (const auto &h : headers)
        text += h.first + ": " + h.second + "\r\n";
    text += "\r\n";
    return text;
}

// uri: the Request-URI of the very request (RFC 7616 section 3.4), which a
// server may check against its request line.
void request_context::make_authorization(const std::string &method, const std::string &uri)
{
    if (challenge.empty())
        return;
    bool basic_offered = false;
    const std::string digest = digest_client::select_challenge(challenge, basic_offered);
    if (digest.empty()) {
        if (basic_offered && authorization.empty() && !(param.session_flags & kFlagNoBasic)) {
            const std::string up = param.user + ":" + param.password;
            authorization = "Basic " + digest_client::base64_encode(
                                           reinterpret_cast<const unsigned char *>(up.data()),
                                           static_cast<uint32_t>(up.size()), false);
        }
        m_answered = m_answered || !authorization.empty();
        return;
    }
    std::string value;
    const std::string nonce = nonce_of(digest);
    if (material_key.empty() || m_answered_nonce.empty()) {
        // A new challenge (the first one, a new nonce, stale) gets new material.
        if (digest_client::authorize(digest, param.user, param.password, param.host, uri, method, value,
                                     material_key))
            m_answered_nonce = nonce;
    } else {
        digest_client::authorize_again(material_key, uri, method, value);
    }
    authorization = value;
    m_answered = m_answered || !authorization.empty();
}

std::string request_context::build_request(method_type kind, bool with_auth)
{
    header_list h;
    // No Authorization header at all when no answer could be made: an empty
    // one is no answer and only earns another 401.
    auto put_auth = [&](const char *method, const std::string &uri) {
        make_authorization(method, uri);
        if (!authorization.empty())
            h.emplace_back("Authorization", authorization);
    };
    auto add_auth = [&](const char *method, const std::string &uri) {
        if (auth_required)
            put_auth(method, uri);
    };
    switch (kind) {
    case options:
        if (with_auth) {
            if (reply)
                challenge = reply->header("www-authenticate");
            put_auth("OPTIONS", session_url);
        } else if (!media_session_id.empty()) {
            // The keep-alive of a server without parameter methods: it names
            // the session it refreshes.
            add_auth("OPTIONS", session_url);
            h.emplace_back("Session", media_session_id);
        }
        return format_request("OPTIONS", h, session_url);
    case describe:
        if (with_auth) {
            if (reply && reply->header("status_code") == "401")
                challenge = reply->header("www-authenticate");
            put_auth("DESCRIBE", session_url);
            h.emplace_back("Accept", "application/sdp");
        } else {
            h.emplace_back("Accept", "application/sdp");
            add_auth("DESCRIBE", session_url);
        }
        return format_request("DESCRIBE", h, session_url);
    case setup_video:
        add_auth("SETUP", description.video_url);
        h.emplace_back("Transport", kTransportVideo);
        if (replaying())
            h.emplace_back("Require", kReplayTag);
        return format_request("SETUP", h, description.video_url);
    case setup_audio:
        add_auth("SETUP", description.audio_url);
        h.emplace_back("Transport", kTransportAudio);
        if (replaying())
            h.emplace_back("Require", kReplayTag);
        if (!media_session_id.empty())
            h.emplace_back("Session", media_session_id);
        return format_request("SETUP", h, description.audio_url);
    case play:
        if (with_auth && reply && reply->header("status_code") == "401")
            challenge = reply->header("www-authenticate");
        add_auth("PLAY", session_url);
        h.emplace_back("Session", media_session_id);
        add_play_range(h);
        return format_request("PLAY", h, session_url);
    case get_parameter:
        add_auth("GET_PARAMETER", session_url);
        h.emplace_back("Session", media_session_id);
        return format_request("GET_PARAMETER", h, session_url);
    case set_parameter:
        add_auth("SET_PARAMETER", session_url);
        h.emplace_back("Session", media_session_id);
        return format_request("SET_PARAMETER", h, session_url);
    case teardown:
        add_auth("TEARDOWN", session_url);
        h.emplace_back("Session", media_session_id.empty() ? stale_session_id : media_session_id);
        return format_request("TEARDOWN", h, session_url);
    default:
        return {};
    }
}

namespace {
// A clock= time as RFC 2326 3.7 writes it: digits, 'T', an optional
// fraction and 'Z'; nothing else reaches the request text.
bool clock_time(const std::string &t)
{
    return t.size() >= 16 && t.size() <= 24 && t[8] == 'T' && t.back() == 'Z' &&
           t.find_first_not_of("0123456789T.Z") == std::string::npos;
}
} // namespace

bool request_context::replaying() const
{
    return !m_replay_refused && clock_time(param.replay_start) &&
           (param.replay_end.empty() || clock_time(param.replay_end));
}

// A server without ONVIF replay answers the Require with 551 (RFC 2326
// 12.32); the replay address alone still names the recording.
bool request_context::drop_refused_replay()
{
    if (!replaying() || status_code() != "551")
        return false;
    m_replay_refused = true;
    return true;
}

void request_context::add_play_range(header_list &h) const
{
    if (!replaying()) {
        const bool timed = clock_time(param.replay_start) && (param.replay_end.empty() || clock_time(param.replay_end));
        if (m_replay_refused && param.replay_range_required && timed)
            h.emplace_back("Range", "clock=" + param.replay_start + "-" + param.replay_end);
        else
            h.emplace_back("Range", "npt=0.000-");
        return;
    }
    h.emplace_back("Require", kReplayTag);
    h.emplace_back("Range", "clock=" + param.replay_start + "-" + param.replay_end);
    const double v = param.replay_scale == 0 || !std::isfinite(param.replay_scale) ? 1.0 : param.replay_scale;
    std::string text = kvtext::fixed_text(std::max(-64.0, std::min(64.0, v)), 2);
    while (text.back() == '0' && text[text.size() - 2] != '.')
        text.pop_back(); // "1.0", "0.5", "-2.0"
    h.emplace_back("Scale", text);
}

int request_context::parse_reply(const char *data, std::size_t length)
{
    reply = boost::shared_ptr<helper::header_parser>(new helper::header_parser);
    if (data == nullptr || length == 0)
        return -1;
    std::size_t consumed = 0;
    if (reply->parse(data, length, true, consumed) != helper::header_parser::good)
        return -1;
    reply_body.assign(data + consumed, length - consumed);
    return static_cast<int>(std::min<std::size_t>(length, INT_MAX));
}

bool request_context::cseq_matches() const
{
    if (!reply)
        return false;
    const std::string v = reply->header("cseq");
    std::size_t i = 0;
    unsigned long long n = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9') {
        n = n * 10 + static_cast<unsigned>(v[i] - '0');
        if (n > 0xFFFFFFFFull)
            return false;
        ++i;
    }
    return i > 0 && n == cseq;
}

std::string request_context::status_code() const { return reply ? reply->header("status_code") : std::string(); }

bool request_context::take_challenge(const std::string &www_authenticate)
{
    on_unauthorized(www_authenticate);
    return m_challenge_renewed;
}

void request_context::on_unauthorized() { on_unauthorized(reply->header("www-authenticate")); }

void request_context::on_unauthorized(const std::string &c)
{
    auth_required = true;
    if (!c.empty())
        challenge = c; // the next request of any kind answers it
    bool basic_offered = false;
    const std::string digest = digest_client::select_challenge(c, basic_offered);
    // A refused answer is tried again only for a challenge that changed: a new
    // nonce or stale=true. The same challenge twice means wrong credentials.
    const bool fresh = !digest.empty() && (nonce_of(digest) != m_answered_nonce || stale_of(digest));
    // Bounded per step also when no answer could be made at all: a challenge
    // that cannot be answered must not be asked about again and again.
    // A challenge this client will not answer for this host (Basic only, with
    // Basic barred) is one authentication failure at once, not a second try.
    const bool answerable = !digest.empty() || (basic_offered && !(param.session_flags & kFlagNoBasic));
    // Fault change: a third stale nonce in one step ended the session as
    // unauthorized, and no new session followed. A stale nonce answered with
    // a new one is no refusal: it is answered as often as the server asks,
    // within the step's time.
    const bool stale = !digest.empty() && m_answered && !m_answered_nonce.empty() && stale_of(digest) &&
                       nonce_of(digest) != m_answered_nonce;
    m_stale_to_the_end = false;
    m_challenge_stale = stale;
    if (stale) {
        m_stale_to_the_end = std::chrono::steady_clock::now() - m_step_began >= kStaleAnswerTime;
        m_challenge_renewed = !m_stale_to_the_end;
    } else {
        m_challenge_renewed = answerable && m_answers_in_step < kMaxChallengeAnswers && (!m_answered || fresh);
        if (m_challenge_renewed)
            ++m_answers_in_step;
    }
    if (m_challenge_renewed)
        m_answered_nonce.clear(); // the next answer takes new material, also for a stale nonce
}

int request_context::status_verdict()
{
    long status = 0;
    if (!rc_status_number(status_code(), status))
        return 1;
    if (status == 401) {
        on_unauthorized();
        return 2;
    }
    return helper::status_is_success(status_code()) ? 0 : 1;
}

int request_context::check_options_reply()
{
    if (const int v = status_verdict())
        return v;
    // Cameras that send no Public header still play: refusing them left the
    // stream down for good. Nothing is known of their methods, so the session
    // is tried and kept alive with OPTIONS, which every server answers.
    if (reply->headers.find("public") == reply->headers.end()) {
        keepalive_method = kNoParameterMethod;
        return 0;
    }
    std::set<std::string> methods;
    const std::string pub = reply->header("public");
    std::size_t i = 0;
    for (;;) {
        const std::size_t c = pub.find(',', i);
        // Methods are case-sensitive on the wire, but the list is read
        // leniently: a camera answering "options, describe, ..." has them,
        // and comparing as sent refused it and looped on OPTIONS.
        std::string m = rc_trim_spaces(pub.substr(i, c == std::string::npos ? std::string::npos : c - i));
        std::transform(m.begin(), m.end(), m.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
        methods.insert(m);
        if (c == std::string::npos)
            break;
        i = c + 1;
    }
    if (!methods.count("DESCRIBE") || !methods.count("PLAY") || !methods.count("SETUP"))
        return 1;
    keepalive_method = methods.count("SET_PARAMETER") ? 0 : methods.count("GET_PARAMETER") ? 1 : kNoParameterMethod;
    return 0;
}

int request_context::check_play_reply() { return status_verdict(); }

bool request_context::redirect_location(std::string &location) const
{
    const std::string code = status_code();
    if (code != "301" && code != "302" && code != "303" && code != "307")
        return false;
    location = rc_trim_spaces(reply->header("location"));
    return !location.empty();
}

uint32_t request_context::retry_after_s() const
{
    if (status_code() != "503")
        return 0;
    const std::string v = rc_trim_spaces(reply->header("retry-after"));
    // Delta-seconds only; an HTTP date or any other text asks for nothing.
    if (v.empty() || v.size() > 9 || v.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::min<uint32_t>(static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10)), kMaxRetryAfterS);
}

bool request_context::reply_closes_connection() const
{
    if (!reply)
        return false;
    const std::string v = reply->header("connection");
    std::size_t at = 0;
    while (at <= v.size()) {
        const std::size_t comma = std::min(v.find(',', at), v.size());
        std::string token = rc_trim_spaces(v.substr(at, comma - at));
        std::transform(token.begin(), token.end(), token.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (token == "close")
            return true;
        at = comma + 1;
    }
    return false;
}

int request_context::check_describe_reply()
{
    if (session_description_usable(description, false))
        return 0;
    long status = 0;
    if (!rc_status_number(status_code(), status))
        return 1;
    if (status == 551)
        return 3;
    if (status == 401) {
        on_unauthorized();
        return 2;
    }
    if (!helper::status_is_success(status_code()))
        return 1;
    parse_session_description(description, session_url, reply->header("content-base"), reply_body, param.host,
                              param.port, false);
    if (m_prefer_rfc_urls && url_forms_differ())
        swap_url_forms();
    return session_description_usable(description, false) ? 0 : 1;
}

namespace {
bool other_differs(const std::string &url, const std::string &other) { return !other.empty() && other != url; }
} // namespace

bool request_context::url_forms_differ() const
{
    const session_description &d = description;
    return other_differs(d.video_url, d.other_video_url) || other_differs(d.audio_url, d.other_audio_url) ||
           other_differs(d.backchannel_url, d.other_backchannel_url) || other_differs(session_url, d.other_session_url);
}

void request_context::swap_url_forms()
{
    session_description &d = description;
    for (auto pair : {std::make_pair(&d.video_url, &d.other_video_url), std::make_pair(&d.audio_url, &d.other_audio_url),
                      std::make_pair(&d.backchannel_url, &d.other_backchannel_url),
                      std::make_pair(&session_url, &d.other_session_url)})
        if (!pair.second->empty())
            std::swap(*pair.first, *pair.second);
    m_rfc_urls = !m_rfc_urls;
}

bool request_context::use_other_url_form()
{
    if (m_url_form_switched || !url_forms_differ())
        return false;
    m_url_form_switched = true;
    swap_url_forms();
    return true;
}

void request_context::parse_setup_reply(bool first_track)
{
    const std::string session = reply->header("session");
    if (session.empty()) {
        media_session_id.clear();
        session_timeout_s = 0;
        return;
    }
    const std::size_t semi = session.find(';');
    const std::string transport = without_spaces(reply->header("transport"));
    track_setup &t = first_track ? video_track : audio_track;
    const std::size_t il = transport.find("interleaved=");
    if (il != std::string::npos) {
        int a = 0;
        int b = 0;
        const int n = std::sscanf(transport.c_str() + il, "interleaved=%d-%d", &a, &b);
        if (n >= 1)
            t.rtp_channel = a;
        if (n == 2)
            t.rtcp_channel = b;
    }
    const std::size_t ss = transport.find("ssrc=");
    if (ss != std::string::npos) {
        unsigned int x = 0;
        if (std::sscanf(transport.c_str() + ss, "ssrc=%x", &x) == 1)
            t.ssrc = x;
    }
    media_session_id = session.substr(0, semi);
    if (semi == std::string::npos) {
        session_timeout_s = 0;
        return;
    }
    const std::size_t to = session.find("timeout=", semi);
    session_timeout_s = kDefaultTimeoutS;
    if (to != std::string::npos) {
        const std::string v = session.substr(to + 8);
        if (!v.empty() && v.size() <= 9 && v.find_first_not_of("0123456789") == std::string::npos)
            session_timeout_s = static_cast<uint32_t>(std::strtoul(v.c_str(), nullptr, 10));
    }
}

int request_context::check_setup_reply(bool first_track)
{
    if (status_code() == "401") {
        on_unauthorized();
        return 2;
    }
    if (!helper::status_is_success(status_code()))
        return 1;
    parse_setup_reply(first_track);
    return media_session_id.empty() ? 1 : 0;
}

std::string request_context::build_backchannel_request(const std::string &method, bool with_auth)
{
    header_list h;
    if (with_auth) {
        if (reply && reply->header("status_code") == "401")
            challenge = reply->header("www-authenticate");
        auth_required = true;
    }
    std::string url = method == "SETUP" ? description.backchannel_url : session_url;
    auto add_auth = [&] {
        if (!auth_required)
            return;
        make_authorization(method, url);
        if (!authorization.empty())
            h.emplace_back("Authorization", authorization);
    };
    // A DESCRIBE that answers a challenge leads with its answer; one sent
    // after an earlier request's challenge carries it last.
    const bool auth_last = method == "DESCRIBE" && !with_auth;
    if (!auth_last)
        add_auth();
    if (method == "DESCRIBE") {
        h.emplace_back("Accept", "application/sdp");
        h.emplace_back("Require", kBackchannelTag);
    } else if (method == "SETUP") {
        h.emplace_back("Transport", kTransportBackchannel);
        h.emplace_back("Require", kBackchannelTag);
    } else if (method == "PLAY") {
        // The back-channel's PLAY names no Range: its media flows to the camera.
        h.emplace_back("Session", media_session_id);
        h.emplace_back("Require", kBackchannelTag);
    } else {
        h.emplace_back("Session", media_session_id);
    }
    if (auth_last)
        add_auth();
    return format_request(method, h, url);
}

int request_context::check_backchannel_describe_reply()
{
    if (const int v = status_verdict())
        return v;
    parse_session_description(description, session_url, reply->header("content-base"), reply_body, param.host,
                              param.port, true);
    // Talk needs only the back-channel track, not a playable video track.
    return description.backchannel_url.empty() ? 1 : 0;
}

} // namespace rtsp_client
} // namespace rtsp
