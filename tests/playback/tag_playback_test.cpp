// The tag list beside a pop-up playback pane and the tag name editor: the
// span a tag plays, the actions of its cells, and the limits of a name.
#include "CXmlLanguage.h"
#include "KvClientSvgPushBtn.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "FakeSdk.h"
#include "PlaybackFakeDevice.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvTagPlayBackWidget.h"
#include "KvTagWidget.h"
#include "KvWideLetters.h"
#include "KvTestSupport.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "PreviewTestEnv.h"
#include "Widget_Playback_Fisheye.h"
#include "devBase.h"
#include "kvChannelData.h"
#include "tagInfoModel.h"
#include "KvToolTipClear.h"

#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Text that does not match the pattern gives an invalid QDateTime instead of an error, so literals
// passed here must keep exactly this form.
QDateTime tagAt(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

TEST(TagEditor, names_are_cut_to_20_characters_and_only_an_empty_one_is_refused)
{
    // The refusal message is compared by string id below, so the language table has to be loaded
    // before the first case runs.
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    struct Case {
        const char *typed;
        const char *kept;
        bool saved;
    };
    // The first row types 25 letters, a to y, and keeps the 20 up to t. Three spaces are kept and
    // saved as typed: the emptiness check does not trim.
    const Case cases[] = {
        {"abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst", true},
        {"   ", "   ", true},
        {"", "", false},
    };
    for (const Case &c : cases) {
        // Each row gets its own editor and spy, so the signal count starts at zero and belongs to
        // this row's click alone.
        KvTagWidget editor;
        QSignalSpy done(&editor, &Widget_DialogBase::doneRequest);
        editor.nameEdit()->setText(QLatin1String(c.typed)); // as a paste
        EXPECT_EQ(editor.getTagName(), QLatin1String(c.kept)) << c.typed;
        // The popup is reached through the shared Msg() and may not exist yet. Its old text is
        // cleared so that a message found after the click must come from that click.
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        editor.okButton()->click();
        EXPECT_EQ(done.count(), c.saved ? 1 : 0) << c.typed;
        if (!c.saved)
            EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(1683));
        // Cancel reports after a refusal as well as after a save. In a saved row it is the second
        // signal, which is why the last one is read.
        editor.cancelButton()->click();
        EXPECT_EQ(done.last().at(0).value<ResultType>(), ResultCancelled);
    }
}

// A tag name of 名 or 😀 (two units) of 19, 20 and 21 units keeps the whole
// letters that fit its 20 and the field says so; half a 😀 was kept before.
TEST(TagEditor, a_name_of_wide_letters_keeps_whole_letters_and_is_told)
{
    for (const std::string &letter : kvtest::wideLetters()) {
        const QString one = QString::fromStdString(letter);
        for (int units : {19, 20, 21}) {
            SCOPED_TRACE(std::to_string(units) + " units of " + std::to_string(one.size()) + "-unit letters");
            // The remainder is filled with 'a' so that the text has exactly the wanted number of
            // units. For 21 units of a two-unit letter that is one 'a' and ten letters.
            const QString typed = QString(units % one.size(), QLatin1Char('a')) + one.repeated(units / one.size());
            KvTagWidget editor;
            editor.show();
            // QToolTip holds one text for the whole application, so a tip left from an earlier
            // round would satisfy the wait below.
            kvtest::clearToolTip();
            editor.nameEdit()->setText(typed);
            // At 21 units one whole letter is dropped: 20 units remain for one-unit letters, but
            // 19 for two-unit ones, because the twentieth unit would be half a letter.
            EXPECT_EQ(editor.getTagName(), units <= 20 ? typed : typed.left(typed.size() - one.size()));
            if (units > 20)
                EXPECT_TRUE(kvtest::waitUntil([&] { return QToolTip::text() == LoadStringFromID(4550).arg(20); }, 5000))
                    << QToolTip::text().toStdString();
            kvtest::clearToolTip();
        }
    }
}

// Fixture with one fake device, a list of two tags an hour apart and the pane under test. The
// tests drive the pane through its handlers and buttons, then read what reached the fake SDK or
// the signal spies.
class TagPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        device.setUp(1, 1);
        dev = device.dev.get();
        channel = device.channel();
        tagDevInfo_ a;
        a.tagName = QStringLiteral("door");
        a.channelName = QStringLiteral("CH2");
        // The tag carries its date as month/day/year, while the search built from it is expected
        // as 2024-03-15, so the pane has to convert it.
        a.tagDate = QStringLiteral("03/15/2024");
        a.tagTime = QStringLiteral("12:00:00");
        // Channel numbers count from zero: 1 goes with the name CH2 and is the number expected in
        // the search request.
        a.chNum = 1;
        a.deviceId = 1;
        a.tagIndex = 0;
        // The second tag is a copy, so it differs from the first only in name, time and index.
        tagDevInfo_ b = a;
        b.tagName = QStringLiteral("gate");
        b.tagTime = QStringLiteral("13:00:00");
        b.tagIndex = 1;
        model.setTagInfo({a, b});
        page = std::make_unique<KvTagPlayBackWidget>();
        page->Init(&model, dev, 1);
    }
    void TearDown() override
    {
        // The runner set by a test captures that test's locals by reference, so it must not
        // outlive the test.
        kvwidgets::setDialogRunner(nullptr);
        // The pane was given pointers to the device and the model, so it goes before the device is
        // torn down.
        page.reset();
        device.tearDown();
    }
    // Parses the first text argument of the newest recorded search. Without any search it returns
    // an empty object, whose values read as empty strings, so a comparison fails instead of
    // crashing.
    static QJsonObject lastSearch()
    {
        const auto calls = FakeSdk::instance().callsOf("kv_search_record_by_day");
        return calls.empty() ? QJsonObject()
                             : QJsonDocument::fromJson(QByteArray(calls.back().texts.at(0).c_str())).object();
    }

    // Members are destroyed in reverse order. Keep the pane last, so that it is gone before the
    // model and device it points to.
    pbtest::FakeDevice device;
    tagInfoModel model;
    DeviceIteminfo *dev = nullptr;
    kvChannelData *channel = nullptr;
    std::unique_ptr<KvTagPlayBackWidget> page;
};

TEST_F(TagPage, a_tag_plays_the_chosen_times_around_it)
{
    struct Case {
        int pre;
        int post;
        const char *begin;
        const char *end;
    };
    // Both spans are seconds around the tag's 12:00:00: 60 before and 10 after give 11:59:00 to
    // 12:00:10.
    const Case cases[] = {{30, 30, "2024-03-15 11:59:30", "2024-03-15 12:00:30"},
                          {60, 10, "2024-03-15 11:59:00", "2024-03-15 12:00:10"},
                          {600, 5, "2024-03-15 11:50:00", "2024-03-15 12:00:05"}};
    for (const Case &c : cases) {
        // The entry is found by its stored seconds, not by its label. A value that is not offered
        // gives index -1, which deselects the combo box.
        page->preCombo()->setCurrentIndex(page->preCombo()->findData(c.pre));
        page->postCombo()->setCurrentIndex(page->postCombo()->findData(c.post));
        page->OperateResult(0, KvTagPlayBackWidget::kColPlay);
        const QJsonObject search = lastSearch();
        EXPECT_EQ(search.value(QStringLiteral("begin time")).toString(), QLatin1String(c.begin)) << c.pre;
        EXPECT_EQ(search.value(QStringLiteral("end time")).toString(), QLatin1String(c.end)) << c.pre;
        EXPECT_EQ(search.value(QStringLiteral("channel")).toInt(), 1);
        EXPECT_EQ(page->currentRow(), 0);
    }
    // The player still holds the span of the last row, 600 seconds before noon.
    EXPECT_EQ(page->player()->span().begin, tagAt("2024-03-15 11:50:00"));
}

TEST_F(TagPage, cancelled_rename_and_delete_send_nothing_and_confirmed_ones_report_the_row)
{
    struct Case {
        int column;
        int answer;
        const char *name; // typed into the editor
        bool reported;
        const char *reportedName;
    };
    // The last row expects "gate" although the row before it reported "front": the pane announces
    // a rename but leaves the model's name alone.
    const Case cases[] = {
        {KvTagPlayBackWidget::kColRename, ResultCancelled, "x", false, nullptr},
        {KvTagPlayBackWidget::kColDelete, ResultCancelled, nullptr, false, nullptr},
        {KvTagPlayBackWidget::kColRename, ResultConfirmed, "front", true, "front"},
        {KvTagPlayBackWidget::kColDelete, ResultConfirmed, nullptr, true, "gate"},
    };
    for (const Case &c : cases) {
        QString shownTime;
        // Stands in for running the dialog: it fills in the editor if there is one and returns the
        // row's answer as the result. A delete question has no KvTagWidget inside, so the cast
        // gives null and only the answer counts.
        kvwidgets::setDialogRunner([&](Dialog_Base *d) {
            if (auto *editor = qobject_cast<KvTagWidget *>(d->contentWidget())) {
                shownTime = editor->findChild<QLabel *>(QStringLiteral("lab_Time"))->text();
                if (c.name)
                    editor->nameEdit()->setText(QLatin1String(c.name));
            }
            return c.answer;
        });
        QSignalSpy modified(page.get(), &KvTagPlayBackWidget::sendModify);
        page->OperateResult(1, c.column);
        ASSERT_EQ(modified.count(), c.reported ? 1 : 0) << c.column << " " << c.answer;
        if (c.reported) {
            EXPECT_EQ(modified.at(0).at(0).toString(), QLatin1String(c.reportedName));
            // Row and tagIndex of this tag are both 1, so the check holds for either of them.
            EXPECT_EQ(modified.at(0).at(1).toInt(), 1);
        }
        if (c.column == KvTagPlayBackWidget::kColRename)
            EXPECT_TRUE(shownTime.endsWith(QStringLiteral(" 13:00:00"))) << shownTime.toStdString();
    }
    // Rows outside the list and tags without a channel node do nothing.
    QSignalSpy modified(page.get(), &KvTagPlayBackWidget::sendModify);
    page->OperateResult(5, KvTagPlayBackWidget::kColDelete);
    EXPECT_EQ(modified.count(), 0);
}

TEST_F(TagPage, the_play_button_plays_the_current_row_or_the_first)
{
    // An invalid index leaves no current row, so the button falls back to row 0. The combo boxes
    // are untouched, and their initial lead of 30 seconds gives 11:59:30.
    page->table()->setCurrentIndex(QModelIndex());
    page->playButton()->click();
    EXPECT_EQ(lastSearch().value(QStringLiteral("begin time")).toString(), QStringLiteral("2024-03-15 11:59:30"));
    page->table()->setCurrentIndex(model.index(1, 0));
    page->playButton()->click();
    EXPECT_EQ(lastSearch().value(QStringLiteral("begin time")).toString(), QStringLiteral("2024-03-15 12:59:30"));
    model.setTagInfo({});
    // Counted after the list is emptied, so that only a search started by the next click could
    // change the number.
    const int searches = FakeSdk::instance().count("kv_search_record_by_day");
    page->playButton()->click(); // an empty list only resets the pane
    EXPECT_EQ(FakeSdk::instance().count("kv_search_record_by_day"), searches);
    page->show();
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/playback_tag_page.png"));
}

TEST_F(TagPage, download_without_files_says_so)
{
    page->downLoadVideo();
    ASSERT_NE(Msg()->popup(), nullptr);
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), LoadStringFromID(623));
}

} // namespace
