// The editions the AI pages name by their look, read through the real edition
// flags: the scene pages, the choosers, the setup pages, the statistics and
// the attendance rule pages all see the same edition for the same flag.
#include "KvAppSettings.h"
#include "KvDialogsSupport.h"
#include "kvAISceneEnv.h"
#include "kvAiSetupGeometry.h"
#include "kvAttendanceLook.h"
#include "kvStatisticsLook.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

struct LookRow {
    const char *name;
    bool KvAppSettings::*flag;
    bool kvaiscene::Editions::*scene; // null: a look the scene pages do not tell apart
    KvDialogEdition chooser;          // the choosers' and common controls' edition
    QColor ground;                    // the setup pages' and the analysis pages' ground
};

const QColor kNoGround(214, 226, 236);

const LookRow kRows[] = {
    {"gold", &KvAppSettings::isDarvo, &kvaiscene::Editions::gold, KvDialogEdition::Darvo, QColor(119, 119, 119)},
    {"ruby", &KvAppSettings::isTrevik, &kvaiscene::Editions::red, KvDialogEdition::Trevik, QColor(185, 185, 185)},
    {"slate", &KvAppSettings::isCharcoal, &kvaiscene::Editions::slate, KvDialogEdition::Other, QColor(73, 73, 73)},
    {"graphite", &KvAppSettings::isRuskel, &kvaiscene::Editions::graphite, KvDialogEdition::Ruskel,
     QColor(83, 83, 83)},
    {"maroon", &KvAppSettings::isBriggan, &kvaiscene::Editions::maroon, KvDialogEdition::Briggan,
     QColor(234, 234, 234)},
    {"jade", &KvAppSettings::isPallum, &kvaiscene::Editions::jade, KvDialogEdition::Pallum, QColor(211, 229, 218)},
    {"violet", &KvAppSettings::isOskary, &kvaiscene::Editions::violet, KvDialogEdition::Oskary,
     QColor(221, 208, 231)},
    {"tangerine", &KvAppSettings::isCendrix, &kvaiscene::Editions::tangerine, KvDialogEdition::Cendrix,
     QColor(242, 225, 207)},
    {"coral", &KvAppSettings::isLissen, &kvaiscene::Editions::coral, KvDialogEdition::Lissen, kNoGround},
    {"sand", &KvAppSettings::isWumbra, &kvaiscene::Editions::tan, KvDialogEdition::Wumbra, kNoGround},
    {"flame", &KvAppSettings::isTavrel, &kvaiscene::Editions::vermilion, KvDialogEdition::Tavrel, kNoGround},
    {"teal", &KvAppSettings::isJorvane, &kvaiscene::Editions::teal, KvDialogEdition::Jorvane, kNoGround},
    {"navy", &KvAppSettings::isZandor, &kvaiscene::Editions::navy, KvDialogEdition::Zandor, kNoGround},
    {"quarn", &KvAppSettings::isQuarn, &kvaiscene::Editions::quarn, KvDialogEdition::Quarn, kNoGround},
    // Editions known for what they hide or search, with no look of their own.
    {"tolva", &KvAppSettings::isTolva, nullptr, KvDialogEdition::Tolva, kNoGround},
    {"kemro", &KvAppSettings::isKemro, nullptr, KvDialogEdition::Kemro, kNoGround},
    {"sorvik", &KvAppSettings::isSorvik, nullptr, KvDialogEdition::Sorvik, kNoGround},
};

int sceneLooksSet(const kvaiscene::Editions &e)
{
    int n = 0;
    for (bool kvaiscene::Editions::*f :
         {&kvaiscene::Editions::coral, &kvaiscene::Editions::jade, &kvaiscene::Editions::slate,
          &kvaiscene::Editions::graphite, &kvaiscene::Editions::gold, &kvaiscene::Editions::quarn,
          &kvaiscene::Editions::violet, &kvaiscene::Editions::maroon, &kvaiscene::Editions::tangerine,
          &kvaiscene::Editions::teal, &kvaiscene::Editions::tan, &kvaiscene::Editions::vermilion,
          &kvaiscene::Editions::red, &kvaiscene::Editions::navy})
        n += e.*f ? 1 : 0;
    return n;
}

class EditionLooks : public ::testing::TestWithParam<LookRow> {
protected:
    void SetUp() override
    {
        settings = KvAppSettings::instance();
        ASSERT_NE(settings, nullptr);
        kvaiscene::setEditionsOverride(nullptr);
        kvstats::setEditionsOverride(nullptr);
        kvattendancelook::setEditionsOverride(nullptr);
        kvdialogs::clearEditionOverride();
        settings->*(GetParam().flag) = true;
    }
    void TearDown() override
    {
        if (settings)
            settings->*(GetParam().flag) = false;
    }
    KvAppSettings *settings = nullptr;
};

TEST_P(EditionLooks, every_ai_page_family_sees_the_same_edition)
{
    const LookRow &row = GetParam();
    const kvaiscene::Editions scene = kvaiscene::editions();
    if (row.scene) {
        EXPECT_TRUE(scene.*row.scene);
        EXPECT_EQ(sceneLooksSet(scene), 1);
    } else {
        EXPECT_EQ(sceneLooksSet(scene), 0);
    }
    EXPECT_EQ(kvdialogs::edition(), row.chooser);
    EXPECT_EQ(kvaisetup::editionLook().background, row.ground);
    EXPECT_EQ(kvattendancelook::panelGround(), row.ground);

    // The statistics pages name the eight ground editions by colours of their own.
    const kvstats::Editions stats = kvstats::editions();
    const bool statsFlags[] = {stats.grey, stats.silver, stats.charcoal, stats.dark,
                               stats.pearl, stats.mint, stats.violet, stats.orange};
    const QColor grounds[] = {{119, 119, 119}, {185, 185, 185}, {73, 73, 73},    {83, 83, 83},
                              {234, 234, 234}, {211, 229, 218}, {221, 208, 231}, {242, 225, 207}};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(statsFlags[i], grounds[i] == row.ground) << i;
}

INSTANTIATE_TEST_SUITE_P(Rows, EditionLooks, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<LookRow> &info) { return std::string(info.param.name); });

} // namespace
