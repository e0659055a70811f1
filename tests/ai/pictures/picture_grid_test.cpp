// The picture grid: the tile size rule from the grid's own font and the
// spacing its layout reports, the scroll-bar rule, one table over the eight
// fills, channel names from the device tree, selection passes in screen
// order, the name filter and removals, page flips that refill the tiles.
#include "DeviceIteminfo.h"
#include "KvTestSupport.h"
#include "KvClientSvgPushBtn.h"
#include "kvpopupwidget.h"
#include "FaceOperateObj.h"
#include "KvDate.h"
#include "KvFaceImageWidget.h"
#include "KvFacePicWidget.h"
#include "KvFlowlayout.h"
#include "KvSearchPicWidget.h"
#include "KvSettingsInstall.h"
#include "PictureTestAids.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <functional>

using pictest::PictureTest;

namespace {

constexpr uint kMay10 = 1715346245; // 2024-05-10 13:04:05 UTC

// The seconds are written out as UTC digits and then parsed back without a zone, so those digits
// are taken as local time. The expected title thus shows 13:04:05 for kMay10 whatever time zone
// the test machine is set to.
QString timeTitle(uint secs)
{
    const QString raw =
        KvDateTime::toString(QDateTime::fromSecsSinceEpoch(secs, Qt::UTC), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return KvDateTime::display(QDateTime::fromString(raw, QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                               KvDateTime::DisplayDateTimeFormat(KvDate::FULL_DATE));
}

QJsonObject snap(const QString &uuid, uint start = kMay10)
{
    // The three picture fields carry different colours so that a test can tell which field a fill
    // drew: red for FaceImage, green for Image1, blue for ObjectImage. Chn counts from zero, so 4
    // is expected on screen as channel 5. Id is a number, which matters to the fills that match
    // records by it.
    return QJsonObject{{"UUId", uuid},           {"FaceImage", pictest::base64(Qt::red)},
                       {"Image1", pictest::base64(Qt::green)}, {"ObjectImage", pictest::base64(Qt::blue)},
                       {"StartTime", double(start)}, {"Chn", 4},
                       {"Similarity", 87.5},     {"Name", "Alice"},
                       {"Id", 77}};
}

QList<QVariant> idsOf(const QList<KvFaceImageWidget *> &tiles)
{
    // The ids come out in the order of the list passed in, so comparing the result also checks
    // tile order.
    QList<QVariant> out;
    for (KvFaceImageWidget *t : tiles)
        out << t->id;
    return out;
}

// n records "<prefix>0", "<prefix>1", ...
QList<QJsonObject> snaps(const QString &prefix, int n)
{
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << snap(prefix + QString::number(i));
    return out;
}

// The grid's face tiles, watched for their deletion.
QList<QPointer<KvFaceImageWidget>> watchedTiles(const KvSearchPicWidget &grid)
{
    // A QPointer turns null when its widget is destroyed. After deferred deletes have run, the
    // list therefore shows which tiles were kept and which were deleted, without touching a
    // dangling pointer.
    QList<QPointer<KvFaceImageWidget>> out;
    for (KvFaceImageWidget *t : grid.faceTiles())
        out << t;
    return out;
}

} // namespace

TEST_F(PictureTest, grid_tile_size_follows_its_font_and_reported_spacing)
{
    // The rule checked here takes seven columns only if each tile then comes out wider than t, and
    // otherwise four columns, with 135 as the least width. The spacing is read from the grid's own
    // layout, because it may differ with the style the test runs under.
    KvSearchPicWidget grid;
    const int hs = grid.flowLayout()->horizontalSpacing();
    EXPECT_GE(hs, 0);
    const int t = grid.fontMetrics().horizontalAdvance(KvSearchPicWidget::kWidestTitle) + 36;
    ASSERT_GT(t, 140); // room below for a four-column width between 135 and t
    // These give the usable width at which a row of four or seven tiles has tiles exactly d wide:
    // d for each tile plus the gaps between them, three gaps for four tiles and six for seven.
    const auto four = [&](int d) { return 4 * d + 3 * hs; };
    const auto seven = [&](int d) { return 7 * d + 6 * hs; };
    struct Case {
        const char *name;
        int usable;
        int cols;
        int width;
    };
    // The two seven-column rows sit on either side of the switch. If hs were 6 and t 160,
    // seven(160) is 1156, which still gives four columns of (1156 - 18) / 4 = 284; seven(161) is
    // 1163 and gives seven columns of 161. The last row needs a font for which t stays below (3000
    // - 6 * hs) / 7.
    const Case cases[] = {
        {"narrow: the floor", four(100), 4, 135},
        {"four-column width below the date: floor only", four(135), 4, 135},
        {"four-column width above the floor, below the date", four(t - 3), 4, t - 3},
        {"four-column width equal to the date width", four(t), 4, t},
        {"four-column width above the date", four(t + 5), 4, t + 5},
        {"seven-column width equal to the date width", seven(t), 4, (seven(t) - 3 * hs) / 4},
        {"seven-column width above the date", seven(t + 1), 7, t + 1},
        {"wide", 3000, 7, (3000 - 6 * hs) / 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int w = 0;
        int h = 0;
        // The column count is the return value, while width and height come back through the two
        // reference arguments. The height is four thirds of the width in whole numbers, so the
        // floor of 135 gives 180.
        EXPECT_EQ(grid.calcPicSizeByUsable(c.usable, w, h), c.cols);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, (4 * c.width) / 3);
    }
}

// The smallest tile the size rule gives a date title (t wide) shows the
// whole date beside the check box and the edit button.
TEST_F(PictureTest, the_dark_theme_edition_writes_tile_titles_in_white)
{
    kvtest::TempInstall install;
    ASSERT_NE(kvtest::useSettingsOf(install), nullptr);
    const struct {
        const char *edition;
        const char *title;
    } rows[] = {{"lumivest", ""}, {"TOLVA", ""}, {"DARKTHEME", "color:#ffffff;"}};
    // Each tile is built after its edition has been selected, and the whole style sheet is
    // compared, so an empty title means that the label has no style of its own.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        kvtest::selectEdition(row.edition);
        KvFaceImageWidget tile(QByteArray(), 1);
        EXPECT_EQ(tile.m_pLabTime->styleSheet(), QString::fromLatin1(row.title));
    }
    // The settings are dropped while install still exists, since install is destroyed only when
    // the test body ends.
    kvtest::dropSettings();
}

TEST_F(PictureTest, date_titles_fit_the_narrowest_tile_that_is_sized_for_them)
{
    // The record carries the same start time as snap() gives, so one expected title serves for all
    // three fills.
    const PlatesImage plate = PlatesImage::fromRecord({{"UUId", "p1"}, {"Chn", 4}, {"StartTime", double(kMay10)},
                                                       {"Plate", "P-123"}, {"StrChn", "S5"},
                                                       {"ObjectImage", pictest::base64(Qt::blue)}});
    struct Case {
        const char *name;
        std::function<void(KvSearchPicWidget &)> fill;
        bool plates;
    };
    const Case cases[] = {
        {"plates", [&](KvSearchPicWidget &g) { g.AddLicensePlateWidget({plate}, true); }, true},
        {"face records", [](KvSearchPicWidget &g) { g.AddPicWidget({snap("u1")}, {}); }, false},
        {"human and vehicle", [](KvSearchPicWidget &g) { g.AddHVPicWidget({snap("u1")}); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KvSearchPicWidget grid;
        const int hs = grid.flowLayout()->horizontalSpacing();
        const int left = grid.flowLayout()->contentsMargins().left();
        // t is the width of the widest title in the grid's font plus the room kept for the
        // controls beside it. It is the narrowest tile that the size rule treats as wide enough
        // for a date.
        const int t = grid.fontMetrics().horizontalAdvance(KvSearchPicWidget::kWidestTitle) + KvSearchPicWidget::kTitleRoom;
        // The width is built backwards from the tile: four tiles, three gaps, both side margins
        // and one spare pixel. With t 160, hs 6 and left 9 that is 640 + 18 + 18 + 1 = 677. Seven
        // columns would be far narrower than t, so the grid stays at four tiles of exactly t.
        grid.resize(4 * t + 3 * hs + 2 * left + 1, 600);
        grid.show();
        c.fill(grid);
        // Pending show, resize and layout events are delivered first, because the label's text is
        // checked at the width it finally gets.
        QCoreApplication::processEvents();
        const QList<KvFaceImageWidget *> tiles = c.plates ? grid.plateTiles() : grid.faceTiles();
        ASSERT_EQ(tiles.size(), 1);
        KvFaceImageWidget *tile = tiles.first();
        EXPECT_EQ(tile->width(), t);
        EXPECT_EQ(tile->m_pLabTime->text(), timeTitle(kMay10))
            << "label " << tile->m_pLabTime->width() << " px, date "
            << tile->m_pLabTime->fontMetrics().horizontalAdvance(timeTitle(kMay10)) << " px";
        // The tests take a tooltip on a label to hold the full text when the label itself cannot
        // show it, so an empty one confirms that the date was not shortened.
        EXPECT_TRUE(tile->m_pLabTime->toolTip().isEmpty());
        if (c.plates)
            aitest::savePicture(tile, QStringLiteral("plate_tile_narrowest"));
    }
}

TEST_F(PictureTest, grid_takes_the_lower_height_when_that_avoids_a_scroll_bar)
{
    // The grid sits in a resizable scroll area so that its width follows the viewport. The test
    // finds an area height at which two rows overflow with the full-width tile height but fit with
    // the height computed for a viewport narrowed by a scroll bar.
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *grid = new KvSearchPicWidget(content);
    layout->addWidget(grid);
    area.setWidget(content);
    area.resize(1000, 600);
    area.show();
    // Viewport and scroll bar sizes are only dependable once the window is really on screen, and
    // everything below is computed from them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area, kvtest::deadlineMs(5000)));
    QCoreApplication::processEvents();

    QWidget *viewport = area.viewport();
    const int left = grid->flowLayout()->contentsMargins().left();
    const int vs = grid->flowLayout()->verticalSpacing();
    // Both side margins and one spare pixel come off the viewport width before the size rule is
    // applied; the expected tile sizes hold only if this matches what the grid subtracts.
    const int usable = viewport->width() - 2 * left - 1;
    const int sb = area.verticalScrollBar()->sizeHint().width();
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const int cols1 = grid->calcPicSizeByUsable(usable, w1, h1);
    const int cols2 = grid->calcPicSizeByUsable(usable - sb, w2, h2);
    // The column count must be the same for both widths, or the same number of tiles could fill a
    // different number of rows and the two heights could not be compared.
    ASSERT_EQ(cols1, cols2);
    ASSERT_LT(h2, h1) << "the width less the scroll bar must give a smaller tile";
    // Two rows: too high at h1, fitting at h2.
    const int n = cols1 + 1;
    // One tile more than a row holds makes two rows, so the content needs two tile heights, one
    // vertical gap and the margin above and below, for which the left margin is used.
    const int need1 = 2 * left + 2 * h1 + vs;
    const int need2 = 2 * left + 2 * h2 + vs;
    // This is the part of the area's height that the viewport does not get, added back so that the
    // viewport ends up exactly need2 high.
    const int margins = area.height() - viewport->height();
    area.resize(area.width(), need2 + margins);
    QCoreApplication::processEvents();
    ASSERT_GT(need1 + margins, area.height());
    QList<QJsonObject> recs;
    for (int i = 0; i < n; ++i)
        recs << snap(QStringLiteral("u%1").arg(i));
    grid->AddPicWidget(recs, {});
    // The fill sizes its tiles before they exist; the rule that counts them
    // runs on the next resize of the viewport.
    area.resize(area.width(), area.height() + 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(grid->faceTiles().size(), n);
    // The width is the one for the full viewport and only the height is taken from the narrower
    // calculation. Tiles of w2 would leave the scroll bar's width unused although no bar is shown.
    for (KvFaceImageWidget *tile : grid->faceTiles())
        EXPECT_EQ(tile->size(), QSize(w1, h2));
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());
    aitest::savePicture(&area, QStringLiteral("picture_grid_two_rows"));

    // A resize after the tiles are gone leaves sizes alone.
    grid->DelAllPic();
    EXPECT_FALSE(grid->picsAdded());
}

TEST_F(PictureTest, grid_fills_set_picture_texts_id_and_checks)
{
    const QByteArray red = pictest::png(Qt::red);
    const QByteArray green = pictest::png(Qt::green);
    const QByteArray blue = pictest::png(Qt::blue);
    // The visitor's own uuid differs from the UUId inside snapInfo, so the table can show which of
    // them becomes the tile id: repeat visitors use u1, the visitor search uses key-1. The three
    // entries in uuids are what the channel label counts.
    KvRepeatVisitorsObj matched;
    matched.isStranger = false;
    matched.matchedFaceId = 12;
    matched.uuid = QStringLiteral("key-1");
    matched.snapInfo = snap("u1");
    matched.matchedFaceInfo = {{"Name", "Bob"}};
    matched.uuids = QJsonArray{"u1", "u2", "u3"};
    KvRepeatVisitorsObj stranger = matched;
    stranger.isStranger = true;
    stranger.matchedFaceId = -1;
    PlatesImage plate = PlatesImage::fromRecord(
        {{"UUId", "p1"}, {"Chn", 4}, {"StartTime", double(kMay10)}, {"Plate", "P-123"}, {"StrChn", "S5"},
         {"ObjectImage", pictest::base64(Qt::blue)}});

    // One row describes a fill and the state its single tile must have afterwards. A row with
    // sized false expects the tile to stay at 135 by 180 and picsAdded() to be false; selReq says
    // whether the fill itself announces the selection.
    struct Case {
        const char *name;
        std::function<void(KvSearchPicWidget &)> fill;
        int engine;
        int kind;
        QByteArray picture;
        QString title;
        QString channel;
        QString similarity;
        QVariant id;
        qint64 faceId;
        bool checked;
        bool selReq;
        bool sized;
        QString group;
    };
    const QString when = timeTitle(kMay10);
    // Inside this test the name stands for the expected label text and hides the helper function
    // snaps().
    const QString snaps = aitest::T(1707) + QStringLiteral(":3");
    // Some rows differ in one input only. The second face row changes the engine, which turns kind
    // 1 into 2. The two group rows differ in the type of Id: the number 77 matches the record and
    // checks the tile, the text "77" does not.
    const Case cases[] = {
        {"face records", [](KvSearchPicWidget &g) { g.AddPicWidget({snap("u1")}, {{QVariant("u1"), {{"GrpId", 3}}}}); },
         0, 1, red, when, "CH5", "87.5%", "u1", -1, false, true, true, "block"},
        {"face records, second engine", [](KvSearchPicWidget &g) { g.AddPicWidget({snap("u1")}, {}); },
         1, 2, red, when, "CH5", "87.5%", "u1", -1, false, true, true, "NoGroup"},
        {"double click", [](KvSearchPicWidget &g) { QList<QJsonObject> l{snap("u1")}; g.AddDoubleClickedPic(l); },
         0, 1, red, when, "Ch5", "", "u1", -1, false, true, true, "NoGroup"},
        {"repeat visitors", [&](KvSearchPicWidget &g) { g.AddRepeatVisitorsPic({&matched}, false, 0, 3); },
         0, 1, green, "Bob", snaps, "", "u1", 12, false, true, false, "NoGroup"},
        {"repeat visitors, stranger", [&](KvSearchPicWidget &g) { g.AddRepeatVisitorsPic({&stranger}, false, 0, 1); },
         0, 1, green, aitest::T(2186), snaps, "", "u1", -1, false, true, false, "NoGroup"},
        {"visitor search", [&](KvSearchPicWidget &g) { g.AddSearchPic({stranger}, true, false); },
         0, 1, green, aitest::T(2186), snaps, "", "key-1", -1, false, true, true, "NoGroup"},
        {"visitor search, no names", [&](KvSearchPicWidget &g) { g.AddSearchPic({matched}, false, true); },
         0, 1, green, "", snaps, "", "key-1", 12, false, true, true, "NoGroup"},
        {"persons", [](KvSearchPicWidget &g) { g.AddPicPersonSerach({snap("u1")}, {77}, false); },
         0, 1, green, "Alice", "Ch5", "", QVariant(), -1, true, true, true, "NoGroup"},
        {"persons, management", [](KvSearchPicWidget &g) { g.AddPicPersonSerach({snap("u1")}, {77}, true); },
         0, 6, green, "Alice", "Ch5", "", QVariant(), -1, false, false, true, "NoGroup"},
        {"group faces", [](KvSearchPicWidget &g) { g.AddGrpFacePic({snap("u1")}, {{nullptr, {{"Id", 77}}}}); },
         0, 3, green, "Alice", "", "", QVariant(), -1, true, false, true, "NoGroup"},
        {"group faces, id as text", [](KvSearchPicWidget &g) { g.AddGrpFacePic({snap("u1")}, {{nullptr, {{"Id", "77"}}}}); },
         0, 3, green, "Alice", "", "", QVariant(), -1, false, false, true, "NoGroup"},
        {"human and vehicle", [](KvSearchPicWidget &g) { g.AddHVPicWidget({snap("u1")}); },
         1, 4, blue, when, "CH5", "", "u1", -1, false, true, true, "NoGroup"},
        {"plates", [&](KvSearchPicWidget &g) { g.AddLicensePlateWidget({plate}, false); },
         0, 7, blue, when, "[S5]P-123", "", "p1", -1, false, true, true, "NoGroup"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The engine type is a global that the fill reads, so it has to be set before the fill
        // runs.
        FaceOperateObj::s_EngineType = c.engine;
        KvSearchPicWidget grid;
        grid.resize(900, 600);
        QSignalSpy sel(&grid, &KvSearchPicWidget::picSelReq);
        QSignalSpy finished(&grid, &KvSearchPicWidget::addPicFinish);
        c.fill(grid);
        // The global is reset before the first ASSERT, because a failed ASSERT leaves the test at
        // once and would otherwise carry the engine over into later tests.
        FaceOperateObj::s_EngineType = 0;
        const QList<KvFaceImageWidget *> tiles = c.kind == 7 ? grid.plateTiles() : grid.faceTiles();
        ASSERT_EQ(tiles.size(), 1);
        KvFaceImageWidget *tile = tiles.first();
        EXPECT_EQ(tile->kind(), c.kind);
        EXPECT_EQ(tile->m_pWidgetPic->m_picData, c.picture);
        EXPECT_EQ(tile->getTitleText(), c.title);
        // A label too narrow for its text may show a shortened form, so the tooltip is preferred
        // where there is one; the check then does not depend on the font.
        const QString channel = tile->m_pLabCh->toolTip().isEmpty() ? tile->m_pLabCh->text() : tile->m_pLabCh->toolTip();
        EXPECT_EQ(channel, c.channel);
        EXPECT_EQ(tile->m_pLabSimilarity->text(), c.similarity);
        EXPECT_EQ(tile->id, c.id);
        EXPECT_EQ(tile->faceId, c.faceId);
        EXPECT_EQ(tile->isSel(), c.checked);
        EXPECT_EQ(tile->m_pFrameTitle->property("FaceGroup").toString(), c.group);
        EXPECT_EQ(finished.size(), 1);
        // A fill that announces its selection does so once and with 0, even where the tile starts
        // out checked, as in the persons row.
        EXPECT_EQ(sel.size(), c.selReq ? 1 : 0);
        if (c.selReq) {
            EXPECT_EQ(sel.first().at(0).toInt(), 0);
        }
        int w = 0;
        int h = 0;
        grid.calcPicSize(w, h);
        EXPECT_EQ(tile->size(), c.sized ? QSize(w, h) : QSize(135, 180));
        EXPECT_EQ(grid.picsAdded(), c.sized);
        // A check made after the fill reaches the page.
        sel.clear();
        QSignalSpy obj(&grid, &KvSearchPicWidget::selPicObj);
        // The state is flipped rather than set to true, because some fills leave the tile checked
        // and setting the same state again would be no change.
        tile->setChkState(!tile->isSel());
        EXPECT_EQ(sel.size(), 1);
        ASSERT_EQ(obj.size(), 1);
        const QJsonObject described = obj.first().at(1).value<QJsonObject>();
        if (c.kind == 7) {
            // The whole object is compared, so a plate tile may report nothing beyond these two
            // keys, while the other tiles report the record they were filled from.
            EXPECT_EQ(described, (QJsonObject{{"bFaceImage", false}, {"UUId", "p1"}}));
        } else {
            EXPECT_TRUE(described.value("bFaceImage").toBool());
            EXPECT_EQ(described.value("Name").toString(), QStringLiteral("Alice"));
        }
    }
}

TEST_F(PictureTest, grid_fills_skip_visitors_below_the_minimum_and_sort_double_clicks)
{
    KvSearchPicWidget grid;
    KvRepeatVisitorsObj two;
    two.snapInfo = snap("two");
    two.uuids = QJsonArray{"a", "b"};
    KvRepeatVisitorsObj three = two;
    three.snapInfo = snap("three");
    three.uuids = QJsonArray{"a", "b", "c"};
    // The last argument is the minimum number of visits. The visitor with two entries in uuids is
    // left out and the one with exactly three is kept, so the limit itself counts as enough.
    grid.AddRepeatVisitorsPic({&two, &three}, false, 0, 3);
    EXPECT_EQ(idsOf(grid.faceTiles()), (QList<QVariant>{"three"}));
    EXPECT_FALSE(grid.picsAdded());

    QList<QJsonObject> recs{snap("late", kMay10 + 60), snap("early", kMay10), snap("mid", kMay10 + 30),
                            snap("early2", kMay10)};
    // The fill sorts the caller's own list in place by start time, so recs is reordered along with
    // the tiles. The two records with equal times keep the order they came in, which means the
    // sort must be stable.
    grid.AddDoubleClickedPic(recs);
    QStringList order;
    for (const QJsonObject &r : recs)
        order << r.value("UUId").toString();
    EXPECT_EQ(order, (QStringList{"early", "early2", "mid", "late"}));
    EXPECT_EQ(idsOf(grid.faceTiles()), (QList<QVariant>{"early", "early2", "mid", "late"}));

    // An empty fill removes every tile and leaves later resizes alone.
    QSignalSpy finished(&grid, &KvSearchPicWidget::addPicFinish);
    grid.AddHVPicWidget({});
    EXPECT_TRUE(grid.faceTiles().isEmpty());
    // The finish signal comes for an empty fill too, so a page waiting for it is not left hanging.
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(grid.picsAdded());
}

TEST_F(PictureTest, grid_names_channels_from_the_tree_only_for_the_next_fill)
{
    // The tree knows channel 4 under the name Gate, the same number that snap() writes into Chn.
    pictest::OneChannelTree t(9, 4, QStringLiteral("Gate"));
    DeviceIteminfo &dev = t.device;
    KvSearchPicWidget grid;
    grid.resize(900, 600);
    const auto channelOf = [&](const QList<KvFaceImageWidget *> &tiles) {
        KvFaceImageWidget *tile = tiles.first();
        return tile->m_pLabCh->toolTip().isEmpty() ? tile->m_pLabCh->text() : tile->m_pLabCh->toolTip();
    };
    // The device set here serves one fill only. The first fill shows Gate(CH5); the second, made
    // without setting it again, falls back to CH5.
    grid.SetCurrentDev(&dev);
    grid.AddPicWidget({snap("u1")}, {});
    EXPECT_EQ(channelOf(grid.faceTiles()), QStringLiteral("Gate(CH5)"));
    grid.AddHVPicWidget({snap("u1")});
    EXPECT_EQ(channelOf(grid.faceTiles()), QStringLiteral("CH5"));

    const PlatesImage plate = PlatesImage::fromRecord({{"UUId", "p1"}, {"Chn", 4}, {"Plate", "P-123"}, {"StrChn", "S5"}});
    grid.SetCurrentDev(&dev);
    // With true as the second argument the plate text comes before the channel, as in
    // P-123[Gate(S5)]; the table test above passes false and gets [S5]P-123.
    grid.AddLicensePlateWidget({plate}, true);
    EXPECT_EQ(channelOf(grid.plateTiles()), QStringLiteral("P-123[Gate(S5)]"));
    // The grid is never shown in this test, so isVisible() would be false for every child.
    // isVisibleTo() asks whether the button would appear if its tile did.
    EXPECT_TRUE(grid.plateTiles().first()->m_BtnFaceInfo->isVisibleTo(grid.plateTiles().first()));
    // A channel the tree does not know falls back to the base text.
    grid.SetCurrentDev(&dev);
    // The record has no StartTime at all, and its title reads as time 0.
    grid.AddPicWidget({QJsonObject{{"UUId", "u2"}, {"Chn", 0}}}, {});
    EXPECT_EQ(channelOf(grid.faceTiles()), QStringLiteral("CH1"));
    EXPECT_EQ(grid.faceTiles().first()->getTitleText(), timeTitle(0));
}

TEST_F(PictureTest, grid_selection_passes_run_in_screen_order)
{
    KvSearchPicWidget grid;
    grid.resize(900, 600);
    QList<QJsonObject> recs;
    for (int i = 0; i < 40; ++i)
        recs << snap(QStringLiteral("a%1").arg(i));
    grid.AddPicWidget(recs, {});
    QCoreApplication::processEvents(); // the old tiles go; their memory is reused out of order
    // Deferred deletes are not reliably run by processEvents() outside an event loop, so they are
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    recs.clear();
    for (int i = 0; i < 40; ++i)
        recs << snap(QStringLiteral("b%1").arg(i));
    // Two tiles share one id, and only the one at index 10 has a different Name, which lets the
    // checks below tell which of them was acted on.
    recs[30].insert("UUId", "dup");
    recs[10].insert("UUId", "dup");
    recs[10].insert("Name", "first dup");
    grid.AddPicWidget(recs, {});

    grid.setAllPicChkStates(true);
    QList<QJsonObject> prior{QJsonObject{{"UUId", "kept"}}};
    // getSelPic() appends to the list it is given and does not clear it: the entry already there
    // stays first and the 40 checked records follow, 41 in all, in screen order.
    grid.getSelPic(prior);
    ASSERT_EQ(prior.size(), 41);
    EXPECT_EQ(prior.first().value("UUId").toString(), QStringLiteral("kept"));
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(prior.at(i + 1).value("UUId"), recs.at(i).value("UUId")) << i;

    // Equal ids: the first on screen is the one acted on.
    grid.setUnChecked(0); // no tile has that id: nothing changes
    grid.setChkStatus(QVariant("dup"));
    EXPECT_FALSE(grid.faceTiles().at(10)->isSel());
    EXPECT_TRUE(grid.faceTiles().at(30)->isSel());
    const QList<QJsonObject> unchecked = grid.getnoSelPic();
    ASSERT_EQ(unchecked.size(), 1);
    EXPECT_EQ(unchecked.first().value("Name").toString(), QStringLiteral("first dup"));
    // The id dup is answered for its first tile, which is now unchecked, although the tile at
    // index 30 is still checked. An id that no tile has gives true.
    EXPECT_FALSE(grid.judgePic(QVariant("dup")));
    EXPECT_TRUE(grid.judgePic(QVariant("nobody")));

    grid.setAllPicChkStates(false);
    // Checks can be set by a list of ids or by a whole record; both ways add to the checks already
    // there, so b3, b5 and b7 end up checked together.
    grid.setInitCheck({QVariant("b3"), QVariant("b5")});
    grid.setOnePicChkStates(recs.at(7));
    QList<QJsonObject> checked;
    grid.getSelPic(checked);
    QStringList ids;
    for (const QJsonObject &r : checked)
        ids << r.value("UUId").toString();
    EXPECT_EQ(ids, (QStringList{"b3", "b5", "b7"}));

    // Three of the 40 tiles go and the rest close up: the list now starts b0, b1, b2, b4, which
    // puts b4 at index 3.
    grid.DelSelPic();
    EXPECT_EQ(grid.faceTiles().size(), 37);
    EXPECT_EQ(grid.faceTiles().at(3)->id, QVariant("b4"));
}

TEST_F(PictureTest, grid_name_filter_ignores_case_and_plates_keep_their_checks)
{
    KvSearchPicWidget grid;
    grid.resize(900, 600);
    QList<QJsonObject> faces;
    for (const char *name : {"Alice", "alfred", "Bob"})
        faces << QJsonObject{{"Name", name}, {"Id", 1}, {"Image1", pictest::base64(Qt::gray)}};
    grid.AddGrpFacePic(faces, {});
    // The grid must be shown before the filter is checked, as isVisible() is false for children of
    // a hidden parent.
    grid.show();
    grid.compareName(QStringLiteral("AL"));
    QList<bool> visible;
    for (KvFaceImageWidget *t : grid.faceTiles())
        visible << t->isVisible();
    EXPECT_EQ(visible, (QList<bool>{true, true, false}));
    // An empty name lifts the filter, so the tile hidden before has to come back as well.
    grid.compareName(QString());
    for (KvFaceImageWidget *t : grid.faceTiles())
        EXPECT_TRUE(t->isVisible());

    // Plate tiles: all-checks reach them when there are no face tiles.
    PlatesImage a;
    a.uuid = QStringLiteral("p1");
    PlatesImage b;
    b.uuid = QStringLiteral("p2");
    grid.AddLicensePlateWidget({a, b}, false);
    grid.setAllPicChkStates(true);
    ASSERT_EQ(grid.getSelPlatePic().size(), 2);
    EXPECT_EQ(grid.getSelPlateImage().first().uuid, QStringLiteral("p1"));
    grid.DelSelPic(); // plate tiles are not removed
    EXPECT_EQ(grid.plateTiles().size(), 2);
    grid.setAllPicChkStates(false);
    // Plate tiles have their own call for initial checks. All checks were cleared just before, so
    // only p2 may be reported.
    grid.setInitLPDCheck({QVariant("p2")});
    ASSERT_EQ(grid.getSelPlatePic().size(), 1);
    EXPECT_EQ(grid.getSelPlatePic().first().uuid, QStringLiteral("p2"));
}

TEST_F(PictureTest, grid_offers_no_quick_compare_where_nobody_acts_on_it)
{
    // Nothing is connected to quickCompareReq in this test. In the next one the QSignalSpy is such
    // a connection, and the same right click opens the menu.
    KvSearchPicWidget grid;
    grid.resize(900, 600);
    grid.AddPicWidget({snap("u1")}, {});
    grid.show();
    KvFaceImageWidget *tile = grid.faceTiles().first();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), tile->mapToGlobal(QPoint(5, 5)));
    // sendEvent() delivers the event before it returns, so the menu and the context tile can be
    // read straight away.
    QCoreApplication::sendEvent(tile, &menuEvent);
    EXPECT_FALSE(grid.menu()->isVisible());
    EXPECT_EQ(grid.contextTile(), nullptr);
}

TEST_F(PictureTest, grid_quick_compare_speaks_of_the_tile_right_clicked)
{
    KvSearchPicWidget grid;
    grid.resize(900, 600);
    grid.AddPicWidget({snap("u1"), snap("u2")}, {});
    grid.show();
    QSignalSpy compare(&grid, &KvSearchPicWidget::quickCompareReq);
    // The action is triggered before any tile was right-clicked; with no tile to speak of, it must
    // stay silent.
    grid.menu()->actions().first()->trigger();
    EXPECT_TRUE(compare.isEmpty());
    KvFaceImageWidget *second = grid.faceTiles().at(1);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), second->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(second, &menuEvent);
    EXPECT_EQ(grid.contextTile(), second);
    EXPECT_TRUE(grid.menu()->isVisible());
    EXPECT_EQ(grid.menu()->actions().first()->text(), aitest::T(612));
    grid.menu()->actions().first()->trigger();
    ASSERT_EQ(compare.size(), 1);
    EXPECT_EQ(compare.first().at(0).value<QVariant>(), QVariant("u2"));
    // The tiles go: the menu speaks of nothing any more.
    grid.AddPicWidget({}, {});
    EXPECT_EQ(grid.contextTile(), nullptr);
    grid.menu()->actions().first()->trigger();
    EXPECT_EQ(compare.size(), 1);
}

namespace {

// A device's start time outside the unsigned 32-bit range, negative or of no
// number reads as 0 (1970-01-01 00:00:00); decimal text reads as its number.
TEST_F(PictureTest, grid_titles_and_order_take_start_times_outside_the_range_as_zero)
{
    // 4294967296 is one more than the largest unsigned 32-bit value, so it is the first number
    // that no longer fits and must read as 0 rather than wrap round.
    const struct {
        const char *name;
        QJsonValue start;
        uint read;
    } cases[] = {{"negative", -5.0, 0},
                 {"beyond 32 bits", 4294967296.0, 0},
                 {"huge", 1e30, 0},
                 {"a word", QStringLiteral("soon"), 0},
                 {"decimal text", QStringLiteral("1715346245"), kMay10},
                 {"in range", double(kMay10), kMay10}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KvSearchPicWidget grid;
        QJsonObject r = snap("u1");
        r.insert("StartTime", c.start);
        grid.AddPicWidget({r}, {});
        ASSERT_EQ(grid.faceTiles().size(), 1);
        EXPECT_EQ(grid.faceTiles().first()->getTitleText(), timeTitle(c.read));
        // Sorted by the same reading: a time read as 0 comes before one second past it.
        QList<QJsonObject> recs{snap("later", c.read + 1), r};
        KvSearchPicWidget::sortByRule(recs);
        EXPECT_EQ(recs.first().value("UUId").toString(), "u1");
    }
}

} // namespace

// A page flip fills the tiles of the page before with the new records: each
// shows as a new tile would (no check, selection or group mark, the new
// picture drawn), speaks once per check, and the tiles left over go.
TEST_F(PictureTest, grid_page_flip_refills_its_tiles_as_new_ones)
{
    KvSearchPicWidget grid;
    grid.resize(900, 600);
    grid.show();
    // Five tiles are made for a next page of three, so that some are refilled and two are left
    // over. The group entry for a0 gives its tile the block mark.
    grid.AddPicWidget(snaps("a", 5), {{QVariant("a0"), QJsonObject{{"GrpId", 3}}}});
    const QList<QPointer<KvFaceImageWidget>> before = watchedTiles(grid);
    ASSERT_EQ(before.size(), 5);
    for (KvFaceImageWidget *t : qAsConst(before)) { // drawn once: their red pictures are decoded
        const QImage drawn = t->m_pWidgetPic->grab().toImage();
        ASSERT_EQ(QColor(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), QColor(Qt::red));
    }
    ASSERT_EQ(before[0]->m_pFrameTitle->property("FaceGroup").toString(), QStringLiteral("block"));
    // Each kind of leftover state is put on a tile that will be reused: the group mark on the
    // first, a check on the second, the selection effect on the third. A refill that forgets to
    // reset one of them fails below.
    before[1]->setChkState(true);
    grid.SetSelPicEffect(before[2]);
    ASSERT_TRUE(before[2]->selectRes);

    QList<QJsonObject> next;
    for (int i = 0; i < 3; ++i) {
        QJsonObject r = snap(QStringLiteral("b%1").arg(i), kMay10 + 60 * i);
        r.insert("FaceImage", pictest::base64(Qt::blue));
        // Without this field the similarity label has to be emptied; a refill that only writes the
        // fields present would leave 87.5% from the page before.
        r.remove("Similarity");
        next << r;
    }
    QSignalSpy finished(&grid, &KvSearchPicWidget::addPicFinish);
    grid.AddPicWidget(next, {});
    EXPECT_EQ(finished.count(), 1);
    const QList<KvFaceImageWidget *> tiles = grid.faceTiles();
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(idsOf(tiles), (QList<QVariant>{"b0", "b1", "b2"}));
    // Surplus tiles leave faceTiles() at once but are destroyed through a deferred delete, so the
    // pointers turn null only after these events have been sent.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before[3].isNull() && before[4].isNull());
    for (int i = 0; i < 3; ++i) {
        KvFaceImageWidget *t = tiles[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(t, before[i].data()); // kept, not built anew
        EXPECT_FALSE(t->isSel());
        EXPECT_FALSE(t->selectRes);
        EXPECT_EQ(t->m_pFrameTitle->property("FaceGroup").toString(), QStringLiteral("NoGroup"));
        EXPECT_EQ(t->getTitleText(), timeTitle(kMay10 + 60 * i));
        EXPECT_TRUE(t->m_pLabSimilarity->text().isEmpty());
        EXPECT_EQ(grid.recordOf(t).value("UUId").toString(), QStringLiteral("b%1").arg(i));
        // The picture drawn is the new one, not the one decoded for the page before.
        const QImage drawn = t->m_pWidgetPic->grab().toImage();
        EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), QColor(Qt::blue));
    }

    QSignalSpy checks(&grid, &KvSearchPicWidget::picSelReq);
    // A single change must give a single signal. If a refill connected the check box a second
    // time, the count here would be 2.
    tiles[1]->m_pChkSel->setChecked(true);
    EXPECT_EQ(checks.count(), 1);
    QList<QJsonObject> checked;
    grid.getSelPic(checked);
    ASSERT_EQ(checked.size(), 1);
    EXPECT_EQ(checked.first().value("UUId").toString(), QStringLiteral("b1"));

    // Tiles of another fill are never taken for face records.
    grid.AddHVPicWidget({snap("h0")});
    // A QPointer is used because the old tile may be destroyed and its address given to a new one.
    // It then holds null, so a new tile at the same address is not mistaken for the old one.
    const QPointer<KvFaceImageWidget> object = grid.faceTiles().value(0);
    grid.AddPicWidget({snap("c0")}, {});
    ASSERT_EQ(grid.faceTiles().size(), 1);
    EXPECT_NE(grid.faceTiles().first(), object.data());
}

TEST_F(PictureTest, grid_emptied_for_a_new_search_keeps_its_tiles_out_of_sight_for_the_next_page)
{
    KvSearchPicWidget grid;
    grid.resize(900, 600);
    grid.show();
    grid.AddPicWidget(snaps("a", 4), {});
    const QList<QPointer<KvFaceImageWidget>> before = watchedTiles(grid);
    ASSERT_EQ(before.size(), 4);
    // This check must not survive the emptying, either in the selection asked for next or on the
    // tile when it is filled again.
    before[1]->setChkState(true);

    // To callers the grid is now empty, with no tiles and no selection, yet the widgets stay alive
    // and hidden so that the next face page can use them.
    grid.DelAllPicKeepingTiles();
    EXPECT_TRUE(grid.faceTiles().isEmpty());
    QList<QJsonObject> checked;
    grid.getSelPic(checked);
    EXPECT_TRUE(checked.isEmpty()); // nothing of the last search is offered
    // Sending the deferred deletes here would destroy any tile that had been queued for deletion,
    // so the non-null pointers below prove that they were really kept.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<KvFaceImageWidget> &t : qAsConst(before)) {
        ASSERT_FALSE(t.isNull());
        EXPECT_FALSE(t->isVisible());
    }

    QList<QJsonObject> next;
    for (int i = 0; i < 3; ++i) {
        QJsonObject r = snap(QStringLiteral("b%1").arg(i), kMay10 + 60 * i);
        r.insert("FaceImage", pictest::base64(Qt::blue));
        next << r;
    }
    // Three records take the first three of the four kept tiles in their old order and show them
    // again; the fourth is not needed and is deleted.
    grid.AddPicWidget(next, {});
    const QList<KvFaceImageWidget *> tiles = grid.faceTiles();
    ASSERT_EQ(tiles.size(), 3);
    EXPECT_EQ(idsOf(tiles), (QList<QVariant>{"b0", "b1", "b2"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before[3].isNull());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tiles[i], before[i].data());
        EXPECT_TRUE(tiles[i]->isVisible());
        EXPECT_FALSE(tiles[i]->isSel());
        const QImage drawn = tiles[i]->m_pWidgetPic->grab().toImage();
        EXPECT_EQ(QColor(drawn.pixel(drawn.width() / 2, drawn.height() / 2)), QColor(Qt::blue));
    }
    QSignalSpy clicks(&grid, &KvSearchPicWidget::picSelReq);
    tiles[2]->m_pChkSel->setChecked(true);
    EXPECT_EQ(clicks.count(), 1); // connected once, as before it was put by

    // Another fill after an emptying takes none of the tiles put by.
    grid.DelAllPicKeepingTiles();
    // Kept tiles serve face records only. A human and vehicle fill builds its own tile and lets
    // the kept ones go, so the three still alive until now are destroyed.
    grid.AddHVPicWidget({snap("h0")});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(grid.faceTiles().size(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(before[i].isNull());
}
