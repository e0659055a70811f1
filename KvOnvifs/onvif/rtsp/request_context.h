#pragma once
// The request state of one RTSP session: request texts and CSeq numbering,
// the last reply and the checks of each reply, authentication, the session
// description and the SETUP results.
#include "header_parser.h"
#include "rtsp_types.h"
#include "session_description.h"

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rtsp {
namespace rtsp_client {

struct track_setup {
    int32_t rtp_channel = 0;
    int32_t rtcp_channel = 1;
    uint32_t ssrc = 0;
};

// Milliseconds between keep-alive requests for a SETUP time-out of t
// seconds (0: none given): a third of it in whole seconds from 33 s on, 11 s
// without one, and below 33 s half of it, at most 11 s (500 ms for a
// time-out of 1 s).
uint64_t keepalive_period_ms(uint32_t session_timeout_s);

class request_context {
public:
    using header_list = std::vector<std::pair<std::string, std::string>>;
    // Challenges answered anew within one request step (a new nonce, stale=true).
    static constexpr int kMaxChallengeAnswers = 2;
    // A 401 that calls the nonce just answered stale, with a new one, refuses
    // nothing (RFC 7616 3.3): it is answered however often the server asks,
    // beside those answers, within this time from the step's start (the
    // silence that ends a session).
    static constexpr std::chrono::seconds kStaleAnswerTime{10};

    explicit request_context(const client_types::connect_param &param);

    // The text of a request of that kind; empty for a kind without request.
    std::string build_request(method_type kind, bool with_auth);
    std::string format_request(const std::string &method, const header_list &headers, const std::string &url);
    // A request of the audio back-channel (DESCRIBE, SETUP, PLAY, GET_PARAMETER,
    // SET_PARAMETER); with_auth answers the challenge of the last reply.
    std::string build_backchannel_request(const std::string &method, bool with_auth);
    // DESCRIBE with the back-channel wanted: 0 accepted, 1 failed, 2 unauthorised.
    int check_backchannel_describe_reply();

    // Replaces the last reply; -1 unless the head is whole and well-formed.
    int parse_reply(const char *data, std::size_t length);
    bool cseq_matches() const;

    // Keep-alive methods (keepalive_method): 0 SET_PARAMETER, 1 GET_PARAMETER,
    // kNoParameterMethod neither (a media session then keeps itself with
    // OPTIONS naming it).
    static constexpr uint32_t kNoParameterMethod = 2;
    // The longest wait a 503's Retry-After may ask for.
    static constexpr uint32_t kMaxRetryAfterS = 60;

    // 0 accepted, 1 failed, 2 unauthorised (a fresh challenge to answer).
    int check_options_reply();
    // 0 playing, 1 refused, 2 unauthorised (a fresh challenge to answer).
    int check_play_reply();
    // A 301, 302, 303 or 307 reply with a Location: true and the location as written.
    bool redirect_location(std::string &location) const;
    // The seconds a 503 reply asks to wait (Retry-After), at most kMaxRetryAfterS; 0 when none.
    uint32_t retry_after_s() const;
    // The last reply names "close" in its Connection header: the server
    // closes the connection after it (RFC 2326 12.10).
    bool reply_closes_connection() const;
    // 0 accepted, 1 failed, 2 unauthorised, 3 send the same DESCRIBE again.
    int check_describe_reply();
    // 0 accepted, 1 failed, 2 unauthorised (a fresh challenge to answer).
    int check_setup_reply(bool first_track);
    void parse_setup_reply(bool first_track);
    std::string status_code() const;

    // Track URLs read from a Content-Base without its trailing '/': the
    // container reading most servers take (the base's last segment kept) or
    // RFC 3986's (replaced). A strict server answers 404 to the other one.
    // True when the two readings differ.
    bool url_forms_differ() const;
    // Switches the track and aggregate URLs to the other reading, once per
    // session; false when there is none or it was switched already.
    bool use_other_url_form();
    // True while the RFC 3986 reading is in use.
    bool rfc_url_form() const { return m_rfc_urls; }
    // Before DESCRIBE: the reading the server took last time, used from the first SETUP.
    void prefer_rfc_urls(bool rfc) { m_prefer_rfc_urls = rfc; }

    // True when the last 401 asks for another answer: a new nonce or
    // stale=true, at most kMaxChallengeAnswers times per step, and a stale
    // nonce within kStaleAnswerTime.
    bool challenge_renewed() const { return m_challenge_renewed; }
    // The last 401 called a nonce stale and went unanswered only because the
    // step's time was up: no refusal of the credentials.
    bool stale_to_the_end() const { return m_stale_to_the_end; }
    // The last 401 called the nonce just answered stale, with a new one.
    bool challenge_stale() const { return m_challenge_stale; }
    void begin_step()
    {
        m_answers_in_step = 0;
        m_step_began = std::chrono::steady_clock::now();
    }
    // A 401 to a request sent while streaming: takes its challenge; true when
    // the request is to be sent again with the new answer.
    bool take_challenge(const std::string &www_authenticate);

    client_types::connect_param param;
    std::string session_url;
    session_description description;
    boost::shared_ptr<helper::header_parser> reply;
    std::string reply_body;
    uint32_t cseq = 0;
    std::string media_session_id;
    // A session an earlier connection left on the server (closed under it
    // before its TEARDOWN could go): a TEARDOWN names it before SETUP.
    std::string stale_session_id;
    uint32_t session_timeout_s = 0;
    track_setup video_track;
    track_setup audio_track{2, 3, 0};
    uint32_t keepalive_method = 0;
    bool auth_required = false;
    std::string challenge;
    std::string authorization;
    std::string material_key;

private:
    void on_unauthorized();
    void on_unauthorized(const std::string &www_authenticate);
    // 0 a success status, 1 failed, 2 unauthorised (401).
    int status_verdict();
    void make_authorization(const std::string &method, const std::string &uri);
    void add_play_range(header_list &h) const;
public:
    // The parameters ask for a recording with a well-formed clock range, and
    // the server has not refused the replay feature.
    bool replaying() const;
    // A 551 to a replay request: true (once) when it is to be sent again
    // without the replay feature, which the server does not support.
    bool drop_refused_replay();
private:
    void swap_url_forms();
    bool m_rfc_urls = false;
    bool m_prefer_rfc_urls = false;
    bool m_url_form_switched = false;
    bool m_challenge_renewed = false;
    bool m_answered = false;
    int m_answers_in_step = 0;
    std::chrono::steady_clock::time_point m_step_began = std::chrono::steady_clock::now();
    bool m_stale_to_the_end = false;
    bool m_challenge_stale = false;
    bool m_replay_refused = false;
    std::string m_answered_nonce;
};

} // namespace rtsp_client
} // namespace rtsp
