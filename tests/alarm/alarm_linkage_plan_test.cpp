// The linkage plan of one alarm on one node: armed schedule, triggers, the
// disk-full stops, the pop-up and its start-up gate, the ticked-type rule,
// direct login and the recorder's own clip.
#include "KvAlarmLinkagePlan.h"
#include "AlarmCache.h"
#include "KvChannelAlarmConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Popup = KvAlarmLinkagePlan::Popup;

// Gives planAlarmLinkage the description of one alarm and compares the plan it returns, without
// running any action. config() makes channel settings with chosen triggers, and begin() wraps them
// in an input whose gates are all open; a case then changes only what it is about. The input keeps
// a plain pointer to the settings, so they must live until the plan is made. The trigger constants
// are bits of a mask used only in these tests, joined with | and translated by config() into the
// type's bit of each trigger set.
enum Trigger { kRec = 1, kCap = 2, kPop = 4, kSnd = 8, kMail = 16 };

// Makes settings for one alarm type: triggers picks the actions, level is its alarm level and
// checked its tick. The caller owns the result.
std::unique_ptr<KvChannelAlarmConfig> config(int type, int triggers, int level = 2, quint8 checked = 1)
{
    auto c = std::make_unique<KvChannelAlarmConfig>(7, true);
    // Empties all five sets first, so a default trigger from the constructor cannot slip into a
    // case.
    c->TriggerRecord = c->TriggerCapture = c->TriggerPopup = c->TriggerSound = c->TriggerEmail = big_uint();
    if (triggers & kRec) c->TriggerRecord.set(type);
    if (triggers & kCap) c->TriggerCapture.set(type);
    if (triggers & kPop) c->TriggerPopup.set(type);
    if (triggers & kSnd) c->TriggerSound.set(type);
    if (triggers & kMail) c->TriggerEmail.set(type);
    while (c->AlarmLevel.size() <= type) c->AlarmLevel << 0;
    while (c->Checkbox.size() <= type) c->Checkbox << 1;
    // The loops above have grown both lists until index type exists, so these two writes stay in
    // range for a large type as well.
    c->AlarmLevel[type] = quint8(level);
    c->Checkbox[type] = checked;
    return c;
}

// The starting point for the tables: an armed begin with start-up finished, pop-ups on and e-mail
// enabled. Because nothing blocks an action here, a missing one can be traced to the triggers or
// to the tweak.
KvAlarmLinkageInput begin(const KvChannelAlarmConfig *c, int type)
{
    KvAlarmLinkageInput in;
    in.config = c;
    in.type = type;
    in.state = 1;
    in.armed = true;
    in.startupDone = true;
    in.splashHidden = true;
    in.popupMode = 1;
    in.emailEnabled = true;
    return in;
}

TEST(AlarmLinkagePlan, armed_begin_runs_every_configured_action)
{
    const auto c = config(kAlarmMotion, kRec | kCap | kPop | kSnd | kMail, 3);
    // The unique_ptr stays in the test, so the raw pointer inside the input is valid during the
    // call.
    const KvAlarmLinkagePlan p = planAlarmLinkage(begin(c.get(), kAlarmMotion));
    EXPECT_FALSE(p.discardRow);
    EXPECT_EQ(p.level, 3);
    EXPECT_TRUE(p.needProcess);
    EXPECT_TRUE(p.record);
    EXPECT_TRUE(p.capture);
    EXPECT_EQ(p.popup, Popup::Video);
    EXPECT_TRUE(p.soundBegin);
    EXPECT_TRUE(p.email);
    EXPECT_FALSE(p.soundEnd);
    EXPECT_FALSE(p.download);
}

TEST(AlarmLinkagePlan, begin_cases)
{
    struct Case {
        const char *name;
        int type;
        int triggers;
        // Changes the prepared input in place, so each case spells out just its difference from an
        // open begin.
        std::function<void(KvAlarmLinkageInput &)> tweak;
        bool discard, record, capture;
        Popup popup;
        bool sound, email;
    };
    const int all = kRec | kCap | kPop | kSnd | kMail;
    // The start-up gate comes after recording and snapshot: with the splash still shown both
    // remain planned, while pop-up, sound and e-mail are held back and the row is discarded. A
    // local recording is left out only if the download edition is on and the recorder also records
    // the channel; the edition alone still records locally.
    const Case cases[] = {
        {"unarmed: row with level, no action", 0, all, [](auto &in) { in.armed = false; },
         false, false, false, Popup::None, false, false},
        {"no triggers", 0, 0, [](auto &) {}, false, false, false, Popup::None, false, false},
        {"recording stopped by a full disk", 0, kRec | kCap, [](auto &in) { in.stopRecord = true; },
         false, false, true, Popup::None, false, false},
        {"snapshots stopped by a full disk", 0, kRec | kCap, [](auto &in) { in.stopCapture = true; },
         false, true, false, Popup::None, false, false},
        {"recorder keeps the clip: no local recording", 0, kRec,
         [](auto &in) { in.deviceAlarmRecordDownload = true; in.deviceRecordsChannel = true; },
         false, false, false, Popup::None, false, false},
        {"download edition, recorder does not record", 0, kRec,
         [](auto &in) { in.deviceAlarmRecordDownload = true; },
         false, true, false, Popup::None, false, false},
        {"pop-up mode 0: no pop-up", 0, kPop | kSnd, [](auto &in) { in.popupMode = 0; },
         false, false, false, Popup::None, true, false},
        {"pop-up mode 2 (full screen) for video loss", kAlarmVideoLoss, kPop, [](auto &in) { in.popupMode = 2; },
         false, false, false, Popup::Video, false, false},
        {"pop-up for offline", kAlarmOffline, kPop | kSnd, [](auto &) {},
         false, false, false, Popup::Video, true, false},
        {"splash still shown: record and snapshot, then the row is dropped", 0, all,
         [](auto &in) { in.startupDone = false; in.splashHidden = false; },
         true, true, true, Popup::None, false, false},
        {"splash hidden now opens the gate", 0, kPop, [](auto &in) { in.startupDone = false; },
         false, false, false, Popup::Video, false, false},
        {"face pop-up in the face-plate edition", kAlarmFace, kPop, [](auto &in) { in.facePlateAlarmPopup = true; },
         false, false, false, Popup::FacePlate, false, false},
        {"plate pop-up without the edition is a video pop-up", kAlarmPlate, kPop, [](auto &) {},
         false, false, false, Popup::Video, false, false},
        {"e-mail disabled in the mail settings", 0, kMail, [](auto &in) { in.emailEnabled = false; },
         false, false, false, Popup::None, false, false},
    };
    for (const Case &c : cases) {
        const auto cfg = config(c.type, c.triggers);
        KvAlarmLinkageInput in = begin(cfg.get(), c.type);
        // Must follow begin(), which would otherwise overwrite the change.
        c.tweak(in);
        const KvAlarmLinkagePlan p = planAlarmLinkage(in);
        EXPECT_EQ(p.discardRow, c.discard) << c.name;
        EXPECT_EQ(p.record, c.record) << c.name;
        EXPECT_EQ(p.capture, c.capture) << c.name;
        EXPECT_EQ(p.popup, c.popup) << c.name;
        EXPECT_EQ(p.soundBegin, c.sound) << c.name;
        EXPECT_EQ(p.email, c.email) << c.name;
        // The level comes from the settings in each case, even when the alarm is unarmed or its
        // row is discarded at the start-up gate.
        EXPECT_EQ(p.level, 2) << c.name;
    }
}

TEST(AlarmLinkagePlan, unticked_type_with_the_rule_drops_the_row_before_any_action)
{
    // The type has level 2 but its box is not ticked, so a level of -1 in the plan shows that the
    // rule ended planning before the level was read.
    const auto c = config(0, kRec | kCap | kSnd, 2, 0);
    KvAlarmLinkageInput in = begin(c.get(), 0);
    in.requireAlarmTypeChecked = true;
    const KvAlarmLinkagePlan p = planAlarmLinkage(in);
    EXPECT_TRUE(p.discardRow);
    EXPECT_FALSE(p.record || p.capture || p.soundBegin || p.needProcess);
    EXPECT_EQ(p.level, -1);

    // The same settings without the rule: the empty box has no effect and the configured actions
    // run.
    in.requireAlarmTypeChecked = false;
    const KvAlarmLinkagePlan unruled = planAlarmLinkage(in);
    EXPECT_FALSE(unruled.discardRow);
    EXPECT_TRUE(unruled.record && unruled.soundBegin);
}

TEST(AlarmLinkagePlan, without_settings_only_the_direct_login_sound_and_start_up_gate_apply)
{
    struct Case { bool direct; int state; bool splashHidden; };
    // The direct-login sound is expected for a begin and for an end alike, so it does not depend
    // on the state.
    const Case cases[] = {{false, 1, false}, {true, 1, true}, {true, 0, false}};
    for (const Case &c : cases) {
        // Built without begin(), so config keeps its default and no settings are supplied.
        KvAlarmLinkageInput in;
        in.state = c.state;
        in.directLogin = c.direct;
        in.splashHidden = c.splashHidden;
        const KvAlarmLinkagePlan p = planAlarmLinkage(in);
        EXPECT_EQ(p.directSound, c.direct);
        // The plan reports the gate's new state: once the splash is hidden, start-up counts as
        // done even without settings.
        EXPECT_EQ(p.startupDone, c.splashHidden);
        EXPECT_FALSE(p.discardRow || p.needProcess || p.soundBegin || p.soundEnd);
        EXPECT_EQ(p.level, -1);
    }
}

TEST(AlarmLinkagePlan, end_cases)
{
    struct Case { const char *name; int triggers; bool armed, edition, records, hasBegin; bool download, soundEnd; };
    // Fetching the recorder's clip needs the record trigger, an armed schedule, the edition, a
    // recorder that records the channel and a stored begin time. The four cases after the first
    // take away one of these each. Ending the sound needs only the sound trigger, so a sound begun
    // while armed can still stop after the schedule has ended.
    const Case cases[] = {
        {"recorder clip requested", kRec, true, true, true, true, true, false},
        {"no stored begin: nothing to fetch", kRec, true, true, true, false, false, false},
        {"unarmed", kRec, false, true, true, true, false, false},
        {"edition off", kRec, true, false, true, true, false, false},
        {"recorder does not record", kRec, true, true, false, true, false, false},
        {"sound ends even when unarmed", kSnd, false, false, false, false, false, true},
    };
    for (const Case &c : cases) {
        const auto cfg = config(0, c.triggers);
        KvAlarmLinkageInput in = begin(cfg.get(), 0);
        // begin() prepares a start, so the state is turned to 0 to make this an end.
        in.state = 0;
        in.armed = c.armed;
        in.deviceAlarmRecordDownload = c.edition;
        in.deviceRecordsChannel = c.records;
        in.hasBeginTime = c.hasBegin;
        const KvAlarmLinkagePlan p = planAlarmLinkage(in);
        EXPECT_EQ(p.download, c.download) << c.name;
        EXPECT_EQ(p.soundEnd, c.soundEnd) << c.name;
        // An end must not start anything, whatever triggers are set.
        EXPECT_FALSE(p.record || p.capture || p.soundBegin || p.email || p.needProcess) << c.name;
        EXPECT_EQ(p.popup, Popup::None) << c.name;
    }
}

TEST(AlarmLinkagePlan, out_of_range_types_run_nothing)
{
    const auto c = config(0, kRec | kSnd);
    // One value below the range, the first one above it and one far beyond. The type serves as an
    // index into the settings, so it has to be checked before they are read; the result is a plan
    // without these actions, and the row is kept.
    for (int type : {-1, 128, 1000}) {
        KvAlarmLinkageInput in = begin(c.get(), type);
        const KvAlarmLinkagePlan p = planAlarmLinkage(in);
        EXPECT_FALSE(p.record || p.soundBegin || p.discardRow) << type;
    }
}

} // namespace
