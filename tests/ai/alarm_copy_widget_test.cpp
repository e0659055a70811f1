// The copy dialog: source and targets, the select-all box and its counter,
// source changes, an empty list and duplicate item texts.
#include "AiTestAids.h"
#include "Dialog_Base.h"
#include "KvXPComboBox.h"
#include "kvAlarmCopyWidget.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

using aitest::T;

namespace {

class AlarmCopyWidgetTest : public ::testing::Test {
protected:
    // The numbered texts are loaded before each test because the expected labels are looked up
    // through T().
    void SetUp() override { aitest::loadNumberedTexts(); }

    // The boxes as the dialog's box area holds them (its layout is the other child).
    static QList<QCheckBox *> areaBoxes(const kvAlarmCopyWidget &w)
    {
        return w.boxArea()->findChildren<QCheckBox *>(QString(), Qt::FindDirectChildrenOnly);
    }
    static QStringList enabledTexts(const kvAlarmCopyWidget &w)
    {
        // A disabled box is written as "-", so one comparison checks the order, the texts and
        // which box is the source.
        QStringList out;
        for (QCheckBox *b : w.itemBoxes())
            out << (b->isEnabled() ? b->text() : QStringLiteral("-"));
        return out;
    }
};

TEST_F(AlarmCopyWidgetTest, select_all_with_source_b_copies_to_c_and_a)
{
    auto *content = new kvAlarmCopyWidget;
    content->setItems({"A", "B", "C"}, "B", T(1319));
    Dialog_Base frame(content, T(1441), nullptr, true, 0);
    // children() also counts the layout of the area, hence the minus one for three boxes.
    EXPECT_EQ(content->boxArea()->children().size() - 1, 3);
    EXPECT_EQ(content->label()->text(), T(1319));
    EXPECT_EQ(enabledTexts(*content), (QStringList{"A", "-", "C"}));

    QSignalSpy copied(content, &kvAlarmCopyWidget::copyRequest);
    // exec() blocks until the dialog ends, so the clicks are handed over beforehand to run inside
    // it. The click on save is what lets exec() return 0.
    aitest::whenRunning([content, &frame] {
        content->selectAllBox()->click();
        frame.show();
        aitest::savePicture(&frame, QStringLiteral("ai_alarm_copy"));
        content->saveButton()->click();
    });
    EXPECT_EQ(frame.exec(), 0);
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.at(0).at(0).toString(), QStringLiteral("B"));
    // The targets come from the last box to the first, so C stands before A.
    EXPECT_EQ(copied.at(0).at(1).toStringList(), (QStringList{"C", "A"}));
    EXPECT_FALSE(content->itemBoxes().at(1)->isChecked());
}

TEST_F(AlarmCopyWidgetTest, select_all_tracks_single_ticks_and_clears_only_a_full_set)
{
    kvAlarmCopyWidget w;
    w.setItems({"A", "B", "C", "D"}, QString(), QString());
    EXPECT_EQ(w.sourceBox()->currentText(), QStringLiteral("A")); // no current: the first item
    EXPECT_EQ(enabledTexts(w), (QStringList{"-", "B", "C", "D"}));
    kvAlarmCopyWidget unknown;
    // A current item that is not in the list falls back to the first one, just as an empty one
    // does.
    unknown.setItems({"A", "B"}, "Z", QString());
    EXPECT_EQ(enabledTexts(unknown), (QStringList{"-", "B"}));
    EXPECT_EQ(w.label()->text(), T(751));
    w.selectAllBox()->click();
    ASSERT_TRUE(w.selectAllBox()->isChecked());

    // Unticking one target must untick the select-all box without setting off its clearing, so B
    // and D keep their ticks.
    w.itemBoxes().at(2)->click(); // C off
    EXPECT_FALSE(w.selectAllBox()->isChecked());
    EXPECT_TRUE(w.itemBoxes().at(1)->isChecked());
    EXPECT_TRUE(w.itemBoxes().at(3)->isChecked());
    w.itemBoxes().at(2)->click(); // the last one back on
    EXPECT_TRUE(w.selectAllBox()->isChecked());

    // A click by hand on a ticked select-all box is the case that does clear every target.
    w.selectAllBox()->click(); // cleared by hand on a full set
    for (QCheckBox *b : w.itemBoxes())
        EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
}

TEST_F(AlarmCopyWidgetTest, a_source_change_clears_every_tick_and_moves_the_disabled_box)
{
    kvAlarmCopyWidget w;
    w.setItems({"A", "B", "C"}, "A", QString());
    w.selectAllBox()->click();
    // The source moves from A to C, so A becomes a target again and C is disabled. The ticks made
    // for the old source must not carry over.
    w.sourceBox()->setCurrentIndex(2);
    EXPECT_EQ(enabledTexts(w), (QStringList{"A", "B", "-"}));
    for (QCheckBox *b : w.itemBoxes())
        EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(w.selectAllBox()->isChecked());
    // The counter is back at the source alone: two ticks complete the set.
    w.itemBoxes().at(0)->click();
    w.itemBoxes().at(1)->click();
    EXPECT_TRUE(w.selectAllBox()->isChecked());
}

TEST_F(AlarmCopyWidgetTest, an_empty_list_leaves_the_dialog_empty_and_save_reports_nothing_chosen)
{
    kvAlarmCopyWidget w;
    w.setItems({}, "A", T(1319));
    EXPECT_EQ(w.boxArea()->children().size(), 1);
    EXPECT_EQ(w.sourceBox()->count(), 0);
    // With no items the title passed in is not taken up, and the label keeps its default text.
    EXPECT_EQ(w.label()->text(), T(751));
    QSignalSpy copied(&w, &kvAlarmCopyWidget::copyRequest);
    QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
    w.saveButton()->click();
    // Save still sends a request and confirms the dialog, so a receiver has to cope with an empty
    // source and no targets.
    ASSERT_EQ(copied.size(), 1);
    EXPECT_TRUE(copied.at(0).at(0).toString().isEmpty());
    EXPECT_TRUE(copied.at(0).at(1).toStringList().isEmpty());
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultConfirmed);
}

TEST_F(AlarmCopyWidgetTest, duplicate_texts_keep_the_other_box_selectable_so_select_all_can_tick)
{
    kvAlarmCopyWidget w;
    w.setItems({"CH1", "CH2", "CH1"}, "CH1", QString());
    // Only the source's own box is disabled, not every box with its text.
    EXPECT_EQ(enabledTexts(w), (QStringList{"-", "CH2", "CH1"}));
    // The full set is two targets, the boxes at 1 and 2. Were both "CH1" boxes disabled, the count
    // could never be reached and select-all would stay unticked.
    w.selectAllBox()->click();
    EXPECT_TRUE(w.selectAllBox()->isChecked());
    EXPECT_TRUE(w.itemBoxes().at(2)->isChecked());
    QSignalSpy copied(&w, &kvAlarmCopyWidget::copyRequest);
    w.saveButton()->click();
    ASSERT_EQ(copied.size(), 1);
    // A target may carry the same text as the source, so the text alone does not tell a receiver
    // which of the two items is meant.
    EXPECT_EQ(copied.at(0).at(1).toStringList(), (QStringList{"CH1", "CH2"}));

    // Choosing the second copy as source moves the disabled box to it.
    w.sourceBox()->setCurrentIndex(2);
    // The chosen text is "CH1" before and after this change, so the disabled box has to follow the
    // index and not the text.
    EXPECT_EQ(enabledTexts(w), (QStringList{"CH1", "CH2", "-"}));
    EXPECT_EQ(areaBoxes(w).size(), 3);
}

TEST_F(AlarmCopyWidgetTest, cancel_and_the_close_button_end_with_minus_one_and_copy_nothing)
{
    for (bool useClose : {false, true}) {
        SCOPED_TRACE(useClose);
        auto *content = new kvAlarmCopyWidget;
        content->setItems({"A", "B"}, "A", QString());
        // One target is ticked so that there is something to copy; the empty spy then shows that
        // leaving this way sends no request.
        content->itemBoxes().at(1)->click();
        Dialog_Base frame(content, T(1442), nullptr, true, 0);
        QSignalSpy copied(content, &kvAlarmCopyWidget::copyRequest);
        aitest::whenRunning([&frame, content, useClose] {
            if (useClose)
                frame.getDialogTitle()->closeButton()->click();
            else
                content->cancelButton()->click();
        });
        // Both ways out return -1, which a caller can tell from the 0 of a save.
        EXPECT_EQ(frame.exec(), -1);
        EXPECT_TRUE(copied.isEmpty());
    }
}

} // namespace
