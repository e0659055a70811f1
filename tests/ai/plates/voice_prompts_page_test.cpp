// The voice prompts page: rows from the entry's arrays, defaults, adding and
// removing rows, OK's order and overlap checks, the output masks, the prompt
// URL of the Get answer and which URLs a row plays.
#include "PlateTestAids.h"
#include "TimeList.h"
#include "Widget_VoicePrompts.h"
#include "kvAlarmOutWidget.h"

#include <QCheckBox>
#include <QFile>
#include <QDateTime>
#include <QMediaPlayer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QUrlQuery>

using aitest::T;

namespace {

// These cases run without a device server. A reply is handed straight to the page's ParseSendJson,
// and the results are read from the page's widgets or from the entry the page was opened on. That
// makes the timing deterministic: nothing has to be waited for.
class VoicePromptsPage : public platetest::Fixture {
protected:
    void SetUp() override
    {
        platetest::Fixture::SetUp();
        dev = platetest::device(4);
        dev->m_realIp = QStringLiteral("127.0.0.1");
        dev->m_realPort = 8080;
        // The entry holds a plain pointer while the fixture owns the device, so the device
        // outlives the pages, which are locals of the test bodies.
        entry.pDevice = dev.get();
    }
    // The results are compared as whole objects, so the six keys and their integer values have to
    // match what the page writes. The start second is fixed at 0 and the end second defaults to 0;
    // times(8, 0, 11, 59, 59) means 08:00:00 to 11:59:59.
    static QJsonObject times(int sh, int sm, int eh, int em, int es = 0)
    {
        return QJsonObject{{"StartHour", sh}, {"StartMinute", sm}, {"StartSecond", 0},
                           {"EndHour", eh},   {"EndMinute", em},   {"EndSecond", es}};
    }
    // The channels in ipc count from 0, while the selector's boxes count from 1: channel 30 is
    // offered as CH31.
    static QJsonObject getReply(const QString &url, const QJsonArray &ipc = {})
    {
        return QJsonObject{{"result", "success"},
                           {"data", QJsonObject{{"info", QJsonObject{{"url", url}, {"language", "English"},
                                                                     {"ipc_channel_info", ipc}}}}}};
    }
    // An entry of the device with twelve whole-day times and prompt audio on
    // the given rows (row 0 shows also without audio).
    _LICENSEPLATEINFO withAudio(std::initializer_list<int> rows) const
    {
        _LICENSEPLATEINFO e;
        e.pDevice = dev.get();
        e.VoicePromptsTm = kvplate::templateTimes();
        e.VoicePromptsChn = kvplate::templateChannels();
        // A row has audio when its position in the channel array holds its own index, and 255
        // marks a position without audio. For {0, 2} positions 0 and 2 hold 0 and 2.
        for (int r : rows)
            e.VoicePromptsChn.replace(r, r);
        return e;
    }
    std::unique_ptr<DeviceIteminfo> dev;
    // Pages take the address of this entry and write into it, so a case sets it up before it
    // constructs the page and reads it again after OK, a confirmed selector or a cancel.
    _LICENSEPLATEINFO entry;
};

TEST_F(VoicePromptsPage, rows_come_from_the_channel_array_with_their_times)
{
    entry = withAudio({0, 2});
    entry.VoicePromptsTm.replace(2, times(8, 30, 9, 15));
    Widget_VoicePrompts page(&entry, 2);
    // Rows are keyed by their index in the entry's arrays, not by their place on the page: the
    // second visible row here has key 2. Every lookup through rows() depends on that.
    ASSERT_EQ(page.rows().keys(), (QList<int>{0, 2}));
    EXPECT_EQ(page.rowCount(), 2);
    TimeList *row = page.rows().value(2);
    EXPECT_TRUE(row->hasAudio());
    EXPECT_EQ(row->startEdit()->time(), QTime(8, 30));
    EXPECT_EQ(row->endEdit()->time(), QTime(9, 15));
    // The page is never shown in this case, so isVisible() would be false for both buttons.
    // isHidden() tells the button that was hidden explicitly, that of row 0, from one that merely
    // has no shown window yet.
    EXPECT_TRUE(page.rows().value(0)->removeButton()->isHidden());
    EXPECT_FALSE(row->removeButton()->isHidden());
    EXPECT_EQ(page.width(), 516);
    EXPECT_EQ(page.okButton()->text(), T(715));
    // The theme draws the pictures the rows and the page name.
    for (const char *name : {"preview/+Btn", "preview/-Btn", "faceID/delete_red", "preview/soundOn"})
        EXPECT_TRUE(QFile::exists(ResFun::GetPngResUrlByName(QLatin1String(name), true))) << name;
    EXPECT_FALSE(page.addButton()->icon().isNull());
}

TEST_F(VoicePromptsPage, empty_times_open_one_whole_day_row_and_keep_the_defaults_after_cancel)
{
    // A mask that differs from the defaults shows that filling in the empty time and channel
    // arrays leaves the output selection alone.
    entry.VoicePromptsSel = QJsonArray{4, 0, 0, 0};
    Widget_VoicePrompts page(&entry, 1);
    ASSERT_EQ(page.rows().keys(), QList<int>{0});
    EXPECT_FALSE(page.rows().value(0)->hasAudio());
    EXPECT_FALSE(page.rows().value(0)->clearButton()->isEnabled());
    EXPECT_EQ(page.rows().value(0)->endEdit()->time(), QTime(23, 59, 59));
    QSignalSpy done(&page, &Widget_DialogBase::doneRequest);
    page.cancelButton()->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultCancelled);
    // Cancel does not take back the defaults: the entry started with empty time and channel arrays
    // and now has the template ones, although nothing was accepted.
    EXPECT_EQ(entry.VoicePromptsTm, kvplate::templateTimes());
    EXPECT_EQ(entry.VoicePromptsChn, kvplate::templateChannels());
    EXPECT_EQ(entry.VoicePromptsSel, (QJsonArray{4, 0, 0, 0}));
}

TEST_F(VoicePromptsPage, without_channel_array_there_are_no_rows_and_add_adds_none)
{
    // Times are given but the channel array stays empty. This differs from the case above, where
    // both are empty and the page fills in both; here the page has no channel positions to build
    // rows from.
    entry.VoicePromptsTm = kvplate::templateTimes();
    Widget_VoicePrompts page(&entry, 2);
    EXPECT_TRUE(page.rows().isEmpty());
    page.addButton()->click();
    EXPECT_TRUE(page.rows().isEmpty());
}

TEST_F(VoicePromptsPage, add_takes_the_lowest_free_index_and_stops_at_twelve)
{
    entry.VoicePromptsTm = kvplate::templateTimes();
    entry.VoicePromptsTm.replace(3, times(6, 0, 7, 0));
    // Indices 3 and 4 are free below the used 5. Three adds therefore take 3, then 4, then skip 5
    // and take 6.
    entry.VoicePromptsChn = QJsonArray{0, 1, 2, 255, 255, 5, 255, 255, 255, 255, 255, 255};
    Widget_VoicePrompts page(&entry, 2);
    ASSERT_EQ(page.rows().keys(), (QList<int>{0, 1, 2, 5}));
    page.addButton()->click();
    page.addButton()->click();
    page.addButton()->click();
    EXPECT_EQ(page.rows().keys(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    // An added row starts with the time stored at its index, even though the channel value there
    // was 255.
    EXPECT_EQ(page.rows().value(3)->startEdit()->time(), QTime(6, 0));
    // The height follows the row count, 59 pixels a row on top of a fixed 48: seven rows give 48 +
    // 413 = 461.
    EXPECT_EQ(page.height(), 48 + 59 * 7);
    // Five indices are still free at this point, so the first five clicks add rows and the other
    // five must do nothing.
    for (int i = 0; i < 10; ++i)
        page.addButton()->click();
    EXPECT_EQ(page.rows().size(), 12);
    EXPECT_EQ(page.rowCount(), 12);

    // Removing row 3 and adding again gives index 3 with the entry's times.
    page.rows().value(3)->startEdit()->setTime(QTime(1, 0));
    page.rows().value(3)->removeButton()->click();
    EXPECT_FALSE(page.rows().contains(3));
    EXPECT_EQ(page.rowCount(), 11);
    page.addButton()->click();
    ASSERT_TRUE(page.rows().contains(3));
    EXPECT_EQ(page.rows().value(3)->startEdit()->time(), QTime(6, 0));
    EXPECT_TRUE(entry.VoicePromptsChn.at(3).toInt() == 255); // only OK writes
}

// The message is a text number that the case passes to T() for comparison with the message shown;
// 0 stands for an accepted page.
struct OkCase {
    const char *name;
    QList<QPair<QTime, QTime>> audioRows; // rows 0.. with audio, in index order
    int message;                          // 0: accepted
};

TEST_F(VoicePromptsPage, ok_checks_order_and_overlap_of_rows_with_audio)
{
    // Both ends of a range belong to it. Two ranges that share 12:00:00 overlap, while one ending
    // at 11:59:59 and one starting at 12:00:00 do not. A range whose start equals its end is
    // refused as empty.
    const OkCase cases[] = {
        {"empty range", {{QTime(8, 0), QTime(8, 0)}}, 473},
        {"ends touch", {{QTime(8, 0), QTime(12, 0)}, {QTime(12, 0), QTime(18, 0)}}, 2425},
        {"contained", {{QTime(8, 0), QTime(18, 0)}, {QTime(9, 0), QTime(10, 0)}}, 2425},
        {"apart", {{QTime(8, 0), QTime(11, 59, 59)}, {QTime(12, 0), QTime(18, 0)}}, 0},
    };
    for (const OkCase &c : cases) {
        SCOPED_TRACE(c.name);
        _LICENSEPLATEINFO e = withAudio({0, 7}); // no row on the page for 7 after it is removed
        Widget_VoicePrompts page(&e, 2);
        page.rows().value(7)->removeButton()->click();
        // Row 0 is already there, so the loop starts at 1. With row 7 removed first, the adds take
        // 1, 2 and so on, and the indices match the positions in audioRows.
        for (int i = 1; i < c.audioRows.size(); ++i)
            page.addButton()->click();
        page.addButton()->click(); // one more row without audio and a reversed range
        const int quiet = c.audioRows.size();
        // 20:00 to 01:00 would fail the order check if this row counted. The accepted case passes
        // with it on the page, which shows that rows without audio are left out of the checks.
        page.rows().value(quiet)->changeTime(QTime(20, 0), QTime(1, 0));
        for (int i = 0; i < c.audioRows.size(); ++i) {
            page.rows().value(i)->SetAudioStatus(true);
            page.rows().value(i)->changeTime(c.audioRows[i].first, c.audioRows[i].second);
        }
        // Copies taken before OK: a refused page must leave both arrays exactly as they were, with
        // no row written ahead of the one that fails.
        const QJsonArray tmBefore = e.VoicePromptsTm;
        const QJsonArray chnBefore = e.VoicePromptsChn;
        platetest::clearMessage();
        QSignalSpy done(&page, &Widget_DialogBase::doneRequest);
        page.okButton()->click();
        if (c.message) {
            EXPECT_EQ(platetest::lastMessage(), T(c.message));
            EXPECT_TRUE(done.isEmpty());
            EXPECT_EQ(e.VoicePromptsTm, tmBefore);
            EXPECT_EQ(e.VoicePromptsChn, chnBefore);
            continue;
        }
        ASSERT_EQ(done.size(), 1);
        EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);
        EXPECT_EQ(e.VoicePromptsChn.at(0).toInt(), 0);
        EXPECT_EQ(e.VoicePromptsChn.at(1).toInt(), 1);
        EXPECT_EQ(e.VoicePromptsChn.at(quiet).toInt(), 255); // row without audio keeps its value
        EXPECT_EQ(e.VoicePromptsChn.at(7).toInt(), 255);     // index without a row
        EXPECT_EQ(e.VoicePromptsTm.at(0).toObject(), times(8, 0, 11, 59, 59));
        EXPECT_EQ(e.VoicePromptsTm.at(1).toObject(), times(12, 0, 18, 0));
        // The reversed range typed into the row without audio is dropped, and its time in the
        // entry is still the whole day.
        EXPECT_EQ(e.VoicePromptsTm.at(quiet).toObject(), kvplate::wholeDayTime());
    }
}

TEST_F(VoicePromptsPage, ok_extends_a_short_time_array_before_writing_a_row_beyond_it)
{
    // An entry read from a device: twelve channels but a single time object.
    entry.VoicePromptsTm = QJsonArray{kvplate::wholeDayTime()};
    entry.VoicePromptsChn = kvplate::templateChannels();
    Widget_VoicePrompts page(&entry, 2);
    ASSERT_EQ(page.rows().keys(), QList<int>{0});
    page.addButton()->click();
    page.addButton()->click();
    TimeList *row = page.rows().value(2);
    ASSERT_NE(row, nullptr);
    row->SetAudioStatus(true);
    row->changeTime(QTime(7, 0), QTime(8, 0));
    page.okButton()->click();
    // The array grows just far enough for the row written, to 3 objects and not to 12. Position 1,
    // whose row has no audio, is padded with the whole-day time.
    ASSERT_EQ(entry.VoicePromptsTm.size(), 3);
    EXPECT_EQ(entry.VoicePromptsTm.at(1).toObject(), kvplate::wholeDayTime());
    EXPECT_EQ(entry.VoicePromptsTm.at(2).toObject(), times(7, 0, 8, 0));
    EXPECT_EQ(entry.VoicePromptsChn.at(2).toInt(), 2);
}

// The masks are signed integers, as the entry's JSON holds them, so a word with just its top bit
// set reads as -2147483648.
struct MaskCase {
    const char *name;
    QStringList tick;
    QJsonArray masks;
};

// The output selector's name of a box: "Local" for the device's own output.
QString outputName(const QCheckBox *box) { return box->text() == T(1520) ? QStringLiteral("Local") : box->text(); }

// Ticks exactly the named outputs and confirms.
int tickOutputs(QWidget *content, const QStringList &tick)
{
    // Every box is set, not just the named ones, so boxes that came up ticked from the entry's
    // masks are cleared too.
    for (QCheckBox *b : qobject_cast<kvAlarmOutWidget *>(content)->itemBoxes())
        b->setChecked(tick.contains(outputName(b)));
    // The returned value is the dialog's result. With ResultConfirmed the page writes the masks;
    // the cases that return ResultCancelled expect no change.
    return int(ResultConfirmed);
}

TEST_F(VoicePromptsPage, channel_selector_writes_the_four_masks_at_once)
{
    entry = withAudio({});
    // Local is bit 0 and IP channel n is bit n + 1. CH1 is IP 0, so Local and CH1 give 1 + 2 = 3.
    // CH31 is IP 30, bit 31, the top of word 0, and CH32 is IP 31, bit 32, which is bit 0 of word
    // 1.
    const MaskCase cases[] = {
        {"local", {"Local"}, QJsonArray{1, 0, 0, 0}},
        {"local and IP 0", {"Local", "CH1"}, QJsonArray{3, 0, 0, 0}},
        {"IP 31", {"CH32"}, QJsonArray{0, 1, 0, 0}},
        {"IP 30", {"CH31"}, QJsonArray{int(0x80000000u), 0, 0, 0}},
    };
    for (const MaskCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with two words instead of four, so the comparison below also shows that a
        // confirmed selector writes the full four.
        entry.VoicePromptsSel = QJsonArray{0, 0};
        Widget_VoicePrompts page(&entry, 2);
        page.channelButton()->click(); // no Get answer yet: nothing opens
        page.ParseSendJson(Widget_VoicePrompts::kGet, getReply("http://IP:Port/voice/FileName", {0, 30, 31}), 0);
        platetest::Runner runner;
        runner.on("kvAlarmOutWidget", [&](Dialog_Base *, QWidget *content) { return tickOutputs(content, c.tick); });
        page.channelButton()->click();
        EXPECT_EQ(runner.classes, QStringList{"kvAlarmOutWidget"});
        EXPECT_EQ(entry.VoicePromptsSel, c.masks);
    }
}

// Overall bit k = IP channel + 1, 32 bits a word: the bytes and words around
// the edges and the highest bit of the last word.
TEST_F(VoicePromptsPage, output_masks_put_each_channel_in_its_word_and_bit)
{
    // The word is the overall bit divided by 32 and the bit is the remainder: IP 62 is bit 63 = 1
    // * 32 + 31, IP 126 is bit 127 = 3 * 32 + 31. The combined case adds up 1 + 128 + 256 = 385 in
    // word 0.
    const MaskCase cases[] = {
        {"IP 6 is bit 7", {"CH7"}, QJsonArray{128, 0, 0, 0}},
        {"IP 7 is bit 8", {"CH8"}, QJsonArray{256, 0, 0, 0}},
        {"IP 62 is bit 31 of word 1", {"CH63"}, QJsonArray{0, int(0x80000000u), 0, 0}},
        {"IP 126 is bit 31 of word 3", {"CH127"}, QJsonArray{0, 0, 0, int(0x80000000u)}},
        {"all of them and Local", {"Local", "CH7", "CH8", "CH63", "CH127"},
         QJsonArray{1 + 128 + 256, int(0x80000000u), 0, int(0x80000000u)}},
    };
    for (const MaskCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new entry for each case, so that masks written by the previous one do not come up
        // ticked.
        entry = withAudio({});
        Widget_VoicePrompts page(&entry, 2);
        page.ParseSendJson(Widget_VoicePrompts::kGet, getReply("", {6, 7, 62, 126}), 0);
        platetest::Runner runner;
        runner.on("kvAlarmOutWidget", [&](Dialog_Base *, QWidget *content) { return tickOutputs(content, c.tick); });
        page.channelButton()->click();
        EXPECT_EQ(entry.VoicePromptsSel, c.masks);

        // Opened again, the selector ticks exactly the channels written.
        QStringList ticked;
        runner.on("kvAlarmOutWidget", [&](Dialog_Base *, QWidget *content) {
            for (QCheckBox *b : qobject_cast<kvAlarmOutWidget *>(content)->itemBoxes())
                if (b->isChecked())
                    ticked << outputName(b);
            return int(ResultCancelled);
        });
        page.channelButton()->click();
        // The lists are compared in order, so the names in a case have to stand in the order of
        // the boxes: Local first, then rising channels.
        EXPECT_EQ(ticked, c.tick);
    }
}

TEST_F(VoicePromptsPage, a_negative_mask_prechecks_its_channel_and_cancel_keeps_the_masks)
{
    entry = withAudio({});
    // Bits 0 and 31 are set, which are Local and IP 30. As a signed integer the word is negative,
    // so testing for a value above 0 would lose both ticks.
    entry.VoicePromptsSel = QJsonArray{int(0x80000001u), 0, 0, 0};
    Widget_VoicePrompts page(&entry, 2);
    page.ParseSendJson(Widget_VoicePrompts::kGet, getReply("", {0, 30}), 0);
    platetest::Runner runner;
    QStringList ticked;
    QStringList offered;
    runner.on("kvAlarmOutWidget", [&](Dialog_Base *, QWidget *content) {
        for (QCheckBox *b : qobject_cast<kvAlarmOutWidget *>(content)->itemBoxes()) {
            offered << b->text();
            if (b->isChecked())
                ticked << b->text();
            // Ticked after its state was recorded, and then cancelled: if the page took over ticks
            // before the dialog is confirmed, the masks compared at the end would differ.
            b->setChecked(true);
        }
        return int(ResultCancelled);
    });
    page.channelButton()->click();
    EXPECT_EQ(offered, (QStringList{T(1520), "CH1", "CH31"}));
    EXPECT_EQ(ticked, (QStringList{T(1520), "CH31"}));
    EXPECT_EQ(entry.VoicePromptsSel, (QJsonArray{int(0x80000001u), 0, 0, 0}));
}

// A device channel below 0 would replace "Local" (key 0), and one of 127 or
// more gets a box whose tick the four masks cannot hold: the selector offers
// neither, and the channels in between keep their places.
TEST_F(VoicePromptsPage, selector_offers_no_channel_outside_the_four_masks)
{
    entry = withAudio({});
    Widget_VoicePrompts page(&entry, 2);
    page.ParseSendJson(Widget_VoicePrompts::kGet, getReply("", {-1, 0, 126, 127, 300}), 0);
    platetest::Runner runner;
    QStringList offered;
    runner.on("kvAlarmOutWidget", [&](Dialog_Base *, QWidget *content) {
        for (QCheckBox *b : qobject_cast<kvAlarmOutWidget *>(content)->itemBoxes()) {
            offered << b->text();
            b->setChecked(true);
        }
        return int(ResultConfirmed);
    });
    page.channelButton()->click();
    EXPECT_EQ(offered, (QStringList{T(1520), "CH1", "CH127"}));
    // Local, IP 0 and IP 126: bits 0, 1 and 127.
    EXPECT_EQ(entry.VoicePromptsSel, (QJsonArray{3, 0, 0, int(0x80000000u)}));
}

struct UrlCase {
    const char *pattern;
    const char *host;
    int port;
    const char *url;
};

TEST_F(VoicePromptsPage, prompt_url_fills_only_host_and_port_of_the_authority)
{
    // The placeholders count only as the host and the port: the letters IP and Port inside
    // /IPC/Portal/ stay. A pattern without Port gets no port, an IPv6 host gets brackets, a fixed
    // address is kept, and an invalid pattern gives an empty URL. FileName is left in place for
    // the row to fill in.
    const UrlCase cases[] = {
        {"http://IP:Port/voice/FileName", "127.0.0.1", 8080, "http://127.0.0.1:8080/voice/FileName"},
        {"http://IP:Port/IPC/Portal/FileName", "10.0.0.5", 80, "http://10.0.0.5:80/IPC/Portal/FileName"},
        {"https://IP/voice/FileName", "dev.local", 443, "https://dev.local/voice/FileName"},
        {"http://IP:Port/a/FileName", "::1", 81, "http://[::1]:81/a/FileName"},
        {"http://192.168.1.9:90/voice/FileName", "127.0.0.1", 8080, "http://192.168.1.9:90/voice/FileName"},
        {"voice/FileName", "127.0.0.1", 8080, "voice/FileName"},
        {"http://IP:Po rt/x", "127.0.0.1", 8080, ""},
        {"", "127.0.0.1", 8080, ""},
    };
    for (const UrlCase &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Widget_VoicePrompts::fillPromptUrl(QString::fromLatin1(c.pattern), QString::fromLatin1(c.host),
                                                     c.port),
                  QString::fromLatin1(c.url));
    }
}

TEST_F(VoicePromptsPage, request_bodies_name_the_entry_kind)
{
    // The first argument is the entry kind: 2 for a plate, 1 for a face, 0 for Normal. The plate
    // text goes into the body for kind 2 but not for kind 1, even when it is passed.
    const QJsonObject plate = Widget_VoicePrompts::requestBody(2, "AB1", "Transform", 3);
    EXPECT_EQ(plate.value("version").toString(), "1.0");
    const QJsonObject d = plate.value("data").toObject();
    EXPECT_EQ(d.value("control_type").toString(), "AiPlate");
    EXPECT_EQ(d.value("license_plate").toString(), "AB1");
    EXPECT_EQ(d.value("download_mode").toString(), "mp3");
    EXPECT_EQ(d.value("command").toString(), "Transform");
    EXPECT_EQ(d.value("index").toInt(), 3);
    const QJsonObject face = Widget_VoicePrompts::requestBody(1, "AB1").value("data").toObject();
    EXPECT_EQ(face.value("control_type").toString(), "AiFace");
    EXPECT_FALSE(face.contains("license_plate"));
    // A request made without an index must leave the key out, since an index of 0 would name the
    // first row.
    EXPECT_FALSE(face.contains("index"));
    EXPECT_EQ(Widget_VoicePrompts::controlType(0), "Normal");
}

struct PlayCase {
    const char *url;
    bool plays;
};

TEST_F(VoicePromptsPage, play_reply_plays_only_the_devices_own_http_file_with_an_encoded_stamp)
{
    const PlayCase cases[] = {
        {"http://IP:Port/voice/FileName", true},
        {"http://IP:Port/IPC/FileName", true},
        {"http://10.9.9.9/voice/FileName", false},
        {"file:///etc/FileName", false},
        {"ftp://IP:Port/FileName", false},
        {"", false},
    };
    for (const PlayCase &c : cases) {
        SCOPED_TRACE(c.url);
        _LICENSEPLATEINFO e = withAudio({0, 3});
        Widget_VoicePrompts page(&e, 2);
        page.ParseSendJson(Widget_VoicePrompts::kGet, getReply(QString::fromLatin1(c.url)), 0);
        TimeList *row = page.rows().value(3);
        // A reply before any row asked is dropped.
        page.ParseSendJson(Widget_VoicePrompts::kTransform, QJsonObject{{"result", "success"}}, 0);
        EXPECT_EQ(row->player(), nullptr);
        row->soundButton()->click();
        // The reply carries no row index, so the page remembers which row asked last and passes
        // the reply to it.
        EXPECT_EQ(page.replyTargetRow(), row);
        page.ParseSendJson(Widget_VoicePrompts::kTransform, QJsonObject{{"result", "success"}}, 0);
        // The player exists even for a refused URL; it is then left with empty media, so the test
        // looks at the URL and not at whether there is a player.
        ASSERT_NE(row->player(), nullptr);
        const QUrl played = row->player()->media().request().url();
        if (!c.plays) {
            EXPECT_TRUE(played.isEmpty());
            continue;
        }
        EXPECT_EQ(played.host(), "127.0.0.1");
        EXPECT_EQ(played.port(), 8080);
        // FileName has become the row's index in two digits plus the extension, 03.mp3 for row 3.
        EXPECT_TRUE(played.path().endsWith("/03.mp3")) << played.path().toStdString();
        // The whole query is a time stamp containing a space. It is read in its fully encoded
        // form, as it would be sent, then decoded and parsed to show that the encoding kept the
        // date and time intact.
        const QString query = played.query(QUrl::FullyEncoded);
        EXPECT_FALSE(query.contains(QLatin1Char(' ')));
        const QString stamp = QUrl::fromPercentEncoding(query.toLatin1());
        EXPECT_TRUE(QDateTime::fromString(stamp, "yyyy-MM-dd hh:mm:ss").isValid()) << stamp.toStdString();
    }
}

TEST_F(VoicePromptsPage, removing_the_asking_row_drops_its_late_reply)
{
    entry = withAudio({0, 4});
    Widget_VoicePrompts page(&entry, 2);
    // The clear button sends a request, which makes row 4 the one waiting for the reply.
    page.rows().value(4)->clearButton()->click();
    ASSERT_NE(page.replyTargetRow(), nullptr);
    page.rows().value(4)->removeButton()->click();
    // Removing the row has to reset the target as well; otherwise the late reply below would be
    // passed to a row that is no longer on the page.
    EXPECT_EQ(page.replyTargetRow(), nullptr);
    page.ParseSendJson(Widget_VoicePrompts::kRemove, QJsonObject{{"result", "success"}}, 0);
    EXPECT_EQ(page.rows().keys(), QList<int>{0});
}

TEST_F(VoicePromptsPage, picture_of_a_page_with_three_rows)
{
    platetest::EnglishTexts english;
    aitest::applyThemeStyle();
    entry = withAudio({0, 1, 3});
    Widget_VoicePrompts page(&entry, 2);
    // Shown before anything is measured, because Qt applies the layout's final sizes when a widget
    // is shown.
    page.show();
    platetest::saveEnglishPicture(&page, QStringLiteral("voice_prompts_page"));
    // OK and Cancel keep their 70 x 30; the channel button, whose word does
    // not fit 70 pixels of the theme's font, is wider only by what its whole
    // text needs (cut, it read "Channe").
    EXPECT_EQ(page.okButton()->size(), QSize(70, 30));
    EXPECT_EQ(page.cancelButton()->size(), QSize(70, 30));
    QPushButton *channel = page.channelButton();
    EXPECT_EQ(channel->height(), 30);
    EXPECT_GE(channel->width(), 70);
    QStyleOptionButton opt;
    opt.initFrom(channel);
    // The part of the button the style leaves for its label, without frame and padding. Comparing
    // the text with the full button width could pass while the label is still cut.
    const QRect room = channel->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, channel);
    EXPECT_GE(room.width(), channel->fontMetrics().horizontalAdvance(channel->text()));
}

} // namespace
