// The scene pop-up check list: its order, its height, what it reports and
// when, and that a click outside closes and deletes it.
#include "AiTestAids.h"
#include "kvScenePopupWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using aitest::T;

namespace {

class ScenePopupTest : public ::testing::Test {
protected:
    // The texts must be loaded before T is used, since the expected names are built from them.
    void SetUp() override { aitest::loadNumberedTexts(); }
    // Builds a channel name the way the list recognises it: numbered text 1051 followed by the
    // number.
    static QString ch(int n) { return T(1051) + QString::number(n); }
    static QStringList channels(int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << ch(i);
        return out;
    }
};

// The height is 25 for each item plus 25: one item gives 50 and 15 give exactly 400. From 16 on,
// 425 and more are capped and the rows scroll.
TEST_F(ScenePopupTest, minimum_height_grows_with_the_items_up_to_400)
{
    const std::pair<int, int> cases[] = {{1, 50}, {3, 100}, {15, 400}, {16, 400}, {40, 400}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        kvScenePopupWidget popup;
        popup.setItems(QStringLiteral("0"), channels(c.first), {});
        EXPECT_EQ(popup.minimumHeight(), c.second);
        // One child of the area is not an item, which is why an empty list still has one.
        EXPECT_EQ(popup.boxArea()->children().size() - 1, c.first);
    }
}

// Channels are ordered by their number, so 2 comes before 10, which a plain text comparison would
// reverse. The remaining names follow alphabetically.
TEST_F(ScenePopupTest, lists_the_local_entry_first_then_channels_by_number_then_the_rest)
{
    kvScenePopupWidget popup;
    popup.setItems(QStringLiteral("3"), {ch(10), "Siren", ch(2), T(1520) + "1", "Buzzer"}, {});
    EXPECT_EQ(popup.shownItems(), (QStringList{T(1520) + "1", ch(2), ch(10), "Buzzer", "Siren"}));
    // The first argument of setItems ends up as the object name of each box and comes back as the
    // first value of each report.
    for (QCheckBox *b : popup.boxes())
        EXPECT_EQ(b->objectName(), QStringLiteral("3"));
    aitest::applyThemeStyle();
    popup.show();
    // The first paint widens it to its widest item, so only the rows scroll.
    popup.grab();
    EXPECT_TRUE(kvtest::waitUntil(
        [&] { return popup.boxArea()->parentWidget()->width() >= popup.boxArea()->minimumSizeHint().width(); },
        5000));
    aitest::savePicture(&popup, QStringLiteral("ai_scene_popup"));
    // The style sheet belongs to the whole application, so it is taken off again for the tests
    // that follow.
    qApp->setStyleSheet(QString());
}

// An order that is not strict and weak lets the standard sort read past the
// list: checked over random names of every shape.
TEST_F(ScenePopupTest, the_order_is_strict_and_weak_over_random_names)
{
    // The fixed seed gives the same names on each run, so a failure can be repeated.
    QRandomGenerator random(20240305);
    QStringList names;
    // The shapes mix channel names with and without prefixes, local entries with and without a
    // number, other names and the empty string. Repeated names can occur.
    const QStringList shapes = {"%1%2", "IP_%1%2", "IP %1%2", "NVR>%1%2", "%3", "%4%2", "%4", ""};
    for (int i = 0; i < 40; ++i) {
        const QString shape = shapes.at(random.bounded(shapes.size()));
        names << QString(shape)
                     .replace("%1", T(1051))
                     .replace("%2", QString::number(random.bounded(20)))
                     .replace("%3", QStringLiteral("x%1").arg(random.bounded(5)))
                     .replace("%4", T(1520));
    }
    // Checks that no name is less than itself, that no two names are each less than the other, and
    // that the order carries over from a to b to c.
    for (const QString &a : names) {
        EXPECT_FALSE(channelItemLess(a, a)) << a.toStdString();
        for (const QString &b : names) {
            if (channelItemLess(a, b))
                EXPECT_FALSE(channelItemLess(b, a)) << a.toStdString() << " / " << b.toStdString();
            for (const QString &c : names) {
                if (channelItemLess(a, b) && channelItemLess(b, c))
                    EXPECT_TRUE(channelItemLess(a, c));
            }
        }
    }
    kvScenePopupWidget popup;
    popup.setItems(QStringLiteral("0"), names, {});
    const QStringList shown = popup.shownItems();
    ASSERT_EQ(shown.size(), 40);
    QStringList sorted = names;
    // A stable sort keeps names that compare equal in their given order, and the pop-up has to
    // show the same result.
    std::stable_sort(sorted.begin(), sorted.end(), channelItemLess);
    EXPECT_EQ(shown, sorted);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), channelItemLess));
}

TEST_F(ScenePopupTest, reports_ticks_after_filling_and_select_all_clears_only_a_full_set)
{
    kvScenePopupWidget popup;
    QSignalSpy reports(&popup, &kvScenePopupWidget::sendCboxReq);
    popup.setItems(QStringLiteral("1"), channels(3), channels(3));
    EXPECT_TRUE(reports.isEmpty()) << "given ticks are not reported";
    EXPECT_TRUE(popup.selectAllBox()->isChecked());

    // One item off: one report, select-all cleared, the others kept.
    popup.boxes().at(0)->click(); // the list is built from the last item up
    // Taking one item off also clears select-all, but that change made by code must not spread to
    // the other items, or there would be three reports.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0), (QVariantList{"1", ch(3), 0}));
    EXPECT_FALSE(popup.selectAllBox()->isChecked());
    EXPECT_TRUE(popup.boxes().at(1)->isChecked());
    EXPECT_TRUE(popup.boxes().at(2)->isChecked());

    // Back on completes the set; clearing select-all by hand reports each item.
    popup.boxes().at(0)->click();
    EXPECT_TRUE(popup.selectAllBox()->isChecked());
    reports.clear();
    // All boxes are ticked at this point, so this click unticks select-all and passes state 0 on
    // to each item.
    popup.selectAllBox()->click();
    ASSERT_EQ(reports.size(), 3);
    for (const QList<QVariant> &r : reports)
        EXPECT_EQ(r.at(2).toInt(), 0);
    QStringList texts;
    for (const QList<QVariant> &r : reports)
        texts << r.at(1).toString();
    // The order of the reports is not part of the check, so the texts are sorted before they are
    // compared.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, channels(3));
}

TEST_F(ScenePopupTest, an_empty_list_keeps_the_select_all_state_and_hiding_it_keeps_it_working)
{
    kvScenePopupWidget popup;
    popup.setItems(QStringLiteral("0"), channels(2), channels(2));
    ASSERT_TRUE(popup.selectAllBox()->isChecked());
    // Refilling removes the old boxes at once. An empty list counts neither as fully ticked nor as
    // unticked, so select-all keeps its former state.
    popup.setItems(QStringLiteral("0"), {}, {});
    EXPECT_TRUE(popup.boxes().isEmpty());
    EXPECT_EQ(popup.boxArea()->children().size(), 1);
    EXPECT_TRUE(popup.selectAllBox()->isChecked());

    popup.SelectAllHide();
    popup.setItems(QStringLiteral("0"), channels(2), {});
    QSignalSpy reports(&popup, &kvScenePopupWidget::sendCboxReq);
    // Shown first, because children of a hidden window are not visible either and the next check
    // would prove nothing.
    popup.show();
    EXPECT_FALSE(popup.selectAllBox()->isVisible());
    // Although hidden, the box still passes its state on when set by code: two items, two reports.
    popup.selectAllBox()->setChecked(true);
    EXPECT_EQ(reports.size(), 2);
}

TEST_F(ScenePopupTest, a_click_outside_closes_and_deletes_it)
{
    // Created on the heap because it deletes itself when closed; the QPointer shows when that has
    // happened.
    QPointer<kvScenePopupWidget> popup = new kvScenePopupWidget;
    popup->setItems(QStringLiteral("0"), channels(3), {});
    QSignalSpy reports(popup.data(), &kvScenePopupWidget::sendCboxReq);
    // Moved away from the screen corner so that the later click at (-20, -20), relative to the
    // pop-up, still falls on the screen.
    popup->move(100, 100);
    popup->show();
    // The click outside reaches the pop-up only once it is the active one.
    ASSERT_TRUE(kvtest::waitUntil([&] { return QApplication::activePopupWidget() == popup; }, 5000));
    popup->boxes().at(1)->click();
    EXPECT_EQ(reports.size(), 1);
    QTest::mouseClick(popup.data(), Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            // Deletion requested with deleteLater may wait for a return to an outer event loop, so
            // the pending deletions are delivered explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return popup.isNull();
        },
        5000));
    // Closing reports nothing by itself; the one report is from the tick above.
    EXPECT_EQ(reports.size(), 1);
}

} // namespace
