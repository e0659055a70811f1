// The plate edit dialog: the number validator, the fields both ways, the IP
// camera's hidden controls, the alarm channel selector against the group's
// setting, Save's voice prompt template and Exit.
#include "PlateTestAids.h"
#include "KvClientSvgPushBtn.h"
#include "KvXPComboBox.h"
#include "kvAlarmOutWidget.h"
#include "kvModifyLPInfoWidget.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using aitest::T;

namespace {

// Adds nothing to the shared fixture but gives the cases their own suite name. The dialog works on
// the caller's entry through a pointer: Save writes the fields into it, while the alarm selector
// writes its bytes as soon as it is confirmed. That is why the cases declare the entry and the
// device before the dialog, so that both outlive it.
class PlateEditDialog : public platetest::Fixture {};

struct ValidatorCase {
    QString text;
    bool accepted;
};

TEST_F(PlateEditDialog, validator_counts_utf8_bytes_and_shows_upper_case)
{
    const QString three = QString::fromUtf8("\xe4\xba\xac"); // three UTF-8 bytes
    // The limit is 15 bytes of UTF-8, not 15 characters: five three-byte characters make exactly
    // 15 and pass, while four of them plus "abcd" are only eight characters but 16 bytes and fail.
    const ValidatorCase cases[] = {
        {QString(15, QLatin1Char('A')), true},
        {QString(16, QLatin1Char('A')), false},
        {three.repeated(5), true},
        {three.repeated(6), false},
        {three + QStringLiteral("ab1234"), true}, // 9 bytes
        {three.repeated(4) + QStringLiteral("abcd"), false},
        {QString(), true},
    };
    LPNumberValidator v;
    for (const ValidatorCase &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // validate() takes its text by reference and may rewrite it, so it gets a copy and the
        // case's own text stays for the comparison.
        QString text = c.text;
        int pos = 3;
        EXPECT_EQ(v.validate(text, pos), c.accepted ? QValidator::Acceptable : QValidator::Invalid);
        // Only an accepted text is turned to upper case; a refused one must come back untouched.
        EXPECT_EQ(text, c.accepted ? c.text.toUpper() : c.text);
        // The cursor position must survive the rewriting, even where 3 lies beyond the end, as
        // with the empty text.
        EXPECT_EQ(pos, 3);
    }
}

TEST_F(PlateEditDialog, typing_shows_upper_case_and_refuses_the_sixteenth_byte)
{
    auto dev = platetest::device(4);
    _LICENSEPLATEINFO info;
    info.strPlate = QStringLiteral("ab12");
    kvModifyLPInfoWidget w(&info, dev.get(), 0, false);
    // Handed in before the validator: shown as it came.
    EXPECT_EQ(w.plateEdit()->text(), "ab12");
    // One key is enough to send the whole text through the validator, so the "ab12" already there
    // turns to upper case together with the new letter.
    QTest::keyClicks(w.plateEdit(), QStringLiteral("c"));
    EXPECT_EQ(w.plateEdit()->text(), "AB12C");
    w.plateEdit()->clear();
    // Seventeen letters are typed; "p" and "q" would each be the sixteenth byte, so the field
    // stops at "O".
    QTest::keyClicks(w.plateEdit(), QStringLiteral("abcdefghijklmnopq"));
    EXPECT_EQ(w.plateEdit()->text(), "ABCDEFGHIJKLMNO");
}

TEST_F(PlateEditDialog, fields_show_the_entry_and_codes_beyond_the_boxes_show_entry_zero)
{
    auto dev = platetest::device(4);
    _LICENSEPLATEINFO info;
    info.strPlate = QStringLiteral("K7");
    // The colour box has entries 0 to 5, so code 9 has no entry and the box falls back to entry 0.
    info.nColor = 9;
    info.nSex = 1;
    info.strDomicile = QStringLiteral("North Street");
    info.strJob = QStringLiteral("teacher");
    kvModifyLPInfoWidget w(&info, dev.get(), 1, false);
    EXPECT_EQ(info.pDevice, dev.get());
    EXPECT_EQ(w.colorBox()->count(), 6);
    EXPECT_EQ(w.colorBox()->itemText(5), T(2230));
    EXPECT_EQ(w.colorBox()->currentIndex(), 0);
    EXPECT_EQ(w.genderBox()->currentIndex(), 1);
    EXPECT_EQ(w.addressEdit()->text(), "North Street");
    EXPECT_EQ(w.jobEdit()->text(), "teacher");
    EXPECT_EQ(w.saveButton()->text(), T(221));
    EXPECT_EQ(w.saveButton()->objectName(), "tablebtn");
    // isHidden() tells whether a control was hidden on purpose. The dialog is never shown here, so
    // isVisible() would be false for every control and prove nothing.
    EXPECT_FALSE(w.alarmButton()->isHidden());

    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    w.jobEdit()->setText(QStringLiteral("driver"));
    w.saveButton()->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
    // Save stores the index the box shows, so the unknown code 9 becomes 0 although nobody touched
    // the box.
    EXPECT_EQ(info.nColor, 0);
    EXPECT_EQ(info.strDomicile, "North Street");
    EXPECT_EQ(info.strJob, "driver");
}

TEST_F(PlateEditDialog, new_entry_with_a_captured_number_opens_with_it_and_entry_zero)
{
    auto dev = platetest::device(4);
    _LICENSEPLATEINFO info;
    info.strPlate = QStringLiteral("CAP9");
    // Colour 3 would fit the box, yet a new entry (last argument true) takes over only the
    // captured number and starts its boxes at entry 0.
    info.nColor = 3;
    kvModifyLPInfoWidget w(&info, dev.get(), 1, true);
    EXPECT_EQ(w.plateEdit()->text(), "CAP9");
    EXPECT_EQ(w.colorBox()->currentIndex(), 0);
    EXPECT_EQ(w.genderBox()->currentIndex(), 0);
}

TEST_F(PlateEditDialog, ip_camera_hides_alarm_and_prompt_controls)
{
    auto dev = platetest::device(1, 4);
    _LICENSEPLATEINFO info;
    kvModifyLPInfoWidget w(&info, dev.get(), 0, true);
    EXPECT_TRUE(w.alarmButton()->isHidden());
    EXPECT_TRUE(w.promptsButton()->isHidden());
    EXPECT_TRUE(w.alarmLabel()->isHidden());
    EXPECT_TRUE(w.promptsLabel()->isHidden());
}

// Ticks channel `extra` (zero-based) in the selector, then confirms or cancels.
int chooseChannels(QWidget *content, int extra, int result, QStringList *prechecked)
{
    // The handler must be registered under this widget's class name, because the cast result is
    // used directly.
    auto *chooser = qobject_cast<kvAlarmOutWidget *>(content);
    // The ticks are collected before the extra one is set, so the list holds just what the
    // selector opened with.
    for (QCheckBox *b : chooser->itemBoxes())
        if (b->isChecked())
            *prechecked << b->text();
    if (extra >= 0)
        chooser->itemBoxes().at(extra)->setChecked(true);
    return result;
}

// The expected bytes are those in the entry after the selector closes; an empty array means the
// entry has no channels of its own and follows its group.
struct GroupCase {
    const char *name;
    int extra;
    int result;
    QJsonArray expected;
};

TEST_F(PlateEditDialog, selector_writes_the_bytes_and_an_entry_equal_to_its_group_follows_it)
{
    // The group's 3 is bits 0 and 1, so CH1 and CH2 open ticked. Adding zero-based channel 9 sets
    // bit 1 of byte 1, which is 2. Confirming without a change equals the group's setting and is
    // stored as empty; cancelling leaves the entry as it was, empty too.
    const GroupCase cases[] = {
        {"channel 10 added", 9, ResultConfirmed, QJsonArray{3, 2, 0}},
        {"unchanged", -1, ResultConfirmed, QJsonArray{}},
        {"cancelled", 9, ResultCancelled, QJsonArray{}},
    };
    for (const GroupCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Twenty channels need three bytes, which is why the group's setting and the result have
        // three elements.
        auto dev = platetest::device(20);
        dev->m_plateGroups.insert(7, QJsonObject{{"Id", 7}, {"Name", "VIP"}, {"EnableChnAlarm", QJsonArray{3, 0, 0}}});
        _LICENSEPLATEINFO info;
        kvModifyLPInfoWidget w(&info, dev.get(), 0, false);
        // The group is set after construction and still counts, since the selector looks up the
        // group's channels when it is opened.
        w.m_groupId = 7;
        EXPECT_EQ(w.getGroupChn(), (QJsonArray{3, 0, 0}));
        platetest::Runner runner;
        QStringList prechecked;
        runner.on("kvAlarmOutWidget", [&](Dialog_Base *, QWidget *content) {
            return chooseChannels(content, c.extra, c.result, &prechecked);
        });
        // The handler has run by the time click() returns, so its results can be checked at once.
        w.alarmButton()->click();
        EXPECT_EQ(runner.titles, QStringList{T(1425)});
        EXPECT_EQ(prechecked, (QStringList{"CH1", "CH2"}));
        EXPECT_EQ(info.EnableChnAlarm, c.expected);
    }
}

struct ChannelBitsCase {
    const char *name;
    QList<int> channels; // zero-based
    QJsonArray bytes;
};

// Byte i, bit b is channel 8i + b: the first and last bit of a byte, the
// next byte, and the last channel of a 64-channel recorder.
TEST_F(PlateEditDialog, alarm_channels_go_to_their_byte_and_bit_and_come_back_ticked)
{
    // In the last row channels 0 and 7 share byte 0, giving 1 + 128 = 129, channel 8 is bit 0 of
    // byte 1, and channel 63 = 8 * 7 + 7 is bit 7 of byte 7.
    const ChannelBitsCase cases[] = {
        {"channel 0", {0}, QJsonArray{1, 0, 0, 0, 0, 0, 0, 0}},
        {"channel 7", {7}, QJsonArray{128, 0, 0, 0, 0, 0, 0, 0}},
        {"channel 8", {8}, QJsonArray{0, 1, 0, 0, 0, 0, 0, 0}},
        {"channel 63", {63}, QJsonArray{0, 0, 0, 0, 0, 0, 0, 128}},
        {"all four", {0, 7, 8, 63}, QJsonArray{129, 1, 0, 0, 0, 0, 0, 128}},
    };
    for (const ChannelBitsCase &c : cases) {
        SCOPED_TRACE(c.name);
        auto dev = platetest::device(64);
        _LICENSEPLATEINFO info;
        kvModifyLPInfoWidget w(&info, dev.get(), 0, false);
        platetest::Runner runner;
        runner.on("kvAlarmOutWidget", [&](Dialog_Base *, QWidget *content) {
            const QList<QCheckBox *> boxes = qobject_cast<kvAlarmOutWidget *>(content)->itemBoxes();
            EXPECT_EQ(boxes.size(), 64);
            for (int ch : c.channels)
                boxes.at(ch)->setChecked(true);
            return int(ResultConfirmed);
        });
        w.alarmButton()->click();
        EXPECT_EQ(info.EnableChnAlarm, c.bytes);
        // Decoding the bytes must give back the same zero-based channels in ascending order.
        EXPECT_EQ(kvplate::alarmChannels(info.EnableChnAlarm), c.channels);

        QStringList prechecked;
        QStringList expected;
        for (int ch : c.channels)
            expected << QStringLiteral("CH%1").arg(ch + 1);
        // This handler answers the second opening in place of the first one. It ticks nothing and
        // cancels, so the ticks it finds can only come from the stored bytes, and those must stay
        // unchanged.
        runner.on("kvAlarmOutWidget", [&](Dialog_Base *, QWidget *content) {
            return chooseChannels(content, -1, ResultCancelled, &prechecked);
        });
        w.alarmButton()->click();
        EXPECT_EQ(prechecked, expected);
        EXPECT_EQ(info.EnableChnAlarm, c.bytes);
    }
}

TEST_F(PlateEditDialog, no_group_and_no_channels_opens_the_selector_with_nothing_ticked)
{
    auto dev = platetest::device(8);
    _LICENSEPLATEINFO info;
    kvModifyLPInfoWidget w(&info, dev.get(), 0, true);
    // With no group set, and below with an id the device does not hold, the group's channels are
    // an empty array.
    EXPECT_EQ(w.getGroupChn(), QJsonArray());
    w.m_groupId = 99; // unknown group
    EXPECT_EQ(w.getGroupChn(), QJsonArray());
    platetest::Runner runner;
    QStringList prechecked;
    runner.on("kvAlarmOutWidget", [&](Dialog_Base *, QWidget *content) {
        return chooseChannels(content, 2, ResultConfirmed, &prechecked);
    });
    w.alarmButton()->click();
    EXPECT_TRUE(prechecked.isEmpty());
    // Index 2 is bit 2 of the only byte that eight channels need, hence 4.
    EXPECT_EQ(info.EnableChnAlarm, (QJsonArray{4}));
}

TEST_F(PlateEditDialog, exit_keeps_what_the_selector_wrote_and_leaves_the_fields)
{
    auto dev = platetest::device(20);
    _LICENSEPLATEINFO info;
    info.strOwner = QStringLiteral("Kim");
    info.EnableChnAlarm = QJsonArray{1, 0, 0, 9};
    kvModifyLPInfoWidget w(&info, dev.get(), 0, false);
    platetest::Runner runner;
    QStringList prechecked;
    runner.on("kvAlarmOutWidget", [&](Dialog_Base *, QWidget *content) {
        // Index 16 is bit 0 of byte 2, so the third element becomes 1 while channel 0 keeps its
        // tick.
        return chooseChannels(content, 16, ResultConfirmed, &prechecked);
    });
    w.alarmButton()->click();
    EXPECT_EQ(prechecked, QStringList{"CH1"});
    // Three bytes for 20 channels; the fourth element is left as it was.
    EXPECT_EQ(info.EnableChnAlarm, (QJsonArray{1, 0, 1, 9}));
    w.ownerEdit()->setText(QStringLiteral("Lee"));
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    w.exitButton()->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultCancelled);
    EXPECT_EQ(info.strOwner, "Kim");
    // Exit drops the typed owner but does not undo the selector, whose bytes went into the entry
    // when it was confirmed.
    EXPECT_EQ(info.EnableChnAlarm, (QJsonArray{1, 0, 1, 9}));
    // The voice prompt template is filled in by Save alone, so after Exit the times are still
    // empty.
    EXPECT_TRUE(info.VoicePromptsTm.isEmpty());
}

TEST_F(PlateEditDialog, save_fills_the_voice_template_only_when_the_times_are_empty)
{
    auto dev = platetest::device(4);
    _LICENSEPLATEINFO info;
    // A selection without any times: Save must fill times and channels from the template and still
    // leave this selection alone.
    info.VoicePromptsSel = QJsonArray{5, 0, 0, 0};
    kvModifyLPInfoWidget w(&info, dev.get(), 0, true);
    QTest::keyClicks(w.plateEdit(), QStringLiteral("new1"));
    w.saveButton()->click();
    EXPECT_EQ(info.strPlate, "NEW1");
    EXPECT_EQ(info.VoicePromptsTm, kvplate::templateTimes());
    EXPECT_EQ(info.VoicePromptsChn, kvplate::templateChannels());
    EXPECT_EQ(info.VoicePromptsSel, (QJsonArray{5, 0, 0, 0}));
    EXPECT_TRUE(info.EnableChnAlarm.isEmpty());

    _LICENSEPLATEINFO kept;
    // One stored time is enough to keep the template out; Save then leaves the times, the channels
    // and even the empty selection as they are.
    kept.VoicePromptsTm = QJsonArray{kvplate::wholeDayTime()};
    kept.VoicePromptsChn = QJsonArray{0};
    kvModifyLPInfoWidget w2(&kept, dev.get(), 0, false);
    w2.saveButton()->click();
    EXPECT_EQ(kept.VoicePromptsTm.size(), 1);
    EXPECT_EQ(kept.VoicePromptsChn, QJsonArray{0});
    EXPECT_TRUE(kept.VoicePromptsSel.isEmpty());
}

TEST_F(PlateEditDialog, picture_of_the_filled_dialog)
{
    // Declared first so that the English texts are in force while the dialog is built and
    // pictured, and are given up only after it is gone.
    platetest::EnglishTexts english;
    aitest::applyThemeStyle();
    auto dev = platetest::device(4);
    _LICENSEPLATEINFO info = kvplate::fromJson(QJsonObject{{"Id", "AB123"}, {"Owner", "Kim"}, {"PlateColor", 1}});
    kvModifyLPInfoWidget w(&info, dev.get(), 0, false);
    w.show();
    platetest::saveEnglishPicture(&w, QStringLiteral("plate_edit_dialog"));
}

} // namespace
