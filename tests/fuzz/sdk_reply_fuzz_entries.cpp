// The network SDK's readers of device replies: HTTP responses with their
// Digest challenges, and the record search replies of the HTTP API.
#include "http_auth.h"
#include "http_client_handle.h"
#include "conn_http.h"
#include "kv_fuzz_check.h"
#include "kv_http_client.h"
#include "kv_json.h"
#include "parser_fuzz_entries.h"
#include "record_search.h"
#include "search_device.h"

#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include <string>
#include <vector>

namespace {

namespace http = boost::beast::http;

const char kUser[] = "admin";
const char kPassword[] = "secret";
const char kUri[] = "/API/Web/Login";

// A fixed client nonce keeps every run of an input alike.
void fixCnonce()
{
    // The static's initialiser runs once per process, so later calls leave the source as it is.
    static const bool done = [] {
        kvnet::set_cnonce_source([] { return std::string("0a4f113b-4bc5-4a8f-9a2e-55c9a3b7d1e0"); });
        return true;
    }();
    (void)done;
}

// The answer goes out as one header line; a Digest answer, read back as a
// challenge is read, carries the values it answers unchanged.
void answerChallenge(const std::string &challenge, const char *method)
{
    // Must come before make_authorization, or the answer could differ between runs of the same
    // input.
    fixCnonce();
    std::string answer;
    if (!kvnet::make_authorization(kUser, kPassword, challenge, method, kUri, answer))
        return;
    // Rules out CR and LF, with which a value copied from the challenge could start a header of
    // its own. The cast lets bytes from 0x80 up pass where char is signed; there they would
    // compare as negative.
    for (const char c : answer)
        kvfuzz::require(c == '\t' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f),
                        "the answer is one header line");
    // Answers of another scheme are checked no further than the line rule.
    if (answer.rfind("Digest ", 0) != 0)
        return;
    hl::crypto::auth_params offered;
    // Skips the six letters of the scheme name, so the parameters start at the space after it. The
    // answer is cut at 7 because its prefix was matched with the space.
    const std::size_t at = challenge.find("Digest");
    kvfuzz::require(at != std::string::npos && hl::crypto::parse_auth_params(challenge.substr(at + 6), offered),
                    "only a challenge that parses is answered");
    hl::crypto::auth_params sent;
    kvfuzz::require(hl::crypto::parse_auth_params(answer.substr(7), sent), "the answer reads back");
    for (const char *name : {"realm", "nonce", "opaque"})
        if (offered.count(name))
            kvfuzz::require(sent[name] == offered[name], "realm, nonce and opaque come back unchanged");
    kvfuzz::require(sent["uri"] == kUri, "the answer names the request's target");
    kvfuzz::require(sent.count("response") == 1 && sent.count("nc") == 1 && sent.count("cnonce") == 1,
                    "the answer holds its own fields once");
}

// Feeds the response in two reads, as the client's socket may deliver it;
// false when the client would report a read error.
bool parseResponse(http::response_parser<http::string_body> &parser, const char *bytes, std::size_t size,
                   std::size_t cut)
{
    // The limits are the client's own and have to be set before the first put. Eager parsing lets
    // one put go on from the header into the body.
    parser.header_limit(kv::http_header_limit);
    parser.body_limit(kv::http_body_limit);
    parser.eager(true);
    // Requires cut <= size, since size - cut below is unsigned.
    std::string pending(bytes, cut);
    bool allIn = cut == size;
    // The bound guarantees an end; running out of rounds counts as a read error.
    for (int round = 0; round < 4096; ++round) {
        boost::system::error_code ec;
        const std::size_t used = parser.put(boost::asio::buffer(pending), ec);
        // Bytes the parser did not use stay at the front, because it expects them again together
        // with the later ones.
        pending.erase(0, used);
        if (!ec && parser.is_done())
            return true;
        if (ec && ec != http::error::need_more)
            return false;
        // After progress without an error the remainder is offered again before new bytes are
        // added.
        if (!ec && used)
            continue;
        if (!allIn) {
            pending.append(bytes + cut, size - cut);
            allIn = true;
            continue;
        }
        // The end of input completes a body that has neither a length nor chunks, while one
        // shorter than its Content-Length is an error here.
        parser.put_eof(ec);
        return !ec && parser.is_done();
    }
    return false;
}

void useResponse(const http::response<http::string_body> &res)
{
    const int status = static_cast<int>(res.result_int());
    const std::string challenge = kvnet::preferred_challenge(res, http::field::www_authenticate);
    // The method goes into the Digest hash, so the same challenge is answered for both.
    if (status == 401) {
        answerChallenge(challenge, "POST");
        answerChallenge(challenge, "GET");
    }
    // Beast gives an empty string for a missing field, so the report is also built without cookie
    // or token.
    const std::string cookie(res[http::field::set_cookie]);
    const std::string token(res["X-csrftoken"]);
    Json::Value report;
    kvfuzz::require(kvnet::parse_json(kvnet::http_client_report(0, "", status, res.body(), token, cookie), report) &&
                        report.isObject() && report["http_code"].asInt() == status,
                    "the report is a JSON object with the status");
    kvnet::follow_event_check_body(res.body(), std::string());
    kvnet::follow_event_check_body(res.body(), R"({"ext_data":{"subscribe_type":[]}})");
    (void)res.keep_alive();
}

} // namespace

int kvfuzz_digest_challenge(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string challenge(reinterpret_cast<const char *>(data + 1), size - 1);
    // Bit 1 picks the method; bit 0 has no effect here.
    answerChallenge(challenge, (data[0] & 2) ? "POST" : "GET");
    return 0;
}

int kvfuzz_http_response(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t total = size - 1;
    // With total 100, a byte of 128 cuts at 50 and 255 at 99. The cut stays below total unless
    // total is 0, which keeps parseResponse's precondition.
    const std::size_t cut = total * data[0] / 256;
    http::response_parser<http::string_body> parser;
    if (parseResponse(parser, reinterpret_cast<const char *>(data + 1), total, cut))
        useResponse(parser.get());
    return 0;
}

int kvfuzz_record_search(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int status = (data[0] & 1) ? 400 : 200;
    // Gives forms 1 to 5. Byte 9 has bit 0 set, so the status is 400, and 9 >> 1 = 4 gives form 5.
    const int form = 1 + (data[0] >> 1) % 5;
    const std::string body(reinterpret_cast<const char *>(data + 1), size - 1);
    std::vector<KvNetRecordMonthDay> days;
    kvnet::parse_month_reply(status, body, 2024, 2, days);
    for (const KvNetRecordMonthDay &d : days)
        kvfuzz::require(d.size == sizeof d && d.year == 2024 && d.month == 2 && d.reserved[0] == 0 &&
                            d.reserved[1] == 0 && d.reserved[2] == 0,
                        "each day record is the client's: its size, the query's month, zeros");
    std::vector<std::uint8_t> records;
    std::size_t recordSize = 0;
    std::vector<std::string> texts;
    kvnet::parse_day_reply(status, body, form, records, recordSize, texts);
    // recordSize starts at 0, so the parser has to set it even for a refused reply; testing it
    // first also keeps the modulo from dividing by zero.
    kvfuzz::require(recordSize != 0 && records.size() % recordSize == 0, "whole records of the form's size");
    kvfuzz::require(texts.size() == (form == 5 ? records.size() / recordSize : 0), "one text per record of form 5");
    return 0;
}

// Takes the datagram as it is, without a settings byte. An empty one must still give a JSON
// object.
int kvfuzz_tool_answer(const std::uint8_t *data, std::size_t size)
{
    if (size > kvnet::lan_receive_buffer)
        return 0; // the tool's client drops a longer datagram
    const std::string report = kvnet::tool_report(data, std::int32_t(size));
    Json::Value v;
    kvfuzz::require(kvnet::parse_json(report, v) && v.isObject(), "the tool's report is a JSON object");
    // Four numbers of three digits and three dots make 15 characters.
    kvfuzz::require(v["ip"].isString() && v["ip"].asString().size() <= 15, "the address is a dotted quad");
    // A byte that is no UTF-8 reads back as one replacement character (three
    // bytes), so a text is at most three times the answer's size.
    for (const char *key : {"mac addr", "device type", "device version"})
        kvfuzz::require(!v.isMember(key) || v[key].asString().size() <= 3 * kvnet::tool_answer_size,
                        "texts stay within the answer");
    return 0;
}
