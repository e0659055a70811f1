// The face attribute filter pop-up: values by position, select-all boxes in
// step with their values, choices kept over a close, and the grey pop-up of
// the edition that asks for one.
#include "SearchLookAids.h"
#include "KvTestSupport.h"
#include "KvAttributesWidget.h"
#include "KvSettingsInstall.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Loads the texts and theme before a test builds its own pop-up, so no choice carries over from
// one test to the next.
class AttributesWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        searchtest::loadClientLook();
    }

    // The members stand in the order of getKvAttributesValue()'s arguments; the select-all boxes
    // are numbered the same way, with 0 for gender, 1 for age and 4 for expression.
    struct Values {
        QJsonArray gender, age, mask, glasses, expression;
    };
    // Works on a copy of `v`, so the caller's arrays stay as they were and the result holds their
    // values followed by the checked positions.
    static Values read(const KvAttributesWidget &w, Values v = {})
    {
        w.getKvAttributesValue(v.gender, v.age, v.mask, v.glasses, v.expression);
        return v;
    }
    // A check box takes clicks only on its indicator and text, so the point lies near the left
    // edge; the middle of a wide box could miss.
    static void click(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }
};

} // namespace

TEST_F(AttributesWidgetTest, nothing_checked_gives_five_empty_lists_and_checked_boxes_their_positions)
{
    KvAttributesWidget w;
    Values empty = read(w);
    EXPECT_TRUE(empty.gender.isEmpty() && empty.age.isEmpty() && empty.mask.isEmpty() && empty.glasses.isEmpty()
                && empty.expression.isEmpty());
    w.GenderCheckAll(true);
    w.ageBoxes().at(2)->setChecked(true);
    w.ageBoxes().at(6)->setChecked(true);
    const Values v = read(w);
    EXPECT_EQ(v.gender, (QJsonArray{0, 1}));
    EXPECT_EQ(v.age, (QJsonArray{2, 6}));
    EXPECT_TRUE(v.mask.isEmpty());
    // setChecked() emits no clicked(), unlike the real clicks of the next test, which do bring
    // select-all into step.
    EXPECT_EQ(w.selectAll(0)->checkState(), Qt::Unchecked) << "checking by call leaves select-all alone";
    // Values are appended after what the arrays hold.
    Values held;
    // 9 is no position of the seven age boxes (0 to 6), so it can only come from the array passed
    // in.
    held.age = QJsonArray{9};
    EXPECT_EQ(read(w, held).age, (QJsonArray{9, 2, 6}));
    EXPECT_EQ(w.ageBoxes().size(), 7);
    EXPECT_EQ(w.expressBoxes().size(), 3);
}

TEST_F(AttributesWidgetTest, select_all_follows_the_value_boxes_and_checks_the_whole_attribute)
{
    KvAttributesWidget w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, kvtest::deadlineMs(5000)));
    // Seven clicks check every age value, which turns select-all to checked; taking one away again
    // makes it partial.
    for (QCheckBox *box : w.ageBoxes())
        click(box);
    EXPECT_EQ(w.selectAll(1)->checkState(), Qt::Checked);
    click(w.ageBoxes().at(3));
    EXPECT_EQ(w.selectAll(1)->checkState(), Qt::PartiallyChecked);
    // From partial, a click completes the set; from checked, the next click empties it.
    click(w.selectAll(1));
    EXPECT_EQ(read(w).age, (QJsonArray{0, 1, 2, 3, 4, 5, 6}));
    click(w.selectAll(1));
    EXPECT_TRUE(read(w).age.isEmpty());
    EXPECT_EQ(w.selectAll(1)->checkState(), Qt::Unchecked);

    // Partly checked expression: one click checks all three.
    click(w.expressBoxes().at(1));
    EXPECT_EQ(w.selectAll(4)->checkState(), Qt::PartiallyChecked);
    click(w.selectAll(4));
    EXPECT_EQ(w.selectAll(4)->checkState(), Qt::Checked);
    EXPECT_EQ(read(w).expression, (QJsonArray{0, 1, 2}));
    // One mask value and the whole of select-all 3 are set for the picture only.
    click(w.maskBoxes().at(1));
    click(w.selectAll(3));
    aitest::savePicture(&w, QStringLiteral("face_attributes_filter"));
}

TEST_F(AttributesWidgetTest, closing_keeps_the_choices)
{
    KvAttributesWidget w;
    w.show();
    click(w.genderBoxes().at(1));
    // close() returns false because the pop-up refuses the close event, yet it hides itself; the
    // same object keeps its boxes for the next show().
    EXPECT_FALSE(w.close());
    EXPECT_FALSE(w.isVisible());
    w.show();
    EXPECT_EQ(read(w).gender, QJsonArray{1});
    // One of the two gender values is checked, hence partial.
    EXPECT_EQ(w.selectAll(0)->checkState(), Qt::PartiallyChecked);
}

TEST_F(AttributesWidgetTest, only_the_grey_face_page_edition_greys_the_pop_up)
{
    const kvtest::EditionSettings settings;
    ASSERT_TRUE(settings.isValid());
    const struct {
        const char *edition;
        QString style;
    } rows[] = {{"DARVO", QStringLiteral("background-color:#777777")}, // the gold edition
                {"TOLVA", QString()}, {"WUMBRA", QString()}, {"NORMAL", QString()}};
    for (const auto &row : rows) {
        settings.select(row.edition);
        // Built anew after the edition is selected, since the style is checked straight after
        // construction, without showing the pop-up.
        KvAttributesWidget w;
        EXPECT_EQ(w.styleSheet(), row.style) << row.edition;
    }
}
