// The face alarm linkage and schedule editors over a policy's linkage
// object: per-channel values and masks, copies, alarm output choice, week
// schedules, and linkage arrays shorter than the channel they address.
#include "Dialog_Base.h"
#include "KvAlarmConfigBtn.h"
#include "KvDialogRunner.h"
#include "KvNumberedTexts.h"
#include "KvTestSupport.h"
#include "KvXPComboBox.h"
#include "kvAlarmCopyWidget.h"
#include "kvAlarmOutWidget.h"
#include "kvFDAlarmSchedulewidget.h"
#include "kvFDAlarmwidget.h"
#include "kvScheduleBoard.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// grab() renders the widget itself into a pixmap rather than copying the screen, so windows lying
// over the editor do not show up in the picture.
void saveEditorPicture(QWidget *w, const char *name)
{
    w->grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Channel labels as the numbered texts produce them: the text T1051 followed directly by the
// channel number, so channel 1 is "T10511" and channel 10 is "T105110". The number counts from 1,
// while the editors' channel indexes in these tests count from 0.
QString chName(int n) { return QStringLiteral("T1051") + QString::number(n); }

// Builds an array of equal elements. The value may itself be an array, which the short-array test
// uses to give ten channels the same output masks. A count of 0 gives an empty array.
QJsonArray filled(int count, const QJsonValue &value)
{
    QJsonArray a;
    for (int i = 0; i < count; ++i)
        a.append(value);
    return a;
}

// A week of 7 days with 6 numbers each, every number fitting a byte. Different small seeds give
// different weeks, so a test can tell whose schedule ended up in a channel: seed 1 starts with 31,
// seed 2 with 62. The last number of seed 1 is 31 + 42 + 65 = 138.
QJsonArray weekOf(int seed)
{
    QJsonArray days;
    for (int d = 0; d < 7; ++d) {
        QJsonArray numbers;
        for (int j = 0; j < 6; ++j)
            numbers.append((seed * 31 + d * 7 + j * 13) % 256);
        days.append(numbers);
    }
    return days;
}

// A device's linkage object: `channels` channels, every per-channel array
// as long as the device sends it.
QJsonObject linkage(int channels)
{
    QJsonObject o;
    QJsonArray outs;
    QJsonArray schedules;
    for (int c = 0; c < channels; ++c) {
        // Element 0 of a channel's outputs is a bit mask of local outputs. Element k from 1 on
        // belongs to output k of the IP channels, with one bit per IP channel. Here both masks
        // start with nothing selected.
        outs.append(QJsonArray{QJsonArray{0}, QJsonArray{0}});
        // Seeds start at 1, so channel index c holds weekOf(c + 1); the copy test relies on this
        // to recognise channel 1's and channel 4's weeks.
        schedules.append(weekOf(c + 1));
    }
    // On/off settings take one bit per channel, rounded up to whole bytes: 12 channels give (12 +
    // 7) / 8 = 2 bytes, 8 channels give 1.
    const int maskBytes = (channels + 7) / 8;
    o.insert("ChnAlarmOut", outs);
    o.insert("ChnBuzzerOpt", filled(channels, 0));
    o.insert("LatchTimeOpt", filled(channels, 0));
    o.insert("SaveImg", filled(channels, 0));
    for (const char *k : {"ShowThumbnail", "SendEmail", "UploadToFtp", "UploadToCloud", "Record", "Push"})
        o.insert(k, filled(maskBytes, 0));
    o.insert("AlarmSchedule", schedules);
    // The linkage tests look for this value in the output again, to see that a key they do not
    // edit passes through the editor unchanged.
    o.insert("ShowHide", 5);
    return o;
}

// The tests share two pieces of process-wide state, the loaded texts and the dialog runner, so the
// fixture resets them around each test.
class FaceAlarmEditors : public ::testing::Test {
protected:
    // Expected captions such as "T70" and "T14" hold just while the numbered texts are loaded, so
    // they are loaded afresh before each test, even if an earlier one stopped while English was
    // active.
    void SetUp() override { kvtest::reloadNumberedTexts(); }
    // Runners set by the tests can hold references to local variables of the test body, so none
    // may stay installed once the test has returned.
    void TearDown() override { kvwidgets::setDialogRunner(nullptr); }
};

TEST_F(FaceAlarmEditors, twelve_channels_are_listed_and_channel_ten_reads_its_mask_bit)
{
    kvFDAlarmwidget editor;
    QJsonObject o = linkage(12);
    // Channel 10 has index 9, which is byte 9 / 8 = 1 and bit 9 % 8 = 1, hence the value 2 in the
    // second byte. An editor that looked at the first byte alone would show the button off.
    o.insert("SendEmail", QJsonArray{0, 2});
    editor.analysisAlarmInfo(o, 9);
    QStringList names;
    for (int n = 1; n <= 12; ++n)
        names << chName(n);
    EXPECT_EQ(editor.setChannel(), names);
    EXPECT_EQ(editor.m_comChannel->count(), 12);
    EXPECT_EQ(editor.m_comChannel->currentIndex(), 9);
    EXPECT_TRUE(editor.m_BtnSendEmall->getBtnStatus());
    EXPECT_FALSE(editor.m_BtnFtp->getBtnStatus());
    // One bit is cleared and another set in the same pass: SendEmail goes from {0, 2} to {0, 0}
    // and UploadToFtp from {0, 0} to {0, 2}, with the first byte left alone.
    editor.m_BtnSendEmall->setBtnStatus(false);
    editor.m_BtnFtp->setBtnStatus(true);
    const QJsonObject out = editor.getObject();
    EXPECT_EQ(out.value("SendEmail").toArray(), (QJsonArray{0, 0}));
    EXPECT_EQ(out.value("UploadToFtp").toArray(), (QJsonArray{0, 2}));
    EXPECT_EQ(out.value("ShowHide").toInt(), 5);
    // The linkage editor hands the week schedules back untouched, although it works on the same
    // object.
    EXPECT_EQ(out.value("AlarmSchedule"), o.value("AlarmSchedule"));
}

TEST_F(FaceAlarmEditors, picture_bits_and_options_are_shown_and_stored)
{
    struct Case {
        int saveImg;
        bool face;
        bool background;
        int stored;
    };
    // 6: background on, face off; bits other than 0 and 2 are kept.
    for (const Case &c : {Case{6, true, true, 7}, Case{6, false, false, 2}, Case{6, false, true, 6},
                          Case{1, true, false, 1}}) {
        // A new editor for each case keeps the buttons and stored object of one case from
        // influencing the next.
        kvFDAlarmwidget editor;
        QJsonObject o = linkage(2);
        o.insert("SaveImg", QJsonArray{0, c.saveImg});
        o.insert("ChnBuzzerOpt", QJsonArray{0, 7});
        o.insert("LatchTimeOpt", QJsonArray{0, 4});
        editor.analysisAlarmInfo(o, 1);
        // Bit 0 is the face picture and bit 2 the background. For 6, which is binary 110, the face
        // button is off and the background button on. Bit 1 has no button here, so switching both
        // off must still leave 2, and switching both on gives 7.
        EXPECT_EQ(editor.m_BtnSavePicture->getBtnStatus(), bool(c.saveImg & 1));
        EXPECT_EQ(editor.m_BtnSavethebackg->getBtnStatus(), bool(c.saveImg & 4));
        // The buzzer list has 5 items, so the stored 7 is out of range. The editor falls back to
        // the first item and then stores 0, while the latch option 4 lies within its 9 items and
        // survives.
        EXPECT_EQ(editor.m_comBuzzer->currentText(), QStringLiteral("T70")) << "option 7 selects no item";
        EXPECT_EQ(editor.m_comLatchTime->currentText(), QStringLiteral("5T1452"));
        EXPECT_EQ(editor.m_comBuzzer->count(), 5);
        EXPECT_EQ(editor.m_comLatchTime->count(), 9);
        editor.m_BtnSavePicture->setBtnStatus(c.face);
        editor.m_BtnSavethebackg->setBtnStatus(c.background);
        const QJsonObject out = editor.getObject();
        EXPECT_EQ(out.value("SaveImg").toArray(), (QJsonArray{0, c.stored}));
        EXPECT_EQ(out.value("ChnBuzzerOpt").toArray(), (QJsonArray{0, 0}));
        EXPECT_EQ(out.value("LatchTimeOpt").toArray(), (QJsonArray{0, 4}));
    }
}

TEST_F(FaceAlarmEditors, channel_changes_keep_edits_and_missing_keys_stay_hidden)
{
    kvFDAlarmwidget editor;
    // isVisible() is false for a child as long as its window is not shown, so without this call
    // the checks for visible controls below would fail.
    editor.show();
    QJsonObject o = linkage(3);
    // A key missing from the device's object hides its controls, and the result must not gain that
    // key.
    o.remove("SaveImg");
    o.remove("LatchTimeOpt");
    editor.analysisAlarmInfo(o, 0);
    EXPECT_FALSE(editor.m_comLatchTime->isVisible());
    EXPECT_FALSE(editor.m_BtnSavePicture->isVisible());
    EXPECT_TRUE(editor.m_comBuzzer->isVisible());
    EXPECT_TRUE(editor.m_BtnCloudPicture->isVisible());
    editor.m_comBuzzer->setCurrentIndex(3);
    editor.m_BtnCloudPicture->setBtnStatus(true);
    // Moving to another channel has to keep the pending edits of the one being left. Channel 2
    // then shows its own zeros, and going back to channel 1 brings the edits up again.
    editor.currentChannelChange(1);
    EXPECT_EQ(editor.m_comBuzzer->currentIndex(), 0);
    EXPECT_FALSE(editor.m_BtnCloudPicture->getBtnStatus());
    editor.currentChannelChange(0);
    EXPECT_EQ(editor.m_comBuzzer->currentIndex(), 3);
    EXPECT_TRUE(editor.m_BtnCloudPicture->getBtnStatus());
    EXPECT_EQ(editor.currentChannelIndex(), 0);
    const QJsonObject out = editor.getObject();
    EXPECT_FALSE(out.contains("SaveImg"));
    // Three channels fit one mask byte, and channel 1 is bit 0, so switching it on gives {1}.
    EXPECT_EQ(out.value("UploadToCloud").toArray(), (QJsonArray{1}));
    EXPECT_EQ(out.value("ChnBuzzerOpt").toArray(), (QJsonArray{3, 0, 0}));

    // An empty object lists no channels, and reading it back must not invent any keys.
    kvFDAlarmwidget empty;
    empty.analysisAlarmInfo(QJsonObject(), 0);
    EXPECT_TRUE(empty.getObject().isEmpty());
    EXPECT_EQ(empty.m_comChannel->count(), 0);
}

TEST_F(FaceAlarmEditors, copy_from_channel_one_to_two_and_three_through_the_copy_dialog)
{
    kvFDAlarmwidget editor;
    QJsonObject o = linkage(4);
    QJsonArray outs = o.value("ChnAlarmOut").toArray();
    // Channel 1 gets local outputs 1 and 3 (5 = 1 + 4) and output 1 of IP channel 2 (bit 1, value
    // 2), a pattern that differs from the zeros of the other channels.
    outs[0] = QJsonArray{QJsonArray{5}, QJsonArray{2}};
    o.insert("ChnAlarmOut", outs);
    o.insert("ChnBuzzerOpt", QJsonArray{2, 0, 0, 0});
    o.insert("LatchTimeOpt", QJsonArray{6, 0, 0, 0});
    o.insert("SaveImg", QJsonArray{5, 0, 0, 0});
    for (const char *k : {"ShowThumbnail", "SendEmail", "UploadToFtp", "UploadToCloud", "Record", "Push"})
        o.insert(k, QJsonArray{1 | 4}); // channel 1 on, channel 3 on before the copy
    editor.analysisAlarmInfo(o, 0);
    editor.m_comBuzzer->setCurrentIndex(2);
    editor.m_comLatchTime->setCurrentIndex(6);
    editor.m_BtnSavePicture->setBtnStatus(true);
    editor.m_BtnSavethebackg->setBtnStatus(true);
    // Record and Push are not set through a button here, yet they are among the keys checked after
    // the copy, so the copy has to cover them as well.
    for (KvAlarmConfigBtn *b : {editor.m_BtnShowthumbnall, editor.m_BtnSendEmall, editor.m_BtnFtp, editor.m_BtnCloudPicture})
        b->setBtnStatus(true);
    editor.getObject();

    // Channel 1 copied to 2 and 3 after channel 3's bits were cleared.
    for (const char *k : {"ShowThumbnail", "SendEmail", "UploadToFtp", "UploadToCloud", "Record", "Push"})
        ASSERT_EQ(editor.getObject().value(k).toArray(), (QJsonArray{5}));
    // The counter shows that the copy dialog was really opened; without it a click that opened
    // nothing would be noticed merely through the unchanged values.
    int opened = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        ++opened;
        auto *copy = qobject_cast<kvAlarmCopyWidget *>(d->contentWidget());
        if (!copy)
            return -1;
        // The dialog opens with the channel shown in the editor as its source.
        EXPECT_EQ(copy->sourceBox()->currentText(), chName(1));
        for (QCheckBox *box : copy->itemBoxes())
            box->setChecked(box->text() == chName(2) || box->text() == chName(3));
        copy->saveButton()->click();
        return 0;
    });
    editor.OnCopyClicke();
    EXPECT_EQ(opened, 1);
    const QJsonObject out = editor.getObject();
    // Channels 2 and 3 take channel 1's values and channel 4 keeps its zeros. In the masks, bits 0
    // and 2 were already on and the copy adds bit 1, so 5 becomes 7; bit 3 for channel 4 stays
    // off.
    EXPECT_EQ(out.value("ChnBuzzerOpt").toArray(), (QJsonArray{2, 2, 2, 0}));
    EXPECT_EQ(out.value("LatchTimeOpt").toArray(), (QJsonArray{6, 6, 6, 0}));
    EXPECT_EQ(out.value("SaveImg").toArray(), (QJsonArray{5, 5, 5, 0}));
    for (const char *k : {"ShowThumbnail", "SendEmail", "UploadToFtp", "UploadToCloud", "Record", "Push"})
        EXPECT_EQ(out.value(k).toArray(), (QJsonArray{7}));
    const QJsonArray outMasks = out.value("ChnAlarmOut").toArray();
    EXPECT_EQ(outMasks.at(1), outMasks.at(0));
    EXPECT_EQ(outMasks.at(2), outMasks.at(0));
    EXPECT_EQ(outMasks.at(3), (QJsonValue(QJsonArray{QJsonArray{0}, QJsonArray{0}})));
    const QJsonArray weeks = out.value("AlarmSchedule").toArray();
    EXPECT_EQ(weeks.at(1), QJsonValue(weekOf(1)));
    EXPECT_EQ(weeks.at(2), QJsonValue(weekOf(1)));
    EXPECT_EQ(weeks.at(3), QJsonValue(weekOf(4)));
    EXPECT_EQ(out.value("ShowHide").toInt(), 5);
}

// Drives the alarm output dialog: ticks exactly `ticked`, then answers `result`.
void answerOutputs(const QStringList &ticked, int result, QStringList *offeredTicks = nullptr)
{
    // The runner is called later, after this function has returned, so the lambda captures by
    // value. The list offeredTicks points to is not copied and must still exist when the dialog
    // opens.
    kvwidgets::setDialogRunner([=](Dialog_Base *d) {
        auto *outputs = qobject_cast<kvAlarmOutWidget *>(d->contentWidget());
        if (!outputs)
            return -1;
        // The offered ticks are read before the boxes are changed; afterwards the answer's own
        // ticks would be reported.
        if (offeredTicks)
            *offeredTicks = outputs->getSelectedItems();
        for (QCheckBox *box : outputs->itemBoxes())
            box->setChecked(ticked.contains(box->text()));
        return result;
    });
}

TEST_F(FaceAlarmEditors, alarm_outputs_are_ticked_and_unticked_in_the_channel_masks)
{
    const QStringList items{"Local->1", "Local->2", "IP_1->1", "IP_3->1", "IP_3->2", "Siren"};
    kvFDAlarmwidget editor;
    QJsonObject o = linkage(2);
    // Channel 2: local output 1 on; output 1 of IP channel 3 on.
    o.insert("ChnAlarmOut", QJsonArray{QJsonArray{QJsonArray{0}, QJsonArray{0}},
                                        QJsonArray{QJsonArray{1}, QJsonArray{4}}});
    editor.analysisAlarmInfo(o, 1);
    editor.getTriggerList(items);
    // An empty list does not replace the outputs already known, as the next check shows.
    editor.getTriggerList(QStringList());
    EXPECT_EQ(editor.triggerItems(), items);
    // Channel 2's masks are turned back into names: bit 0 of the local mask is "Local->1", and the
    // 4 in element 1 is bit 2, IP channel 3, hence "IP_3->1".
    EXPECT_EQ(editor.getSelectedList(items), (QStringList{"Local->1", "IP_3->1"}));

    answerOutputs({"Local->1", "Local->2"}, ResultCancelled);
    editor.OnTriggerAlarmOutClick();
    EXPECT_EQ(editor.getObject().value("ChnAlarmOut"), o.value("ChnAlarmOut")) << "cancel changes nothing";

    QStringList offered;
    answerOutputs({"Local->1", "Local->2", "Siren"}, ResultConfirmed, &offered);
    editor.OnTriggerAlarmOutClick();
    EXPECT_EQ(offered, (QStringList{"Local->1", "IP_3->1"}));
    const QJsonArray masks = editor.getObject().value("ChnAlarmOut").toArray();
    // Local outputs 1 and 2 give 1 + 2 = 3. "IP_3->1" was not ticked, so its 4 becomes 0. "Siren"
    // has neither the local nor the IP form and leaves no trace in the masks.
    EXPECT_EQ(masks.at(1), QJsonValue(QJsonArray{QJsonArray{3}, QJsonArray{0}}));
    EXPECT_EQ(masks.at(0), QJsonValue(QJsonArray{QJsonArray{0}, QJsonArray{0}})) << "other channels untouched";
}

// Device arrays shorter than the element an edit addresses: reads count the
// missing elements as 0, writes extend the array with zeros.
TEST_F(FaceAlarmEditors, edits_past_the_end_of_short_device_arrays_extend_them_with_zeros)
{
    kvFDAlarmwidget editor;
    QJsonObject o = linkage(10);
    o.insert("ChnBuzzerOpt", QJsonArray{1});
    o.insert("SaveImg", QJsonArray{4});
    o.insert("SendEmail", QJsonArray{1});
    o.insert("ChnAlarmOut", filled(10, QJsonArray{QJsonArray{0}}));
    editor.analysisAlarmInfo(o, 9);
    // Index 9 lies past the single buzzer element and needs the second SendEmail byte, which is
    // absent too; both read as 0 rather than taking over channel 1's value.
    EXPECT_EQ(editor.m_comBuzzer->currentIndex(), 0);
    EXPECT_FALSE(editor.m_BtnSendEmall->getBtnStatus());
    editor.m_comBuzzer->setCurrentIndex(2);
    editor.m_BtnSavePicture->setBtnStatus(true);
    editor.m_BtnSavethebackg->setBtnStatus(false);
    editor.m_BtnSendEmall->setBtnStatus(true);
    answerOutputs({"IP_9->3"}, ResultConfirmed);
    editor.getTriggerList({"IP_9->3", "Local->12"});
    editor.OnTriggerAlarmOutClick();
    QJsonObject out = editor.getObject();
    // Channel 1's own elements stay as they were, eight zeros fill the gap, and the edit lands at
    // index 9. SendEmail grows by one byte, with channel 10 as bit 1 of it.
    EXPECT_EQ(out.value("ChnBuzzerOpt").toArray(), (QJsonArray{1, 0, 0, 0, 0, 0, 0, 0, 0, 2}));
    EXPECT_EQ(out.value("SaveImg").toArray(), (QJsonArray{4, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(out.value("SendEmail").toArray(), (QJsonArray{1, 2}));
    // Output 3 of IP channel 9 belongs to element 3, byte 8 / 8 = 1, bit 0, hence {0, 1} there.
    // Elements 1 and 2 appear as empty arrays just to fill the gap. "Local->12" was offered but
    // not ticked, so the local mask keeps its one byte.
    EXPECT_EQ(out.value("ChnAlarmOut").toArray().at(9),
              QJsonValue(QJsonArray{QJsonArray{0}, QJsonArray{}, QJsonArray{}, QJsonArray{0, 1}}));

    // Copying also switches off: channel 2's bit is 0, so channel 1's bit is cleared and the first
    // byte goes from 1 to 0, while channel 10's bit in the second byte stays.
    editor.copyChannelToChannels(chName(2), {chName(1)});
    out = editor.getObject();
    EXPECT_EQ(out.value("SendEmail").toArray(), (QJsonArray{0, 2})) << "copy writes channel 1's bit from channel 2";
    // The target is not among the ten listed channels but addresses channel 12, index 11, so the
    // buzzer array grows from 10 to 12 elements.
    editor.copyChannelToChannels(chName(1), {QStringLiteral("CH12")});
    EXPECT_EQ(editor.getObject().value("ChnBuzzerOpt").toArray().size(), 12);
}

// ---- schedule editor

QJsonArray dayOn(int number) { return QJsonArray{number, number, number, number, number, number}; }

TEST_F(FaceAlarmEditors, schedules_round_trip_and_show_the_first_and_last_half_hour)
{
    kvFDAlarmSchedulewidget editor;
    QJsonArray channels;
    for (int c = 0; c < 16; ++c)
        channels.append(weekOf(c + 3));
    QJsonArray first = weekOf(0);
    // A day is 48 half hours in 6 numbers of 8 bits, lowest bit first. The 1 is cell 0, from 00:00
    // to 00:30, and the 128 is bit 7 of the last number, cell 5 * 8 + 7 = 47, from 23:30 to
    // midnight.
    first[0] = QJsonArray{1, 0, 0, 0, 0, 128};
    channels[0] = first;
    QJsonObject o{{"AlarmSchedule", channels}, {"ShowHide", 3}, {"SendEmail", QJsonArray{9}}};
    editor.setScheduleData(o);
    EXPECT_EQ(editor.currentChannel(), chName(1));
    EXPECT_EQ(editor.m_pComChannel->count(), 16);
    // The target list has one entry more than there are channels: the last one, "T14", stands for
    // all channels.
    EXPECT_EQ(editor.m_pComToChannel->count(), 17);
    EXPECT_EQ(editor.m_pComToChannel->currentText(), QStringLiteral("T14"));
    const quint8 *shown = editor.m_Schedulefram->getData();
    EXPECT_EQ(shown[0], 1);
    EXPECT_EQ(shown[47], 1);
    for (int k = 1; k < 47; ++k)
        ASSERT_EQ(shown[k], 0) << k;
    // The whole object is compared, so keys that the schedule editor does not show must come back
    // too.
    EXPECT_EQ(editor.getScheduleData(), o);
    EXPECT_EQ(editor.getScheduleData().value("AlarmSchedule").toArray().at(9), QJsonValue(weekOf(12)));

    // An unknown channel name is ignored and the selection stays where it was.
    editor.setCurChannel(QStringLiteral("nope"));
    EXPECT_EQ(editor.currentChannel(), chName(1));
    editor.setCurChannel(chName(10));
    EXPECT_EQ(editor.currentChannel(), chName(10));
    // A channel's buffer holds one byte per half hour, 7 * 48 = 336 bytes, laid out day after day.
    EXPECT_EQ(std::memcmp(editor.m_Schedulefram->getData(), editor.buffer(chName(10)), 336), 0);
}

TEST_F(FaceAlarmEditors, frame_edits_reach_the_shown_channel_and_days_and_channels_copy)
{
    kvFDAlarmSchedulewidget editor;
    QJsonArray ch1;
    for (int d = 0; d < 7; ++d)
        ch1.append(dayOn(d == 1 ? 255 : 0));
    QJsonArray ch2;
    for (int d = 0; d < 7; ++d)
        ch2.append(dayOn(d == 6 ? 15 : 0));
    editor.setScheduleData(QJsonObject{{"AlarmSchedule", QJsonArray{ch1, ch2, ch1}}});

    // An edit in the frame lands in channel 1's buffer; switching loses nothing.
    quint8 edit[336];
    // The edit starts from the channel's present cells, because saveChannelConfig() takes the
    // whole week and not a single cell.
    std::memcpy(edit, editor.buffer(chName(1)), 336);
    // Day 3, cell 10, is the half hour from 05:00 to 05:30.
    edit[3 * 48 + 10] = 1;
    editor.saveChannelConfig(edit);
    editor.setCurChannel(chName(2));
    editor.setCurChannel(chName(1));
    EXPECT_EQ(editor.buffer(chName(1))[3 * 48 + 10], 1);

    // Monday onto every day.
    editor.m_pComFromDay->setCurrentIndex(1);
    // Entries 0 to 6 are the days and entry 7 means all of them. Monday is fully on, so every
    // number becomes 255, and the cell edited above is overwritten along with the rest of its day.
    editor.m_pComToDay->setCurrentIndex(7);
    editor.m_pBtnCopyDay->click();
    QJsonArray expected1;
    for (int d = 0; d < 7; ++d)
        expected1.append(dayOn(255));
    EXPECT_EQ(editor.getScheduleData().value("AlarmSchedule").toArray().at(0), QJsonValue(expected1));

    // Same day to itself: nothing.
    editor.m_pComFromDay->setCurrentIndex(2);
    editor.m_pComToDay->setCurrentIndex(2);
    editor.m_pBtnCopyDay->click();
    EXPECT_EQ(editor.getScheduleData().value("AlarmSchedule").toArray().at(0), QJsonValue(expected1));

    // Channel 2 onto all, with channel 1 shown: the frame shows channel 2's cells.
    editor.m_pComFromChannel->setCurrentIndex(1);
    editor.m_pComToChannel->setCurrentIndex(editor.m_pComToChannel->count() - 1);
    ASSERT_EQ(editor.m_pComToChannel->currentText(), QStringLiteral("T14"));
    editor.m_pBtnCopyChannel->click();
    const QJsonArray all = editor.getScheduleData().value("AlarmSchedule").toArray();
    EXPECT_EQ(all, (QJsonArray{ch2, ch2, ch2}));
    // The shown channel is one of the targets, so the frame has to be refreshed with the copied
    // cells while the selection stays on channel 1.
    EXPECT_EQ(std::memcmp(editor.m_Schedulefram->getData(), editor.buffer(chName(2)), 336), 0);
    EXPECT_EQ(editor.currentChannel(), chName(1));
}

// Channel elements with other than 7 days of 6 numbers: uncovered cells
// stay off, surplus days and numbers are ignored, the result is 7 × 6.
TEST_F(FaceAlarmEditors, malformed_schedule_elements_load_only_the_cells_they_cover)
{
    kvFDAlarmSchedulewidget editor;
    // Numbers past a day's sixth would spill into the next day's cells.
    QJsonArray longDay{0, 0, 0, 0, 0, 1, 255, 255};
    // Eight entries in total: a long day, an empty day 1, then six more long days, the last of
    // which is beyond the week. The two 255s after the sixth number must not turn on day 1's first
    // cells.
    QJsonArray eightDays{longDay, QJsonArray{}};
    for (int d = 2; d < 8; ++d)
        eightDays.append(longDay);
    const QJsonArray channels{QJsonArray{QJsonArray{3}}, eightDays, QJsonValue("junk"), QJsonArray{}};
    editor.setScheduleData(QJsonObject{{"AlarmSchedule", channels}});
    const QJsonArray out = editor.getScheduleData().value("AlarmSchedule").toArray();
    ASSERT_EQ(out.size(), 4);
    // The one number 3 sets bits 0 and 1, the first hour of day 0; the rest of the week is filled
    // with zeros.
    QJsonArray firstExpected{QJsonArray{3, 0, 0, 0, 0, 0}};
    for (int d = 1; d < 7; ++d)
        firstExpected.append(dayOn(0));
    EXPECT_EQ(out.at(0), QJsonValue(firstExpected));
    QJsonArray emptyWeek;
    QJsonArray lastCellWeek;
    for (int d = 0; d < 7; ++d) {
        emptyWeek.append(dayOn(0));
        lastCellWeek.append(d == 1 ? dayOn(0) : QJsonArray{0, 0, 0, 0, 0, 1});
    }
    // The sixth number 1 survives on the long days and day 1 remains empty. The string and the
    // empty array still count as channels, each with a week that is off, so later channels keep
    // their index.
    EXPECT_EQ(out.at(1), QJsonValue(lastCellWeek));
    EXPECT_EQ(out.at(2), QJsonValue(emptyWeek));
    EXPECT_EQ(out.at(3), QJsonValue(emptyWeek));

    kvFDAlarmSchedulewidget none;
    const QJsonObject noSchedules{{"ShowHide", 1}};
    none.setScheduleData(noSchedules);
    EXPECT_EQ(none.m_pComChannel->count(), 0);
    // Without schedules the target list holds just its entry for all channels, and the copy
    // buttons must neither fail nor add an AlarmSchedule key.
    EXPECT_EQ(none.m_pComToChannel->count(), 1);
    EXPECT_EQ(none.getScheduleData(), noSchedules);
    none.m_pBtnCopyDay->click();
    none.m_pBtnCopyChannel->click();
    EXPECT_EQ(none.getScheduleData(), noSchedules);
}

TEST_F(FaceAlarmEditors, save_emits_and_cancel_closes_both_editors)
{
    kvFDAlarmwidget link;
    kvFDAlarmSchedulewidget schedule;
    int saves = 0;
    QList<int> done;
    QObject::connect(&link, &kvFDAlarmwidget::SendAlarmInfo, [&] { ++saves; });
    QObject::connect(&schedule, &kvFDAlarmSchedulewidget::saveRequest, [&] { ++saves; });
    // The list's type is spelled out because the two editors have different pointer types, from
    // which a plain braced list could not deduce a common one.
    for (Widget_DialogBase *w : std::initializer_list<Widget_DialogBase *>{&link, &schedule})
        QObject::connect(w, &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { done << int(r); });
    link.m_BtnSave->click();
    schedule.m_pBtnSave->click();
    link.m_BtnCancel->click();
    schedule.m_pBtnCancel->click();
    EXPECT_EQ(saves, 2);
    // Two saves and two cancels lead to exactly two close requests, both with result -1.
    EXPECT_EQ(done, (QList<int>{-1, -1}));
}

TEST_F(FaceAlarmEditors, pictures_of_both_editors_in_their_dialogs)
{
    const QString english = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
    ASSERT_TRUE(QFile::exists(english)) << english.toStdString();
    // The language applies to the whole process, so the numbered texts are loaded again at the
    // end. The check above comes first, so a missing file ends the test before anything is
    // switched.
    InitXmlLanguage(english);
    {
        auto *link = new kvFDAlarmwidget;
        link->analysisAlarmInfo(linkage(4), 1);
        Dialog_Base dialog(link, QStringLiteral("Group 1"), nullptr, true, 0);
        dialog.show();
        saveEditorPicture(&dialog, "recognition_face_alarm_linkage");
        EXPECT_GE(link->width(), 497);
    }
    {
        auto *schedule = new kvFDAlarmSchedulewidget;
        QJsonArray week;
        // The pattern makes the rows differ in the picture: 04:00 to 12:00 is on each day, 12:00
        // to 16:00 on odd days, and 15 sets four cells, 16:00 to 18:00.
        for (int d = 0; d < 7; ++d)
            week.append(QJsonArray{0, 255, 255, d % 2 ? 255 : 0, 15, 0});
        schedule->setScheduleData(QJsonObject{{"AlarmSchedule", QJsonArray{week, weekOf(2)}}});
        Dialog_Base dialog(schedule, QStringLiteral("Group 1"), nullptr, true, 0);
        dialog.show();
        saveEditorPicture(&dialog, "recognition_face_alarm_schedule");
    }
    kvtest::reloadNumberedTexts();
}

} // namespace
