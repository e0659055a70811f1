// The compare picture strip: the 200-tile limit with its notice, the picture
// key, numbering, check reports, the upload menu, removals by id, and lists
// that come in screen order even when tiles were allocated out of order.
#include "KvComparePicWidget.h"
#include "KvFacePicWidget.h"
#include "PictureTestAids.h"
#include "kvAttendanceFaceImageWidget.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

using pictest::PictureTest;

namespace {

// Numbers run from first, so records(2, 3) holds N 3 and 4. The hue moves 7 degrees per record to
// give neighbours different pictures, and the modulo keeps it in the 0 to 359 range that fromHsv
// accepts: record 200 gets 1400 % 360 = 320.
QList<QJsonObject> records(int n, int first = 0)
{
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << QJsonObject{{"N", first + i}, {"FaceImage", pictest::base64(QColor::fromHsv((i * 7) % 360, 200, 200))}};
    return out;
}

// Titles come in the order tiles() gives, so a comparison with this list checks order as well as
// numbering.
QStringList titles(const KvComparePicWidget &strip)
{
    QStringList out;
    for (kvAttendanceFaceImageWidget *t : strip.tiles())
        out << t->getTitleText();
    return out;
}

// A record without "N" would count as 0 here, since toInt() falls back to 0.
QList<int> numbers(const QList<QJsonObject> &recs)
{
    QList<int> out;
    for (const QJsonObject &r : recs)
        out << r.value("N").toInt();
    return out;
}

// Both ends are included: range(100, 139) gives 40 numbers. A from above to gives an empty list.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

} // namespace

TEST_F(PictureTest, strip_holds_at_most_200_tiles_and_says_so)
{
    KvComparePicWidget strip;
    // A QSignalSpy sees only what is emitted after it is made, so both spies must exist before the
    // first AddPicWidget.
    QSignalSpy finished(&strip, &KvComparePicWidget::addPicFinish);
    QSignalSpy sel(&strip, &KvComparePicWidget::picSelReq);
    pictest::clearMessage();
    // Adding nothing still runs to its end: one finish signal, one selection report of 0, and no
    // notice.
    strip.AddPicWidget({}, false);
    EXPECT_EQ(finished.size(), 1);
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(sel.first().at(0).toInt(), 0);
    EXPECT_TRUE(pictest::lastMessage().isEmpty());

    finished.clear();
    sel.clear();
    // One record more than fits. The first 200 are kept, the last is dropped with the notice, and
    // the finish signal still comes once for the whole call.
    strip.AddPicWidget(records(201), false);
    ASSERT_EQ(strip.tiles().size(), 200);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(sel.isEmpty());
    EXPECT_EQ(pictest::lastMessage(), aitest::T(1298));
    QStringList expected;
    for (int i = 1; i <= 200; ++i)
        expected << QString::number(i);
    EXPECT_EQ(titles(strip), expected);

    // The old notice has the same text as the one expected next, so without this the check below
    // would pass even if no new notice came.
    pictest::clearMessage();
    // False appends instead of clearing, and the strip is already full, so not even a single
    // record gets in.
    strip.AddPicWidget(records(1, 500), false);
    EXPECT_EQ(strip.tiles().size(), 200);
    EXPECT_EQ(pictest::lastMessage(), aitest::T(1298));

    // Clearing starts the numbering over.
    strip.AddPicWidget(records(3), true);
    EXPECT_EQ(titles(strip), (QStringList{"1", "2", "3"}));
}

// The order is FaceImage, then Image1, then Image, and a null FaceImage counts as absent. Each
// case checks the picture the tile holds and then the record the strip hands back.
TEST_F(PictureTest, strip_picture_key_prefers_the_face_picture)
{
    const QString red = pictest::base64(Qt::red);
    const QString green = pictest::base64(Qt::green);
    const QString blue = pictest::base64(Qt::blue);
    struct Case {
        const char *name;
        QJsonObject record;
        QString expected;
    };
    const Case cases[] = {
        {"all three", {{"FaceImage", red}, {"Image1", green}, {"Image", blue}}, red},
        {"face and image", {{"FaceImage", red}, {"Image", blue}}, red},
        {"only Image1", {{"Image1", green}}, green},
        {"only Image", {{"Image", blue}}, blue},
        {"null face, Image", {{"FaceImage", QJsonValue()}, {"Image", blue}}, blue},
        // Both others present: the first of them rather than an empty picture.
        {"Image1 and Image", {{"Image1", green}, {"Image", blue}}, green},
        {"none", {{"Name", "x"}}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh strip for each case keeps one record's tile from standing in for the next one's.
        KvComparePicWidget strip;
        strip.AddPicWidget({c.record}, true);
        ASSERT_EQ(strip.tiles().size(), 1);
        // The tile holds the decoded bytes, so the expected base64 text is decoded before
        // comparing.
        EXPECT_EQ(strip.tiles().first()->m_pWidgetPic->m_picData, QByteArray::fromBase64(c.expected.toLatin1()));
        QList<QJsonObject> back;
        strip.getAllPic(back);
        ASSERT_EQ(back.size(), 1);
        // Looked-up keys come back as null members.
        EXPECT_TRUE(back.first().contains("FaceImage"));
        EXPECT_TRUE(back.first().contains("bUpload"));
        EXPECT_TRUE(back.first().contains("bSelOnUi"));
    }
}

TEST_F(PictureTest, strip_check_reports_record_and_id)
{
    KvComparePicWidget strip;
    // Ids pair with records by position: the tile at index 1 has N 1 and id "L:2".
    strip.AddPicWidget(records(3), true, {"G:1", "L:2", "G:3"});
    // The spies are made after the tiles, so signals from adding them are not counted below.
    QSignalSpy sel(&strip, &KvComparePicWidget::picSelReq);
    QSignalSpy byRecord(&strip, &KvComparePicWidget::updataCurPicStatus);
    QSignalSpy byId(&strip, &KvComparePicWidget::updataCurPicStatusByStr);
    strip.tiles().at(1)->setChkState(true);
    ASSERT_EQ(sel.size(), 1);
    // This is not the number of checked tiles: one of three is checked and the strip reports 2.
    EXPECT_EQ(sel.first().at(0).toInt(), 2);
    ASSERT_EQ(byRecord.size(), 1);
    const QJsonObject reported = byRecord.first().at(0).value<QJsonObject>();
    EXPECT_EQ(reported.value("N").toInt(), 1);
    EXPECT_TRUE(reported.value("bSelOnUi").toBool());
    ASSERT_EQ(byId.size(), 1);
    EXPECT_EQ(byId.first().at(0).toString(), QStringLiteral("L:2"));
    EXPECT_TRUE(byId.first().at(1).toBool());
    // The stored record keeps its old state.
    QList<QJsonObject> checked;
    strip.getSelPic(checked, true);
    ASSERT_EQ(checked.size(), 1);
    // isNull() is false for a missing member, so this needs "bSelOnUi" to be present and null.
    // Only the reported copy carries true.
    EXPECT_TRUE(checked.first().value("bSelOnUi").isNull());

    // A left click moves the one highlight.
    kvAttendanceFaceImageWidget *first = strip.tiles().at(0);
    kvAttendanceFaceImageWidget *third = strip.tiles().at(2);
    // The highlight is separate from the check mark: it follows the click, and at most one of
    // these two tiles has it.
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_TRUE(first->m_bSelRes);
    QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
    EXPECT_FALSE(first->m_bSelRes);
    EXPECT_TRUE(third->m_bSelRes);

    // Without ids only the record is reported.
    KvComparePicWidget plain;
    plain.AddPicWidget(records(1), true);
    QSignalSpy plainById(&plain, &KvComparePicWidget::updataCurPicStatusByStr);
    plain.setAllPicChkStates(true);
    EXPECT_TRUE(plainById.isEmpty());
}

TEST_F(PictureTest, strip_upload_menu_only_on_tiles_not_on_the_device)
{
    KvComparePicWidget strip;
    strip.setType(0);
    QList<QJsonObject> recs = records(3);
    recs[0].insert("bUpload", true);
    recs[1].insert("bUpload", false);
    strip.AddPicWidget(recs, true, {"G:1", "G:2", "G:3"});
    // The menu's visibility and its global position are checked below, so the strip has to be on
    // screen first.
    strip.show();
    const QList<kvAttendanceFaceImageWidget *> tiles = strip.tiles();
    EXPECT_TRUE(tiles.at(0)->property("upload").toBool());
    EXPECT_FALSE(tiles.at(1)->property("upload").toBool());
    EXPECT_TRUE(tiles.at(2)->property("upload").toBool()); // absent: the tile's own mark
    aitest::savePicture(&strip, QStringLiteral("compare_strip_upload"));

    QSignalSpy upload(&strip, &KvComparePicWidget::uploadPicReq);
    // A press alone is enough to ask for the menu; no release is sent.
    QTest::mousePress(tiles.at(0), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(strip.menu()->isVisible());
    // Triggering the action directly shows that a tile already on the device is not reported even
    // when the hidden menu is bypassed.
    strip.uploadAction()->trigger();
    EXPECT_TRUE(upload.isEmpty());

    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        QTest::mousePress(tiles.at(i), Qt::RightButton, {}, QPoint(10, 10));
        ASSERT_TRUE(strip.menu()->isVisible());
        // The menu opens 2 pixels right of and below the press, (10,10) to (12,12), in global
        // coordinates.
        EXPECT_EQ(strip.menu()->pos(), tiles.at(i)->mapToGlobal(QPoint(12, 12)));
        strip.uploadAction()->trigger();
        ASSERT_EQ(upload.size(), 1);
        // Ids start at 1 and indexes at 0: for i = 1 the id is "G:2" and the record's N is 1.
        EXPECT_EQ(upload.first().at(0).toString(), QStringLiteral("G:%1").arg(i + 1));
        EXPECT_EQ(upload.first().at(1).value<QJsonObject>().value("N").toInt(), i);
        upload.clear();
        // Hidden again so that the next round's visibility check proves a new opening.
        strip.menu()->hide();
    }
    // A tile removed after the menu opened on it is never reported.
    QTest::mousePress(tiles.at(2), Qt::RightButton, {}, QPoint(10, 10));
    // delSelPic takes the checked tiles, and this is the only one checked. The copied list still
    // holds its pointer afterwards, so nothing below may use that entry.
    tiles.at(2)->setChkState(true);
    QList<QJsonObject> removed;
    strip.delSelPic(removed);
    strip.uploadAction()->trigger();
    EXPECT_TRUE(upload.isEmpty());
}

TEST_F(PictureTest, strip_removals_by_id_keep_id_less_tiles_and_renumber_in_screen_order)
{
    KvComparePicWidget strip;
    strip.AddPicWidget(records(3), true, {"G:1", "G:2", "G:3"});
    strip.AddPicWidget(records(2, 3), false); // no ids
    for (kvAttendanceFaceImageWidget *t : strip.tiles())
        t->setChkState(true);
    // Four of five tiles stay checked: G:1, G:2 and the two without ids. Only the first two can be
    // removed by id.
    strip.tiles().at(2)->setChkState(false);
    QStringList removedIds;
    strip.delSelPicByStr(removedIds);
    EXPECT_EQ(removedIds, (QStringList{"G:1", "G:2"}));
    ASSERT_EQ(strip.tiles().size(), 3);
    EXPECT_FALSE(strip.tiles().at(0)->isSel());
    EXPECT_TRUE(strip.tiles().at(1)->isSel());
    EXPECT_TRUE(strip.tiles().at(2)->isSel());
    // Removal leaves the old titles, so the remaining tiles read 3, 4, 5 until SortPic numbers
    // them from 1.
    EXPECT_EQ(titles(strip), (QStringList{"3", "4", "5"}));
    strip.SortPic();
    EXPECT_EQ(titles(strip), (QStringList{"1", "2", "3"}));
    QStringList all;
    // Tiles without an id add no entry, so three tiles give a list of one.
    strip.getAllPicByStr(all);
    EXPECT_EQ(all, QStringList{"G:3"});
}

TEST_F(PictureTest, strip_lists_follow_the_screen_even_when_tiles_reuse_memory)
{
    KvComparePicWidget strip;
    // Tiles freed and made again reuse memory out of order, so an order by
    // address differs from the order on screen.
    strip.AddPicWidget(records(40), true);
    // True clears the first 40 tiles before the new ones are made. The lambda is called at once
    // and builds ids that match the records, "L:100" for N 100 up to "L:139".
    strip.AddPicWidget(records(40, 100), true, [] {
        QStringList ids;
        for (int i = 0; i < 40; ++i)
            ids << QStringLiteral("L:%1").arg(100 + i);
        return ids;
    }());
    QList<QJsonObject> all;
    strip.getAllPic(all);
    EXPECT_EQ(numbers(all), range(100, 139));
    for (kvAttendanceFaceImageWidget *t : strip.tiles())
        t->setChkState(true);
    QStringList ids;
    strip.getSelPicByStr(ids, true);
    ASSERT_EQ(ids.size(), 40);
    EXPECT_EQ(ids.first(), QStringLiteral("L:100"));
    EXPECT_EQ(ids.last(), QStringLiteral("L:139"));
    QList<QJsonObject> removed;
    strip.delSelPic(removed);
    // The removed records must come out in screen order too, not only the lists that leave the
    // tiles in place.
    EXPECT_EQ(numbers(removed), range(100, 139));
    EXPECT_TRUE(strip.tiles().isEmpty());
}

TEST_F(PictureTest, strip_shows_its_tiles_on_the_light_strip_ground)
{
    KvComparePicWidget strip;
    // Wide enough to leave bare ground to the right of two tiles, where the pixel is read.
    strip.resize(600, 200);
    strip.AddPicWidget(records(2), true, {});
    strip.show();
    // Pending layout and show events are handled here, before the strip is grabbed.
    QApplication::processEvents();
    aitest::savePicture(&strip, QStringLiteral("compare_strip_ground"));
    const QImage shot = strip.grab().toImage();
    // Right of the two tiles only the strip's own ground shows.
    EXPECT_EQ(shot.pixelColor(shot.width() - 5, shot.height() / 2), QColor(QStringLiteral("#f5f7f8")));
}

// In the theme's look the tile the operator clicked is the one highlighted
// tile, with a blue border, and a record the device does not hold yet has a
// red title row; the others keep the light border and title row.
TEST_F(PictureTest, strip_highlights_the_clicked_tile_and_marks_records_not_uploaded)
{
    // The third record keeps no "bUpload" member; its title row is not checked, only its border.
    QList<QJsonObject> recs = records(3);
    recs[0].insert("bUpload", true);
    recs[1].insert("bUpload", false);
    KvComparePicWidget strip;
    strip.resize(600, 200);
    strip.AddPicWidget(recs, true, {});
    strip.show();
    QApplication::processEvents();
    const QList<kvAttendanceFaceImageWidget *> tiles = strip.tiles();
    ASSERT_EQ(tiles.size(), 3);

    // Each call grabs the strip anew, because a click changes its look. The point is mapped from
    // tile to strip and then scaled to image pixels: at a ratio of 2, (0, 50) is read at (0, 100).
    const auto colourAt = [&strip](kvAttendanceFaceImageWidget *tile, QPoint local) {
        const QImage shot = strip.grab().toImage();
        return shot.pixelColor(tile->mapTo(&strip, local) * shot.devicePixelRatio()).name();
    };
    // Column 0 at half height lies on the left border, away from the corners.
    const auto border = [&](kvAttendanceFaceImageWidget *tile) { return colourAt(tile, QPoint(0, tile->height() / 2)); };
    // One pixel in from the row's left edge keeps clear of the border. geometry() is relative to
    // the parent, so this holds while the title frame is a direct child of the tile.
    const auto title = [&](kvAttendanceFaceImageWidget *tile) {
        const QRect row = tile->m_pFrameTitle->geometry();
        return colourAt(tile, QPoint(row.left() + 1, row.center().y()));
    };
    const auto click = [](kvAttendanceFaceImageWidget *tile) {
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->m_pWidgetPic->geometry().center());
        QApplication::processEvents();
    };

    EXPECT_EQ(title(tiles[0]), QStringLiteral("#d5e6ef"));
    EXPECT_EQ(title(tiles[1]), QStringLiteral("#e43333"));
    // Before any click no tile is highlighted, the one with the red title included.
    for (kvAttendanceFaceImageWidget *t : tiles)
        EXPECT_EQ(border(t), QStringLiteral("#9fc3d6"));

    click(tiles[2]);
    aitest::savePicture(&strip, QStringLiteral("compare_strip_highlight"));
    EXPECT_EQ(border(tiles[2]), QStringLiteral("#336ed3"));
    EXPECT_EQ(border(tiles[0]), QStringLiteral("#9fc3d6"));
    EXPECT_EQ(border(tiles[1]), QStringLiteral("#9fc3d6"));

    // Going back to an earlier tile shows that the highlight moves both ways and that the tile
    // left behind regains its light border.
    click(tiles[0]);
    EXPECT_EQ(border(tiles[0]), QStringLiteral("#336ed3"));
    EXPECT_EQ(border(tiles[2]), QStringLiteral("#9fc3d6"));
    // The red title row marks the record, not the click, so it outlasts both moves of the
    // highlight.
    EXPECT_EQ(title(tiles[1]), QStringLiteral("#e43333"));
}
