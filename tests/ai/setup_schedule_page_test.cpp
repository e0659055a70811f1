// The AI schedule page: buffers of N x 7 x 48 bytes from the Get reply, the
// category rows that the week grid edits, day copies between channels, the
// Set body and the channel order.
#include "AiSetupDriver.h"
#include "KvTestSupport.h"
#include "kvSetupScheduleFrame.h"
#include "kvSetupScheduleWidget.h"
#include "KvThemeResources.h"

#include <QComboBox>
#include <QJsonArray>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>

namespace {

// Feeds a schedule widget a Range and a Get reply from JSON, works it by buttons, mouse drags and
// direct calls, and judges it by its buffers' bytes, its Set body and the pixels it draws. The
// fixture loads the default replies before each test; a test that needs another category list
// calls load again with rangeOf, which changes the row count N and so the offsets that at
// computes. The last two tests stand outside the fixture: one builds its own page, the other needs
// only the name comparison.
class SetupSchedulePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        aisetuptest::loadTexts();
        page = std::make_unique<kvSetupScheduleWidget>();
        page->resize(1400, 1100);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        load(aisetuptest::fixture("schedule_range.json"));
    }
    // The Range reply goes in first because its category list decides how many rows a day has in
    // the buffers that the Get reply fills. The Get fixture stays the same whatever range is
    // passed. Posted events are delivered last, so that deferred updates are done before a test
    // looks at the page.
    void load(const QJsonObject &range)
    {
        page->analysisScheRange(range);
        page->analysisScheData(aisetuptest::fixture("schedule_get.json"));
        page->updateScheInterface();
        QApplication::sendPostedEvents();
    }
    // Offset of a slot in a channel's buffer: days outermost, then category rows, then slots. With
    // n = 3, day 2, row 1, slot 5 is (2 * 3 + 1) * 48 + 5 = 341. A test that loads another list
    // must pass its n, or the offset lands in another row or day.
    static int at(int d, int p, int s, int n = 3) { return (d * n + p) * 48 + s; }
    // Drags over the grid cells from (column, row) to (column, row).
    void drag(QPoint fromCell, QPoint toCell)
    {
        kvSetupScheduleFrame *f = page->frame();
        // The half added to each index aims at the middle of a cell, away from the borders where
        // rounding could pick its neighbour.
        auto centre = [f](QPoint cell) {
            return QPoint(int(f->labelWidth() + f->cellWidth() * (cell.x() + 0.5)),
                          int(kvSetupScheduleFrame::kRulerHeight + f->rowHeight() * (cell.y() + 0.5)));
        };
        QTest::mousePress(f, Qt::LeftButton, Qt::NoModifier, centre(fromCell));
        // Built by hand so that the move states the left button as held: button() is NoButton
        // because a move changes none, buttons() is LeftButton.
        QMouseEvent move(QEvent::MouseMove, centre(toCell), f->mapToGlobal(centre(toCell)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f, &move);
        QTest::mouseRelease(f, Qt::LeftButton, Qt::NoModifier, centre(toCell));
    }
    // Wraps a type list in the nesting of a Range reply. CH1 and CH2 share one item, so both offer
    // the same categories; an empty list gives N = 0.
    static QJsonObject rangeOf(const QJsonArray &types)
    {
        const QJsonObject item{
            {"items", QJsonObject{{"category",
                                   QJsonObject{{"items", QJsonArray{QJsonObject{
                                                             {"schedule_type", QJsonObject{{"items", types}}}}}}}}}}};
        return QJsonObject{
            {"data", QJsonObject{{"channel_info", QJsonObject{{"items", QJsonObject{{"CH1", item}, {"CH2", item}}}}}}}};
    }
    std::unique_ptr<kvSetupScheduleWidget> page;
};

TEST_F(SetupSchedulePageTest, three_categories_give_1008_byte_buffers_filled_by_day_row_and_slot)
{
    EXPECT_EQ(page->categoryCount(), 3);
    const QByteArray ch1 = page->buffer("CH1");
    ASSERT_EQ(ch1.size(), 1008);
    struct Cell {
        int d, p, s, value;
    };
    // Set and clear cells are paired so that a mixed-up index shows: (2, 1, 5) is on while the
    // next slot (2, 1, 6) and the row before it (2, 0, 5) are off.
    const Cell cells[] = {{0, 0, 0, 1}, {2, 1, 5, 1}, {2, 1, 6, 0}, {6, 2, 47, 1}, {0, 1, 0, 0}, {2, 0, 5, 0}};
    for (const Cell &c : cells)
        EXPECT_EQ(int(ch1.at(at(c.d, c.p, c.s))), c.value) << c.d << "/" << c.p << "/" << c.s;
    EXPECT_EQ(ch1.count('\1'), 3);
    // Only the offered categories have buttons.
    for (int i = 0; i < kvSetupScheduleWidget::kCategoryCount; ++i)
        EXPECT_EQ(page->categoryButton(i)->isVisible(), i < 3) << i;
    // Captions by category: licence plates (LPD) 1754, rare sound (RSD) 1755;
    // swapped, the licence-plate button would read "Rare Sound Detection".
    const int captions[] = {1048, 1378, 1505, 1448, 1713, 1714, 1754, 1755};
    for (int i = 0; i < kvSetupScheduleWidget::kCategoryCount; ++i)
        EXPECT_EQ(page->categoryButton(i)->text(), aisetuptest::T(captions[i])) << i;
    // "reason" channels stay out; numbers order the rest.
    auto *combo = page->findChild<QComboBox *>("m_CombSchechannel");
    QStringList names;
    for (int i = 0; i < combo->count(); ++i)
        names << combo->itemText(i);
    EXPECT_EQ(names, (QStringList{"CH1", "CH2", "CH10"}));
    EXPECT_EQ(page->currentChannel(), "CH1");
    aisetuptest::savePicture(*page, QStringLiteral("ai_setup_schedule_page"));
}

TEST_F(SetupSchedulePageTest, a_drag_with_pvd_chosen_edits_row_1_of_each_day_only)
{
    page->categoryButton(1)->setChecked(true);
    const QByteArray before = page->buffer("CH1");
    drag(QPoint(2, 0), QPoint(5, 2)); // day 0, all three rows, columns 2 to 5
    const QByteArray after = page->buffer("CH1");
    for (int i = 0; i < before.size(); ++i) {
        // at(0, 1, 2) is 50 and at(0, 1, 5) is 53, so four bytes flip bit 0. The drag also crossed
        // rows 0 and 2, whose bytes 2 to 5 and 98 to 101 must stay as they were.
        const bool inDrag = i >= at(0, 1, 2) && i <= at(0, 1, 5);
        EXPECT_EQ(after.at(i), inDrag ? char(before.at(i) ^ 1) : before.at(i)) << "byte " << i;
    }
}

TEST_F(SetupSchedulePageTest, each_button_edits_the_row_of_its_own_value_in_the_device_list)
{
    // A button's index is fixed by its category, its row by the position in the device's list: CC
    // is button 3 yet edits row 1 here. Taking the index as the row would ask for row 3 of a day
    // that has two.
    load(rangeOf(QJsonArray{"fd", "cc"}));
    ASSERT_EQ(page->categoryCount(), 2);
    EXPECT_TRUE(page->categoryButton(3)->isVisible());
    page->categoryButton(3)->setChecked(true);
    const QByteArray before = page->buffer("CH1");
    drag(QPoint(0, 0), QPoint(0, 1)); // day 0, both rows, column 0
    const QByteArray after = page->buffer("CH1");
    EXPECT_EQ(after.at(at(0, 1, 0, 2)), char(before.at(at(0, 1, 0, 2)) ^ 1)) << "the CC row is row 1";
    EXPECT_EQ(after.at(at(0, 0, 0, 2)), before.at(at(0, 0, 0, 2)));
}

// A device that lists no schedule types (N = 0) gets an empty week grid: the
// frame is handed N = 0 like any other count, never left showing the rows of
// the device loaded before.
TEST_F(SetupSchedulePageTest, a_device_without_schedule_types_shows_no_rows_of_the_last_device)
{
    auto fdCells = [this] {
        QApplication::sendPostedEvents();
        // The whole page first: grabbing it lays it out, then the frame's part.
        const QImage full = page->grab().toImage();
        const QImage img = full.copy(page->frame()->geometry());
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += qAbs(c.red() - 33) < 12 && qAbs(c.green() - 210) < 12 && qAbs(c.blue() - 55) < 12;
            }
        return n;
    };
    // Proves that the count can see an FD cell at all; without it the zero at the end would also
    // pass if the colour never matched.
    ASSERT_GT(fdCells(), 0) << "the FD cell of CH1 on Sunday is drawn";
    load(rangeOf(QJsonArray{}));
    ASSERT_EQ(page->categoryCount(), 0);
    EXPECT_TRUE(page->frame()->isVisible());
    EXPECT_EQ(fdCells(), 0);
}

TEST_F(SetupSchedulePageTest, a_day_copy_takes_every_row_of_that_day_and_leaves_the_source_alone)
{
    const QByteArray ch1 = page->buffer("CH1");
    const QByteArray ch2 = page->buffer("CH2");
    // CH1 is named as its own target and must come out unchanged; CH7 has no buffer and must not
    // gain one. The day is passed by its text, here that of day 0.
    page->copyChannelConfig("CH1", {"CH1", "CH2", "CH7"}, {aisetuptest::T(1214)});
    EXPECT_EQ(page->buffer("CH1"), ch1);
    const QByteArray copied = page->buffer("CH2");
    // Day 0 is the first 3 rows x 48 slots = 144 bytes; the other 864 bytes, days 1 to 6, keep
    // CH2's own values.
    EXPECT_EQ(copied.mid(0, 144), ch1.mid(0, 144));
    EXPECT_EQ(copied.mid(144), ch2.mid(144));
    EXPECT_FALSE(page->buffer("CH7").size());
    // No day ticked: nothing changes.
    page->copyChannelConfig("CH2", {"CH10"}, {});
    // CH2 now carries CH1's day 0, whose first byte is 1, so a copy made without a ticked day
    // would show in CH10's zeros.
    EXPECT_EQ(page->buffer("CH10"), QByteArray(1008, '\0'));
}

TEST_F(SetupSchedulePageTest, the_set_body_repeats_the_get_structure_with_bit_0_of_each_slot)
{
    const QJsonObject body = page->getJsonObject();
    EXPECT_EQ(body["version"].toString(), "1.0");
    EXPECT_FALSE(body["data"].toObject().contains("page_type"));
    const QJsonObject channels = body["data"].toObject()["channel_info"].toObject();
    // QJsonObject keeps its keys in text order, so CH10 stands before CH2 here, unlike in the
    // page's channel list.
    EXPECT_EQ(channels.keys(), (QStringList{"CH1", "CH10", "CH2"}));
    const QJsonArray cats = channels["CH1"].toObject()["category"].toArray();
    ASSERT_EQ(cats.size(), 3);
    EXPECT_EQ(cats[1].toObject()["schedule_type"].toString(), "pvd");
    // Category 1 and week entry 2 are row 1 of day 2, so time[5] and time[6] come from bytes 341
    // and 342 of CH1's buffer.
    const QJsonObject tue = cats[1].toObject()["week"].toArray()[2].toObject();
    EXPECT_EQ(tue["day"].toString(), "Tue");
    const QJsonArray time = tue["time"].toArray();
    ASSERT_EQ(time.size(), 48);
    EXPECT_EQ(time[5].toInt(), 1);
    EXPECT_EQ(time[6].toInt(), 0);
}

TEST(SetupScheduleLook, each_category_button_shows_the_colour_of_its_cells_and_a_tick_when_chosen)
{
    aisetuptest::loadTexts();
    kvInitThemeResources();
    kvSetupScheduleWidget page;
    page.resize(1400, 1100);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    const QJsonObject item{
        {"items", QJsonObject{{"category", QJsonObject{{"items", QJsonArray{QJsonObject{
                                                                   {"schedule_type",
                                                                    QJsonObject{{"items", QJsonArray{"fd", "pvd", "pld_lcd",
                                                                                                     "cc", "cd", "qd", "lpd",
                                                                                                     "rsd"}}}}}}}}}}}};
    page.analysisScheRange(
        QJsonObject{{"data", QJsonObject{{"channel_info", QJsonObject{{"items", QJsonObject{{"CH1", item}}}}}}}});
    page.analysisScheData(aisetuptest::fixture("schedule_get.json"));
    page.updateScheInterface();
    QApplication::sendPostedEvents();

    // The colours the week grid gives each category's cells.
    const QColor colours[kvSetupScheduleWidget::kCategoryCount] = {
        {33, 210, 55}, {0, 179, 242}, {255, 254, 78}, {0, 19, 255}, {124, 0, 247}, {231, 0, 62}, {255, 128, 0},
        {255, 255, 255}};
    const char *const images[kvSetupScheduleWidget::kCategoryCount] = {"FD", "PVD", "PIDLCD", "CC",
                                                                        "CD", "QD",  "LPD",    "RSD"};
    auto indicator = [](QRadioButton *b) {
        // The style is asked where it draws the indicator, so that only this part is grabbed and
        // the caption cannot supply a matching pixel.
        QStyleOptionButton option;
        option.initFrom(b);
        return b->grab(b->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, b)).toImage();
    };
    auto shows = [](const QImage &img, const QColor &c) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                if (qAbs(p.red() - c.red()) < 12 && qAbs(p.green() - c.green()) < 12 && qAbs(p.blue() - c.blue()) < 12)
                    return true;
            }
        return false;
    };
    for (int i = 0; i < kvSetupScheduleWidget::kCategoryCount; ++i) {
        QRadioButton *b = page.categoryButton(i);
        ASSERT_TRUE(b->isVisible()) << i;
        const QString base = QStringLiteral(":/png/res/darkgreen/png/faceID/%1").arg(QLatin1String(images[i]));
        EXPECT_FALSE(QPixmap(base + "btn.png").isNull()) << images[i];
        EXPECT_FALSE(QPixmap(base + "clicked.png").isNull()) << images[i];
        EXPECT_TRUE(b->styleSheet().contains(base + "btn.png")) << images[i];
        b->setChecked(true);
        const QImage chosen = indicator(b);
        // Checking the next radio button unchecks b, which gives its second look; the remainder
        // takes the last button, 7, on to button 0.
        page.categoryButton((i + 1) % kvSetupScheduleWidget::kCategoryCount)->setChecked(true);
        const QImage other = indicator(b);
        EXPECT_TRUE(shows(other, colours[i])) << "the swatch of " << images[i];
        EXPECT_TRUE(shows(chosen, colours[i])) << "the chosen " << images[i];
        EXPECT_NE(chosen, other) << images[i] << " chosen looks like not chosen";
    }
    page.categoryButton(3)->setChecked(true);
    aisetuptest::savePicture(page, QStringLiteral("ai_setup_schedule_categories"));
}

TEST(SetupScheduleOrder, channel_names_sort_by_number_in_a_total_order)
{
    // Names with a number sort by it, those without come last, and equal numbers fall back to the
    // text: CH1 before IP1, CH02 before CH2. The input holds both pairs the other way round, so a
    // comparison that called them equal would keep that order under the stable sort and fail.
    QStringList names{"Lobby", "CH10", "IP1", "CH2", "CH1", "Gate", "CH2 b", "CH02"};
    std::stable_sort(names.begin(), names.end(), caseInsensitiveLessThan);
    EXPECT_EQ(names, (QStringList{"CH1", "IP1", "CH02", "CH2", "CH2 b", "CH10", "Gate", "Lobby"}));
    for (const QString &a : names) {
        EXPECT_FALSE(caseInsensitiveLessThan(a, a)) << a.toStdString();
        for (const QString &b : names)
            EXPECT_FALSE(caseInsensitiveLessThan(a, b) && caseInsensitiveLessThan(b, a));
    }
}

} // namespace
