// OSD items (Media) and privacy masks (Media2) against the simulated camera,
// whose items and masks carry vendor elements and attributes that a set
// sends back unchanged where the schema takes them.
#include "OnvifSim.h"

#include "onvif/onvif_client.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

namespace {

// Names in the form SimCamera::configChildren returns them, "{namespace}local". A child in the
// wrong namespace therefore fails a comparison even when its local name is right. The first is the
// schema shared by the OSD members and the mask points, the second that of the mask's own members,
// the third that of the simulated camera's vendor elements.
const QString kOsdTt = QStringLiteral("{http://www.onvif.org/ver10/schema}");
const QString kOsdTr2 = QStringLiteral("{http://www.onvif.org/ver20/media/wsdl}");
const QString kOsdVendor = QStringLiteral("{urn:vendor:enc}");

// Switches on the service the mask calls need; without it the last test here gets -1 from
// NVC_Cre_Mask and NVC_Get_Masks. The argument is taken by value, so a braced list can be passed
// and a caller's object stays as it was.
QJsonObject withMedia2(QJsonObject cfg = {})
{
    cfg.insert(QStringLiteral("media2"), true);
    return cfg;
}

// A key missing at any level gives an empty string, not an error. A check that some element is
// absent from this text means something only once the request is known to have been sent.
QString configXml(const QJsonObject &request)
{
    return request.value(QStringLiteral("config")).toObject().value(QStringLiteral("xml")).toString();
}

// Attributes are recorded by element path, with one array entry for each element at that path;
// this reads the first. A missing path, an empty array and a missing attribute all give an empty
// string, which is how a test can ask for an absent attribute.
QString attrAt(const QJsonObject &request, const char *path, const char *name)
{
    return request.value(QStringLiteral("attrs"))
        .toObject()
        .value(QLatin1String(path))
        .toArray()
        .at(0)
        .toObject()
        .value(QLatin1String(name))
        .toString();
}

// Guards the append: the caller's records must survive the call, and the camera's items must
// follow them in the order the camera sent them.
TEST(Osd, list_appends_the_items_of_the_profile_after_what_the_list_held)
{
    SimCamera cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.d.dev, nullptr);
    // One record is in the list beforehand, marked by a font size that the camera's items do not
    // have. With the camera's two items the list must reach three; a call that cleared it would
    // leave two.
    std::list<KvNet_OSD_s> list(1);
    list.front().fontSize = 77;
    // The last argument is the stream index. It selects the video source configuration named in
    // the request, so 0 becomes the token VSC_0 checked at the end.
    ASSERT_EQ(NVC_Get_OSDs(cam.d.dev, &list, 0), 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front().fontSize, 77);
    const KvNet_OSD_s &date = *std::next(list.begin());
    EXPECT_STREQ(date.token, "OSD_1");
    EXPECT_EQ(date.osdType, 0u);
    EXPECT_STREQ(date.positionType, "UpperLeft");
    EXPECT_STREQ(date.textType, "DateAndTime");
    EXPECT_STREQ(date.dateFormat, "MM/dd/yyyy");
    EXPECT_STREQ(date.timeFormat, "HH:mm:ss");
    EXPECT_EQ(date.fontSize, 32);
    EXPECT_FLOAT_EQ(date.fontColorX, 0.5f);
    EXPECT_FLOAT_EQ(date.fontColorY, 0.25f);
    EXPECT_FLOAT_EQ(date.fontColorZ, 1.0f);
    EXPECT_EQ(date.fontTransparent, 2);
    const KvNet_OSD_s &text = list.back();
    EXPECT_STREQ(text.token, "OSD_2");
    EXPECT_STREQ(text.positionType, "Custom");
    EXPECT_FLOAT_EQ(text.positionX, -0.5f);
    EXPECT_FLOAT_EQ(text.positionY, 0.75f);
    EXPECT_STREQ(text.plainText, "Gate 1");
    // OSD_2 has no font size, which a fresh record shows as 0. The same 0 given to a set sends no
    // FontSize element, so reading an item and writing it back does not invent a size.
    EXPECT_EQ(text.fontSize, 0);
    EXPECT_EQ(OnvifSim::value(cam.last("GetOSDs"), QStringLiteral("ConfigurationToken")), QStringLiteral("VSC_0"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

// The simulated camera's own two items and 18 extra make twenty. The list stops at kNvcOsdListMax
// and the call still returns 0, so a caller is not told that items were left out.
TEST(Osd, a_camera_with_twenty_items_gives_sixteen)
{
    SimCamera cam(QJsonObject{{"osd_extra", 18}});
    ASSERT_NE(cam.d.dev, nullptr);
    std::list<KvNet_OSD_s> list;
    ASSERT_EQ(NVC_Get_OSDs(cam.d.dev, &list, 0), 0);
    EXPECT_EQ(list.size(), size_t(kNvcOsdListMax));
}

// A token of 64 characters (the most ONVIF allows) is kept whole; an item
// whose token is longer is left out, since no request could name it. Texts
// that go back to the camera and do not fit their fields stay empty (a set
// then keeps the camera's), never cut into another value.
TEST(Osd, texts_longer_than_their_fields_are_not_cut)
{
    // An item is written as the attributes of its root, a '|', then its child elements. The three
    // places take the token, the position type and the plain text, in that order.
    const QString item = QStringLiteral("token=\"%1\"|<tt:Type>Text</tt:Type><tt:Position><tt:Type>%2</tt:Type>"
                                        "</tt:Position><tt:TextString><tt:Type>Plain</tt:Type>"
                                        "<tt:PlainText>%3</tt:PlainText></tt:TextString>");
    const QString token64(64, QLatin1Char('t'));
    // The first item has a token of 80 characters, too long to keep. The second has the longest
    // allowed token but a position type of 40 and a text of 1100 characters, both too long. The
    // third has 15 and 1023 characters, the most that fit with the closing zero byte.
    SimCamera cam(QJsonObject{
        {"osds", QJsonArray{item.arg(QString(80, QLatin1Char('u')), QStringLiteral("UpperLeft"), QStringLiteral("a")),
                            item.arg(token64, QString(40, QLatin1Char('p')), QString(1100, QLatin1Char('x'))),
                            item.arg(QStringLiteral("OSD_9"), QString(15, QLatin1Char('p')), QString(1023, 'y'))}}});
    ASSERT_NE(cam.d.dev, nullptr);
    std::list<KvNet_OSD_s> list;
    ASSERT_EQ(NVC_Get_OSDs(cam.d.dev, &list, 0), 0);
    // Only the item with the 80-character token is gone. The overlong texts of the second do not
    // cost it its place in the list.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(std::string(list.front().token), token64.toStdString());
    EXPECT_STREQ(list.front().positionType, "");
    EXPECT_STREQ(list.front().plainText, "");
    // Dropping an overlong text concerns that field alone; the other fields of the same item are
    // still read.
    EXPECT_STREQ(list.front().textType, "Plain");
    // The texts that just fit are whole.
    EXPECT_EQ(std::string(list.back().positionType), std::string(15, 'p'));
    EXPECT_EQ(std::string(list.back().plainText), std::string(1023, 'y'));

    // The 64-character token goes back whole in a set.
    KvNet_OSD_s set = list.front();
    set.streamIndex = 0;
    // A set first fetches the camera's item by token with GetOSD and then sends SetOSD. The token
    // has to be whole in both requests, or the set would read or change another item.
    ASSERT_EQ(NVC_Set_OSD(cam.d.dev, &set, 1), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("GetOSD"), QStringLiteral("OSDToken")), token64);
    EXPECT_EQ(attrAt(cam.last("SetOSD"), "OSD", "token"), token64);
    // A record whose token does not end within its field sends nothing.
    KvNet_OSD_s unended = set;
    // Every byte of the field is filled, so no zero byte ends the token. The calls have to notice
    // this within the field's size, since reading on to the next zero byte would run into the
    // fields behind it.
    memset(unended.token, 't', sizeof(unended.token));
    // One SetOSD has already gone out above, so the count is compared before and after instead of
    // asking for an empty log. No delete was sent before, so its log can simply be empty.
    const int sets = cam.sim.requests(QStringLiteral("SetOSD")).size();
    EXPECT_EQ(NVC_Set_OSD(cam.d.dev, &unended, 1), -1);
    EXPECT_EQ(NVC_Del_OSD(cam.d.dev, &unended, 0), -1);
    EXPECT_EQ(cam.sim.requests(QStringLiteral("SetOSD")).size(), sets);
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("DeleteOSD")).isEmpty());
}

// Valid stream indexes run from 0 to profileCount - 1, so profileCount itself is the first bad one
// and the value where an off-by-one check would slip. Null records are refused with the same -1.
TEST(Osd, a_stream_index_out_of_range_sends_nothing)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    std::list<KvNet_OSD_s> list;
    EXPECT_EQ(NVC_Get_OSDs(cam.d.dev, &list, uint32_t(cam.d.dev->profileCount)), -1);
    KvNet_OSD_s osd{};
    osd.streamIndex = uint32_t(cam.d.dev->profileCount);
    EXPECT_EQ(NVC_Set_OSD(cam.d.dev, &osd, 1), -1);
    EXPECT_EQ(NVC_Cre_OSD(cam.d.dev, &osd, 1), -1);
    EXPECT_EQ(NVC_Del_OSD(cam.d.dev, &osd, 0), -1);
    KvNet_OSDOpt_s opt{};
    opt.streamIndex = 99;
    EXPECT_EQ(NVC_Get_OSDOptions(cam.d.dev, &opt), -1);
    EXPECT_EQ(NVC_Get_OSDOptions(cam.d.dev, nullptr), -1);
    EXPECT_EQ(NVC_Get_OSD(cam.d.dev, nullptr), -1);
    // A return of -1 would also fit a request that went out and failed; the empty logs show that
    // the arguments were refused before sending. The GetOSD log speaks for the set as well,
    // because a set reads the item before it writes.
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("GetOSDs")).isEmpty());
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("GetOSD")).isEmpty());
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("GetOSDOptions")).isEmpty());
}

// The record is both input and output: its token names the item to fetch, and the reply is merged
// into the record. A field the item does not carry keeps the caller's value instead of being reset
// to zero.
TEST(Osd, one_item_fills_the_record_in_place_and_keeps_its_token)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_OSD_s osd{};
    strcpy(osd.token, "OSD_2");
    osd.fontSize = 20; // the item has no font size: kept
    ASSERT_EQ(NVC_Get_OSD(cam.d.dev, &osd), 0);
    EXPECT_STREQ(osd.token, "OSD_2");
    EXPECT_STREQ(osd.plainText, "Gate 1");
    EXPECT_STREQ(osd.textType, "Plain");
    EXPECT_FLOAT_EQ(osd.positionX, -0.5f);
    EXPECT_EQ(osd.fontSize, 20);
    EXPECT_EQ(OnvifSim::value(cam.last("GetOSD"), QStringLiteral("OSDToken")), QStringLiteral("OSD_2"));
}

// The number is the flag passed to NVC_Set_OSD, and the bool says whether the set should carry the
// date and time formats in place of the plain text.
struct SetCase {
    const char *name;
    int plainText;
    bool formats;
};

class OsdSet : public ::testing::TestWithParam<SetCase> {};

// The camera's item goes back with the record's fields: the flag decides
// between PlainText and the formats; Image, extensions and the vendor
// elements inside them come back unchanged and in order. The vendor element
// the camera writes directly under the item stays out: the item's type takes
// none there, and a camera that keeps to the schema would refuse the whole
// set for it.
TEST_P(OsdSet, sends_the_cameras_item_with_the_record_fields)
{
    SimCamera cam(QJsonObject{{"auth", "digest"}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_OSD_s osd{};
    strcpy(osd.token, "OSD_1");
    ASSERT_EQ(NVC_Get_OSD(cam.d.dev, &osd), 0);
    // The record gets both a plain text and a date format, so the flag alone decides which of them
    // is sent. The time format is left as read, and must go back as HH:mm:ss when the formats are
    // sent.
    strcpy(osd.plainText, "Lobby");
    strcpy(osd.dateFormat, "yyyy-MM-dd");
    osd.fontSize = 0; // no font size
    // The camera's item has a font colour, so zeros do not remove it: the set still sends a Color
    // element, with X as 0.
    osd.fontColorX = osd.fontColorY = osd.fontColorZ = 0;
    // Unlike the colour's components, a zero transparency is left out: the Transparent attribute
    // must be absent from the set although the camera's item had 2.
    osd.fontTransparent = 0;
    strcpy(osd.positionType, "Custom");
    osd.positionX = 0.25f;
    osd.positionY = -0.5f;
    ASSERT_EQ(NVC_Set_OSD(cam.d.dev, &osd, GetParam().plainText), 0);
    const QJsonObject set = cam.last("SetOSD");
    // Looking up keys in an empty object gives empty strings and false, so the absence checks
    // below would pass without any request. The test stops here in that case.
    ASSERT_FALSE(set.isEmpty());
    EXPECT_TRUE(set.value(QStringLiteral("auth_ok")).toBool());
    // Comparing the whole list checks the order and the namespaces too, and that nothing else was
    // sent. The order matters because the schema defines these members as a sequence.
    EXPECT_EQ(SimCamera::configChildren(set),
              (QStringList{kOsdTt + "VideoSourceConfigurationToken", kOsdTt + "Type", kOsdTt + "Position",
                           kOsdTt + "TextString", kOsdTt + "Extension"}));
    auto v = [&](const char *path) { return OnvifSim::value(set, QLatin1String(path)); };
    const QJsonObject values = set.value(QStringLiteral("values")).toObject();
    // The presence of the keys is compared, not their texts, because an element that is sent but
    // empty must count as sent. The three checks together show that plain text and formats exclude
    // each other.
    EXPECT_EQ(values.contains(QStringLiteral("OSD/TextString/PlainText")), !GetParam().formats);
    EXPECT_EQ(values.contains(QStringLiteral("OSD/TextString/DateFormat")), GetParam().formats);
    EXPECT_EQ(values.contains(QStringLiteral("OSD/TextString/TimeFormat")), GetParam().formats);
    if (GetParam().formats) {
        EXPECT_EQ(v("OSD/TextString/DateFormat"), QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(v("OSD/TextString/TimeFormat"), QStringLiteral("HH:mm:ss"));
    } else {
        EXPECT_EQ(v("OSD/TextString/PlainText"), QStringLiteral("Lobby"));
    }
    EXPECT_FALSE(values.contains(QStringLiteral("OSD/TextString/FontSize")));
    EXPECT_EQ(v("OSD/VideoSourceConfigurationToken"), QStringLiteral("VSC_0"));
    EXPECT_EQ(v("OSD/Position/Type"), QStringLiteral("Custom"));
    // The record's coordinates are 0.25 and -0.5, which a float holds exactly, so the attribute
    // can be compared as text without rounding.
    EXPECT_EQ(attrAt(set, "OSD/Position/Pos", "x"), QStringLiteral("0.25"));
    EXPECT_EQ(attrAt(set, "OSD/TextString/FontColor/Color", "X"), QStringLiteral("0"));
    EXPECT_EQ(attrAt(set, "OSD/TextString/FontColor/Color", "Colorspace"),
              QStringLiteral("http://www.onvif.org/ver10/colorspace/YCbCr"));
    EXPECT_TRUE(attrAt(set, "OSD/TextString/FontColor", "Transparent").isEmpty());
    // The test never touches this attribute in the record; it has to survive the read and the
    // write back.
    EXPECT_EQ(attrAt(set, "OSD/TextString", "IsPersistentText"), QStringLiteral("true"));
    EXPECT_EQ(v("OSD/TextString/Extension/Outline"), QStringLiteral("1"));
    EXPECT_EQ(v("OSD/Extension/Blink"), QStringLiteral("0"));
    EXPECT_EQ(set.value(QStringLiteral("config")).toObject().value(QStringLiteral("attrs")).toObject().value(
                  QStringLiteral("token")),
              QStringLiteral("OSD_1"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

// Only the flag 1 gives the plain text. The rows with 0 and 2 both expect the formats, so the flag
// is not a plain true or false.
INSTANTIATE_TEST_SUITE_P(Flags, OsdSet,
                         ::testing::Values(SetCase{"plain_text", 1, false}, SetCase{"date_and_time", 0, true},
                                           SetCase{"other_flag", 2, true}),
                         [](const ::testing::TestParamInfo<SetCase> &i) { return std::string(i.param.name); });

// The first four members set up the camera, the item and the record; the last two say which colour
// elements the set has to contain.
struct ColourCase {
    const char *name;
    const char *token;  // OSD_1 has a font and a background colour, OSD_2 neither
    bool background;    // the camera's OSD offers a background colour
    bool newBackground; // the record is given a background colour before the set
    bool font, back;    // the colours the set sends
};

class OsdColours : public ::testing::TestWithParam<ColourCase> {};

// A set sends the colours the camera's item had and those the record was
// given, no other: an item without a background colour on a camera whose OSD
// has none gets none (a strict camera refuses one).
TEST_P(OsdColours, a_set_sends_only_the_colours_read_or_given)
{
    const ColourCase &c = GetParam();
    // The strict camera turns an unwanted colour into a failed set, so the rule is tested by the
    // camera's answer as well as by the text of the request. Only the offer of a background colour
    // varies between the rows.
    SimCamera cam(QJsonObject{
        {"strict", true},
        {"osd_options", QJsonObject{{"positions", 4}, {"text_types", true}, {"font_range", true},
                                    {"background_range", true}, {"background", c.background}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_OSD_s osd{};
    strcpy(osd.token, c.token);
    // The record is filled from the camera before it is changed, so any colour in it is either one
    // the item had or one the test gives below.
    ASSERT_EQ(NVC_Get_OSD(cam.d.dev, &osd), 0);
    strcpy(osd.plainText, "Lobby");
    // These numbers differ from the zeros of an item without a background colour, which is what
    // tells the set that a colour was given. The first and the last come back as the texts 16 and
    // 10.
    if (c.newBackground) {
        osd.backgroundColorX = 16;
        osd.backgroundColorY = 128;
        osd.backgroundColorZ = 128;
        osd.backgroundTransparent = 10;
    }
    // A refused set does not end the test here, so the checks below still run and print the XML
    // that was refused.
    EXPECT_EQ(NVC_Set_OSD(cam.d.dev, &osd, 1), 0);
    const QJsonObject set = cam.last("SetOSD");
    ASSERT_FALSE(set.isEmpty());
    const QString xml = configXml(set);
    // A plain search of the text is enough, since neither element name is contained in the other:
    // BackgroundColor does not count as FontColor.
    EXPECT_EQ(xml.contains(QStringLiteral("FontColor")), c.font) << xml.toStdString();
    EXPECT_EQ(xml.contains(QStringLiteral("BackgroundColor")), c.back) << xml.toStdString();
    if (c.newBackground) {
        EXPECT_EQ(attrAt(set, "OSD/TextString/BackgroundColor/Color", "X"), QStringLiteral("16"));
        EXPECT_EQ(attrAt(set, "OSD/TextString/BackgroundColor", "Transparent"), QStringLiteral("10"));
    }
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

// The third row shows that the two colours are judged apart: OSD_2 is given a background, so the
// set has a BackgroundColor and still no FontColor. The second row shows that an offer from the
// camera alone adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Items, OsdColours,
    ::testing::Values(ColourCase{"an_item_without_colours_on_a_camera_without_background", "OSD_2", false, false,
                                 false, false},
                      ColourCase{"an_item_without_colours", "OSD_2", true, false, false, false},
                      ColourCase{"an_item_given_a_background", "OSD_2", true, true, false, true},
                      ColourCase{"an_item_with_both_colours", "OSD_1", true, false, true, true}),
    [](const ::testing::TestParamInfo<ColourCase> &i) { return std::string(i.param.name); });

// A camera that writes a vendor element (and vendor and unqualified
// attributes) under every member of its item: the set carries them only
// where the schema's types take them (the item's, the position's, the text's
// and the image's extensions; attributes where a type takes any, which the
// position vector does not), and a camera that keeps to the schema takes it.
// Each vendor element and attribute has a name of its own.
TEST(Osd, vendor_elements_under_every_member_are_sent_only_where_the_schema_takes_them)
{
    // The markers can be read by their first letter: e for an element, a for a vendor attribute
    // and u for an attribute without a namespace, followed by the place it was put. A failed
    // comparison thus names the member that lost or kept too much.
    const QString item = QStringLiteral(
        "token=\"OSD_1\" v:aRoot=\"1\" uRoot=\"1\"|"
        "<tt:VideoSourceConfigurationToken v:aToken=\"1\" uToken=\"1\">VSC_0</tt:VideoSourceConfigurationToken>"
        "<v:eTop>1</v:eTop><tt:Type>Text</tt:Type>"
        "<tt:Position v:aPosition=\"1\"><tt:Type>Custom</tt:Type><v:ePosition>1</v:ePosition>"
        "<tt:Pos x=\"0\" y=\"0\" v:aPos=\"1\" uPos=\"1\"/><tt:Extension><v:ePositionExt>1</v:ePositionExt>"
        "</tt:Extension></tt:Position>"
        "<tt:TextString IsPersistentText=\"true\" uText=\"1\"><tt:Type>Plain</tt:Type><v:eText>1</v:eText>"
        "<tt:FontSize>20</tt:FontSize><tt:FontColor Transparent=\"1\" v:aFontColor=\"1\">"
        "<tt:Color X=\"1\" Y=\"2\" Z=\"3\" uColor=\"1\"/><v:eFontColor>1</v:eFontColor></tt:FontColor>"
        "<tt:BackgroundColor><tt:Color X=\"0\" Y=\"0\" Z=\"0\"/><v:eBackground>1</v:eBackground></tt:BackgroundColor>"
        "<tt:PlainText>Gate</tt:PlainText><tt:Extension><v:eTextExt>1</v:eTextExt></tt:Extension></tt:TextString>"
        "<tt:Image><tt:ImgPath>/logo.png</tt:ImgPath><v:eImage>1</v:eImage><tt:Extension><v:eImageExt>1</v:eImageExt>"
        "</tt:Extension></tt:Image><tt:Extension><v:eExt>1</v:eExt></tt:Extension><v:eLast>1</v:eLast>");
    SimCamera cam(QJsonObject{{"osds", QJsonArray{item}}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_OSD_s osd{};
    strcpy(osd.token, "OSD_1");
    ASSERT_EQ(NVC_Get_OSD(cam.d.dev, &osd), 0);
    strcpy(osd.plainText, "Lobby");
    ASSERT_EQ(NVC_Set_OSD(cam.d.dev, &osd, 1), 0) << cam.sim.errorText();
    const QJsonObject set = cam.last("SetOSD");
    ASSERT_FALSE(set.isEmpty());
    // Of the eleven elements planted, the four inside a tt:Extension are left. Those directly
    // under the item, the position, the text, the two colours and the image are dropped, and so is
    // eLast, though it stands behind the item's own extension.
    EXPECT_EQ(SimCamera::markedElements(set, {"eTop", "ePosition", "ePositionExt", "eText", "eFontColor", "eBackground",
                                              "eTextExt", "eImage", "eImageExt", "eExt", "eLast"}),
              (QStringList{"ePositionExt", "eTextExt", "eImageExt", "eExt"}))
        << SimCamera::configXml(set).toStdString();
    // Of the ten attributes planted, eight go back; only aPos and uPos, on the position vector,
    // are dropped. An unqualified attribute is treated like a vendor one: both are kept or dropped
    // by the element they stand on.
    EXPECT_EQ(SimCamera::markedAttributes(set, {"aRoot", "uRoot", "aToken", "uToken", "aPosition", "aPos", "uPos",
                                                "uText", "aFontColor", "uColor"}),
              (QStringList{"aRoot", "uRoot", "aToken", "uToken", "aPosition", "uText", "aFontColor", "uColor"}));
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("OSD/TextString/PlainText")), QStringLiteral("Lobby"));
    // The test changes only the plain text in the record, so the image path has to come through
    // from the item that the set read.
    EXPECT_EQ(OnvifSim::value(set, QStringLiteral("OSD/Image/ImgPath")), QStringLiteral("/logo.png"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// Covers the life of an item: the create fills the request from the record alone, replaces the
// record's token by the one the camera made, and the delete then uses that token.
TEST(Osd, create_makes_a_text_item_and_takes_the_cameras_token)
{
    SimCamera cam(QJsonObject{});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_OSD_s osd{};
    osd.osdType = 1;
    // The second stream, so that the request must name VSC_1; a create that ignored the index
    // would show up as VSC_0.
    osd.streamIndex = 1;
    strcpy(osd.token, "mine");
    strcpy(osd.positionType, "LowerRight");
    strcpy(osd.textType, "Plain");
    strcpy(osd.plainText, "Dock");
    osd.fontSize = 24;
    // Only the transparency of the background is given and its colour stays zero. That is enough
    // for the create to send a BackgroundColor element.
    osd.backgroundTransparent = 5;
    ASSERT_EQ(NVC_Cre_OSD(cam.d.dev, &osd, 1), 0);
    // The caller's token was only a proposal. The record has to hold the camera's, or later calls
    // with this record would name an item the camera does not know.
    EXPECT_STREQ(osd.token, "OSD_11");
    const QJsonObject cre = cam.last("CreateOSD");
    auto v = [&](const char *path) { return OnvifSim::value(cre, QLatin1String(path)); };
    EXPECT_EQ(v("OSD/Type"), QStringLiteral("Text"));
    EXPECT_EQ(v("OSD/VideoSourceConfigurationToken"), QStringLiteral("VSC_1"));
    EXPECT_EQ(v("OSD/TextString/PlainText"), QStringLiteral("Dock"));
    EXPECT_EQ(v("OSD/TextString/FontSize"), QStringLiteral("24"));
    EXPECT_EQ(attrAt(cre, "OSD/TextString/BackgroundColor", "Transparent"), QStringLiteral("5"));
    // A create sends the font colour although the record's components are all zero. This differs
    // from a set, which leaves out a colour that was neither read nor given.
    EXPECT_EQ(attrAt(cre, "OSD/TextString/FontColor/Color", "Y"), QStringLiteral("0"));
    EXPECT_FALSE(configXml(cre).contains(QStringLiteral("Image")));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();

    // The last argument is an arbitrary number here and 0 in the other tests. The delete goes by
    // the record's token, which the create has just replaced.
    ASSERT_EQ(NVC_Del_OSD(cam.d.dev, &osd, 12345), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("DeleteOSD"), QStringLiteral("OSDToken")), QStringLiteral("OSD_11"));
}

// The widths lie on both sides of the limit of 64 characters: the longest token that fits the
// record, and one character more.
struct MadeTokenCase {
    const char *name;
    int madeWidth;   // characters of the token the camera makes
    int result;
};

class OsdCreateToken : public ::testing::TestWithParam<MadeTokenCase> {};

// The record's token goes into a new item whole, all 64 characters of it
// (a fault change: 63 of them named another item); the camera's token of
// the new item comes back whole, or, when it does not fit, the caller
// learns that the item cannot be reached and keeps its token.
TEST_P(OsdCreateToken, sends_the_whole_token_and_takes_the_cameras_whole)
{
    const MadeTokenCase &c = GetParam();
    SimCamera cam(QJsonObject{{"made_token_width", c.madeWidth}});
    ASSERT_NE(cam.d.dev, nullptr);
    // The longest token the record's field can hold together with its closing zero byte.
    const std::string mine(64, 'm');
    KvNet_OSD_s osd{};
    osd.streamIndex = 0;
    strcpy(osd.token, mine.c_str());
    strcpy(osd.textType, "Plain");
    strcpy(osd.plainText, "Dock");
    // With 65 characters the create fails although its request went out, as the next check shows
    // for both rows. A result of -1 from a create is therefore no proof that the camera has made
    // nothing.
    EXPECT_EQ(NVC_Cre_OSD(cam.d.dev, &osd, 1), c.result);
    EXPECT_EQ(attrAt(cam.last("CreateOSD"), "OSD", "token"), QString::fromStdString(mine));
    // The made token is OSD_11 filled up with x to the width of the row: 64 gives 58 of them, 65
    // gives 59. The width must be at least 6, as the difference is turned into an unsigned size.
    const std::string made = std::string("OSD_11") + std::string(size_t(c.madeWidth - 6), 'x');
    // On failure the record's token must be untouched, neither emptied nor holding the first 64
    // characters of the camera's.
    EXPECT_EQ(std::string(osd.token), c.result == 0 ? made : mine);
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

INSTANTIATE_TEST_SUITE_P(Widths, OsdCreateToken,
                         ::testing::Values(MadeTokenCase{"camera_token_of_64", 64, 0},
                                           MadeTokenCase{"camera_token_of_65", 65, -1}),
                         [](const ::testing::TestParamInfo<MadeTokenCase> &i) { return std::string(i.param.name); });

// A set builds on the item it has read, so without that item it must not write. Two kinds of
// failure are tried: a read the camera answers with an error, and a read that succeeds but finds
// no such item.
TEST(Osd, a_failed_read_sends_no_set)
{
    SimCamera cam(QJsonObject{{"faults", QJsonObject{{"GetOSD", "500"}}}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_OSD_s osd{};
    strcpy(osd.token, "OSD_1");
    // An error from the camera comes back as a positive number, while an item that is not found
    // gives -1. Callers can tell the two apart by the sign.
    EXPECT_GT(NVC_Set_OSD(cam.d.dev, &osd, 1), 0);
    strcpy(osd.token, "nosuch");
    SimCamera cam2(QJsonObject{});
    ASSERT_NE(cam2.d.dev, nullptr);
    EXPECT_EQ(NVC_Set_OSD(cam2.d.dev, &osd, 1), -1); // the camera returns no item
    EXPECT_TRUE(cam.sim.requests(QStringLiteral("SetOSD")).isEmpty());
    EXPECT_TRUE(cam2.sim.requests(QStringLiteral("SetOSD")).isEmpty());
}

// The object configures what the simulated camera lists, and the members after it say what the
// record should then hold. Where text is false, font and background are false too, even if the
// camera has colour ranges, because those ranges belong to the text options.
struct OptionsCase {
    const char *name;
    QJsonObject options;
    int positions;
    bool text;
    bool font;
    bool background;
};

class OsdOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(OsdOptions, fill_what_the_camera_lists)
{
    const OptionsCase &c = GetParam();
    SimCamera cam(QJsonObject{{"osd_options", c.options}});
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_OSDOpt_s o{};
    // Three fields start at -7, a value the camera does not list. Finding it again after the call
    // proves that a missing option leaves the record alone, which a field starting at 0 could not
    // show.
    o.fontSizeMax = -7;
    o.fontColorXMin = -7;
    o.backgroundColorZMax = -7;
    ASSERT_EQ(NVC_Get_OSDOptions(cam.d.dev, &o), 0);
    EXPECT_EQ(o.maxOsdTotal, 6);
    EXPECT_EQ(o.positionOptionCount, c.positions);
    EXPECT_STREQ(o.positionOptions[0], "UpperLeft");
    // Slot 9 is the tenth position, so it is filled only in the row with twelve. In the rows with
    // four it must still be the empty text of the fresh record.
    EXPECT_STREQ(o.positionOptions[9], c.positions >= 10 ? "Pos9" : "");
    EXPECT_EQ(o.textTypeCount, c.text ? 4 : 0);
    EXPECT_EQ(o.fontSizeMax, c.text ? 64 : -7);
    EXPECT_EQ(o.dateFormatCount, c.text ? 2 : 0);
    EXPECT_STREQ(o.timeFormats[0], c.text ? "HH:mm:ss" : "");
    // A range that is not listed leaves the two ends at their starting values: the lower one at
    // the -7 set above, the upper one below at the 0 of the fresh record.
    EXPECT_FLOAT_EQ(o.fontColorXMin, c.font ? 10.0f : -7.0f);
    EXPECT_FLOAT_EQ(o.fontColorZMax, c.font ? 15.0f : 0.0f);
    // The transparency range hangs on the text options, not on the colour range: the row with a
    // background range only expects 100 here while its font colour range is missing.
    EXPECT_EQ(o.fontTransparentMax, c.text ? 100 : 0);
    EXPECT_FLOAT_EQ(o.backgroundColorZMax, c.background ? 25.0f : -7.0f);
    EXPECT_EQ(o.backgroundTransparentMin, c.text ? 1 : 0);
    EXPECT_EQ(OnvifSim::value(cam.last("GetOSDOptions"), QStringLiteral("ConfigurationToken")),
              QStringLiteral("VSC_0"));
}

// The second row has twelve positions to show that the count is not cut at the tenth slot. The
// third turns the text types off but leaves both ranges on, and expects neither range in the
// record.
INSTANTIATE_TEST_SUITE_P(
    Lists, OsdOptions,
    ::testing::Values(
        OptionsCase{"everything", QJsonObject{{"positions", 4}, {"text_types", true}, {"font_range", true},
                                              {"background_range", true}},
                    4, true, true, true},
        OptionsCase{"twelve_positions", QJsonObject{{"positions", 12}, {"text_types", true}, {"font_range", true},
                                                    {"background_range", true}},
                    12, true, true, true},
        OptionsCase{"no_text_types", QJsonObject{{"positions", 4}, {"text_types", false}, {"font_range", true},
                                                 {"background_range", true}},
                    4, false, false, false},
        OptionsCase{"background_range_only", QJsonObject{{"positions", 4}, {"text_types", true},
                                                         {"font_range", false}, {"background_range", true}},
                    4, true, false, true}),
    [](const ::testing::TestParamInfo<OptionsCase> &i) { return std::string(i.param.name); });

// ---- masks ---------------------------------------------------------------------

TEST(Mask, list_reads_type_points_colour_and_state_and_fills_the_token_slots)
{
    // Digest authentication is on, so the read of the masks has to work through the login as well.
    SimCamera cam(withMedia2({{"auth", "digest"}}));
    ASSERT_NE(cam.d.dev, nullptr);
    std::list<KvNet_Masks_s> masks;
    ASSERT_EQ(NVC_Get_Masks(cam.d.dev, &masks), 0);
    ASSERT_EQ(masks.size(), 2u);
    const KvNet_Masks_s &m = masks.back();
    EXPECT_STREQ(m.token, "Mask_2");
    EXPECT_STREQ(m.maskType, "Color");
    EXPECT_FLOAT_EQ(m.points[0][0], 1.1f);
    EXPECT_FLOAT_EQ(m.points[3][1], -0.4f);
    EXPECT_FLOAT_EQ(m.colorY, 128);
    EXPECT_EQ(m.enabled, 1);
    EXPECT_EQ(m.streamIndex, 0u);
    // The device keeps four token slots beside the list. The camera's tokens fill them from the
    // front in the order received, and the unused ones stay as empty strings instead of being
    // removed.
    EXPECT_EQ(*cam.d.dev->maskTokens, (std::list<std::string>{"Mask_1", "Mask_2", "", ""}));
    const QJsonObject get = cam.last("GetMasks");
    EXPECT_EQ(OnvifSim::value(get, QStringLiteral("ConfigurationToken")), QStringLiteral("VSC_0"));
    // A listing must not name a mask, as a token in the request would ask for that one alone. The
    // set uses the same GetMasks call with a token to fetch the mask it changes.
    EXPECT_FALSE(get.value(QStringLiteral("values")).toObject().contains(QStringLiteral("Token")));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
}

// The first two numbers say how many masks the camera returns and how many points each has; the
// size is the number of records that should reach the list.
struct MaskListCase {
    const char *name;
    int masks;
    int points;
    size_t appended;
    float firstX; // of the first mask's first point
};

class MaskList : public ::testing::TestWithParam<MaskListCase> {};

// The slots are seeded with a token the camera does not have. A reply that gives no record must
// leave that token in place, while the call itself still returns 0.
TEST_P(MaskList, takes_what_the_rules_allow)
{
    const MaskListCase &c = GetParam();
    SimCamera cam(withMedia2({{"masks", c.masks}, {"mask_points", c.points}}));
    ASSERT_NE(cam.d.dev, nullptr);
    *cam.d.dev->maskTokens = {"old", "", "", ""};
    std::list<KvNet_Masks_s> masks;
    ASSERT_EQ(NVC_Get_Masks(cam.d.dev, &masks), 0);
    ASSERT_EQ(masks.size(), c.appended);
    if (c.appended)
        EXPECT_FLOAT_EQ(masks.front().points[0][0], c.firstX);
    else
        EXPECT_EQ(cam.d.dev->maskTokens->front(), "old");
}

// A reply of 99 masks is taken and one of 100 is dropped whole, not cut to 99. A mask with three
// points is still listed, but its corners stay zero because it lacks the fourth; of six points the
// first four are kept. The first X is checked only where a mask was appended.
INSTANTIATE_TEST_SUITE_P(Replies, MaskList,
                         ::testing::Values(MaskListCase{"hundred_masks_give_none", 100, 4, 0, 0},
                                           MaskListCase{"ninety_nine_are_taken", 99, 4, 99, 0.1f},
                                           MaskListCase{"no_mask", 0, 4, 0, 0},
                                           MaskListCase{"three_points_stay_zero", 1, 3, 1, 0},
                                           MaskListCase{"six_points_give_the_first_four", 1, 6, 1, 0.1f}),
                         [](const ::testing::TestParamInfo<MaskListCase> &i) { return std::string(i.param.name); });

// The slots start as A and B and the camera reports B and C. A is gone, so its slot is free; B
// stays in the second slot; C goes into the first free one. The result is C, B and two empty
// slots: a token that is still valid never moves.
TEST(Mask, token_slots_follow_the_camera)
{
    SimCamera cam(withMedia2({{"mask_tokens", QJsonArray{"B", "C"}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    *cam.d.dev->maskTokens = {"A", "B", "", ""};
    std::list<KvNet_Masks_s> masks;
    ASSERT_EQ(NVC_Get_Masks(cam.d.dev, &masks), 0);
    EXPECT_EQ(*cam.d.dev->maskTokens, (std::list<std::string>{"C", "B", "", ""}));
}

TEST(Mask, options_keep_at_most_three_types_and_sixteen_colours)
{
    // Both lists are longer than the record can take: four types for three places and twenty
    // colours for sixteen.
    SimCamera cam(withMedia2({{"mask_options", QJsonObject{{"types", QJsonArray{"Color", "Pixelated", "Blurred",
                                                                                   "Mosaic"}},
                                                           {"colors", 20}}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_MaskOpt_s o{};
    ASSERT_EQ(NVC_Get_MaskOptions(cam.d.dev, &o), 0);
    EXPECT_EQ(o.rectangleOnly, 1);
    EXPECT_EQ(o.singleColorOnly, 0);
    EXPECT_EQ(o.maxMasks, 4);
    EXPECT_EQ(o.maxPoints, 8);
    // Too many types leave the record without any, so even the first slot is empty. The colours
    // are treated differently: the first sixteen of the twenty are taken, and the next check reads
    // the last of them.
    EXPECT_STREQ(o.types[0], "");
    EXPECT_FLOAT_EQ(o.colors[15][2], 17);
    EXPECT_EQ(OnvifSim::value(cam.last("GetMaskOptions"), QStringLiteral("ConfigurationToken")),
              QStringLiteral("VSC_0"));

    // With no colour list the camera describes its colours by a range, which goes into fields of
    // its own. A single type fits the record, so this time the first slot is filled.
    SimCamera ranged(withMedia2({{"mask_options", QJsonObject{{"types", QJsonArray{"Blurred"}}, {"colors", 0}}}}));
    ASSERT_NE(ranged.d.dev, nullptr);
    KvNet_MaskOpt_s r{};
    ASSERT_EQ(NVC_Get_MaskOptions(ranged.d.dev, &r), 0);
    EXPECT_STREQ(r.types[0], "Blurred");
    EXPECT_FLOAT_EQ(r.colorXMax, 255);
    EXPECT_FLOAT_EQ(r.colorZMin, 2);
}

// A mask record as a set takes it: its four corners, the i-th at
// (xStep * i, y), and no colour.
KvNet_Masks_s maskRecord(const char *token, const char *type, float xStep, float y, bool enabled)
{
    KvNet_Masks_s m{};
    strcpy(m.token, token);
    strcpy(m.maskType, type);
    // A step of 0.5 and a y of -0.25 give the corners (0, -0.25), (0.5, -0.25), (1, -0.25) and
    // (1.5, -0.25). They lie on one line, which does for these tests: each corner has its own x,
    // so a lost or swapped one shows.
    for (int i = 0; i < 4; ++i) {
        m.points[i][0] = xStep * float(i);
        m.points[i][1] = y;
    }
    m.enabled = enabled ? 1 : 0;
    return m;
}

// A mask the camera keeps without a colour (it pixelates) goes back without
// one unless the record is given a colour.
TEST(Mask, a_set_adds_no_colour_the_cameras_mask_did_not_have)
{
    // Written like the OSD items, attributes before the '|' and children after it. It has no Color
    // element, which is the point of the test.
    const QString mask = QStringLiteral(
        "token=\"Mask_P\"|<tr2:ConfigurationToken>VSC_0</tr2:ConfigurationToken><tr2:Polygon>"
        "<tt:Point x=\"0\" y=\"0\"/><tt:Point x=\"0.5\" y=\"0\"/><tt:Point x=\"0.5\" y=\"0.5\"/>"
        "<tt:Point x=\"0\" y=\"0.5\"/></tr2:Polygon><tr2:Type>Pixelated</tr2:Type><tr2:Enabled>true</tr2:Enabled>");
    // Each pass starts a camera of its own, so the last SetMask found below cannot come from the
    // other pass.
    for (const bool given : {false, true}) {
        SCOPED_TRACE(given ? "given a colour" : "as read");
        SimCamera cam(withMedia2({{"strict", true}, {"mask_items", QJsonArray{mask}}}));
        ASSERT_NE(cam.d.dev, nullptr);
        // The record is built by hand instead of being read, with all colour components zero. A
        // set takes such a colour as not given.
        KvNet_Masks_s m = maskRecord("Mask_P", "Pixelated", 0.25f, 0.1f, true);
        // One component above zero is enough for the colour to count as given.
        if (given)
            m.colorX = 16;
        ASSERT_EQ(NVC_Set_Mask(cam.d.dev, &m), 0);
        const QJsonObject set = cam.last("SetMask");
        ASSERT_FALSE(set.isEmpty());
        EXPECT_EQ(SimCamera::configChildren(set).contains(kOsdTr2 + "Color"), given);
        EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(Mask, set_sends_the_cameras_mask_with_the_record_fields)
{
    // The camera's mask has six points and the record only four, so the set must replace the
    // polygon; overwriting the first four would leave two old corners behind.
    SimCamera cam(withMedia2({{"auth", "digest"}, {"mask_points", 6}}));
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_Masks_s m = maskRecord("Mask_1", "Pixelated", 0.5f, -0.25f, false);
    ASSERT_EQ(NVC_Set_Mask(cam.d.dev, &m), 0);
    const QJsonObject get = cam.last("GetMasks");
    // The set starts by fetching the mask by its token, which is where the elements that the
    // record cannot hold come from.
    EXPECT_EQ(OnvifSim::value(get, QStringLiteral("Token")), QStringLiteral("Mask_1"));
    const QJsonObject set = cam.last("SetMask");
    ASSERT_FALSE(set.isEmpty());
    // The record gives no colour, yet Color is sent because the camera's mask has one. The vendor
    // element follows the schema's members, the only place where the mask's type takes it.
    EXPECT_EQ(SimCamera::configChildren(set),
              (QStringList{kOsdTr2 + "ConfigurationToken", kOsdTr2 + "Polygon", kOsdTr2 + "Type", kOsdTr2 + "Color",
                           kOsdTr2 + "Enabled", kOsdVendor + "Feather"}));
    auto v = [&](const char *path) { return OnvifSim::value(set, QLatin1String(path)); };
    EXPECT_EQ(v("Mask/Type"), QStringLiteral("Pixelated"));
    EXPECT_EQ(v("Mask/Enabled"), QStringLiteral("false"));
    EXPECT_EQ(v("Mask/Feather"), QStringLiteral("4"));
    const QJsonArray points =
        set.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("Mask/Polygon/Point")).toArray();
    // Stops the test if the number is wrong, since the checks below read the fourth point. Its x
    // is 0.5 * 3 = 1.5.
    ASSERT_EQ(points.size(), 4);
    EXPECT_EQ(points.at(3).toObject().value(QStringLiteral("x")).toString(), QStringLiteral("1.5"));
    EXPECT_EQ(points.at(3).toObject().value(QStringLiteral("y")).toString(), QStringLiteral("-0.25"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();

    // One SetMask has gone out already, so the count must stay the same. The unknown token is
    // found out by the read that comes first.
    const int sets = cam.sim.requests(QStringLiteral("SetMask")).size();
    strcpy(m.token, "gone");
    EXPECT_EQ(NVC_Set_Mask(cam.d.dev, &m), -1); // no such mask: nothing sent
    EXPECT_EQ(cam.sim.requests(QStringLiteral("SetMask")).size(), sets);
}

// A camera that writes a vendor element (and vendor and unqualified
// attributes) under every member of its mask: the set carries them only where
// the mask's type takes them (after its members, any namespace's; attributes
// on the mask and its colour, not on a point), and a camera that keeps to the
// schema takes it.
TEST(Mask, vendor_elements_under_every_member_are_sent_only_where_the_schema_takes_them)
{
    // The markers are named as in the OSD test, by kind and place. The last one, eSchema, is in
    // the schema's own namespace but no member of a mask, to show that the extra elements are not
    // limited to vendor namespaces.
    const QString mask = QStringLiteral(
        "token=\"Mask_1\" v:aRoot=\"1\" uRoot=\"1\"|<tr2:ConfigurationToken>VSC_0</tr2:ConfigurationToken>"
        "<v:eTop>1</v:eTop><tr2:Polygon><tt:Point x=\"0\" y=\"0\" uPoint=\"1\"/><tt:Point x=\"1\" y=\"0\"/>"
        "<v:ePolygon>1</v:ePolygon><tt:Point x=\"1\" y=\"1\"/><tt:Point x=\"0\" y=\"1\"/></tr2:Polygon>"
        "<tr2:Type>Color</tr2:Type><tr2:Color X=\"16\" Y=\"128\" Z=\"128\" v:aColor=\"1\"/>"
        "<tr2:Enabled>true</tr2:Enabled><v:eLast>1</v:eLast><tt:eSchema>1</tt:eSchema>");
    SimCamera cam(withMedia2({{"mask_items", QJsonArray{mask}}}));
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_Masks_s m = maskRecord("Mask_1", "Color", 0.25f, 0.5f, true);
    ASSERT_EQ(NVC_Set_Mask(cam.d.dev, &m), 0) << cam.sim.errorText();
    const QJsonObject set = cam.last("SetMask");
    ASSERT_FALSE(set.isEmpty());
    // Only ePolygon is dropped. Unlike an OSD item, a mask keeps the vendor element written
    // directly among its members.
    EXPECT_EQ(SimCamera::markedElements(set, {"eTop", "ePolygon", "eLast", "eSchema"}),
              (QStringList{"eTop", "eLast", "eSchema"}))
        << SimCamera::configXml(set).toStdString();
    // The attribute on the polygon's point is the only one dropped; those on the mask and on its
    // colour go back.
    EXPECT_EQ(SimCamera::markedAttributes(set, {"aRoot", "uRoot", "uPoint", "aColor"}),
              (QStringList{"aRoot", "uRoot", "aColor"}));
    // The camera wrote eTop between the first two members. With these five in front and without a
    // gap, the kept element must have been moved behind Enabled, where the schema takes it.
    EXPECT_EQ(SimCamera::configChildren(set).mid(0, 5),
              (QStringList{kOsdTr2 + "ConfigurationToken", kOsdTr2 + "Polygon", kOsdTr2 + "Type", kOsdTr2 + "Color",
                           kOsdTr2 + "Enabled"}));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errorText();
}

// Uses one record throughout: the create stores the camera's token in it, the delete names that
// token, and the last part tries the same record on a camera without Media2.
TEST(Mask, create_builds_a_four_point_mask_and_delete_names_its_token)
{
    SimCamera cam(withMedia2());
    ASSERT_NE(cam.d.dev, nullptr);
    KvNet_Masks_s m{};
    m.streamIndex = 2;
    strcpy(m.maskType, "Color");
    // Only one coordinate is given and the other corners stay at zero. The create still has to
    // send all four points, without leaving out those that are zero.
    m.points[2][0] = 0.75f;
    m.colorX = 200;
    m.enabled = 1;
    ASSERT_EQ(NVC_Cre_Mask(cam.d.dev, &m), 0);
    // The token was empty before the call, so this one can only come from the camera's reply.
    EXPECT_STREQ(m.token, "Mask_11");
    const QJsonObject cre = cam.last("CreateMask");
    EXPECT_EQ(OnvifSim::value(cre, QStringLiteral("Mask/ConfigurationToken")), QStringLiteral("VSC_2"));
    EXPECT_EQ(cre.value(QStringLiteral("attrs")).toObject().value(QStringLiteral("Mask/Polygon/Point")).toArray().size(),
              4);
    EXPECT_EQ(attrAt(cre, "Mask/Color", "X"), QStringLiteral("200"));
    EXPECT_EQ(OnvifSim::value(cre, QStringLiteral("Mask/Enabled")), QStringLiteral("true"));
    ASSERT_EQ(NVC_Del_Mask(cam.d.dev, &m), 0);
    EXPECT_EQ(OnvifSim::value(cam.last("DeleteMask"), QStringLiteral("Token")), QStringLiteral("Mask_11"));
    EXPECT_TRUE(cam.sim.errors().isEmpty()) << cam.sim.errors().join(QLatin1Char('\n')).toStdString();

    // The record is complete and has just been accepted by the first camera, so the -1 can only be
    // due to the missing service.
    SimCamera noMedia2(QJsonObject{});
    ASSERT_NE(noMedia2.d.dev, nullptr);
    EXPECT_EQ(NVC_Cre_Mask(noMedia2.d.dev, &m), -1);
    std::list<KvNet_Masks_s> list;
    EXPECT_EQ(NVC_Get_Masks(noMedia2.d.dev, &list), -1);
}

} // namespace
