// The WS-Addressing header made for a context's next request: what it
// carries, what it drops, and the lengths it keeps.
#include "onvif/onvif_client.h"

#include "soapH.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char kAnonymous[] = "http://www.w3.org/2005/08/addressing/anonymous";
const char kAction[] = "http://www.onvif.org/ver10/events/wsdl/PullPointSubscription/PullMessagesRequest";

// Owns one gSOAP context for the length of a scope, so a failed ASSERT that leaves the test early
// still releases it.
struct Context {
    soap *s = soap_new();
    ~Context()
    {
        // The order matters: soap_destroy and soap_end release what the context manages, the
        // header included, and need it alive; soap_free then ends the context itself.
        soap_destroy(s);
        soap_end(s);
        soap_free(s);
    }
};

// Turns a null member into a printable marker, since building a std::string from null is
// undefined. An element that is present but empty gives "" and so still differs from an absent
// one.
std::string text(const char *p) { return p ? p : "<none>"; }

TEST(SoapHeader, carries_message_id_action_to_and_the_anonymous_reply_address)
{
    const struct {
        const char *to;
        const char *want; // "<none>": no To element
    } rows[] = {
        {"http://10.0.0.5/onvif/subscription?id=3", "http://10.0.0.5/onvif/subscription?id=3"},
        {"https://10.0.0.5:443/onvif/events", "https://10.0.0.5:443/onvif/events"},
        {"urn:uuid:2419d68a-2dd2-21b2-a205-001a2b3c4d5e", "<none>"},
        {"", "<none>"},
        {nullptr, "<none>"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(text(r.to));
        // A new context for each row, so a To left by an earlier row cannot pass for this one's.
        Context c;
        ASSERT_EQ(create_soap_header(c.s, r.to, kAction, "urn:uuid:1"), 0);
        ASSERT_NE(c.s->header, nullptr);
        EXPECT_EQ(text(c.s->header->wsa__MessageID), "urn:uuid:1");
        EXPECT_EQ(text(c.s->header->wsa__Action), kAction);
        EXPECT_EQ(text(c.s->header->wsa__To), r.want);
        ASSERT_NE(c.s->header->wsa__ReplyTo, nullptr);
        EXPECT_EQ(text(c.s->header->wsa__ReplyTo->Address), kAnonymous);
    }
}

TEST(SoapHeader, is_made_afresh_and_keeps_its_lengths)
{
    Context c;
    // Puts a Security element into the header first; without it the null check after the next call
    // would prove nothing.
    ASSERT_EQ(soap_wsse_add_UsernameTokenDigest(c.s, nullptr, "admin", "secret", nullptr, true), 0);
    ASSERT_NE(c.s->header->wsse__Security, nullptr);
    const std::string longId(150, 'i');
    // 7 + 1100 = 1107 characters, of which the first 1023 are expected back; of the 150 in the
    // identifier, the first 99.
    const std::string longAction = "http://" + std::string(1100, 'a');
    ASSERT_EQ(create_soap_header(c.s, longAction.c_str(), longAction.c_str(), longId.c_str()), 0);
    // The WS-Security element added before is gone: it is added again after.
    EXPECT_EQ(c.s->header->wsse__Security, nullptr);
    EXPECT_EQ(std::string(c.s->header->wsa__MessageID), longId.substr(0, 99));
    EXPECT_EQ(std::string(c.s->header->wsa__Action), longAction.substr(0, 1023));
    EXPECT_EQ(std::string(c.s->header->wsa__To), longAction.substr(0, 1023));
    // Without a message identifier or an action the header carries neither.
    ASSERT_EQ(create_soap_header(c.s, nullptr, nullptr, nullptr), 0);
    // The context still held the long values of the call before, so null here shows that they are
    // not carried over.
    EXPECT_EQ(c.s->header->wsa__MessageID, nullptr);
    EXPECT_EQ(c.s->header->wsa__Action, nullptr);
    EXPECT_NE(c.s->header->wsa__ReplyTo, nullptr);
    EXPECT_EQ(create_soap_header(nullptr, "http://x", kAction, "urn:uuid:1"), -1);
}

} // namespace
