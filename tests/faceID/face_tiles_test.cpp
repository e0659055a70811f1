// The face tile and the attendance tile grid: what each tile kind shows and
// whether a press ticks it, numbering in list order, records handed back in
// list order, removals that leave gaps, and initial checks that are not
// reported.
#include "KvFacePicWidget.h"
#include "KvThemeResources.h"
#include "KvTestSupport.h"
#include "kvAttendanceCompareWidget.h"
#include "kvAttendanceFaceImageWidget.h"

#include <QBuffer>
#include <QFile>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVector>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Encodes a one-colour 40 x 40 image as PNG in memory and returns it as Base64 text, the form
// face() stores under "Image1".
QString pictureBase64(QColor colour)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Builds a record as the grid receives it. Without a picture the "Image1" key is missing
// altogether rather than empty, and "bSelOnUi" is present only on records that start checked.
QJsonObject face(int id, bool checked = false, bool withPicture = true)
{
    QJsonObject r{{"Id", id}, {"Name", QStringLiteral("person %1").arg(id)}};
    // The hue moves 40 degrees per id and wraps at 360, so id 20 gives 800 % 360 = 80, and ids
    // nine apart share a colour.
    if (withPicture)
        r.insert("Image1", pictureBase64(QColor::fromHsv((id * 40) % 360, 160, 200)));
    if (checked)
        r.insert("bSelOnUi", true);
    return r;
}

// Keeps the order of the records, so a comparison with a literal list checks the order as well as
// the content.
QList<int> ids(const QList<QJsonObject> &records)
{
    QList<int> out;
    for (const QJsonObject &r : records)
        out << r.value("Id").toInt();
    return out;
}

// Returns the grabbed pixmap as well as writing it out, so the colour test samples the same
// rendering that was saved.
QPixmap savePicture(QWidget &w, const char *name)
{
    const QPixmap p = w.grab();
    p.save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name));
    return p;
}

TEST(FaceTile, kinds_decide_rows_check_box_and_whether_a_press_ticks)
{
    struct Kind {
        int kind;
        bool bottom;
        bool similarity;
        bool checkBox;
        bool pressTicks;
        bool uploadActs;
    };
    // Ticking by a press and showing a check box are separate properties: kinds 1 and 4 show the
    // box but ignore the press, while kind 5 hides it and is still ticked. Only kind 0 reacts to a
    // failed upload.
    const Kind kinds[] = {
        {0, false, false, true, true, true}, {1, true, true, true, false, false},
        {2, true, false, true, true, false}, {3, false, false, true, true, false},
        {4, true, true, true, false, false}, {5, true, true, false, true, false},
        {9, true, true, true, true, false},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.kind);
        kvAttendanceFaceImageWidget tile(QByteArray(), k.kind);
        // isVisible() is true only once the top-level widget is shown, so the expectations on rows
        // and check box need this call.
        tile.show();
        EXPECT_EQ(tile.m_pFrameBottom->isVisible(), k.bottom);
        EXPECT_EQ(tile.m_pLabSimilarity->isVisible(), k.similarity);
        EXPECT_EQ(tile.m_pChkSel->isVisible(), k.checkBox);
        EXPECT_EQ(tile.m_pWidgetPic->size(), QSize(74, 70));
        EXPECT_TRUE(tile.property("upload").toBool());
        EXPECT_FALSE(tile.property("pressed").toBool());

        QSignalSpy ticks(&tile, &kvAttendanceFaceImageWidget::sendChkStatus);
        QSignalSpy clicks(&tile, &kvAttendanceFaceImageWidget::LeftbtnClicked);
        // The press goes to the tile itself, at the centre of the picture and so away from the
        // check box, which would toggle on its own.
        const QPoint onPicture = tile.m_pWidgetPic->geometry().center();
        QTest::mousePress(&tile, Qt::LeftButton, {}, onPicture);
        EXPECT_TRUE(tile.property("pressed").toBool());
        EXPECT_TRUE(clicks.isEmpty()); // only on release
        QTest::mouseRelease(&tile, Qt::LeftButton, {}, onPicture);
        EXPECT_FALSE(tile.property("pressed").toBool());
        EXPECT_EQ(clicks.size(), 1);
        EXPECT_EQ(tile.isSel(), k.pressTicks);
        if (k.pressTicks) {
            ASSERT_EQ(ticks.size(), 1);
            // The reported number is a Qt::CheckState: 2 is Qt::Checked, 0 is Qt::Unchecked. The
            // second click below takes the tick away again, so ticking kinds leave this branch
            // unticked.
            EXPECT_EQ(ticks.first().at(0).toInt(), 2);
            QTest::mouseClick(&tile, Qt::LeftButton, {}, onPicture);
            EXPECT_EQ(ticks.last().at(0).toInt(), 0);
        } else {
            EXPECT_TRUE(ticks.isEmpty());
        }

        // A right click changes nothing.
        const bool before = tile.isSel();
        QTest::mouseClick(&tile, Qt::RightButton, {}, onPicture);
        EXPECT_EQ(tile.isSel(), before);
        EXPECT_FALSE(tile.property("pressed").toBool());

        tile.setUploadSuccess(false);
        // Kind 0 turns the property to false; the other kinds keep the true they started with.
        EXPECT_EQ(tile.property("upload").toBool(), !k.uploadActs);
    }
}

TEST(FaceTile, check_selection_and_texts)
{
    // Kind 1 is not ticked by a press, yet setChkState() still ticks it from code.
    kvAttendanceFaceImageWidget tile(QByteArray(), 1);
    QSignalSpy ticks(&tile, &kvAttendanceFaceImageWidget::sendChkStatus);
    tile.setChkState(false); // no change: nothing reported
    EXPECT_TRUE(ticks.isEmpty());
    tile.setChkState(true);
    // Repeating the state already set reports nothing, which is why one signal is expected for two
    // calls.
    tile.setChkState(true);
    ASSERT_EQ(ticks.size(), 1);
    EXPECT_EQ(ticks.first().at(0).toInt(), 2);
    EXPECT_TRUE(tile.isSel());

    // The highlight is independent of the tick. The member and the dynamic property must change
    // together, because style sheet rules can match only the property.
    tile.setSelectRes(true);
    EXPECT_TRUE(tile.m_bSelRes);
    EXPECT_TRUE(tile.property("selected").toBool());
    tile.setSelectRes(false);
    EXPECT_FALSE(tile.m_bSelRes);
    EXPECT_FALSE(tile.property("selected").toBool());

    tile.setTitleText(QStringLiteral("7"));
    tile.setChNameText(QStringLiteral("CH2"));
    tile.setSimilarityText(QStringLiteral("93%"));
    EXPECT_EQ(tile.getTitleText(), QStringLiteral("7"));
    EXPECT_EQ(tile.m_pLabCh->text(), QStringLiteral("CH2"));
    EXPECT_EQ(tile.m_pLabSimilarity->text(), QStringLiteral("93%"));

    // Hover follows enter and leave.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&tile, &enter);
    EXPECT_TRUE(tile.property("hover").toBool());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tile, &leave);
    EXPECT_FALSE(tile.property("hover").toBool());
}

TEST(FaceTileGrid, tiles_are_numbered_in_list_order_and_initial_checks_are_not_reported)
{
    kvAttendanceCompareWidget grid;
    grid.resize(420, 300);
    // Both spies are attached before the tiles are built, so they also catch what is signalled
    // during AddPicWidget().
    QSignalSpy selections(&grid, &kvAttendanceCompareWidget::picSelReq);
    QSignalSpy finished(&grid, &kvAttendanceCompareWidget::addPicFinish);
    QJsonObject broken = face(5, false, false);
    broken.insert("Image1", QStringLiteral("**not base64**"));
    // The ids are deliberately out of numeric order: numbering by id instead of by list position
    // would give other titles.
    grid.AddPicWidget({face(30, true), face(10), face(20, true), face(40, false, false), broken});
    grid.show();
    savePicture(grid, "attendance_face_tiles.png");

    ASSERT_EQ(selections.size(), 1); // only the closing 0
    EXPECT_EQ(selections.first().at(0).toInt(), 0);
    EXPECT_EQ(finished.size(), 1);
    ASSERT_EQ(grid.m_mapPicWidget.size(), 5);
    // The map is keyed by tile pointer, so its iteration order says nothing about list order. The
    // expected index is therefore looked up by id: id 20 is at index 2 and is titled "3".
    for (auto it = grid.m_mapPicWidget.constBegin(); it != grid.m_mapPicWidget.constEnd(); ++it) {
        const int id = it.value().value("Id").toInt();
        const int index = QList<int>{30, 10, 20, 40, 5}.indexOf(id);
        EXPECT_EQ(it.key()->m_nIndex, index);
        EXPECT_EQ(it.key()->getTitleText(), QString::number(index + 1));
        EXPECT_EQ(it.key()->isSel(), id == 30 || id == 20);
        EXPECT_EQ(it.key()->m_nType, 0);
        // Only the record without "Image1" has empty picture data. The undecodable text of id 5
        // still leaves some data in the tile.
        EXPECT_EQ(it.key()->m_pWidgetPic->m_picData.isEmpty(), id == 40) << id;
    }

    // The list starts with a foreign record to show that getSelPic() replaces the content instead
    // of appending to it.
    QList<QJsonObject> out{face(99)};
    grid.getSelPic(out, false);
    EXPECT_EQ(ids(out), (QList<int>{30, 10, 20, 40, 5}));
    EXPECT_EQ(out.at(4), broken); // kept whole
    // With true only the checked tiles are returned, still in list order: 30 before 20.
    grid.getSelPic(out, true);
    EXPECT_EQ(ids(out), (QList<int>{30, 20}));

    // A rebuild with an empty list still reports its end.
    grid.AddPicWidget({});
    // The earlier five tiles are gone, and the rebuild has sent one more closing selection and one
    // more finish signal.
    EXPECT_TRUE(grid.m_mapPicWidget.isEmpty());
    EXPECT_EQ(selections.size(), 2);
    EXPECT_EQ(finished.size(), 2);
    grid.getSelPic(out, false);
    EXPECT_TRUE(out.isEmpty());
}

TEST(FaceTileGrid, ticks_reach_the_grid_and_removing_checked_tiles_leaves_gaps)
{
    kvAttendanceCompareWidget grid;
    // The type is set before the tiles are added; each of them then carries it as m_nType.
    grid.setType(1);
    grid.AddPicWidget({face(1), face(2, true), face(3), face(4)});
    // Attached after the build, so the closing 0 of AddPicWidget() is not among the counted
    // signals.
    QSignalSpy selections(&grid, &kvAttendanceCompareWidget::picSelReq);
    grid.setAllPicChkStates(true);
    EXPECT_EQ(selections.size(), 3); // the three that were unchecked
    for (const QList<QVariant> &s : selections)
        EXPECT_EQ(s.at(0).toInt(), 2);
    selections.clear();
    grid.setAllPicChkStates(true);
    EXPECT_TRUE(selections.isEmpty());

    for (auto it = grid.m_mapPicWidget.constBegin(); it != grid.m_mapPicWidget.constEnd(); ++it) {
        EXPECT_EQ(it.key()->m_nType, 1);
        // Unticks ids 1 and 3, which gives two reports of 0 and leaves 2 and 4 checked for the
        // removal below.
        if (it.value().value("Id").toInt() % 2 == 1)
            it.key()->setChkState(false);
    }
    EXPECT_EQ(selections.size(), 2);
    EXPECT_EQ(selections.last().at(0).toInt(), 0);

    // Unlike getSelPic(), delSelPic() appends: the record 77 already in the list stays in front.
    QList<QJsonObject> removed{face(77)};
    grid.delSelPic(removed);
    // The order of the removed records is not part of the check, so everything behind the first
    // entry is sorted by id before comparing.
    std::sort(removed.begin() + 1, removed.end(),
              [](const QJsonObject &a, const QJsonObject &b) { return a.value("Id").toInt() < b.value("Id").toInt(); });
    EXPECT_EQ(ids(removed), (QList<int>{77, 2, 4}));
    ASSERT_EQ(grid.m_mapPicWidget.size(), 2);
    QStringList titles;
    for (kvAttendanceFaceImageWidget *tile : grid.m_mapPicWidget.keys())
        titles << tile->getTitleText();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"1", "3"})); // the remaining keep their numbers
    QList<QJsonObject> left;
    grid.getSelPic(left, false);
    EXPECT_EQ(ids(left), (QList<int>{1, 3}));
    EXPECT_EQ(grid.layout()->count(), 2);

    grid.delAllPic();
    EXPECT_TRUE(grid.m_mapPicWidget.isEmpty());
    EXPECT_EQ(grid.layout()->count(), 0);
    // The tiles must have left the grid when delAllPic() returns; no event loop runs between the
    // call and this check.
    EXPECT_TRUE(grid.findChildren<kvAttendanceFaceImageWidget *>().isEmpty());
    // With no tiles left, the filter must still cope with an event and let it pass on.
    QEvent any(QEvent::MouseButtonPress);
    EXPECT_FALSE(grid.eventFilter(&grid, &any));
}

// In the theme's look a tile not uploaded has a red title row and the
// highlighted tile a blue border, whatever its hover and press states.
TEST(FaceTileGrid, theme_colours_follow_upload_and_selection)
{
    // Runs before the style sheet is opened, because a ":/" path is read from Qt's registered
    // resources.
    kvInitThemeResources();
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    ASSERT_TRUE(qss.open(QIODevice::ReadOnly));
    kvAttendanceCompareWidget grid;
    grid.setStyleSheet(QString::fromUtf8(qss.readAll()));
    grid.resize(420, 160);
    grid.AddPicWidget({face(1), face(2), face(3)});
    grid.show();
    // Sorts the tiles by list position, since the order of the map's pointer keys is arbitrary.
    QVector<kvAttendanceFaceImageWidget *> tiles(grid.m_mapPicWidget.size(), nullptr);
    for (kvAttendanceFaceImageWidget *tile : grid.m_mapPicWidget.keys())
        tiles[tile->m_nIndex] = tile;
    // Tile 1 shows the failed upload, tile 2 the highlight, and tile 0 serves as the plain one for
    // comparison.
    tiles[1]->setUploadSuccess(false);
    tiles[2]->setSelectRes(true);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(tiles[0], &enter); // hover alone does not decide the border
    const QImage picture = savePicture(grid, "attendance_face_tiles_theme.png").toImage();

    // Converts a point in a tile to grid coordinates and then to image pixels. With a device pixel
    // ratio of 2, the logical point (10, 5) is read at pixel (20, 10).
    const auto colourAt = [&](kvAttendanceFaceImageWidget *tile, QPoint local) {
        return picture.pixelColor(tile->mapTo(&grid, local) * picture.devicePixelRatio()).name();
    };
    // Four pixels inside the left end of the title row, at half its height. The point is taken
    // from tile 0 and reused for tile 1, which relies on equal tile layouts.
    const QPoint inTitle(tiles[0]->m_pFrameTitle->geometry().left() + 4, tiles[0]->m_pFrameTitle->geometry().center().y());
    EXPECT_EQ(colourAt(tiles[1], inTitle), QStringLiteral("#e43333"));
    EXPECT_EQ(colourAt(tiles[0], inTitle), QStringLiteral("#d5e6ef"));
    // Column 0 at half height lies on the tile's left border.
    EXPECT_EQ(colourAt(tiles[2], QPoint(0, tiles[2]->height() / 2)), QStringLiteral("#336ed3"));
    EXPECT_EQ(colourAt(tiles[0], QPoint(0, tiles[0]->height() / 2)), QStringLiteral("#9fc3d6"));
}

} // namespace
