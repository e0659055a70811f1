// The alarm event centre: its proxy (search over columns 1 to 4, sorting of
// numbers, letters and Chinese text), its delegate (level badge, highlight,
// check and picture presses), the processing pop-up and record list, and the
// page over a real linkage engine (details, notes, filters, e-mail texts).
#include "AlarmUiAids.h"
#include "DeviceIteminfo.h"
#include "KvAlarmEventDelegate.h"
#include "KvAlarmEventModel.h"
#include "KvAlarmEventProxy.h"
#include "KvAlarmProcess.h"
#include "KvDate.h"
#include "Dialog_Base.h"
#include "KvTestSupport.h"
#include "KvWideLetters.h"
#include "KvClientStyleSheet.h"
#include "KvEquipmentHeadView.h"
#include "KvAppSettings.h"
#include "KvFacePicWidget.h"
#include "Model_ServiceLocator.h"
#include "Widget_Alarm_Event.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"
#include "KvToolTipClear.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// Checks the alarm event screen from its smallest parts up to the whole page, in three layers that
// need less and less hand-made data. The proxy and delegate cases run on a plain
// QStandardItemModel filled to the event model's column layout, so they need no engine. The page
// cases build rows with add(), hand them to a real alarm_tablemodel and then act on the page as a
// user would, by clicks, key strokes and emitted signals. Results are read back from the rows, the
// labels and the last message shown. The page fixture shares three things with the rest of the
// process: the loaded language, the installed row environment and the static login type, so SetUp
// sets them before the page is built.
constexpr int kColumns = KvAlarmEventModel::kColumns;

// One row per entry: the texts of columns 1 to 5 and the level.
struct ProxyRow {
    // The strings are UTF-8 literals and are decoded with fromUtf8, which lets a row hold Chinese
    // text. A field left as "" gives an empty cell, not a missing one.
    const char *time;
    const char *source;
    const char *type;
    const char *text;
    const char *picture;
    int level;
};

// Builds each row in full before appending it, because rowCount() is read as the row's age: the
// first entry gets 0, the second 1. Every column gets an item, so the tests can set roles on any
// cell without a null check. appendRow hands the items to the model, which deletes them.
std::unique_ptr<QStandardItemModel> proxyModel(const std::vector<ProxyRow> &rows)
{
    auto model = std::make_unique<QStandardItemModel>(0, kColumns);
    for (const ProxyRow &r : rows) {
        QList<QStandardItem *> items;
        for (int c = 0; c < kColumns; ++c)
            items << new QStandardItem;
        items[1]->setText(QString::fromUtf8(r.time));
        items[2]->setText(QString::fromUtf8(r.source));
        items[3]->setText(QString::fromUtf8(r.type));
        items[4]->setText(QString::fromUtf8(r.text));
        items[5]->setText(QString::fromUtf8(r.picture));
        // Stored as an int and not as text, so that a sort can compare numbers. As strings, "10"
        // would come before "2".
        items[7]->setData(r.level, Qt::DisplayRole);
        items[0]->setData(model->rowCount(), Qt::UserRole); // the row's age: 0 is newest
        model->appendRow(items);
    }
    return model;
}

// Reads through the proxy's own indexes, so the list has the filtered rows in their sorted order.
QStringList column(const QSortFilterProxyModel &proxy, int c)
{
    QStringList out;
    for (int r = 0; r < proxy.rowCount(); ++r)
        out << proxy.index(r, c).data().toString();
    return out;
}

TEST(AlarmEventProxy, search_covers_time_source_type_and_text_but_not_the_picture)
{
    // The pictures are chosen to catch a search that covers too many columns: "gate" is in the
    // source of row 0 but also in "hallgate.png" of row 2. If column 5 were searched, "NVR Hall"
    // would turn up as a second hit.
    auto model = proxyModel({{"2026-05-06 10:00:00", "NVR GATE", "Motion", "begins", "gate.png", 0},
                             {"2026-05-06 10:00:01", "NVR Yard", "PIR", "Door opened", "x.png", 1},
                             {"2026-05-06 10:00:02", "NVR Hall", "IO", "alarm in", "hallgate.png", 2},
                             {"2026-05-07 11:00:00", "NVR Hall", "Video loss", "lost", "y.png", 3}});
    KvAlarmEventProxy proxy;
    proxy.setSourceModel(model.get());
    struct Case {
        const char *search;
        QStringList sources;
    };
    const Case cases[] = {
        {"gate", {"NVR GATE"}},                    // case-insensitive, source only; the picture does not count
        {"DOOR", {"NVR Yard"}},                    // alarm text
        {"video", {"NVR Hall"}},                   // type
        {"05-07", {"NVR Hall"}},                   // time
        {"", {"NVR GATE", "NVR Yard", "NVR Hall", "NVR Hall"}},
        {"nothing", {}},
        {".*", {}},                                // a fixed string, not a pattern
    };
    for (const Case &c : cases) {
        // The case option and FixedString travel with the expression, so this call decides how the
        // search compares. With FixedString ".*" is looked for as two literal characters and finds
        // no row; as a pattern it would match all four.
        proxy.setFilterRegExp(QRegExp(QString::fromUtf8(c.search), Qt::CaseInsensitive, QRegExp::FixedString));
        EXPECT_EQ(column(proxy, 2), c.sources) << c.search;
    }
}

TEST(AlarmEventProxy, first_letter_is_the_pinyin_initial_of_the_first_character)
{
    // Latin letters keep their case here ('Y' for "Yard", 'a' for "a"), so a sort that ignores
    // case cannot rely on this result alone. A character without a known initial gives '#', and an
    // empty text gives a null character, so callers need no check for emptiness first.
    struct Case {
        const char *text;
        char letter;
    };
    const Case cases[] = {
        {"张三", 'Z'}, {"阿", 'A'}, {"北京", 'B'}, {"门", 'M'}, {"Yard", 'Y'}, {"a", 'a'}, {"亍", '#'}, {"", '\0'},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KvAlarmEventProxy::FirstLetter(QString::fromUtf8(c.text)), c.letter) << c.text;
        EXPECT_EQ(KvAlarmEventProxy::getFirstWord(QString::fromUtf8(c.text)), c.letter) << c.text;
    }
}

TEST(AlarmEventProxy, sorts_text_by_initial_ignoring_case_and_levels_numerically_keeping_ties_newest_first)
{
    // The order of the entries matters twice. "ABD" stands before "abc", and a case-sensitive sort
    // would leave it there, since capitals have the lower codes. The levels 0, 2, 3 and 10 are
    // mixed, with level 0 at ages 1, 3 and 5 and level 2 at ages 4 and 6, so a broken tie shows up
    // in the ages.
    auto model = proxyModel({{"t", "zz", "", "", "", 3},
                             {"t", "张三", "", "", "", 0},
                             {"t", "Yard", "", "", "", 10},
                             {"t", "ABD", "", "", "", 0},
                             {"t", "abc", "", "", "", 2},
                             {"t", "B门", "", "", "", 0},
                             {"t", "Ba", "", "", "", 2}});
    KvAlarmEventProxy proxy;
    proxy.setSourceModel(model.get());
    proxy.sort(2, Qt::AscendingOrder);
    // 张三 sorts under Z, between "Yard" and "zz". By its character code it would come after every
    // Latin text.
    EXPECT_EQ(column(proxy, 2),
              (QStringList{"abc", "ABD", QString::fromUtf8("B门"), "Ba", "Yard", QString::fromUtf8("张三"), "zz"}));
    // A fresh proxy: a stable sort keeps equal rows in the order it finds them.
    KvAlarmEventProxy byLevel;
    // Both proxies share one source model. Sorting a proxy leaves the source untouched, so the
    // first sort cannot influence this one.
    byLevel.setSourceModel(model.get());
    byLevel.sort(7, Qt::AscendingOrder);
    QStringList levelsAndAge;
    for (int r = 0; r < byLevel.rowCount(); ++r)
        levelsAndAge << QStringLiteral("%1/%2")
                            .arg(byLevel.index(r, 7).data().toInt())
                            .arg(byLevel.index(r, 0).data(Qt::UserRole).toInt());
    // 10 after 3 (numbers, not text); equal levels in the model's order.
    EXPECT_EQ(levelsAndAge, (QStringList{"0/1", "0/3", "0/5", "2/4", "2/6", "3/0", "10/2"}));
}

// The delegate over a one-row event model of the engine.
class AlarmEventDelegateTest : public ::testing::Test {
protected:
    // Gives the delegate one row of level 2 whose cells answer the roles the tests rely on. The
    // alarm id 7 goes on every column because the highlight test paints several different columns
    // and each is matched by its own index. The check box starts unchecked, so that the first
    // press has a known result.
    void SetUp() override
    {
        alarmui::loadLanguage();
        model = proxyModel({{"t", "NVR", "Motion", "text", "p.png", 2}});
        model->item(0, 5)->setData(QStringLiteral("/pics/p.png"), KvAlarmEventModel::PicturePathRole);
        // The event model answers the alarm id in every column.
        for (int c = 0; c < kColumns; ++c)
            model->item(0, c)->setData(QVariant::fromValue<qulonglong>(7), KvAlarmEventModel::AlarmIdRole);
        model->item(0, 0)->setCheckable(true);
        model->item(0, 0)->setCheckState(Qt::Unchecked);
    }
    // Paints one cell off screen onto white, so a pixel that is still white was left alone. The
    // option carries State_Enabled but not State_Selected: any highlight found in the picture
    // comes from setSelectID and not from a view's selection.
    QImage paintCell(int c, int width = 130, int height = 30)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, height);
        option.state = QStyle::State_Enabled;
        delegate.paint(&painter, option, model->index(0, c));
        return image;
    }
    // Sends a left press straight to the delegate, without a view, and returns what editorEvent
    // returns, which is true when the press was used up. The call goes through the base class,
    // where editorEvent is public, and still reaches the delegate's override by virtual dispatch.
    // The cell is always 130 by 30 pixels, so a point with x of 130 or more lies outside.
    bool press(int c, QPoint at = QPoint(5, 5))
    {
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 130, 30);
        QMouseEvent e(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        return static_cast<QAbstractItemDelegate &>(delegate).editorEvent(&e, model.get(), option, model->index(0, c));
    }

    std::unique_ptr<QStandardItemModel> model;
    KvAlarmEventDelegate delegate;
};

TEST_F(AlarmEventDelegateTest, level_badge_of_a_130_pixel_cell_is_94_pixels_wide_from_18)
{
    const QImage image = paintCell(KvAlarmEventModel::LevelColumn);
    const QRect badge = KvAlarmEventDelegate::badgeRect(QRect(0, 0, 130, 30));
    // The margins are equal on both sides: the badge covers x 18 to 111 of the cell's 0 to 129,
    // and y 4 to 25 of 0 to 29.
    EXPECT_EQ(badge, QRect(18, 4, 94, 22));
    const QColor orange(240, 158, 32);
    const int mid = 15;
    // The probes stay two pixels off each edge: 20 and 109 are inside the span from 18 to 111, 16
    // and 113 are outside it. Smoothing at the edge itself therefore does not matter.
    EXPECT_EQ(image.pixelColor(20, mid), orange);
    EXPECT_EQ(image.pixelColor(109, mid), orange);
    EXPECT_EQ(image.pixelColor(16, mid), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(113, mid), QColor(Qt::white));
    // The white text is drawn inside the badge.
    bool whiteInside = false;
    // The scanned area, x 30 to 99 and y 8 to 21, lies wholly within the badge, so the white of
    // the cell's background cannot be taken for the text. The search stops at the first fully
    // white pixel.
    for (int x = 30; x < 100 && !whiteInside; ++x)
        for (int y = 8; y < 22 && !whiteInside; ++y)
            whiteInside = image.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_TRUE(whiteInside);
}

TEST_F(AlarmEventDelegateTest, level_colours_and_highlight_of_the_selected_alarm)
{
    // Levels run from 0 to 3. The 4 stands for anything beyond them and yields an invalid colour,
    // which differs from black.
    const std::pair<int, QColor> levels[] = {{0, Qt::gray}, {1, Qt::blue}, {2, QColor(240, 158, 32)}, {3, Qt::red},
                                             {4, QColor()}};
    for (const auto &l : levels)
        EXPECT_EQ(KvAlarmEventDelegate::levelColour(l.first), l.second) << l.first;

    // Pixel (1, 1) is used for all columns because it is outside the level badge, which begins at
    // (18, 4). It shows the cell's background whatever the cell draws.
    EXPECT_EQ(paintCell(KvAlarmEventModel::TextColumn).pixelColor(1, 1), QColor(Qt::white));
    delegate.setSelectID(7);
    for (int c : {int(KvAlarmEventModel::TextColumn), int(KvAlarmEventModel::LevelColumn),
                  int(KvAlarmEventModel::ProcessedColumn)})
        EXPECT_EQ(paintCell(c).pixelColor(1, 1), QColor(152, 183, 196)) << c;
    EXPECT_FALSE(delegate.orangeAccent());

    // The orange accent scheme's edition highlights in its own colour.
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // The setting is on only while the delegate is being built and is back to false before it is
    // asked or painted. The delegate must therefore keep the scheme it found at construction.
    // Restoring it before the checks also keeps the shared settings object unchanged for other
    // tests when a check fails.
    settings->isOrange = true;
    KvAlarmEventDelegate orange;
    settings->isOrange = false;
    EXPECT_TRUE(orange.orangeAccent());
    orange.setSelectID(7);
    QImage image(130, 30, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 130, 30);
        option.state = QStyle::State_Enabled;
        orange.paint(&painter, option, model->index(0, KvAlarmEventModel::TextColumn));
    }
    EXPECT_EQ(image.pixelColor(1, 1), QColor(216, 157, 131));
}

// Two kinds of press differ in their return value. A press on the check box is used up and returns
// true, while one on a picture or video cell emits its request and still returns false, leaving
// the event to be handled further.
TEST_F(AlarmEventDelegateTest, presses_toggle_the_check_and_ask_for_the_picture)
{
    QSignalSpy pictures(&delegate, &KvAlarmEventDelegate::openPicReq);
    QSignalSpy videos(&delegate, &KvAlarmEventDelegate::openVideoReq);
    EXPECT_TRUE(press(0));
    EXPECT_EQ(model->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_TRUE(press(0));
    EXPECT_EQ(model->item(0, 0)->checkState(), Qt::Unchecked);

    EXPECT_FALSE(press(KvAlarmEventModel::PictureColumn));
    ASSERT_EQ(pictures.size(), 1);
    EXPECT_EQ(pictures.at(0).at(0).toString(), QStringLiteral("/pics/p.png"));
    EXPECT_FALSE(press(KvAlarmEventModel::VideoColumn));
    ASSERT_EQ(videos.size(), 1);
    EXPECT_EQ(videos.at(0).at(0).toString(), QString()); // no clip: an empty path
    // x = 200 is past the 130 pixel cell. The index is still the picture column's, so it is the
    // position that stops the request, and the count stays at 1.
    EXPECT_FALSE(press(KvAlarmEventModel::PictureColumn, QPoint(200, 5))); // outside the cell
    EXPECT_EQ(pictures.size(), 1);
}

// Runs one pop-up through its whole life, with the signal spy counting over all steps. Since a
// single submission is expected near the end, that count also shows that neither the refused empty
// note nor the long texts set in between were sent.
TEST(AlarmProcessPopup, refuses_an_empty_note_cuts_long_ones_and_starts_empty)
{
    alarmui::loadLanguage();
    KvAlarmProcess popup;
    QSignalSpy notes(&popup, &KvAlarmProcess::submitComments);
    popup.show();
    popup.confirmButton()->click();
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_TRUE(popup.isVisible());

    // The text is set by code and not typed, so the limit has to act on every change of the field
    // and not just on key presses. The cursor must end up at 100, the end of what is left, so that
    // typing goes on there.
    popup.noteField()->setPlainText(QString(150, QLatin1Char('x')));
    EXPECT_EQ(popup.noteField()->toPlainText(), QString(100, QLatin1Char('x')));
    EXPECT_EQ(popup.noteField()->textCursor().position(), 100);
    // A note of 名 or 😀 (two units) of 99, 100 and 101 units keeps the whole
    // letters that fit, never half a 😀, and the field says so.
    for (const std::string &letter : kvtest::wideLetters()) {
        const QString one = QString::fromStdString(letter);
        for (int units : {99, 100, 101}) {
            SCOPED_TRACE(std::to_string(units) + " units of " + std::to_string(one.size()) + "-unit letters");
            // Builds a text of exactly the wanted number of UTF-16 units, with a leading "a" when
            // the letter does not divide it evenly. For 😀 and 101 units that is one "a" and 50
            // letters. Cutting at 100 would split the last pair, so the whole letter goes and 99
            // units remain. For 名 the same length simply loses one letter and keeps 100.
            const QString typed = QString(units % one.size(), QLatin1Char('a')) + one.repeated(units / one.size());
            // Removes the tip of the previous round; otherwise its identical text would satisfy
            // the wait below at once.
            kvtest::clearToolTip();
            popup.noteField()->setPlainText(typed);
            EXPECT_EQ(popup.noteField()->toPlainText(), units <= 100 ? typed : typed.left(typed.size() - one.size()));
            if (units > 100)
                EXPECT_TRUE(kvtest::waitUntil([&] { return QToolTip::text() == LoadStringFromID(4556).arg(100); }, 5000))
                    << QToolTip::text().toStdString();
        }
    }
    kvtest::clearToolTip();

    // Only a note of no characters at all is refused. Blanks count as a note and reach the
    // receiver as they were entered.
    popup.noteField()->setPlainText(QStringLiteral("   "));
    popup.confirmButton()->click();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.at(0).at(0).toString(), QStringLiteral("   ")); // unchanged, not trimmed
    EXPECT_FALSE(popup.isVisible());

    // The field held three blanks when the pop-up closed, so an empty text here means that the old
    // note was dropped between the two showings.
    popup.show();
    EXPECT_TRUE(popup.noteField()->toPlainText().isEmpty());
    popup.close();
    EXPECT_FALSE(popup.isVisible());
}

// Appending keeps the order of the calls and prepending goes in at index 0, so loading stored
// records and adding a new one can be mixed. Clearing is called on an empty list first and must be
// harmless there.
TEST(AlarmProcessList, prepend_puts_the_newest_on_top_and_clear_empties)
{
    KvProcessListWidget list;
    list.clearAll();
    list.appendRecord({QStringLiteral("a"), QStringLiteral("first"), QStringLiteral("t1")});
    list.appendRecord({QStringLiteral("a"), QStringLiteral("second"), QStringLiteral("t2")});
    list.prependRecord({QStringLiteral("b"), QStringLiteral("newest"), QStringLiteral("t3")});
    ASSERT_EQ(list.count(), 3);
    QStringList notes;
    for (int i = 0; i < list.count(); ++i)
        notes << list.recordAt(i)->noteView()->toPlainText();
    EXPECT_EQ(notes, (QStringList{"newest", "first", "second"}));
    list.clearAll();
    EXPECT_EQ(list.count(), 0);
}

TEST(FacePicWidget, play_mark_and_placeholder)
{
    // The mark is a 38 pixel square centred in the widget: (100 - 38) / 2 = 31 and (60 - 38) / 2 =
    // 11.
    EXPECT_EQ(KvFacePicWidget::playMarkRect(QSize(100, 60)), QRect(31, 11, 38, 38));
    KvFacePicWidget w;
    w.resize(100, 60);
    w.m_isVideo = true;
    // The widget is marked as a video but has no picture. The point (50, 30) is inside the play
    // mark's square, so finding the background colour there means that the mark is not drawn
    // without data.
    const QImage empty = w.grab().toImage();
    EXPECT_EQ(empty.pixelColor(5, 5), QColor(18, 27, 35));
    EXPECT_EQ(empty.pixelColor(50, 30), QColor(18, 27, 35));
    // The black placeholder edition draws the same clip without data black.
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // The same widget is grabbed again without being rebuilt, so the edition has to be looked up
    // at painting time. The flag is put back before the checks, as it belongs to a settings object
    // shared by the whole process.
    settings->blackPlaceholderEdition = true;
    const QImage black = w.grab().toImage();
    settings->blackPlaceholderEdition = false;
    EXPECT_EQ(black.pixelColor(5, 5), QColor(0, 0, 0));
    EXPECT_EQ(black.pixelColor(50, 30), QColor(0, 0, 0));
}

// Stands in for the surroundings of the alarm rows. Texts come from the loaded language, and
// kNoText becomes an empty string without a look-up. Table refreshes and device log entries are
// swallowed, so that adding rows has no effect outside the engine under test.
class CentreTextsEnv : public KvAlarmRowEnv {
public:
    QString text(int id) override { return id == kvalarmtypes::kNoText ? QString() : LoadStringFromID(id); }
    void refreshTable() override {}
    void addDeviceAlarmLog(DeviceIteminfo *, int, const QDateTime &, const QString &) override {}
};

// The page over a real linkage engine.
class AlarmEventCentreTest : public ::testing::Test {
protected:
    // The engine's model reads its header texts when it is made, before SetUp.
    static void SetUpTestSuite() { alarmui::loadLanguage(); }
    // The order counts. The row environment is installed before any row exists, and the login type
    // is set before the page is built, because the page's layout depends on it. The page comes
    // last, since it takes a pointer to the engine.
    void SetUp() override
    {
        alarmui::loadLanguage();
        KvAlarmRowEnv::set(&env);
        Model_ServiceLocator::kv_nLoginType = 0;
        KvDeviceRecord record;
        record.m_name = QStringLiteral("NVR");
        device.setStored(record);
        channel.setTreeItemName(QStringLiteral("Gate"));
        engine.Init(false);
        page = std::make_unique<Widget_Alarm_Event>(nullptr, &engine);
        page->resize(1100, 700);
    }
    void TearDown() override
    {
        // The page goes first, while the engine and the environment it works with still exist. The
        // environment is a member of the fixture and dies with it, so the installed pointer is
        // taken back to keep it from dangling.
        page.reset();
        KvAlarmRowEnv::set(nullptr);
    }
    // Makes a row with the shared device and channel, and sets level and text before handing it
    // over, so the filters see the finished row. The engine takes the row and may free it once the
    // list passes its cap, so the returned pointer is good only while the row is still listed.
    alarm_modelitem *add(int type, int level = 1, const QString &text = QStringLiteral("alarm"))
    {
        AlarmCache a;
        a.type = type;
        a.state = 1;
        // The second is the number of rows so far, giving successive times. The modulo keeps the
        // time valid: row 60 starts again at 10:00:00, where a second of 60 would make an invalid
        // QTime.
        a.time = QDateTime(QDate(2026, 5, 6), QTime(10, 0, engine.rows().size() % 60));
        auto *r = new alarm_modelitem(&device, a, &channel);
        r->m_level = level;
        r->m_alarmText = text;
        engine.addAlarmRow(r);
        return r;
    }
    // Clicks the table row that shows the alarm.
    void clickRow(alarm_modelitem *item)
    {
        QTableView *table = page->table();
        for (int r = 0; r < table->model()->rowCount(); ++r) {
            // Rows on screen follow the search and the sorting, so the alarm is found by mapping
            // each index back to the source, where the internal pointer is the row itself.
            const QModelIndex index = table->model()->index(r, KvAlarmEventModel::TextColumn);
            if (page->proxy()->mapToSource(index).internalPointer() == item) {
                emit table->clicked(index);
                return;
            }
        }
        // FAIL returns from this helper only. The calling test records the failure but goes on.
        FAIL() << "row not shown";
    }
    // Finds a box by its visible text, so the language must be loaded and the text id must be one
    // the page uses. The result is null when no box carries the text.
    QCheckBox *box(int textId) const
    {
        for (QCheckBox *b : page->findChildren<QCheckBox *>())
            if (b->text() == LoadStringFromID(textId))
                return b;
        return nullptr;
    }

    // Members are destroyed from the last to the first, so the page goes before the engine, and
    // the engine before the device and channel its rows point to. Changing this order would leave
    // pointers to dead objects.
    CentreTextsEnv env;
    DeviceIteminfo device;
    kvChannelData channel;
    alarm_tablemodel engine;
    std::unique_ptr<Widget_Alarm_Event> page;
};

// The detail area holds on to an alarm it does not own. It has to let go when the engine drops
// that row, or the next click on the process button would act on freed memory.
TEST_F(AlarmEventCentreTest, details_follow_the_clicked_alarm_and_clear_when_it_is_freed)
{
    alarm_modelitem *first = add(ALARM_MOTION);
    add(ALARM_MOTION);
    clickRow(first);
    EXPECT_EQ(page->currentItem(), first);
    EXPECT_EQ(page->delegate()->selectID(), first->m_id);
    EXPECT_TRUE(page->processButton()->isEnabled());
    EXPECT_EQ(page->sourceLabel()->text(), LoadStringFromID(10) + QStringLiteral(": NVR Gate"));

    // Hide motion alarms, then let hidden alarms push the list over its cap:
    // the current alarm leaves the list and is freed.
    QPointer<alarm_modelitem> watched(first);
    box(145)->setChecked(false);
    // Two rows exist already, so the loop brings the total to the cap plus two. The pointer
    // "first" must not be followed after this; the QPointer, which turns null by itself when the
    // object is destroyed, tells whether it is gone.
    for (int i = 0; i < alarm_tablemodel::kMaxListRows; ++i)
        add(ALARM_PIR);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(page->currentItem(), nullptr);
    EXPECT_FALSE(page->processButton()->isEnabled());
    EXPECT_TRUE(page->sourceLabel()->text().isEmpty());
}

TEST_F(AlarmEventCentreTest, auto_choose_makes_each_new_alarm_current)
{
    alarm_modelitem *first = add(ALARM_MOTION);
    clickRow(first);
    add(ALARM_MOTION);
    EXPECT_EQ(page->currentItem(), first);
    // The box acts on alarms that arrive after it is ticked. The alarm added just before it left
    // the clicked one current.
    page->autoChooseBox()->setChecked(true);
    alarm_modelitem *newest = add(ALARM_IO);
    EXPECT_EQ(page->currentItem(), newest);
}

TEST_F(AlarmEventCentreTest, group_boxes_filter_and_device_alarms_stay)
{
    add(ALARM_VIDEO_LOSS);
    add(ALARM_VIDEO_TAMPER);
    add(ALARM_MOTION);
    add(ALARM_HDD);
    // One box covers more than one kind of alarm: switching it off takes two of the four rows
    // away.
    box(304)->setChecked(false);
    EXPECT_EQ(engine.eventModel()->rowCount(), 2);
    // With all the group boxes off, the disk alarm is still listed. It concerns the device as a
    // whole and belongs to no group, so no choice of groups can hide it.
    for (int id : {145, 186, 5, 109, 2672, 1314})
        box(id)->setChecked(false);
    ASSERT_EQ(engine.eventModel()->rowCount(), 1);
    EXPECT_EQ(engine.eventModel()->rows().front()->m_type, int(ALARM_HDD));
}

TEST_F(AlarmEventCentreTest, batch_note_reaches_every_checked_alarm_and_tops_the_current_list)
{
    page->setWidgetShow(true);
    page->show();
    QList<alarm_modelitem *> rows;
    for (int i = 0; i < 5; ++i)
        rows << add(ALARM_MOTION, 1, QStringLiteral("a%1").arg(i));
    // Row 2 is current and will also be among the checked ones. Its record list must therefore
    // follow the batch note, not just the note written for it alone.
    clickRow(rows[2]);
    // Nothing checked: the pop-up stays closed.
    page->batchButton()->click();
    EXPECT_FALSE(page->processDialog()->isVisible());
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(1712));

    for (alarm_modelitem *r : {rows[1], rows[2], rows[3]})
        r->m_checkMark = true;
    // The marks were written straight into the rows, past the model, so the model is told to look
    // at its data again before the batch button is used.
    engine.eventModel()->analyseDataChange();
    page->batchButton()->click();
    ASSERT_TRUE(page->processDialog()->isVisible());
    page->processDialog()->noteField()->setPlainText(QStringLiteral("checked on site"));
    page->processDialog()->confirmButton()->click();
    // Rows 1 to 3 were checked and get one record each; rows 0 and 4 stay without. The marks
    // survive the note, so a second batch would reach the same alarms.
    for (int i = 0; i < rows.size(); ++i) {
        const bool target = i >= 1 && i <= 3;
        ASSERT_EQ(rows[i]->m_processRecords.size(), target ? 1 : 0) << i;
        if (target) {
            EXPECT_EQ(rows[i]->m_processRecords.front().note, QStringLiteral("checked on site"));
            EXPECT_TRUE(rows[i]->m_checkMark);
        }
    }
    ASSERT_EQ(page->recordList()->count(), 1);
    EXPECT_EQ(page->recordList()->recordAt(0)->noteView()->toPlainText(), QStringLiteral("checked on site"));

    // A note for the current alarm alone leaves the checked ones untouched.
    page->processButton()->click();
    // Both buttons open the same pop-up, so it is the button pressed that decides where the note
    // goes. Rows 1 to 3 are still checked here, yet only row 2 goes from one record to two.
    page->processDialog()->noteField()->setPlainText(QStringLiteral("second"));
    page->processDialog()->confirmButton()->click();
    EXPECT_EQ(rows[2]->m_processRecords.size(), 2);
    EXPECT_EQ(rows[1]->m_processRecords.size(), 1);
    EXPECT_EQ(page->recordList()->recordAt(0)->noteView()->toPlainText(), QStringLiteral("second"));

    // A note from the pop-up screen through the engine reloads the list.
    engine.updateProcess(rows[2]->m_id, {QStringLiteral("u"), QStringLiteral("from popup"), QStringLiteral("t")});
    ASSERT_EQ(page->recordList()->count(), 3);
    EXPECT_EQ(page->recordList()->recordAt(0)->noteView()->toPlainText(), QStringLiteral("from popup"));
    alarmui::savePicture(page.get(), QStringLiteral("alarm_event_centre_full"));
    {
        const kvtest::ClientStyleSheet style;
        EXPECT_TRUE(style.ok());
        alarmui::savePicture(page.get(), QStringLiteral("alarm_event_centre_full_client_style"));
    }
}

// The header box speaks for the alarms the search shows: ticking it while a
// search hides some checks only those, a batch note reaches only those, and
// the box turns partial when the hidden ones come back or a new alarm comes.
TEST_F(AlarmEventCentreTest, header_box_checks_only_the_alarms_the_search_shows)
{
    page->setWidgetShow(true);
    page->show();
    QList<alarm_modelitem *> rows;
    for (const char *text : {"door east", "gate", "Door west", "yard"})
        rows << add(ALARM_MOTION, 1, QString::fromLatin1(text));
    // The page has no accessor for its search field, so it is recognised as the line edit that
    // shares a parent with the auto-choose box.
    QLineEdit *search = nullptr;
    for (QLineEdit *edit : page->findChildren<QLineEdit *>())
        if (edit->parentWidget() == page->autoChooseBox()->parentWidget())
            search = edit;
    ASSERT_NE(search, nullptr);
    auto *header = qobject_cast<KvEquipmentHeadView *>(page->table()->horizontalHeader());
    ASSERT_NE(header, nullptr);
    auto clickHeaderBox = [&] {
        // The press goes to the viewport because a header view gets its mouse events there, and
        // the centre of the box is given in those coordinates.
        QTest::mousePress(header->viewport(), Qt::LeftButton, {}, header->checkBoxRect(0).center());
        QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, header->checkBoxRect(0).center());
    };

    QTest::keyClicks(search, QStringLiteral("door"));
    ASSERT_EQ(page->proxy()->rowCount(), 2);
    // The header's states are 0 for none checked, 1 for some and 2 for all, counted over the rows
    // the search shows. Here two are shown and neither is checked.
    EXPECT_EQ(header->state(), 0);
    clickHeaderBox();
    EXPECT_EQ(header->state(), 2);
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->m_checkMark, i == 0 || i == 2) << i;

    page->batchButton()->click();
    ASSERT_TRUE(page->processDialog()->isVisible());
    page->processDialog()->noteField()->setPlainText(QStringLiteral("doors closed"));
    page->processDialog()->confirmButton()->click();
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->m_processRecords.size(), i == 0 || i == 2 ? 1 : 0) << i;

    search->clear();
    EXPECT_EQ(header->state(), 1) << "two of four shown alarms are checked";
    QTest::keyClicks(search, QStringLiteral("door"));
    EXPECT_EQ(header->state(), 2);
    add(ALARM_MOTION, 1, QStringLiteral("door north"));
    EXPECT_EQ(header->state(), 1) << "the new alarm comes unchecked";
    // Unticking clears the shown alarms only.
    rows[1]->m_checkMark = true;
    // Two clicks are needed, as the box is partial: the first checks all the shown alarms, the
    // second clears them. Had the first one cleared them, the second would have ended in state 2.
    clickHeaderBox();
    clickHeaderBox();
    EXPECT_EQ(header->state(), 0);
    EXPECT_FALSE(rows[0]->m_checkMark);
    EXPECT_TRUE(rows[1]->m_checkMark) << "a hidden alarm lost its mark";
    alarmui::savePicture(page.get(), QStringLiteral("alarm_event_centre_search_checked"));
}

// The magnifier in the search field runs the search of the field's text, as
// typing does: a text set without its change signal is applied by it.
TEST_F(AlarmEventCentreTest, the_search_magnifier_runs_the_search_of_the_field)
{
    page->setWidgetShow(true);
    for (const char *text : {"door east", "gate", "Door west"})
        add(ALARM_MOTION, 1, QString::fromLatin1(text));
    QLineEdit *search = nullptr;
    for (QLineEdit *edit : page->findChildren<QLineEdit *>())
        if (edit->parentWidget() == page->autoChooseBox()->parentWidget())
            search = edit;
    ASSERT_NE(search, nullptr);
    QAction *magnifier = nullptr;
    for (QAction *a : search->actions())
        if (!a->icon().isNull())
            magnifier = a;
    ASSERT_NE(magnifier, nullptr);
    {
        // With its signals blocked the field changes its text without starting a search, so all
        // three rows must still be shown. The blocker's scope ends before the magnifier is
        // triggered, so that the search then runs under normal conditions.
        const QSignalBlocker quiet(search);
        search->setText(QStringLiteral("DOOR"));
    }
    ASSERT_EQ(page->proxy()->rowCount(), 3);
    magnifier->trigger();
    EXPECT_EQ(page->proxy()->rowCount(), 2);
    {
        const QSignalBlocker quiet(search);
        search->clear();
    }
    // An empty field is a search too: it brings all three rows back instead of keeping the last
    // result.
    magnifier->trigger();
    EXPECT_EQ(page->proxy()->rowCount(), 3);
}

TEST_F(AlarmEventCentreTest, mail_of_one_alarm_names_the_channel_unless_the_kind_is_device_wide)
{
    struct Case {
        int type;
        bool picture;
        const char *source;
    };
    // Every row is made with the channel "Gate", so the shorter source "NVR" comes from the kind
    // of alarm and not from a missing channel.
    const Case cases[] = {{ALARM_MOTION, true, "NVR Gate"}, {ALARM_DEVICE_LOG, false, "NVR"},
                          {ALARM_HDD, false, "NVR"}, {ALARM_OFFLINE, false, "NVR"}};
    for (const Case &c : cases) {
        alarm_modelitem *r = add(c.type, 1, QStringLiteral("Motion begins"));
        r->m_captureRequested = c.picture;
        // The path is set even where no capture was requested. The file may be attached only when
        // the request flag is set as well, so a path alone must give an empty list.
        r->m_capturePath = QStringLiteral("/snap/a.png");
        EXPECT_EQ(Widget_Alarm_Event::mailSubject(r), QStringLiteral("Motion begins"));
        EXPECT_EQ(Widget_Alarm_Event::mailBody(r),
                  LoadStringFromID(11) + QStringLiteral(": ")
                      + KvDateTime::toString(r->m_time, KvDateTime::DisplayDateTimeFormat(0)) + QStringLiteral(" \r\n")
                      + LoadStringFromID(10) + QStringLiteral(": ") + QLatin1String(c.source))
            << c.type;
        EXPECT_EQ(Widget_Alarm_Event::mailFiles(r), c.picture ? QStringList{"/snap/a.png"} : QStringList{}) << c.type;
    }
}

TEST_F(AlarmEventCentreTest, mail_results_show_their_texts)
{
    const std::pair<int, int> results[] = {{0, 2707}, {1, 2708}, {2, 2709}, {3, 2710}, {7, 2707}};
    for (const auto &r : results) {
        alarmui::clearMessage();
        // The slot is called by name, with one argument here and three below, so a changed name or
        // signature shows up at run time and not when compiling. Page and test share a thread, so
        // the call is direct and the message can be read at once.
        QMetaObject::invokeMethod(page.get(), "onEmailRsp", Q_ARG(int, r.first));
        EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(r.second)) << r.first;
    }
    // The receivers the mail server refused are named: the others got the
    // mail (0), it refused them all (3, every refused), or the mail failed
    // for another reason after it refused them (3, 2, not every refused).
    const QStringList refused{QStringLiteral("opps@refused.test"), QStringLiteral("po@refused.test")};
    const QString names = QStringLiteral("opps@refused.test, po@refused.test");
    struct Refusal {
        int code;
        bool every;
        QString text;
    };
    // Code 3 alone does not settle the text; the flag does. With every receiver refused the names
    // are enough, otherwise the ordinary text of the code is put in front of them. The
    // two-argument arg() fills both places in one go, so a percent sign in the first text is not
    // taken for a place mark.
    const Refusal refusals[] = {{0, false, LoadStringFromID(4500).arg(names)},
                                {3, true, LoadStringFromID(4501).arg(names)},
                                {3, false, LoadStringFromID(4502).arg(LoadStringFromID(2710), names)},
                                {2, false, LoadStringFromID(4502).arg(LoadStringFromID(2709), names)}};
    for (const Refusal &r : refusals) {
        alarmui::clearMessage();
        QMetaObject::invokeMethod(page.get(), "onEmailRsp", Q_ARG(int, r.code), Q_ARG(QStringList, refused),
                                  Q_ARG(bool, r.every));
        EXPECT_EQ(alarmui::lastMessage(), r.text) << r.code << " " << r.every;
    }
}

TEST_F(AlarmEventCentreTest, compact_view_shows_only_the_table)
{
    for (int i = 0; i < 3; ++i)
        add(i == 1 ? ALARM_IO : ALARM_MOTION, i);
    page->setWidgetShow(false);
    page->show();
    EXPECT_FALSE(page->batchButton()->isVisible());
    EXPECT_FALSE(page->processButton()->isVisible());
    EXPECT_TRUE(page->table()->isColumnHidden(KvAlarmEventModel::ProcessedColumn));
    page->resize(1100, 220);
    alarmui::savePicture(page.get(), QStringLiteral("alarm_event_centre_compact"));
    page->setWidgetShow(true);
    EXPECT_TRUE(page->batchButton()->isVisible());
    EXPECT_FALSE(page->table()->isColumnHidden(KvAlarmEventModel::ProcessedColumn));
    // The set widths of the columns before the last, which takes the rest; a
    // width below the header's smallest section takes that smallest one.
    const int widths[] = {10, 100, 230, 150, 260, 130, 130, 110};
    // The smallest section depends on the style and font, so it is asked for and not written as a
    // number. The first width, 10, may well fall below it.
    const int smallest = page->table()->horizontalHeader()->minimumSectionSize();
    for (int c = 0; c < int(std::size(widths)); ++c)
        EXPECT_EQ(page->table()->columnWidth(c), std::max(widths[c], smallest)) << c;
    EXPECT_EQ(page->table()->columnWidth(1), 100);
}

TEST_F(AlarmEventCentreTest, picture_cells_open_the_viewer_in_the_compact_view_only)
{
    QTemporaryDir dir;
    const QString snapshot = dir.filePath(QStringLiteral("gate.png"));
    alarm_modelitem *row = add(ALARM_MOTION);
    row->m_captureRequested = true;
    row->m_capturePath = snapshot;
    page->setWidgetShow(false);

    // The file is not there yet: a message names it, no viewer.
    alarmui::clearMessage();
    // Emitted directly on the delegate, as a press on a picture cell would do.
    emit page->delegate()->openPicReq(snapshot);
    EXPECT_EQ(alarmui::lastMessage(), LoadStringFromID(32).arg(snapshot));

    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(snapshot));
    // Counts the visible viewer-type dialogs of the whole application. Other tests may have left
    // some open, so the checks compare with a count taken just before.
    const auto viewers = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<Dialog_Base *>(w) && w->isVisible() ? 1 : 0;
        return n;
    };
    const int before = viewers();
    emit page->delegate()->openPicReq(snapshot);
    EXPECT_EQ(viewers(), before + 1);

    // The full view ignores cell presses (its details picture opens on a double click).
    page->setWidgetShow(true);
    emit page->delegate()->openPicReq(snapshot);
    EXPECT_EQ(viewers(), before + 1);
    emit page->delegate()->openPicReq(QString()); // no picture: nothing
    // deleteLater puts the deletion off to the event loop, so no dialog is destroyed in the middle
    // of handling its own events.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<Dialog_Base *>(w))
            w->deleteLater();
}

TEST_F(AlarmEventCentreTest, details_picture_appears_when_its_file_is_written)
{
    QTemporaryDir dir;
    const QString snapshot = dir.filePath(QStringLiteral("late.png"));
    alarm_modelitem *row = add(ALARM_MOTION);
    row->m_captureRequested = true;
    row->m_capturePath = snapshot;
    // The alarm is chosen before its file exists, so the path stays empty at first. Saving the
    // file afterwards, with no further click, must be enough for the picture to appear.
    clickRow(row);
    auto *picture = page->findChild<KvFacePicWidget *>();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->m_picPath.isEmpty());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(snapshot));
    EXPECT_TRUE(kvtest::waitUntil([&] { return picture->m_picPath == snapshot; }, 10000));
}

TEST_F(AlarmEventCentreTest, direct_device_login_keeps_the_group_row_and_the_table)
{
    // The login type is taken into account when the page is built, so changing it under the
    // existing page would not do. The old page is gone before the new one is connected to the same
    // engine.
    page.reset();
    Model_ServiceLocator::kv_nLoginType = 1;
    page = std::make_unique<Widget_Alarm_Event>(nullptr, &engine);
    page->setWidgetShow(true);
    page->show();
    for (int c : {5, 6, 7, 8})
        EXPECT_TRUE(page->table()->isColumnHidden(c)) << c;
    EXPECT_FALSE(page->batchButton()->isVisible());
    EXPECT_FALSE(page->processButton()->isVisible());
    EXPECT_FALSE(box(2780)->isVisible()); // the level row
    EXPECT_TRUE(box(145)->isVisible());   // the group row
    // Going to the compact view and back shows the process column and button again under the
    // normal login. Here the switch must not bring them back.
    page->setWidgetShow(false);
    page->setWidgetShow(true);
    EXPECT_TRUE(page->table()->isColumnHidden(KvAlarmEventModel::ProcessedColumn));
    EXPECT_FALSE(page->processButton()->isVisible());
    // The login type is static and outlives the fixture, so it is put back for tests that do not
    // set it themselves.
    Model_ServiceLocator::kv_nLoginType = 0;
}

} // namespace
