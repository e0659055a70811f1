// The pop-up list of AI object types: the select-all row and the type rows
// kept consistent, the reported choice with its numbers, clicks beside the
// box, equal names and a close that only hides.
#include "AiTestAids.h"
#include "KvAppSettings.h"
#include "kvIntelligentWidget.h"

#include <QCloseEvent>
#include <QListWidget>
#include <gtest/gtest.h>

namespace {

using Choice = QMap<QString, qint64>;

// Drives a kvIntelligentWidget through its inner QListWidget: the click helper changes a row,
// emits the list's own itemClicked signal and returns what clickedGroup then reports. Each fixture
// test starts with four checked rows, the select-all row at index 0 and A, B, C at 1 to 3. A
// reported choice maps a row's text to its number. The last test stands outside the fixture,
// because it must set an edition flag before it builds the widget.
class TypeList : public ::testing::Test {
protected:
    void SetUp() override
    {
        aitest::loadNumberedTexts();
        list = std::make_unique<kvIntelligentWidget>();
        list->updateListItem({"A", "B", "C"});
    }
    QListWidgetItem *row(int i) const { return list->list()->item(i); }
    // A click on the row's box (Qt toggles it first) or beside it.
    Choice click(int i, bool onBox = true)
    {
        QList<Choice> got;
        // The lambda writes to a local of this call while the widget lives on, so the connection
        // has to be cut before returning.
        const auto c = QObject::connect(list.get(), &kvIntelligentWidget::clickedGroup,
                                        [&](const Choice &chosen) { got << chosen; });
        QListWidgetItem *item = row(i);
        if (onBox)
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        emit list->list()->itemClicked(item);
        QObject::disconnect(c);
        // Exactly one report per click is required, which also tells an empty choice apart from no
        // report at all.
        EXPECT_EQ(got.size(), 1);
        return got.isEmpty() ? Choice() : got.first();
    }
    QList<Qt::CheckState> states() const
    {
        QList<Qt::CheckState> out;
        for (int i = 0; i < list->list()->count(); ++i)
            out << row(i)->checkState();
        return out;
    }
    std::unique_ptr<kvIntelligentWidget> list;
};

TEST_F(TypeList, a_new_list_holds_the_checked_select_all_row_and_the_types_follow_it)
{
    kvIntelligentWidget fresh;
    ASSERT_EQ(fresh.list()->count(), 1);
    EXPECT_EQ(fresh.list()->item(0)->text(), "T227");
    EXPECT_EQ(fresh.list()->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(fresh.list()->objectName(), "IntelligentListWidget");
    EXPECT_EQ(fresh.size(), QSize(218, 418));
    EXPECT_TRUE(fresh.windowFlags() & Qt::Popup);

    const QList<Qt::CheckState> all{Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked};
    EXPECT_EQ(states(), all);
    // Row 2 is B. Unchecking it leaves A with 1 and C with 3, so the numbers do not close up
    // around the gap.
    EXPECT_EQ(click(2), (Choice{{"A", 1}, {"C", 3}}));
    EXPECT_EQ(row(0)->checkState(), Qt::Unchecked);
    // With every type checked again the select-all row joins the report under its own text with
    // the number -1.
    EXPECT_EQ(click(2), (Choice{{"T227", -1}, {"A", 1}, {"B", 2}, {"C", 3}}));
    EXPECT_EQ(row(0)->checkState(), Qt::Checked);
    EXPECT_EQ(click(0), Choice());
    EXPECT_EQ(states(), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
    EXPECT_EQ(click(0).size(), 4);
    EXPECT_EQ(states(), all);
}

TEST_F(TypeList, a_click_beside_the_box_reports_again_and_on_the_all_row_copies_its_state)
{
    click(1);
    // Beside the box of row 2: nothing changes, the same choice again.
    EXPECT_EQ(click(2, false), (Choice{{"B", 2}, {"C", 3}}));
    // Beside the box of the (unchecked) all row: every type row follows it.
    EXPECT_EQ(click(0, false), Choice());
    EXPECT_EQ(states(), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
}

TEST_F(TypeList, equal_names_give_one_entry_with_the_later_number_and_a_close_only_hides)
{
    list->updateListItem({"X", "A"});
    // Rows are appended, so this A sits in row 5, yet its number is 2: numbering starts again with
    // each updateListItem call. The map holds one value per name, and the later 2 replaces the 1
    // of row 1.
    EXPECT_EQ(click(1, false).value("A"), 2);
    // A widget that was never shown also counts as hidden, so it must be visible before the close
    // event for the check to mean anything.
    list->show();
    click(3);
    QCloseEvent close;
    QCoreApplication::sendEvent(list.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(list->isHidden());
    list->show();
    EXPECT_EQ(row(3)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->list()->count(), 6);
}

TEST(TypeListEdition, only_the_mint_edition_draws_the_boxes_from_png_pictures)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const struct {
        bool KvAppSettings::*flag; // null: no edition
        const char *kind;
    } cases[] = {{nullptr, ".svg"},
                 {&KvAppSettings::isPallum, ".png"}, // jade, the mint colour edition
                 {&KvAppSettings::isQuarn, ".svg"},
                 {&KvAppSettings::isRuskel, ".svg"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.flag)
            settings->*c.flag = true;
        kvIntelligentWidget list;
        const QString style = list.list()->styleSheet();
        // The settings object is shared by the process, so the flag is cleared as soon as the
        // style is copied and before the checks.
        if (c.flag)
            settings->*c.flag = false;
        EXPECT_EQ(style.count(QLatin1String(c.kind)), 3) << style.toStdString();
        EXPECT_TRUE(style.contains(QLatin1String("playback/Checkbox_partialselected") + QLatin1String(c.kind)));
    }
}

} // namespace
