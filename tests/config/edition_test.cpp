// KvAppSettings::InitCampany: the edition table, the flags each edition
// string sets, and the defaults and stored values an edition changes.
#include "ConfigTestFixture.h"

#include <QSet>

namespace {

using Flag = bool KvAppSettings::*;

// Walks the table in order and returns the first edition that sets the flag, or an empty string if
// none does. The tests use it to print a flag in failure messages and to get the string of
// editions they know only by their flag, such as isEdition92. A Flag is a pointer to a member, so
// it is read from an object with s.*flag.
QString nameOf(Flag flag)
{
    for (const KvAppSettings::Edition &e : KvAppSettings::editions()) {
        if (e.flags.contains(flag))
            return e.name;
    }
    return QString();
}

// Joins the flags of all editions in table order and keeps repeats, because the table test counts
// them to prove that no flag belongs to two editions.
QVector<Flag> allFlags()
{
    QVector<Flag> flags;
    for (const KvAppSettings::Edition &e : KvAppSettings::editions())
        flags += e.flags;
    return flags;
}

using Editions = ConfigFixture;

// A set drops repeated names, so equal sizes of table and set mean that no string occurs twice.
// The flags need a count of their own, since one edition may set several and another none.
TEST_F(Editions, table_holds_232_distinct_strings_231_with_a_flag)
{
    const QVector<KvAppSettings::Edition> &table = KvAppSettings::editions();
    QSet<QString> names;
    int withFlag = 0;
    for (const KvAppSettings::Edition &e : table) {
        names.insert(e.name);
        if (!e.flags.isEmpty())
            ++withFlag;
    }
    // 130 of the start-up edition table, 102 more that pages name by their word.
    EXPECT_EQ(table.size(), 232);
    EXPECT_EQ(names.size(), 232);
    EXPECT_EQ(withFlag, 231);
    // NELVAR sets two flags, so 232 distinct flags in all.
    const QVector<Flag> flags = allFlags();
    // A flag counts only at the position where it first occurs: for A, B, A the first positions
    // are 0, 1, 0, which gives 2. This needs only comparison, whereas a QSet would need a hash for
    // member pointers.
    int distinct = 0;
    for (int i = 0; i < flags.size(); ++i)
        distinct += flags.indexOf(flags[i]) == i ? 1 : 0;
    EXPECT_EQ(flags.size(), 232);
    EXPECT_EQ(distinct, 232);
    // The default edition string is not in the table, so InitCampany treats it as an unknown
    // string; default_edition_string_selects_nothing checks what follows from that.
    EXPECT_FALSE(names.contains(QStringLiteral("lumivest")));
}

// Effects refer to items by key text, which the compiler can't check, so a misspelt key or a value
// the item refuses would show up only here. The one settings object gathers the defaults of all
// editions, which does no harm because only the result of setDefaultVariant() is tested.
TEST_F(Editions, every_effect_names_a_known_item)
{
    KvAppSettings s;
    for (const KvAppSettings::Edition &e : KvAppSettings::editions()) {
        for (const KvAppSettings::EditionEffect &effect : e.effects) {
            // An effect may have an empty key; it then names no item, and there is nothing to look
            // up.
            if (effect.key.isEmpty())
                continue;
            KvAppSettingItemBase *item = s.item(effect.key);
            ASSERT_NE(item, nullptr) << e.name.toStdString() << " " << effect.key.toStdString();
            EXPECT_TRUE(item->setDefaultVariant(effect.value)) << e.name.toStdString();
        }
    }
}

// Compares every edition with every flag, 232 times 232 or 53824 checks, so a flag set by a wrong
// edition is found as surely as one that is not set. Each edition gets a new object, which keeps
// the flags of the one before from showing through.
TEST_F(Editions, each_edition_string_sets_exactly_its_own_flags)
{
    const QVector<Flag> flags = allFlags();
    for (const KvAppSettings::Edition &e : KvAppSettings::editions()) {
        KvAppSettings s;
        // A flag that was already true after construction would look as if the edition had set it,
        // so the clean start is asserted before InitCampany runs.
        for (Flag f : flags)
            ASSERT_FALSE(s.*f) << "starts set before " << e.name.toStdString();
        s.InitCampany(e.name, QStringLiteral("2.0"), false, true);
        for (Flag f : flags)
            EXPECT_EQ(s.*f, e.flags.contains(f)) << e.name.toStdString() << " / " << nameOf(f).toStdString();
        EXPECT_EQ(s.company, e.name);
        EXPECT_EQ(s.version, QStringLiteral("2.0"));
        EXPECT_TRUE(s.completeVersion);
        // These results are the same for each edition in the table. With these arguments no
        // edition string alone turns on isEdition75 or isOrsandVariant, or turns off
        // faceAlarmEnabled.
        EXPECT_FALSE(s.isEdition75);
        EXPECT_FALSE(s.isOrsandVariant);
        EXPECT_TRUE(s.faceAlarmEnabled);
    }
}

struct NamedEdition
{
    const char *name;
    Flag flag;
};

// The test above takes its expectations from the table itself, so it would still pass if two
// editions swapped their flags or a string were renamed. This list states the pairs independently.
// When an edition string or flag changes on purpose, both the table and this list have to change.
TEST_F(Editions, named_editions_answer_to_their_strings)
{
    const NamedEdition named[] = {
        {"MIRAD", &KvAppSettings::isMirad},       {"TOLVA", &KvAppSettings::isTolva},
        {"QUARN", &KvAppSettings::isQuarn},       {"DENVAR", &KvAppSettings::isDenvar},
        {"SORVIK", &KvAppSettings::isSorvik},     {"QIV", &KvAppSettings::isQIV},
        {"KEMRO", &KvAppSettings::isKemro},       {"Quisk", &KvAppSettings::isQuisk},
        {"FERROW", &KvAppSettings::isFerrow},     {"HESTAL", &KvAppSettings::isHestal},
        {"NORMAL", &KvAppSettings::isNormal},     {"W.K.", &KvAppSettings::isWK},
        {"Rastov", &KvAppSettings::isRastov},     {"Dravik Security", &KvAppSettings::isDravikSecurity},
        {"HARLEN", &KvAppSettings::isHarlen},     {"DRIMEL", &KvAppSettings::isDrimel},
        {"PELLORIN", &KvAppSettings::isPellorin}, {"QUILLON", &KvAppSettings::isQuillon},
        {"SEVRIN", &KvAppSettings::isSevrin},     {"ULMARK", &KvAppSettings::isUlmark},
        {"ZANDOR", &KvAppSettings::isZandor},     {"DORVEL", &KvAppSettings::isDorvel},
        {"BRELVA", &KvAppSettings::isBrelva},     {"WISTREL", &KvAppSettings::isWistrel},
        {"CORVANE", &KvAppSettings::isCorvane},   {"Corvane Security", &KvAppSettings::isCorvaneSecurity},
        {"TAMREL", &KvAppSettings::isTamrel},     {"OLVEST", &KvAppSettings::isOlvest},
        {"IXTRA", &KvAppSettings::isIxtra},       {"TALMOR", &KvAppSettings::isTalmor},
        {"RAVOLT", &KvAppSettings::isRavolt},     {"KELVANE", &KvAppSettings::isKelvane},
        {"EBRIN", &KvAppSettings::isEbrin},       {"QUORIL", &KvAppSettings::isQuoril},
        {"VARDIN", &KvAppSettings::isVardin},     {"YELMAR", &KvAppSettings::isYelmar},
        {"SONDREL", &KvAppSettings::isSondrel},   {"WEMBRANT", &KvAppSettings::isWembrant},
        // Editions named by the pages, each answering to its own word.
        {"WEXHAM", &KvAppSettings::isWexhamEdition},   {"PIRREL", &KvAppSettings::isPirrelEdition},
        {"DOSTAN", &KvAppSettings::isDostanEdition},   {"TORLIN", &KvAppSettings::isTorlinEdition},
        {"ULVICK", &KvAppSettings::isUlvickEdition},   {"FENDRY", &KvAppSettings::isFendryEdition},
        {"BRENWICK", &KvAppSettings::isBrenwickEdition}, {"HARLUND", &KvAppSettings::isHarlundEdition},
        {"OSMERE", &KvAppSettings::isOsmereEdition},   {"TAVISH", &KvAppSettings::isTavishEdition},
        {"CORLAN", &KvAppSettings::isCorlanEdition},   {"PELVIN", &KvAppSettings::isPelvinEdition},
        {"TRASKO", &KvAppSettings::isTraskoEdition},   {"PLAYBACKRIGHT", &KvAppSettings::isPlaybackRightEdition},
        {"ONLINEONLY", &KvAppSettings::isOnlineOnlyEdition}, {"GRISTAN", &KvAppSettings::isGristanEdition},
        {"PELLAR", &KvAppSettings::isPellarEdition},   {"WENDAK", &KvAppSettings::isWendakEdition},
        {"ORLIN", &KvAppSettings::isOrlinEdition},     {"TASKEL", &KvAppSettings::isTaskelEdition},
        {"BRUVIA", &KvAppSettings::isBruviaEdition},   {"QUILLAN", &KvAppSettings::isQuillanEdition},
        {"ZEMORA", &KvAppSettings::isZemoraEdition},   {"FENDRAL", &KvAppSettings::isFendralEdition},
        {"PLESSAR", &KvAppSettings::isPlessarEdition}, {"DARKTHEME", &KvAppSettings::isDarkThemeEdition},
        {"BLOCKLIST", &KvAppSettings::isBlockListEdition},
        {"FACEALARMLINKAGE", &KvAppSettings::isFaceAlarmLinkageEdition},
        {"DEVICEALARMRECORDDOWNLOAD", &KvAppSettings::isDeviceAlarmRecordDownloadEdition},
        {"CLIPSTRATEGY", &KvAppSettings::clipStrategyEdition},
        {"BLACKPLACEHOLDER", &KvAppSettings::blackPlaceholderEdition},
        {"POPUPAUDIO", &KvAppSettings::alarmPopupAudio},
        {"STRATEGY2", &KvAppSettings::localPlayStrategy2Edition},
        {"RECORDFOLDERPLACEHOLDER", &KvAppSettings::recordFolderPlaceholderEdition},
        {"PNGIMAGE", &KvAppSettings::pngImageEdition},
        {"RESTOREPLAY", &KvAppSettings::restorePlayEdition},
        {"MAXIMISEDMAINSTREAM", &KvAppSettings::maximisedMainStreamEdition},
        {"WEBLINK", &KvAppSettings::webLinkEdition},
        {"FIXEDWEBKEY", &KvAppSettings::fixedWebKeyEdition},
        {"DARKSCHEME", &KvAppSettings::darkSchemeEdition}, {"GREYSCHEME", &KvAppSettings::greySchemeEdition},
        {"SILVERSCHEME", &KvAppSettings::silverSchemeEdition},
        {"GRAPHITESCHEME", &KvAppSettings::graphiteSchemeEdition},
        {"LILACSCHEME", &KvAppSettings::lilacSchemeEdition}, {"SANDSCHEME", &KvAppSettings::sandSchemeEdition},
        {"SAGESCHEME", &KvAppSettings::sageSchemeEdition}, {"MOSSSCHEME", &KvAppSettings::mossSchemeEdition},
        {"HIDEALARMPICTURE", &KvAppSettings::hideAlarmPictureEdition},
        {"GROUPTREEA", &KvAppSettings::groupTreeEditionA},
        {"GROUPTREEB", &KvAppSettings::groupTreeEditionB},
        {"FREESPLITTER", &KvAppSettings::freeSplitterEdition},
        {"THREESTRATEGY", &KvAppSettings::threeStrategyEdition},
        {"SITEINFO", &KvAppSettings::siteInfoEdition},
        {"LONGLAYOUTNAME", &KvAppSettings::longLayoutNameEdition},
        {"HIDEPRIVATEFORMAT", &KvAppSettings::hidePrivateFormatEdition},
        {"ALTDOWNLOADHEADERS", &KvAppSettings::altDownloadHeadersEdition},
        {"TINTEDSEARCHPANEL", &KvAppSettings::tintedSearchPanelEdition},
        {"PLAINPAGEBUTTONS", &KvAppSettings::plainPageButtonsEdition},
        {"LAYOUTS80AND100", &KvAppSettings::hasLayouts80And100},
        {"TREVIK", &KvAppSettings::isTrevik},   {"JORVANE", &KvAppSettings::isJorvane},
        {"BRETTA", &KvAppSettings::isBretta},   {"DARVO", &KvAppSettings::isDarvo},
        {"OSKARY", &KvAppSettings::isOskary},   {"CENDRIX", &KvAppSettings::isCendrix},
        {"PALLUM", &KvAppSettings::isPallum},   {"GAVROW", &KvAppSettings::isGavrow},
        {"LISSEN", &KvAppSettings::isLissen},   {"MAROON", &KvAppSettings::isMaroon},
        {"TANGERINE", &KvAppSettings::isTangerine}, {"TEAL", &KvAppSettings::isTeal},
        {"HALCOR", &KvAppSettings::isHalcor},   {"KETRIM", &KvAppSettings::isKetrim},
        {"WUMBRA", &KvAppSettings::isWumbra},   {"TAVREL", &KvAppSettings::isTavrel},
        {"BRIGGAN", &KvAppSettings::isBriggan}, {"PENTROW", &KvAppSettings::isPentrow},
        {"SORREL", &KvAppSettings::isSorrel},   {"TAMSIN", &KvAppSettings::isTamsin},
        {"LARKSPUR", &KvAppSettings::isLarkspur}, {"CRIMSON", &KvAppSettings::isCrimson},
        {"TAN", &KvAppSettings::isTan},         {"VERMILION", &KvAppSettings::isVermilion},
        {"RED", &KvAppSettings::isRed},         {"NAVY", &KvAppSettings::isNavy},
        {"GREY", &KvAppSettings::isGrey},       {"SILVER", &KvAppSettings::isSilver},
        {"CHARCOAL", &KvAppSettings::isCharcoal}, {"DARK", &KvAppSettings::isDark},
        {"PEARL", &KvAppSettings::isPearl},     {"MINT", &KvAppSettings::isMint},
        {"VIOLET", &KvAppSettings::isViolet},   {"ORANGE", &KvAppSettings::isOrange},
        {"QUIMBRY", &KvAppSettings::isQuimbry}, {"LAYOUT64", &KvAppSettings::isLayout64Edition},
        {"EDITIONA", &KvAppSettings::isEditionA}, {"EDITIONB", &KvAppSettings::isEditionB},
        {"EDITIONC", &KvAppSettings::isEditionC}, {"EDITIOND", &KvAppSettings::isEditionD},
        {"LIGHTTEXT", &KvAppSettings::isLightText},
        {"DIRECTIONALHOTSPOT", &KvAppSettings::isDirectionalHotSpotEdition},
    };
    // The lookup goes from flag to string. It is unambiguous because the table test proves that no
    // flag occurs twice, so the first edition found is the only one.
    for (const NamedEdition &n : named)
        EXPECT_EQ(nameOf(n.flag), QString::fromUtf8(n.name)) << n.name;
}

// The lower-case string is not the NORMAL edition: it sets no flag and leaves the processor check
// off. Even so gen/synchronize becomes true, although its default before InitCampany is false.
TEST_F(Editions, lower_case_normal_selects_nothing_and_synchronizes)
{
    KvAppSettings s;
    s.InitCampany(QStringLiteral("normal"), QStringLiteral("1.0.0"), false, false);
    for (Flag f : allFlags())
        EXPECT_FALSE(s.*f) << nameOf(f).toStdString();
    EXPECT_TRUE(s.gen_synchronize.value());
    EXPECT_FALSE(s.gen_checkcputhreshold.value());
    EXPECT_EQ(s.company, QStringLiteral("normal"));
}

// Counterpart of the lower-case test. Both strings turn gen/synchronize on, so isNormal and
// gen/checkcputhreshold are what tell them apart.
TEST_F(Editions, upper_case_normal_sets_its_defaults)
{
    KvAppSettings s;
    s.InitCampany(QStringLiteral("NORMAL"), QStringLiteral("1.0.0"), false, false);
    EXPECT_TRUE(s.isNormal);
    EXPECT_TRUE(s.gen_synchronize.value());
    EXPECT_TRUE(s.gen_checkcputhreshold.value());
}

// An unknown string is no error: the object keeps its tables shown and its speaker off, and only
// the default of gen/synchronize moves from false to true.
TEST_F(Editions, default_edition_string_selects_nothing)
{
    KvAppSettings s;
    s.InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
    EXPECT_TRUE(s.gen_synchronize.value());
    EXPECT_TRUE(s.showTableViews);
    EXPECT_FALSE(s.ipSpeakerEnabled);
}

// Having no flag is not the same as being unknown. This edition is in the table and keeps
// gen/synchronize false, while a string outside the table, such as "lumivest", turns it on.
TEST_F(Editions, edition_without_flag_keeps_synchronize_false)
{
    QString plain;
    for (const KvAppSettings::Edition &e : KvAppSettings::editions()) {
        if (e.flags.isEmpty())
            plain = e.name;
    }
    // With no such edition in the table the test would go on with an empty string and check
    // something else, so it stops here.
    ASSERT_FALSE(plain.isEmpty());
    KvAppSettings s;
    s.InitCampany(plain, QStringLiteral("1.0.0"), false, false);
    EXPECT_FALSE(s.gen_synchronize.value());
    EXPECT_EQ(s.company, plain);
}

// A stored value wins over a default, so reading 0 after 3 was stored means that InitCampany wrote
// to the settings. The check on disk confirms that the next start will find 0 too. It compares
// text because an INI file gives its values back as strings.
TEST_F(Editions, edition92_turns_stored_record_format_3_into_0)
{
    writeSettingsText("[file]\nRecordType=3\n");
    {
        KvAppSettings s;
        s.InitCampany(nameOf(&KvAppSettings::isEdition92), QStringLiteral("1.0.0"), false, false);
        EXPECT_EQ(s.file_RecordType.value(), 0);
        EXPECT_EQ(s.function_customize_LanguageDefault.value(), 0x400000u);
    }
    EXPECT_EQ(valueOnDisk(QStringLiteral("file/RecordType")).toString(), QStringLiteral("0"));
}

// Only the stored 3 is replaced. A stored 2 stays, even though this edition's own default is 0, as
// the next test shows.
TEST_F(Editions, edition92_keeps_stored_record_format_2)
{
    writeSettingsText("[file]\nRecordType=2\n");
    KvAppSettings s;
    s.InitCampany(nameOf(&KvAppSettings::isEdition92), QStringLiteral("1.0.0"), false, false);
    EXPECT_EQ(s.file_RecordType.value(), 2);
}

// Here the 0 comes from the edition's default alone. The invalid QVariant from disk proves that
// InitCampany doesn't write the key when there was nothing to replace.
TEST_F(Editions, edition92_without_stored_format_reads_0_and_stores_nothing)
{
    KvAppSettings s;
    s.InitCampany(nameOf(&KvAppSettings::isEdition92), QStringLiteral("1.0.0"), false, false);
    EXPECT_EQ(s.file_RecordType.value(), 0);
    EXPECT_FALSE(valueOnDisk(QStringLiteral("file/RecordType")).isValid());
}

TEST_F(Editions, merrow_overwrites_chosen_default_language_at_every_start)
{
    // Each round puts 4 back into the file, as if the operator had chosen it again between two
    // starts, and each time InitCampany has to replace it. A change made only once would fail in
    // the second round.
    for (int start = 0; start < 2; ++start) {
        writeSettingsText("[function-customize]\nLanguageDefault=4\n");
        KvAppSettings s;
        s.InitCampany(QStringLiteral("MERROW"), QStringLiteral("1.0.0"), false, false);
        EXPECT_TRUE(s.isMerrow);
        EXPECT_EQ(s.function_customize_LanguageDefault.value(), 0x10000u);
        // The INI file holds the number in decimal, so 0x10000 is read back as the text 65536.
        EXPECT_EQ(valueOnDisk(QStringLiteral("function-customize/LanguageDefault")).toString(),
                  QStringLiteral("65536"));
    }
}

// The stored 2 equals the default that this item has before any edition is applied. It still has
// to win over the edition's 1, so a stored value must not be taken for absent just because it
// matches the ordinary default.
TEST_F(Editions, orsand_record_format_defaults_to_1_until_operator_stores_2)
{
    KvAppSettings s;
    s.InitCampany(QStringLiteral("ORSAND"), QStringLiteral("1.0.0"), false, false);
    EXPECT_TRUE(s.isOrsand);
    EXPECT_FALSE(s.isOrsandVariant);
    EXPECT_EQ(s.file_RecordType.value(), 1);
    EXPECT_EQ(s.file_CaptureType.value(), 0);
    EXPECT_TRUE(s.gen_IgnoreAllHddAlarm.value());
    KvAppSettingItemBase::settings()->setValue(s.file_RecordType.key, 2);
    EXPECT_EQ(s.file_RecordType.value(), 2);
    // Defaults change, the file does not.
    EXPECT_EQ(valueOnDisk(QStringLiteral("file/CaptureType")), QVariant());
}

// Runs through the whole table instead of the three names alone, so an edition added later that
// hides the views fails here until it is put into the set.
TEST_F(Editions, only_mirad_tolva_and_denvar_hide_table_views)
{
    const QSet<QString> hiding{QStringLiteral("MIRAD"), QStringLiteral("TOLVA"), QStringLiteral("DENVAR")};
    for (const KvAppSettings::Edition &e : KvAppSettings::editions()) {
        KvAppSettings s;
        s.InitCampany(e.name, QStringLiteral("1.0.0"), false, false);
        EXPECT_EQ(s.showTableViews, !hiding.contains(e.name)) << e.name.toStdString();
    }
}

// Works as a complete list in both directions: an edition in the set has to turn the speaker on,
// and each of the others has to leave it off. Two members are looked up by flag, so they follow
// the table if their strings change.
TEST_F(Editions, ip_speaker_editions)
{
    const QSet<QString> speaking{QStringLiteral("QUARN"),
                                 QStringLiteral("HESTAL"),
                                 QStringLiteral("KESTRIN"),
                                 QStringLiteral("PADRIM"),
                                 QStringLiteral("WYNDLE"),
                                 QStringLiteral("Rastov"),
                                 nameOf(&KvAppSettings::isEdition128),
                                 nameOf(&KvAppSettings::isEdition133)};
    for (const KvAppSettings::Edition &e : KvAppSettings::editions()) {
        KvAppSettings s;
        s.InitCampany(e.name, QStringLiteral("1.0.0"), false, false);
        EXPECT_EQ(s.ipSpeakerEnabled, speaking.contains(e.name)) << e.name.toStdString();
    }
}

// Both keys are stored beforehand, so a changed default could not alter what is read; only a write
// by InitCampany can. HOBRANE turns the stored true of liveviewstatus into false and leaves
// enablemultisound alone. The second object then starts from the same file, and its edition turns
// enablemultisound on.
TEST_F(Editions, stores_override_the_operators_choice)
{
    writeSettingsText("[gen]\nliveviewstatus=true\nenablemultisound=false\n");
    {
        KvAppSettings s;
        s.InitCampany(QStringLiteral("HOBRANE"), QStringLiteral("1.0.0"), false, false);
        EXPECT_FALSE(s.gen_liveviewstatus.value());
        EXPECT_FALSE(s.gen_enablemultisound.value());
    }
    {
        KvAppSettings s;
        s.InitCampany(nameOf(&KvAppSettings::isEdition10), QStringLiteral("1.0.0"), false, false);
        EXPECT_TRUE(s.gen_enablemultisound.value());
    }
    // The items read through the shared handle, so only this check shows that the change reached
    // the file and will outlast the process.
    EXPECT_EQ(valueOnDisk(QStringLiteral("gen/enablemultisound")).toString(), QStringLiteral("true"));
}

// One row is one edition and one key, so an edition that changes two defaults, such as PLUMVANE or
// SORBELL, has two rows and is initialised anew for each.
struct DefaultChange
{
    const char *edition;
    const char *key;
    QVariant expected;
};

// The MIRAD row guards against a general rule: strings outside the table turn gen/synchronize on,
// as do PLUMVANE and KESTRIN, but MIRAD has to keep it false.
TEST_F(Editions, editions_change_defaults)
{
    const DefaultChange cases[] = {
        {"SORVIK", "function-customize/LanguageDefault", 4u},
        {"PLUMVANE", "function-customize/LanguageDefault", 0x10000u},
        {"PLUMVANE", "gen/synchronize", true},
        {"SORBELL", "function-customize/AlarmPopup", true},
        {"SORBELL", "function-customize/AlarmPopupMode", 1},
        {"KESTRIN", "gen/synchronize", true},
        {"DOSTREL", "function-customize/LanguageDefault", 4096u},
        {"NUVIX", "function-customize/LanguageDefault", 2048u},
        {"QEL", "function-customize/LanguageDefault", 0x20000u},
        {"TILLET", "function-customize/LanguageDefault", 0x200000u},
        {"WYNDLE", "Login/FirstAutoLoginDev", false},
        {"W.K.", "function-customize/LanguageDefault", 0x20000u},
        {"MIRAD", "gen/synchronize", false},
        {"QUARN", "function-customize/LanguageDefault", 1u},
    };
    for (const DefaultChange &c : cases) {
        writeSettingsText(QByteArray()); // stores of earlier cases must not count
        KvAppSettings s;
        s.InitCampany(QString::fromUtf8(c.edition), QStringLiteral("1.0.0"), false, false);
        EXPECT_EQ(s.item(QString::fromLatin1(c.key))->valueVariant(), c.expected) << c.edition << " " << c.key;
    }
    // This edition is known here by its flag only, and its string comes from nameOf() at run time,
    // so it can't be a row of literals above. The file is emptied once more because the last row
    // may have left stored values behind.
    writeSettingsText(QByteArray());
    KvAppSettings s;
    s.InitCampany(nameOf(&KvAppSettings::isEdition131), QStringLiteral("1.0.0"), false, false);
    EXPECT_EQ(s.function_customize_DateFormat.value(), 4);
    EXPECT_EQ(s.function_customize_LanguageDefault.value(), 4u);
}

// "Mirad" differs from a table string only in case and is handled like an unknown one. The table
// views are the second witness: MIRAD hides them, so their staying visible shows that none of its
// effects were applied.
TEST_F(Editions, edition_strings_compare_case_sensitively)
{
    KvAppSettings s;
    s.InitCampany(QStringLiteral("Mirad"), QStringLiteral("1.0.0"), false, false);
    EXPECT_FALSE(s.isMirad);
    EXPECT_TRUE(s.showTableViews);
}

} // namespace
