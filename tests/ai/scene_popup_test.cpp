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
    void SetUp() override { aitest::loadNumberedTexts(); }
    static QString ch(int n) { return T(1051) + QString::number(n); }
    static QStringList channels(int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << ch(i);
        return out;
    }
};

TEST_F(ScenePopupTest, minimum_height_grows_with_the_items_up_to_400)
{
    const std::pair<int, int> cases[] = {{1, 50}, {3, 100}, {15, 400}, {16, 400}, {40, 400}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        kvScenePopupWidget popup;
        popup.setItems(QStringLiteral("0"), channels(c.first), {});
        EXPECT_EQ(popup.minimumHeight(), c.second);
        EXPECT_EQ(popup.boxArea()->children().size() - 1, c.first);
    }
}

TEST_F(ScenePopupTest, lists_the_local_entry_first_then_channels_by_number)
{
    kvScenePopupWidget popup;
    popup.setItems(QStringLiteral("3"), {ch(10), ch(2), "x" + T(1520)}, {});
    EXPECT_EQ(popup.shownItems(), (QStringList{"x" + T(1520), ch(2), ch(10)}));
    for (QCheckBox *b : popup.boxes())
        EXPECT_EQ(b->objectName(), QStringLiteral("3"));
    // IP channels of either spelling in the order of their numbers too.
    popup.setItems(QStringLiteral("3"), {"IP " + ch(10), "IP " + ch(2), "IP_" + ch(11), "IP_" + ch(3)}, {});
    const QStringList ip = popup.shownItems();
    EXPECT_LT(ip.indexOf("IP " + ch(2)), ip.indexOf("IP " + ch(10)));
    EXPECT_LT(ip.indexOf("IP_" + ch(3)), ip.indexOf("IP_" + ch(11)));
    popup.setItems(QStringLiteral("3"), {ch(10), "Siren", ch(2), T(1520) + "1", "Buzzer"}, {});
    aitest::applyThemeStyle();
    popup.show();
    // The first paint widens it to its widest item, so only the rows scroll.
    popup.grab();
    EXPECT_TRUE(kvtest::waitUntil(
        [&] { return popup.boxArea()->parentWidget()->width() >= popup.boxArea()->minimumSizeHint().width(); },
        5000));
    aitest::savePicture(&popup, QStringLiteral("ai_scene_popup"));
    qApp->setStyleSheet(QString());
}

// The comparison step by step: the local word, the two IP spellings, a
// leading channel word, then the number after the first '>' when both only
// hold the channel word, and "before" for any other pair.
TEST_F(ScenePopupTest, the_comparison_follows_its_steps)
{
    const QString L = T(1520);
    const QString C = T(1051);
    struct Case {
        QString a;
        QString b;
        bool less;
    };
    const Case cases[] = {
        {"x" + L, C + "1", true},
        {C + "1", "x" + L, false},
        {L + "1", L + "2", true},
        {L + "2", L + "1", true}, // two local entries: each comes first
        {"IP_" + C + "2", "IP_" + C + "10", true},
        {"IP_" + C + "10", "IP_" + C + "2", false},
        {"IP " + C + "2", "IP " + C + "10", true},
        {C + "2", C + "10", true},
        {C + "10", C + "2", false},
        {C + "1x", C + "2", true}, // "1x" is no number: 0
        {"IP " + C + "2>1", C + "1>5", true},
        {C + "1>5", "IP " + C + "2>1", false},
        {"IP " + C + "7", C + "3", false}, // no '>': each read whole, 0 and 0
        {"Siren", C + "2", true},
        {C + "2", "Siren", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(channelItemLess(c.a, c.b), c.less) << c.a.toStdString() << " / " << c.b.toStdString();
}

// Over names of every shape, including pairs that each come first, the sort
// ends with every item listed once, the local entries first and the plain
// channel entries in the order of their numbers.
TEST_F(ScenePopupTest, the_sort_ends_and_keeps_every_item_whatever_the_comparison_answers)
{
    QRandomGenerator random(20240305);
    QStringList names;
    const QStringList shapes = {"%1%2", "IP_%1%2", "IP %1%2", "NVR>%1%2", "%3", "%4%2", "%4", ""};
    for (int i = 0; i < 40; ++i) {
        const QString shape = shapes.at(random.bounded(shapes.size()));
        names << QString(shape)
                     .replace("%1", T(1051))
                     .replace("%2", QString::number(random.bounded(20)))
                     .replace("%3", QStringLiteral("x%1").arg(random.bounded(5)))
                     .replace("%4", T(1520));
    }
    kvScenePopupWidget popup;
    popup.setItems(QStringLiteral("0"), names, {});
    const QStringList shown = popup.shownItems();
    ASSERT_EQ(shown.size(), 40);
    QStringList a = shown;
    QStringList b = names;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
    const int locals = names.filter(T(1520)).size();
    for (int i = 0; i < locals; ++i)
        EXPECT_TRUE(shown.at(i).contains(T(1520))) << i;

    // Channels among texts without the channel word keep their number order.
    QStringList plain{"Siren", "Buzzer"};
    for (int i = 0; i < 20; ++i)
        plain.insert(int(random.bounded(plain.size() + 1)), ch(int(random.bounded(30))));
    popup.setItems(QStringLiteral("0"), plain, {});
    int lastChannel = -1;
    for (const QString &n : popup.shownItems()) {
        if (!n.startsWith(T(1051)))
            continue;
        const int number = n.mid(T(1051).size()).toInt();
        EXPECT_LE(lastChannel, number) << n.toStdString();
        lastChannel = number;
    }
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
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports.at(0), (QVariantList{"1", ch(3), 0}));
    EXPECT_FALSE(popup.selectAllBox()->isChecked());
    EXPECT_TRUE(popup.boxes().at(1)->isChecked());
    EXPECT_TRUE(popup.boxes().at(2)->isChecked());

    // Back on completes the set; clearing select-all by hand reports each item.
    popup.boxes().at(0)->click();
    EXPECT_TRUE(popup.selectAllBox()->isChecked());
    reports.clear();
    popup.selectAllBox()->click();
    ASSERT_EQ(reports.size(), 3);
    for (const QList<QVariant> &r : reports)
        EXPECT_EQ(r.at(2).toInt(), 0);
    QStringList texts;
    for (const QList<QVariant> &r : reports)
        texts << r.at(1).toString();
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, channels(3));
}

TEST_F(ScenePopupTest, an_empty_list_keeps_the_select_all_state_and_hiding_it_keeps_it_working)
{
    kvScenePopupWidget popup;
    popup.setItems(QStringLiteral("0"), channels(2), channels(2));
    ASSERT_TRUE(popup.selectAllBox()->isChecked());
    popup.setItems(QStringLiteral("0"), {}, {});
    EXPECT_TRUE(popup.boxes().isEmpty());
    EXPECT_EQ(popup.boxArea()->children().size(), 1);
    EXPECT_TRUE(popup.selectAllBox()->isChecked());

    popup.SelectAllHide();
    popup.setItems(QStringLiteral("0"), channels(2), {});
    QSignalSpy reports(&popup, &kvScenePopupWidget::sendCboxReq);
    popup.show();
    EXPECT_FALSE(popup.selectAllBox()->isVisible());
    popup.selectAllBox()->setChecked(true);
    EXPECT_EQ(reports.size(), 2);
}

TEST_F(ScenePopupTest, a_click_outside_closes_and_deletes_it)
{
    QPointer<kvScenePopupWidget> popup = new kvScenePopupWidget;
    popup->setItems(QStringLiteral("0"), channels(3), {});
    QSignalSpy reports(popup.data(), &kvScenePopupWidget::sendCboxReq);
    popup->move(100, 100);
    popup->show();
    ASSERT_TRUE(kvtest::waitUntil([&] { return QApplication::activePopupWidget() == popup; }, 5000));
    popup->boxes().at(1)->click();
    EXPECT_EQ(reports.size(), 1);
    QTest::mouseClick(popup.data(), Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return popup.isNull();
        },
        5000));
    EXPECT_EQ(reports.size(), 1);
}

} // namespace
