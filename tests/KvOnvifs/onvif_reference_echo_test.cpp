// The echo of an endpoint reference's reference parameters: each parameter
// written out with the namespaces it was read in, checked by Qt's XML reader
// as the camera would read the request header.
#include "OnvifParsedXml.h"
#include "onvif/onvif_dom.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A reply fragment read as the client reads it; the reference parameters are
// the first element below the root.
using Parsed = onviftest::ParsedXml;

// "{namespace}local" of every element and qualified attribute of a header
// text, as a namespace-aware reader sees it inside a header that declares
// nothing itself; empty when the text is no well-formed XML.
std::vector<std::string> names(const std::string &headers)
{
    QXmlStreamReader r(QString::fromStdString("<Header>" + headers + "</Header>"));
    std::vector<std::string> out;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() == QLatin1String("Header"))
            continue;
        out.push_back(("{" + r.namespaceUri().toString() + "}" + r.name().toString()).toStdString());
        for (const QXmlStreamAttribute &a : r.attributes())
            if (!a.namespaceUri().isEmpty())
                out.push_back(("@{" + a.namespaceUri().toString() + "}" + a.name().toString() + "=" +
                               a.value().toString())
                                  .toStdString());
    }
    if (r.hasError())
        return {};
    return out;
}

const std::string kMark = "@{http://www.w3.org/2005/08/addressing}IsReferenceParameter=true";

struct EchoCase {
    const char *name;
    const char *reply;                   // a root element holding the ReferenceParameters
    std::vector<std::string> names;      // what the camera reads from the echo
};

class Echo : public ::testing::TestWithParam<EchoCase> {};

TEST_P(Echo, stands_alone_with_the_namespaces_it_was_read_in)
{
    Parsed p(GetParam().reply);
    ASSERT_TRUE(p.ok());
    char out[1024];
    ASSERT_TRUE(nvc::dom::echoedReferenceParameters(p.firstChild(), out, sizeof out));
    EXPECT_EQ(names(out), GetParam().names) << out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Echo,
    ::testing::Values(
        EchoCase{"prefix_declared_on_the_reply",
                 "<r xmlns:w='http://www.w3.org/2005/08/addressing' xmlns:v='urn:v'><w:ReferenceParameters>"
                 "<v:Id>1</v:Id><v:Name>a</v:Name></w:ReferenceParameters></r>",
                 {"{urn:v}Id", kMark, "{urn:v}Name", kMark}},
        EchoCase{"default_namespace_of_the_parameters",
                 "<r><w:ReferenceParameters xmlns:w='http://www.w3.org/2005/08/addressing' xmlns='urn:d'>"
                 "<Id>7</Id></w:ReferenceParameters></r>",
                 {"{urn:d}Id", kMark}},
        EchoCase{"children_and_attributes_keep_theirs",
                 "<r xmlns:v='urn:v' xmlns:a='urn:a'><ReferenceParameters><v:Id a:kind='x &amp; y'>"
                 "<v:Part xmlns:v='urn:other'>p</v:Part><Plain>q</Plain></v:Id></ReferenceParameters></r>",
                 {"{urn:v}Id", "@{urn:a}kind=x & y", kMark, "{urn:other}Part", "{}Plain"}},
        EchoCase{"a_default_namespace_undone_below",
                 "<r xmlns='urn:d'><ReferenceParameters><Id><Inner xmlns=''>1</Inner></Id></ReferenceParameters></r>",
                 {"{urn:d}Id", kMark, "{}Inner"}},
        // The camera's own mark is not written twice (a repeated attribute is no XML).
        EchoCase{"the_camera_marked_it_already",
                 "<r xmlns:w='http://www.w3.org/2005/08/addressing' xmlns:v='urn:v'><w:ReferenceParameters>"
                 "<v:Id w:IsReferenceParameter='true'>1</v:Id></w:ReferenceParameters></r>",
                 {"{urn:v}Id", kMark}},
        EchoCase{"none", "<r><ReferenceParameters/></r>", {}}),
    [](const ::testing::TestParamInfo<EchoCase> &i) { return std::string(i.param.name); });

TEST(Echo, keeps_text_and_markup_characters_escaped)
{
    Parsed p("<r xmlns:v='urn:v'><P><v:Id>a&lt;b&amp;c&gt;</v:Id></P></r>");
    ASSERT_TRUE(p.ok());
    char out[1024];
    ASSERT_TRUE(nvc::dom::echoedReferenceParameters(p.firstChild(), out, sizeof out));
    QXmlStreamReader r(QString::fromUtf8(out));
    r.readNextStartElement();
    EXPECT_EQ(r.readElementText().toStdString(), "a<b&c>");
    EXPECT_FALSE(r.hasError()) << out;
}

TEST(Echo, refuses_what_it_cannot_write_whole)
{
    char out[1024] = "old";
    EXPECT_TRUE(nvc::dom::echoedReferenceParameters(nullptr, out, sizeof out));
    EXPECT_STREQ(out, "");

    Parsed big("<r xmlns:v='urn:v'><P><v:Id>" + std::string(2000, 'x') + "</v:Id></P></r>");
    ASSERT_TRUE(big.ok());
    strcpy(out, "old");
    EXPECT_FALSE(nvc::dom::echoedReferenceParameters(big.firstChild(), out, sizeof out));
    EXPECT_STREQ(out, "");

    // A prefix the reply never declared (the runtime reads it leniently) has
    // no namespace to declare.
    Parsed unbound("<r><P><u:Id>1</u:Id></P></r>");
    ASSERT_TRUE(unbound.ok());
    strcpy(out, "old");
    EXPECT_FALSE(nvc::dom::echoedReferenceParameters(unbound.firstChild(), out, sizeof out));
    EXPECT_STREQ(out, "");

    std::string deep = "<r><P>";
    for (int i = 0; i <= nvc::dom::kMaxEchoDepth; ++i)
        deep += "<d>";
    for (int i = 0; i <= nvc::dom::kMaxEchoDepth; ++i)
        deep += "</d>";
    Parsed nested(deep + "</P></r>");
    ASSERT_TRUE(nested.ok());
    EXPECT_FALSE(nvc::dom::echoedReferenceParameters(nested.firstChild(), out, sizeof out));
    EXPECT_STREQ(out, "");
}

} // namespace
