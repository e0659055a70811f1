// The editions that pages name by their look: each look is the edition
// string whose flag carries that look's colours, and no other.
#include "ConfigTestFixture.h"
#include "KvLookEditions.h"

#include <QVector>

namespace {

using Looks = ConfigFixture;

struct LookRow {
    const char *edition; // edition string in the settings file
    KvLook look;
    int colourEdition; // 1 to 8 among the page grounds, 0 none
};

const LookRow kLookRows[] = {
    {"LISSEN", KvLook::Coral, 0},    {"PALLUM", KvLook::Jade, 6},      {"CHARCOAL", KvLook::Slate, 3},
    {"RUSKEL", KvLook::Graphite, 4}, {"DARVO", KvLook::Gold, 1},       {"QUARN", KvLook::Quarn, 0},
    {"WUMBRA", KvLook::Sand, 0},     {"TAVREL", KvLook::Flame, 0},     {"BRIGGAN", KvLook::Maroon, 5},
    {"TREVIK", KvLook::Ruby, 2},     {"OSKARY", KvLook::Violet, 7},    {"CENDRIX", KvLook::Tangerine, 8},
    {"JORVANE", KvLook::Teal, 0},    {"ZANDOR", KvLook::Navy, 0},      {"KEMRO", KvLook::Kemro, 0},
};

const KvLook kAllLooks[] = {KvLook::Coral,  KvLook::Jade,  KvLook::Slate,  KvLook::Graphite, KvLook::Gold,
                            KvLook::Quarn,  KvLook::Sand,  KvLook::Flame,  KvLook::Maroon,   KvLook::Ruby,
                            KvLook::Violet, KvLook::Tangerine, KvLook::Teal, KvLook::Navy,   KvLook::Kemro};

TEST_F(Looks, each_edition_string_shows_exactly_its_own_look)
{
    for (const LookRow &row : kLookRows) {
        SCOPED_TRACE(row.edition);
        KvAppSettings s;
        s.InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, true);
        for (KvLook look : kAllLooks)
            EXPECT_EQ(kvIsLook(s, look), look == row.look) << int(look);
        EXPECT_EQ(kvColourEdition(s), row.colourEdition);
    }
}

TEST_F(Looks, editions_known_for_other_things_have_no_look)
{
    // The Tolva edition hides pages, the Sorvik edition searches by date, the
    // Mirad and Denvar editions have their own layouts: none is a look.
    for (const char *edition : {"TOLVA", "SORVIK", "MIRAD", "DENVAR", "NORMAL", "lumivest"}) {
        SCOPED_TRACE(edition);
        KvAppSettings s;
        s.InitCampany(QString::fromLatin1(edition), QStringLiteral("1.0.0"), false, true);
        for (KvLook look : kAllLooks)
            EXPECT_FALSE(kvIsLook(s, look)) << int(look);
        EXPECT_EQ(kvColourEdition(s), 0);
    }
}

TEST_F(Looks, every_look_has_a_flag_of_its_own)
{
    QVector<KvEditionFlag> flags;
    for (KvLook look : kAllLooks) {
        const KvEditionFlag flag = kvLookFlag(look);
        ASSERT_NE(flag, nullptr) << int(look);
        EXPECT_FALSE(flags.contains(flag)) << int(look);
        flags << flag;
    }
}

TEST_F(Looks, the_running_edition_is_read_from_the_settings_object)
{
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(kvIsLook(KvLook::Gold));
    s->isDarvo = true;
    EXPECT_TRUE(kvIsLook(KvLook::Gold));
    EXPECT_EQ(kvColourEdition(), 1);
    s->isDarvo = false;
    EXPECT_EQ(kvColourEdition(), 0);
}

} // namespace
