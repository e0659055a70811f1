// The alarm output chooser: grid layout by item count, the three readers in
// every form its callers store, the select-all box, and the dialog result.
#include "AiTestAids.h"
#include "Dialog_Base.h"
#include "KvDialogsSupport.h"
#include "kvAlarmOutWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

using aitest::T;

namespace {

// Counting starts at 1, so item index i carries the text "CH" plus i + 1, and names(0) is an empty
// list.
QStringList names(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("CH%1").arg(i);
    return out;
}

class AlarmOutWidgetTest : public ::testing::Test {
protected:
    void SetUp() override { aitest::loadNumberedTexts(); }
};

struct LayoutCase {
    int items;
    int columns;
    bool scrolls;
};

TEST_F(AlarmOutWidgetTest, grid_columns_and_scroll_area_follow_the_item_count)
{
    // The sizes stand on both sides of two limits: from 16 to 17 items the grid goes from four to
    // eight columns, and from 128 to 129 it moves into a scroll area.
    const LayoutCase cases[] = {{16, 4, false}, {17, 8, false}, {128, 8, false}, {129, 8, true}};
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.items);
        kvAlarmOutWidget w(names(c.items), {}, false);
        EXPECT_EQ(w.itemGrid()->columnCount(), c.columns);
        EXPECT_EQ(w.itemBoxes().size(), c.items);
        // Row-major: item 4 starts the second row of a four-column grid.
        int row = -1, column = -1, rs = 0, cs = 0;
        // For a box outside the grid indexOf() gives -1, and getItemPosition() then leaves its
        // outputs alone: row and column would keep their -1 and fail the checks below.
        w.itemGrid()->getItemPosition(w.itemGrid()->indexOf(w.itemBoxes().at(c.columns)), &row, &column, &rs, &cs);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(column, 0);
        // ASSERT, because the branch below reads through scrollArea(), which is null for the
        // smaller sizes.
        ASSERT_EQ(w.scrollArea() != nullptr, c.scrolls);
        if (c.scrolls) {
            EXPECT_GE(w.scrollArea()->minimumWidth(), 560);
            EXPECT_EQ(w.scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_NE(w.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_TRUE(w.scrollArea()->widget()->isAncestorOf(w.itemBoxes().first()));
        } else {
            EXPECT_EQ(w.itemBoxes().first()->parentWidget(), &w);
        }
        // One picture for the first size past each limit.
        if (c.items == 17 || c.items == 129) {
            w.resize(w.sizeHint());
            w.show();
            aitest::savePicture(&w, QStringLiteral("ai_alarm_out_%1").arg(c.items));
        }
    }
}

struct ReaderCase {
    const char *name;
    int items;
    QStringList selected;
    // Item i is bit i % 8 of byte i / 8, so "CH9", item 8, is bit 0 of the second byte. The list
    // is as long as the item count needs, and no items still give one zero byte.
    QList<quint8> bytes;
    QStringList texts;
};

TEST_F(AlarmOutWidgetTest, list_form_readers_give_texts_and_bytes)
{
    // In the case of unknown names, "CH7" is not among the three items and "ch1" differs in case,
    // which leaves "CH3", item 2, as 1 << 2 = 4.
    const ReaderCase cases[] = {
        {"no items", 0, {}, {0}, {}},
        {"eight ticked", 8, names(8), {255}, names(8)},
        {"nine items, first and ninth", 9, {"CH1", "CH9"}, {1, 1}, {"CH1", "CH9"}},
        {"unknown names ignored", 3, {"CH3", "CH7", "ch1"}, {4}, {"CH3"}},
        // Items 0, 7, 8 and 63 of 64: both ends of the first, second and last byte.
        {"items 0, 7, 8, 63 of 64", 64, {"CH1", "CH8", "CH9", "CH64"}, {0x81, 0x01, 0, 0, 0, 0, 0, 0x80},
         {"CH1", "CH8", "CH9", "CH64"}},
        {"item 63 alone", 64, {"CH64"}, {0, 0, 0, 0, 0, 0, 0, 0x80}, {"CH64"}},
    };
    for (const ReaderCase &c : cases) {
        SCOPED_TRACE(c.name);
        kvAlarmOutWidget w(names(c.items), c.selected, false);
        EXPECT_EQ(w.getValueSelectedItems(), c.bytes);
        EXPECT_EQ(w.getSelectedItems(), c.texts);
        // With no items both sides count 0, so select-all is expected ticked on an empty chooser.
        EXPECT_EQ(w.selectAllBox()->isChecked(), c.texts.size() == c.items);
        int w0 = 0, w1 = 0, w2 = 0, w3 = 0;
        w.getSelChannelItemValue(w0, w1, w2, w3);
        EXPECT_EQ(w0 | w1 | w2 | w3, 0) << "the list form leaves the words alone";
    }
}

TEST_F(AlarmOutWidgetTest, duplicate_texts_are_both_ticked)
{
    kvAlarmOutWidget w(QStringList{"A", "A", "B"}, {"A"}, true);
    EXPECT_EQ(w.getSelectedItems(), (QStringList{"A", "A"}));
    // Items 0 and 1 give 1 + 2 = 3; "B" at bit 2 stays clear.
    EXPECT_EQ(w.getValueSelectedItems(), QList<quint8>{3});
    EXPECT_EQ(w.itemBoxes().first()->styleSheet(), QStringLiteral("color:#ffffff"));
}

TEST_F(AlarmOutWidgetTest, map_form_fills_the_four_words_and_shows_the_local_word)
{
    // The keys probe the edges of the four 32-bit words: 0 and 31 end the first, 32 begins the
    // second, 127 ends the fourth, and -1 and 128 lie just outside.
    const QMap<int, QString> items = {{-1, "CH0"},     {0, "Local"},    {31, "CH31"},
                                      {32, "CH32"},    {127, "CH127"},  {128, "CH128"}};
    // The selection names the local output by its stored value and by its shown word; the second
    // chooser below shows that the stored value alone is enough.
    kvAlarmOutWidget w(items, {"Local", "CH0", "CH31", "CH32", "CH127", "CH128", T(1520)}, false);
    // Shown in key order; "Local" as the local word, matched by its value.
    QStringList shown;
    for (QCheckBox *b : w.itemBoxes())
        shown << b->text();
    EXPECT_EQ(shown, (QStringList{"CH0", T(1520), "CH31", "CH32", "CH127", "CH128"}));
    EXPECT_TRUE(w.itemBoxes().at(1)->isChecked());
    EXPECT_TRUE(w.selectAllBox()->isChecked());

    int w0 = 0, w1 = 0, w2 = 0, w3 = 0;
    w.getSelChannelItemValue(w0, w1, w2, w3);
    // Key k is bit k % 32 of word k / 32. Bit 31 makes the int negative, hence the casts before
    // comparing with unsigned constants.
    EXPECT_EQ(static_cast<quint32>(w0), 0x80000001u); // key 0 (the local output) and key 31
    EXPECT_EQ(static_cast<quint32>(w1), 0x00000001u); // key 32
    EXPECT_EQ(static_cast<quint32>(w2), 0u);
    EXPECT_EQ(static_cast<quint32>(w3), 0x80000000u); // key 127; 128 and -1 are never reported
    // The text reader has no such range: "CH0" with key -1 is listed here although the words leave
    // it out. It also returns shown texts, the local word instead of "Local".
    EXPECT_EQ(w.getSelectedItems().first(), QStringLiteral("CH0"));
    EXPECT_EQ(w.getSelectedItems().at(1), T(1520));

    // Only the local output ticked: bit 0 of the first word alone.
    kvAlarmOutWidget local(items, {"Local"}, false);
    // Zeroed again so that the first chooser's bits cannot pass for this one's.
    w0 = w1 = w2 = w3 = 0;
    local.getSelChannelItemValue(w0, w1, w2, w3);
    EXPECT_EQ(w0, 1);
    EXPECT_EQ(w1 | w2 | w3, 0);
    EXPECT_FALSE(local.selectAllBox()->isChecked());

    // Channel c is key c + 1: channels 0, 7, 8 and 63 of a 64-channel device.
    QMap<int, QString> device{{0, "Local"}};
    for (int c = 0; c < 64; ++c)
        device.insert(c + 1, QStringLiteral("CH%1").arg(c + 1));
    kvAlarmOutWidget channels(device, {"CH1", "CH8", "CH9", "CH64"}, false);
    w0 = w1 = w2 = w3 = 0;
    channels.getSelChannelItemValue(w0, w1, w2, w3);
    // Key 0 belongs to the local output, so "CH1" is bit 1 here, where the list form puts it at
    // bit 0.
    EXPECT_EQ(static_cast<quint32>(w0), (1u << 1) | (1u << 8) | (1u << 9));
    EXPECT_EQ(w1, 0);
    EXPECT_EQ(w2, 1) << "channel 63 is key 64, bit 0 of the third word";
    EXPECT_EQ(w3, 0);
}

TEST_F(AlarmOutWidgetTest, select_all_follows_the_items_and_clears_only_a_full_set)
{
    kvAlarmOutWidget w(names(4), names(4), false);
    ASSERT_TRUE(w.selectAllBox()->isChecked());

    // Unticking one item clears select-all and keeps the other ticks.
    w.itemBoxes().at(2)->click();
    // The box has to lose its tick here without the effect of an operator's click on it, which
    // would take the other three ticks along.
    EXPECT_FALSE(w.selectAllBox()->isChecked());
    EXPECT_EQ(w.getSelectedItems(), (QStringList{"CH1", "CH2", "CH4"}));

    // Ticking it again completes the set.
    w.itemBoxes().at(2)->click();
    EXPECT_TRUE(w.selectAllBox()->isChecked());

    // The operator clears select-all on a full set: every item goes.
    w.selectAllBox()->click();
    EXPECT_TRUE(w.getSelectedItems().isEmpty());
    EXPECT_EQ(w.getValueSelectedItems(), QList<quint8>{0});

    // Ticking select-all ticks every item.
    w.itemBoxes().at(0)->click();
    // One item of four is ticked, so select-all stands clear and this click turns it on.
    w.selectAllBox()->click();
    EXPECT_EQ(w.getSelectedItems(), names(4));
}

TEST_F(AlarmOutWidgetTest, the_dialog_ends_with_zero_on_ok_and_minus_one_on_cancel_or_close)
{
    enum Exit { Ok, Cancel, Close };
    const std::pair<Exit, int> cases[] = {{Ok, 0}, {Cancel, -1}, {Close, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        auto *content = new kvAlarmOutWidget(names(3), {"CH2"}, false);
        // The spy has to be in place before exec(), because changePos is expected by the time the
        // dialog has ended.
        QSignalSpy shown(content, &kvAlarmOutWidget::changePos);
        Dialog_Base frame(content, T(1430), nullptr, true, 0);
        // exec() returns only when the dialog ends, so the click is handed over beforehand as a
        // callback.
        aitest::whenRunning([&frame, content, exit = c.first] {
            if (exit == Ok)
                content->okButton()->click();
            else if (exit == Cancel)
                content->cancelButton()->click();
            else
                frame.getDialogTitle()->closeButton()->click();
        });
        // The title bar's close button gives the same -1 as Cancel, so a caller needs to tell only
        // 0 from the rest.
        EXPECT_EQ(frame.exec(), c.second);
        EXPECT_GE(shown.size(), 1);
        EXPECT_EQ(content->okButton()->text(), T(715));
        EXPECT_EQ(content->cancelButton()->text(), T(28));
        EXPECT_EQ(content->selectAllBox()->text(), T(227));
    }
}

TEST_F(AlarmOutWidgetTest, buttons_take_the_colour_of_the_edition)
{
    // The style sheets are compared as exact text, so the closing semicolon of Briggan and Darvo
    // counts, and Ruskel expects no style sheet at all.
    const std::pair<KvDialogEdition, const char *> cases[] = {
        {KvDialogEdition::Other, "background-color:#336ED3"},
        {KvDialogEdition::Lissen, "background-color:#fa4616"},
        {KvDialogEdition::Pallum, "background-color:#00b450; color:#ffffff"},
        {KvDialogEdition::Briggan, "background-color:#932900;"},
        {KvDialogEdition::Darvo, "background-color:#D2AF1F;"},
        {KvDialogEdition::Ruskel, ""},
        {KvDialogEdition::Oskary, "background-color:#9604fb"},
        {KvDialogEdition::Cendrix, "background-color:#f36c21"},
        {KvDialogEdition::Jorvane, "background-color:#23a3a4"},
        {KvDialogEdition::Quarn, "background-color:#336ED3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.first));
        kvdialogs::setEditionOverride(c.first);
        kvAlarmOutWidget w(names(2), {}, false);
        // EXPECT lets the loop run on to the clearing call after a mismatch; an ASSERT would leave
        // the test with the override still set.
        EXPECT_EQ(w.okButton()->styleSheet(), QLatin1String(c.second));
        EXPECT_EQ(w.cancelButton()->styleSheet(), QLatin1String(c.second));
    }
    kvdialogs::clearEditionOverride();
}

TEST_F(AlarmOutWidgetTest, stays_in_the_top_widget_list_while_it_lives)
{
    QList<std::pair<QWidget *, bool>> calls;
    // The callback holds a reference to calls, so it must not stay registered once this test's
    // locals are gone.
    kvdialogs::setTopWidgetRegistrar([&calls](QWidget *w, bool add) { calls.append({w, add}); });
    QWidget *seen = nullptr;
    {
        kvAlarmOutWidget w(QMap<int, QString>{{0, "Local"}}, {}, false);
        // Kept as an address to compare; it is not read through after the widget is destroyed.
        seen = &w;
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls.at(0), std::make_pair(seen, true));
    }
    // Unset only after the inner scope has closed, because the widget's destructor makes the
    // second call, the one with false.
    kvdialogs::setTopWidgetRegistrar({});
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls.at(1), std::make_pair(seen, false));
}

} // namespace
