// Block-list captures in the alarm pop-up: the entry read from the capture,
// its time-out (the pop-up time of the settings when the capture has none),
// and nothing without a capture or without a pop-up screen.
#include "BlackListInfo.h"
#include "KvAlarmLinkageEnv.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class PopupTimeEnv : public KvAlarmLinkageEnv {
public:
    int popupSeconds() override { return seconds; }
    int seconds = 6;
};

struct ShownEntry {
    kvChannelData *node = nullptr;
    std::unique_ptr<BlackListInfo> info;
    int timeout = 0;
};

class BlackListPopup : public KvAlarmPopupView {
public:
    bool hasMainWindow() override { return true; }
    void addFullScreenChannel(kvChannelData *) override {}
    void addAlarmItem(const alarm_modelitem &, const QJsonObject &) override {}
    void addBlacklistItem(kvChannelData *node, BlackListInfo *info, int timeoutSeconds) override
    {
        entries.push_back({node, std::unique_ptr<BlackListInfo>(info), timeoutSeconds});
    }
    bool dialogVisible() override { return shown; }
    void showDialog() override { shown = true; }
    void hideDialog() override { shown = false; }
    void setChannelPreview(kvChannelData *) override {}
    void stopPreview() override {}
    void forgetChannel(kvChannelData *) override {}
    void close() override {}
    std::vector<ShownEntry> entries;
    bool shown = false;
};

class BlackListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KvAlarmLinkageEnv::set(&env);
        engine.setPopupView(&popup);
    }
    void TearDown() override
    {
        engine.setPopupView(nullptr);
        KvAlarmLinkageEnv::set(nullptr);
    }
    PopupTimeEnv env;
    BlackListPopup popup;
    alarm_tablemodel engine;
    kvChannelData node;
};

TEST_F(BlackListTest, capture_fields_reach_the_pop_up_entry)
{
    const QJsonObject plate{{"Similarity", "87.5"},      {"Age", 0},
                            {"BlockListTimeOut", 10},    {"isBlacklist", true},
                            {"image1", "aGVsbG8="},      {"image2", "*not base64*"},
                            {"Chname", "Gate"},          {"Devname", "NVR"},
                            {"Curtime", "2026-05-06 10:00:07"}, {"Owner", "Lee"},
                            {"CarType", "van"},          {"CarBrand", "Brand"},
                            {"PlateColor", "blue"},      {"SnapId", "77"},
                            {"isFaceBlack", false}};
    engine.addBlackList(&node, plate);
    ASSERT_EQ(popup.entries.size(), 1u);
    const ShownEntry &e = popup.entries.front();
    EXPECT_EQ(e.node, &node);
    EXPECT_EQ(e.timeout, 10);
    EXPECT_TRUE(popup.shown);
    const BlackListInfo &i = *e.info;
    EXPECT_FLOAT_EQ(i.similarity, 87.5f);
    EXPECT_TRUE(i.isBlacklist);
    EXPECT_FALSE(i.isFaceBlack);
    EXPECT_EQ(i.image1, QByteArray("hello"));
    EXPECT_EQ(i.image2, QByteArray::fromBase64("*not base64*")); // shown all the same
    EXPECT_EQ(i.chName, QStringLiteral("Gate"));
    EXPECT_EQ(i.devName, QStringLiteral("NVR"));
    EXPECT_EQ(i.owner, QStringLiteral("Lee"));
    EXPECT_EQ(i.plateColor, QStringLiteral("blue"));
    EXPECT_EQ(i.snapId, QStringLiteral("77"));
    EXPECT_EQ(i.rowId, -1);
    EXPECT_EQ(i.sex, 0); // missing integers read as 0
}

TEST_F(BlackListTest, time_out_of_the_capture_or_of_the_settings)
{
    struct Case {
        const char *name;
        QJsonObject json;
        int settingSeconds;
        int timeout;
    };
    const Case cases[] = {
        {"own time-out", {{"isBlacklist", true}, {"BlockListTimeOut", 10}}, 6, 10},
        // Without a time-out of its own the capture keeps the pop-up for the
        // settings' time rather than vanishing before it can be read.
        {"no time-out: the pop-up time", {{"isBlacklist", true}}, 6, 6},
        {"non-numeric time-out: 0", {{"isBlacklist", true}, {"BlockListTimeOut", "ten"}}, 6, 0},
        {"no time-out, pop-up time 0", {{"isBlacklist", true}}, 0, 0},
        {"explicit 0 stays 0", {{"isBlacklist", true}, {"BlockListTimeOut", 0}}, 6, 0},
    };
    for (const Case &c : cases) {
        popup.entries.clear();
        env.seconds = c.settingSeconds;
        engine.addBlackList(&node, c.json);
        ASSERT_EQ(popup.entries.size(), 1u) << c.name;
        EXPECT_EQ(popup.entries.front().timeout, c.timeout) << c.name;
        EXPECT_EQ(popup.entries.front().info->blockListTimeOut, c.timeout) << c.name;
    }
}

TEST_F(BlackListTest, empty_capture_or_no_pop_up_shows_nothing)
{
    engine.addBlackList(&node, QJsonObject());
    EXPECT_TRUE(popup.entries.empty());
    EXPECT_FALSE(popup.shown);
    engine.setPopupView(nullptr);
    engine.addBlackList(&node, QJsonObject{{"isBlacklist", true}});
    EXPECT_TRUE(popup.entries.empty());
}

} // namespace
