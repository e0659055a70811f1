/*
 * Reads small XML fixtures into CXmlLanguage and checks which text each id gives and what the
 * damage report says. An id is the position of a string element in the file, so a lost or extra
 * element would shift the texts after it. The later tests also go through the global table, which
 * InitXmlLanguage fills and UnInitXmlLanguage empties; that state is shared by the whole program,
 * so these tests clear it when they end. The last test reads the English file that lies beside the
 * test program.
 */
#include "CXmlLanguage.h"
#include "KvTestSupport.h"

#include <gtest/gtest.h>

namespace {

QString fixture(const char *name) { return kvtest::sourceDir() + "/appcore/fixtures/" + name; }

// Returns the table by value, so its texts and damage report must survive being handed out.
CXmlLanguage read(const char *name)
{
    CXmlLanguage table;
    table.ReadXml(fixture(name));
    return table;
}

} // namespace

TEST(LanguageTable, string_elements_count_in_document_order_whatever_their_nesting)
{
    const CXmlLanguage t = read("nested.xml");
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t.LoadStringFromID(0), "zero");
    EXPECT_EQ(t.LoadStringFromID(1), "one");
    EXPECT_EQ(t.LoadStringFromID(2), "two & <three>");
}

TEST(LanguageTable, attributes_are_ignored_and_empty_texts_keep_their_id)
{
    const CXmlLanguage t = read("empty_and_attribute.xml");
    // Four, although two texts are empty: if empty elements were skipped, "fourth" would move from
    // id 3 to id 1.
    ASSERT_EQ(t.count(), 4);
    EXPECT_EQ(t.LoadStringFromID(0), "first");
    EXPECT_EQ(t.LoadStringFromID(1), "");
    EXPECT_EQ(t.LoadStringFromID(2), "");
    EXPECT_EQ(t.LoadStringFromID(3), "fourth");
}

TEST(LanguageTable, child_element_stops_reading_and_keeps_what_came_before)
{
    const CXmlLanguage t = read("child_element.xml");
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t.LoadStringFromID(0), "a");
    EXPECT_EQ(t.LoadStringFromID(1), "b"); // as far as it was read
    // Two texts were read, so id 2 is already past the end and gives an empty text.
    EXPECT_EQ(t.LoadStringFromID(2), "");
    // Said as damage, with its place, so start-up can name it.
    EXPECT_TRUE(t.damage().found);
    EXPECT_EQ(t.damage().line, 3);
    EXPECT_EQ(t.damage().textsRead, 2);
}

TEST(LanguageTable, malformed_file_keeps_texts_up_to_the_error)
{
    const CXmlLanguage t = read("malformed.xml");
    EXPECT_EQ(t.LoadStringFromID(0), "ok");
    // Ids behind the error answer like ids out of range, so callers need no special case for a
    // damaged file.
    EXPECT_EQ(t.LoadStringFromID(2), "");
    EXPECT_TRUE(t.damage().found);
    EXPECT_EQ(t.damage().line, 3);
    EXPECT_FALSE(t.damage().error.isEmpty());
}

// A file that does not open gives no text at all: said as damage too, with
// the file's own reason, so that start-up can name it rather than show a
// window of empty texts as if all were well.
TEST(LanguageTable, a_whole_file_reports_no_damage_and_one_that_does_not_open_says_why)
{
    EXPECT_FALSE(read("nested.xml").damage().found);
    EXPECT_TRUE(read("nested.xml").damage().opened);
    // The dot names the fixture directory itself: it exists but cannot be read as a file, so this
    // differs from a missing name.
    for (const char *unopened : {"does-not-exist.xml", "."}) {
        SCOPED_TRACE(unopened);
        const CXmlLanguage t = read(unopened);
        EXPECT_EQ(t.count(), 0);
        EXPECT_TRUE(t.damage().found);
        EXPECT_FALSE(t.damage().opened);
        EXPECT_FALSE(t.damage().error.isEmpty());
        EXPECT_EQ(t.damage().textsRead, 0);
    }
    // Each load replaces the report of the one before: missing, then malformed, then whole, which
    // must clear the damage.
    InitXmlLanguage(fixture("does-not-exist.xml"));
    EXPECT_TRUE(XmlLanguageDamageFound().found);
    EXPECT_FALSE(XmlLanguageDamageFound().opened);
    InitXmlLanguage(fixture("malformed.xml"));
    EXPECT_TRUE(XmlLanguageDamageFound().found);
    InitXmlLanguage(fixture("nested.xml"));
    EXPECT_FALSE(XmlLanguageDamageFound().found);
    UnInitXmlLanguage();
    EXPECT_FALSE(XmlLanguageDamageFound().found);
}

TEST(LanguageTable, declared_encoding_is_honoured)
{
    // The two escaped bytes are the UTF-8 form of one accented letter. A reader that ignored the
    // encoding declared in the file would get a different last character.
    EXPECT_EQ(read("latin1.xml").LoadStringFromID(0), QString::fromUtf8("caf\xc3\xa9"));
}

TEST(LanguageTable, missing_file_and_ids_out_of_range_give_empty_text)
{
    const CXmlLanguage t = read("does-not-exist.xml");
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.LoadStringFromID(0), "");
    EXPECT_EQ(t.LoadStringFromID(-1), "");

    // Empties the global table first, so that the check before loading does not depend on which
    // test ran earlier.
    UnInitXmlLanguage();
    EXPECT_EQ(LoadStringFromID(5), ""); // before loading
    InitXmlLanguage(fixture("nested.xml"));
    EXPECT_EQ(LoadStringFromID(1), "one");
    // nested.xml has ids 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(LoadStringFromID(3), "");
    EXPECT_EQ(LoadStringFromID(100000), "");
    UnInitXmlLanguage();
}

TEST(LanguageTable, generated_english_file_has_every_id_with_a_text)
{
    CXmlLanguage t;
    t.ReadXml(kvtest::programDir() + "/Language/ENU.xml");
    // The ids run from 0 to 4779. Adding or removing a text changes this count, and the number has
    // to follow.
    ASSERT_EQ(t.count(), 4780);
    for (int id = 0; id < t.count(); ++id)
        EXPECT_FALSE(t.LoadStringFromID(id).trimmed().isEmpty()) << id;
    // The loop accepts bracketed filler such as [1] as a text, so one known id is compared word
    // for word to show that real texts sit at their places.
    EXPECT_EQ(t.LoadStringFromID(1036), "The services could not be started.");
}
