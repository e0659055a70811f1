// Texts under the client's own style sheet read whole: a combo box of the
// height the pages give it draws the descenders of its text, a header keeps
// its caption inside the section, calendar days show light digits whole,
// and a device tree row's text takes the view's light colour, not the
// model's colour made for light trees.
#include "KvCalendars.h"
#include "KvClientStyleSheet.h"
#include "KvFaceDevBtn.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "KvFlowlayout.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int kLight = 140;

struct ClientStyleSheet {
    ClientStyleSheet()
    {
        kvInitThemeResources();
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
        if (qss.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    }
    ~ClientStyleSheet() { qApp->setStyleSheet(QString()); }
};

// Light text, also the theme's light red of weekend days.
bool light(const QColor &c) { return qGray(c.rgb()) > kLight; }
// The calendar's weekend red (255, 0, 0) as drawn, its edges blended.
bool red(const QColor &c) { return c.red() > 200 && c.green() < 90 && c.blue() < 90; }

// Lowest and highest rows (and columns) of light pixels in a picture; an
// empty rectangle when there are none.
QRect lightBounds(const QImage &img, const QRect &within = QRect(), bool (*ink)(const QColor &) = light)
{
    const QRect area = within.isNull() ? img.rect() : within & img.rect();
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (ink(img.pixelColor(x, y))) {
                top = top < 0 ? y : top;
                bottom = y;
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x);
            }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage shot(QWidget *w, const QString &name)
{
    const QImage img = w->grab().toImage();
    img.save(kvtest::pictureDir() + QLatin1Char('/') + name);
    return img;
}

class ThemeText : public ::testing::Test {
protected:
    ClientStyleSheet sheet;
};

// "Alarm log" and "Alarm loa" differ only in the descender of the g.
TEST_F(ThemeText, combo_boxes_draw_descenders_at_the_heights_pages_give_them)
{
    for (int height : {24, 25, 27, 30, 35}) {
        SCOPED_TRACE(height);
        KvXPComboBox with;
        KvXPComboBox without;
        with.addItem(QStringLiteral("Alarm log"));
        without.addItem(QStringLiteral("Alarm loa"));
        for (KvXPComboBox *c : {&with, &without}) {
            c->setFixedSize(200, height);
            c->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(c, kvtest::deadlineMs(5000)));
        }
        const QRect g = lightBounds(shot(&with, QStringLiteral("theme_combo_%1.png").arg(height)), QRect(0, 0, 170, height));
        const QRect a = lightBounds(without.grab().toImage(), QRect(0, 0, 170, height));
        ASSERT_FALSE(g.isNull());
        ASSERT_FALSE(a.isNull());
        EXPECT_GE(g.bottom() - a.bottom(), 2) << "the g's descender is cut";
    }
}

TEST_F(ThemeText, header_captions_stay_inside_narrow_sections)
{
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Recording Status"), QStringLiteral("Immediately")});
    QTableView view;
    view.setModel(&model);
    view.resize(400, 120);
    view.horizontalHeader()->setFixedHeight(25); // as the pages fix it
    const QFontMetrics fm = view.horizontalHeader()->fontMetrics();
    // Each section as wide as its caption and a little frame.
    view.setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("Recording Status")) + 8);
    view.setColumnWidth(1, fm.horizontalAdvance(QStringLiteral("Immediately")) + 8);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000)));
    const QImage img = shot(view.horizontalHeader(), QStringLiteral("theme_header.png"));
    QHeaderView *h = view.horizontalHeader();
    for (int section = 0; section < 2; ++section) {
        SCOPED_TRACE(section);
        const QString caption = model.headerData(section, Qt::Horizontal).toString();
        const QRect cell(h->sectionViewportPosition(section), 0, h->sectionSize(section), h->height());
        const QRect text = lightBounds(img, cell.adjusted(1, 0, -2, 0));
        ASSERT_FALSE(text.isNull());
        // The whole caption is drawn: as wide as the font says it is.
        EXPECT_GE(text.width() + 2, fm.boundingRect(caption).width() - 2);
        // The y of "Immediately" reaches below the baseline.
        EXPECT_GE(text.bottom(), cell.center().y() + fm.ascent() / 2);
    }
}

TEST_F(ThemeText, small_calendars_show_two_digit_days_whole_in_light_digits)
{
    KvCalendar calendar(QDate(2024, 3, 5), false, false, nullptr);
    calendar.setFixedSize(183, 200); // the smallest a calendar is made
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar, kvtest::deadlineMs(5000)));
    shot(&calendar, QStringLiteral("theme_small_calendar.png"));
    int checked = 0;
    for (KvCalendarButton *b : calendar.findChildren<KvCalendarButton *>()) {
        if (!b->isVisible() || b->text().size() != 2)
            continue;
        SCOPED_TRACE(b->text().toStdString());
        if (b->GetDate().month() != 3)
            continue; // the neighbouring months' days are grey
        // Weekdays in light digits, weekends in the calendar's red.
        const bool weekend = b->GetBtnStatus() == Weekend;
        const QRect digits = lightBounds(b->grab().toImage(), QRect(), weekend ? red : light);
        ASSERT_FALSE(digits.isNull()) << (weekend ? "no red digits" : "no light digits");
        EXPECT_GE(digits.width() + 2, b->fontMetrics().boundingRect(b->text()).width() - 2);
        EXPECT_GT(digits.left(), 0);
        EXPECT_LT(digits.right(), b->width() - 1);
        ++checked;
    }
    EXPECT_GE(checked, 20);
}

// Under the client's dark theme the calendar keeps its own weekend red,
// selected blue and neighbouring months' grey; the weekday digits and the
// titles take the theme's colours, which read on the dark page.
TEST_F(ThemeText, dark_calendars_keep_the_weekend_red_and_the_selected_blue)
{
    KvCalendar calendar(QDate(2024, 3, 5), false, false, nullptr);
    calendar.setFixedSize(260, 240);
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar, kvtest::deadlineMs(5000)));
    shot(&calendar, QStringLiteral("theme_calendar_colours.png"));
    int weekends = 0;
    bool selectedSeen = false;
    for (KvCalendarButton *b : calendar.findChildren<KvCalendarButton *>()) {
        if (!b->isVisible() || b->GetDate().month() != 3)
            continue;
        SCOPED_TRACE(b->text().toStdString());
        const QImage img = b->grab().toImage();
        if (b->GetBtnStatus() == Selected) {
            selectedSeen = true;
            EXPECT_EQ(b->GetDate(), QDate(2024, 3, 5));
            EXPECT_EQ(img.pixelColor(3, img.height() / 2), QColor(59, 146, 201)) << "the selected blue";
            EXPECT_FALSE(lightBounds(img).isNull()) << "white digits on the blue";
        } else if (b->GetBtnStatus() == Weekend) {
            ++weekends;
            EXPECT_FALSE(lightBounds(img, QRect(), red).isNull()) << "red digits";
            EXPECT_TRUE(lightBounds(img).isNull()) << "no light digits";
        } else {
            EXPECT_FALSE(lightBounds(img).isNull()) << "light digits";
            EXPECT_TRUE(lightBounds(img, QRect(), red).isNull());
        }
    }
    EXPECT_TRUE(selectedSeen);
    EXPECT_EQ(weekends, 10); // the Saturdays and Sundays of March 2024
    // The neighbouring months' days keep the calendar's own grey.
    int neighbours = 0;
    for (KvCalendarButton *b : calendar.findChildren<KvCalendarButton *>()) {
        if (!b->isVisible() || b->GetDate().month() == 3)
            continue;
        ++neighbours;
        EXPECT_TRUE(b->styleSheet().contains(QLatin1String("color:rgb(129,120,137);background-color: transparent")))
            << b->styleSheet().toStdString();
    }
    EXPECT_GT(neighbours, 0);
}

// Where the client's style sheet is not set (a picker drawn on the
// platform's light panels), the light digits of the dark theme would read
// light grey on white: the days keep dark digits there.
TEST(PlainCalendar, without_the_client_style_sheet_days_read_dark_on_the_light_panel)
{
    qApp->setStyleSheet(QString());
    KvCalendar calendar(QDate(2024, 3, 5), false, false, nullptr);
    calendar.setFixedSize(260, 240);
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar, kvtest::deadlineMs(5000)));
    shot(&calendar, QStringLiteral("plain_calendar.png"));
    int checked = 0;
    for (KvCalendarButton *b : calendar.findChildren<KvCalendarButton *>()) {
        if (!b->isVisible() || b->GetDate().month() != 3 || b->GetDate().day() == 5 || b->text().isEmpty())
            continue;
        SCOPED_TRACE(b->text().toStdString());
        const QImage img = b->grab().toImage();
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 100)
                    ++dark;
        EXPECT_GT(dark, 3) << "no dark digits";
        ++checked;
    }
    EXPECT_GE(checked, 20);
}

// The shared helper of the delegates: the model's black, made for light
// trees, cannot be read on the theme's dark tree; the row reads light.
TEST_F(ThemeText, tree_rows_take_the_views_light_text_over_a_dark_model_colour)
{
    struct Delegate : QStyledItemDelegate {
        void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
        {
            QStyledItemDelegate::initStyleOption(option, index);
            kvUseViewTextColour(option);
        }
    };
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("All Devices"));
    item->setForeground(QColor(0, 0, 0));
    model.appendRow(item);
    // A view does not own its delegate: this one outlives the view.
    Delegate delegate;
    QTreeView view;
    view.setHeaderHidden(true);
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.resize(240, 80);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000)));
    const QImage img = shot(view.viewport(), QStringLiteral("theme_tree_row.png"));
    const QRect row = view.visualRect(model.index(0, 0));
    EXPECT_FALSE(lightBounds(img, row).isNull());
    // The model's black on this ground could not be read (below 3:1); the
    // row as drawn reads as text should (4.5:1).
    const QRgb ground = img.pixel(img.width() - 3, row.center().y());
    EXPECT_LT(kvtest::contrastRatio(qRgb(0, 0, 0), ground), 3.0);
    EXPECT_GE(kvtest::bestContrast(img, row, ground), 4.5);
}

// Every tree of the client gets the view's light text without a delegate of
// its own: a device tree view's default delegate, and the shared item
// delegate in any tree view.
TEST_F(ThemeText, device_trees_and_the_shared_delegate_read_light_over_a_dark_model_colour)
{
    QStandardItemModel model;
    auto *item = new QStandardItem(QStringLiteral("All Devices"));
    item->setForeground(QColor(0, 0, 0));
    model.appendRow(item);
    KvTreeView device;
    device.setModel(&model);
    KvItemDelegate shared;
    QTreeView plain;
    plain.setHeaderHidden(true);
    plain.setModel(&model);
    plain.setItemDelegate(&shared);
    for (QTreeView *view : {static_cast<QTreeView *>(&device), &plain}) {
        view->resize(240, 80);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view, kvtest::deadlineMs(5000)));
        const QImage img = view->viewport()->grab().toImage();
        EXPECT_FALSE(lightBounds(img, view->visualRect(model.index(0, 0))).isNull()) << view->metaObject()->className();
    }
}

// A menu's sub-menu arrow reads light on the dark menu.
TEST_F(ThemeText, a_sub_menu_arrow_is_light_on_the_dark_menu)
{
    QMenu menu;
    QMenu *stream = menu.addMenu(QStringLiteral("Stream"));
    stream->addAction(QStringLiteral("Main stream"));
    menu.addAction(QStringLiteral("Close"));
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu, kvtest::deadlineMs(5000)));
    const QRect row = menu.actionGeometry(stream->menuAction());
    const QImage img = shot(&menu, QStringLiteral("theme_menu_sub_arrow.png"));
    // The right end of the row, past the text: only the arrow is there.
    const QRect end(row.right() - 24, row.top(), 24, row.height());
    EXPECT_FALSE(lightBounds(img, end).isNull());
    // A black arrow on the dark menu could not be seen (below 3:1); the one
    // drawn stands out as a control's picture must (3:1).
    const QRgb ground = img.pixel(end.right() - 1, end.top() + 1);
    EXPECT_LT(kvtest::contrastRatio(qRgb(0, 0, 0), ground), 3.0);
    EXPECT_GE(kvtest::bestContrast(img, end, ground), 3.0);
    menu.hide();
}

// The caption of a face device tab that is not in front: in the background's
// own #282828 it could not be read on the client's dark style (below 3:1);
// the tab's caption reads as text should (4.5:1).
TEST_F(ThemeText, a_face_device_tab_not_in_front_keeps_a_readable_caption)
{
    QWidget ground;
    ground.resize(240, 60);
    auto *tab = new KvFaceDevBtn(&ground);
    tab->setName(QStringLiteral("Gate NVR"));
    tab->setSty(false);
    tab->setGeometry(10, 10, 200, 36);
    ground.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ground, kvtest::deadlineMs(5000)));
    const QImage img = shot(&ground, QStringLiteral("theme_face_tab_not_in_front.png"));
    const QRgb back = img.pixel(2, 2);
    EXPECT_LT(kvtest::contrastRatio(qRgb(0x28, 0x28, 0x28), back), 3.0);
    EXPECT_GE(kvtest::bestContrast(img, tab->geometry(), back), 4.5);
}

} // namespace
