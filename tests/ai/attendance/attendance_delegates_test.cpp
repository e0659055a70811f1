// The face attendance table delegate (status icons, detail button) on an
// offscreen table, and the attendance check boxes of the real device tree.
#include "AttendanceTestAids.h"
#include "KvAttendanceTableModel.h"
#include "kvAttendanceDelegates.h"
#include "tree_fixture.h"
#include "KvClientStyleSheet.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTreeView>

using namespace attendancetest;

namespace {


// Samples one pixel just inside the top left corner of the picture, so the tests compare against
// the shipped resource instead of fixed colour values. A picture that does not load gives an
// invalid colour.
QColor pictureColour(const char *name)
{
    const QImage img(ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("PNG")));
    return img.isNull() ? QColor() : img.pixelColor(1, 1);
}

// Each channel may differ by up to 23, so 200 matches 223 but not 224. An invalid colour on either
// side matches nothing, not even another invalid one.
bool near(const QColor &a, const QColor &b)
{
    return a.isValid() && b.isValid() && qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 &&
           qAbs(a.blue() - b.blue()) < 24;
}

// The group id 3 has to be the key of the group map that SetUp passes to setPersonInfo.
QJsonObject listed(qint64 id, const QString &name)
{
    return QJsonObject{{"Id", double(id)}, {"Name", name}, {"GrpId", 3}};
}

// Shows six persons over five days. Row r holds person r + 1, column 3 the detail button, columns
// 4 to 8 Monday to Friday, and the count columns start at 9. The pixel offsets in the tests depend
// on the section sizes set here.
class TableDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadLanguage();
        QList<QJsonObject> persons;
        for (int i = 1; i <= 6; ++i)
            persons << listed(i, QStringLiteral("Person %1").arg(i));
        model.setPersonInfo(persons, {{3, QJsonObject{{"Name", "Staff"}}}});
        QList<QDate> days;
        for (int i = 0; i < 5; ++i)
            days << kMonday.addDays(i);
        model.updateHeaderData(days);
        // The captures below are judged against these hours: arriving at 9:00 is after 8:30 and so
        // late, leaving at 17:00 is before 17:30 and so early. Person 1 has no capture on the
        // fifth day, which is the absent case.
        model.setInitTime(QTime(8, 30), QTime(17, 30), {6, 7});
        // Person 1: normal, late, leave early, late and leave early, absent.
        model.setInfo(QJsonArray{capture(1, kMonday, QTime(8, 0), QTime(18, 0)),
                                 capture(1, kMonday.addDays(1), QTime(9, 0), QTime(18, 0)),
                                 capture(1, kMonday.addDays(2), QTime(8, 0), QTime(17, 0)),
                                 capture(1, kMonday.addDays(3), QTime(9, 0), QTime(17, 0))});
        QList<qint64> missing;
        for (qint64 i = 2; i <= 6; ++i)
            missing << i;
        // Persons 2 to 6 have no capture at all, and their days are drawn as absent.
        model.setFailInfo(missing);
        delegate = new KvAttendanceTableDelegate(&view);
        // 5 days + 4 leading columns = 9, the first column after the days.
        delegate->setEndIndex(days.size() + 4);
        view.setModel(&model);
        view.setItemDelegate(delegate);
        view.verticalHeader()->setDefaultSectionSize(40);
        view.horizontalHeader()->setDefaultSectionSize(70);
        for (int c : {1, 9, 10, 11})
            view.resizeColumnToContents(c);
        view.resize(1000, 300);
        // The view must be shown and its events processed before a test asks for cell rectangles
        // or grabs pixels, otherwise the layout may not be final.
        view.show();
        QApplication::processEvents();
    }
    // Grabs the viewport, not the whole view, so that the image shares its origin with visualRect
    // and headers do not shift the samples.
    QImage grabbed()
    {
        return view.viewport()->grab().toImage();
    }
    // In viewport coordinates, which suit both the grabbed image and the mouse events sent to the
    // viewport.
    QPoint centre(int row, int column) { return view.visualRect(model.index(row, column)).center(); }

    // Declared before the view, so it is destroyed after the view that points to it.
    KvAttendanceTableModel model;
    QTableView view;
    KvAttendanceTableDelegate *delegate = nullptr;
};

TEST_F(TableDelegateTest, status_cells_draw_their_icons)
{
    const QImage img = grabbed();
    savePicture(&view, "attendance_face_table");
    const QColor normal = pictureColour("faceID/attendance_normal");
    const QColor late = pictureColour("faceID/attendance_late");
    const QColor early = pictureColour("faceID/attendance_leaveearly");
    const QColor absent = pictureColour("faceID/attendance_absence");
    // Without this check a missing picture would let the EXPECT_FALSE lines pass, because near()
    // rejects invalid colours.
    ASSERT_TRUE(normal.isValid() && late.isValid() && early.isValid() && absent.isValid());
    // 11 px above the centre: the top edge of a picture, above its letter.
    auto at = [&](int row, int column, int dx, int dy = -11) {
        return img.pixelColor(centre(row, column) + QPoint(dx, dy));
    };
    // A centred picture 25 px wide reaches 12 px to each side, so an offset of -11 still hits its
    // edge while -15 lies on the cell background.
    EXPECT_TRUE(near(at(0, 4, -11), normal));
    EXPECT_TRUE(near(at(0, 5, -11), late));
    EXPECT_TRUE(near(at(0, 6, -11), early));
    EXPECT_TRUE(near(at(0, 8, -11), absent));
    EXPECT_TRUE(near(at(1, 4, -11), absent));
    EXPECT_FALSE(near(at(0, 4, -15), normal)) << "a picture is 25 px wide";
    // Status 6: leave early 10 px left of the centre, late 10 px right of it.
    EXPECT_TRUE(near(at(0, 7, -21), early));
    // Centred 10 px to the right, the late picture ends 22 px from the cell centre: 21 is inside
    // it, 25 is past it.
    EXPECT_TRUE(near(at(0, 7, 21), late));
    EXPECT_TRUE(near(at(0, 7, 21, 11), late));
    EXPECT_FALSE(near(at(0, 7, -25), early)) << "the left picture starts 22 px left of the centre";
    EXPECT_FALSE(near(at(0, 7, 25), late));
    // A count column is the base painting only.
    EXPECT_FALSE(near(at(0, 9, 0), late));
    EXPECT_FALSE(near(at(0, 9, 0), early));
}

TEST_F(TableDelegateTest, status_zero_draws_no_icon)
{
    // Writes straight into the person's object, past the model's setters, so the test asks for the
    // repaint itself.
    model.objects.value(1)->dayStatus[kMonday] = 0;
    view.viewport()->update();
    const QImage img = grabbed();
    const QPoint c = centre(0, 4);
    // The reference pixel lies 2 px inside the cell corner, well away from the area a centred icon
    // would cover.
    const QColor background = img.pixelColor(view.visualRect(model.index(0, 4)).topLeft() + QPoint(2, 2));
    // All three points are within 12 px of the centre, so a 25 px picture drawn there would cover
    // them.
    for (const QPoint d : {QPoint(0, -10), QPoint(-10, 0), QPoint(10, 8)})
        EXPECT_EQ(img.pixelColor(c + d), background);
}

TEST_F(TableDelegateTest, detail_button_opens_once_for_a_left_click_on_it)
{
    QSignalSpy opened(delegate, &KvAttendanceTableDelegate::openDetail);
    // Row 5 is the last person; the signal is expected to carry this row number.
    const QPoint on = centre(5, 3);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, on);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, on);
    // Stops here when nothing was emitted, since first() on an empty list is not allowed.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().toInt(), 5);

    const QRect cell = view.visualRect(model.index(5, 3));
    // Still in the button's cell but only 3 px from its left edge, so a hit test on the whole cell
    // would fail here. The right click that follows is on the button itself and must not count
    // either.
    const QPoint outside(cell.left() + 3, cell.center().y());
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, outside);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, outside);
    QTest::mousePress(view.viewport(), Qt::RightButton, Qt::NoModifier, on);
    QTest::mouseRelease(view.viewport(), Qt::RightButton, Qt::NoModifier, on);
    EXPECT_EQ(opened.size(), 1);

    // Straight into the delegate: a press is left to the view, a release is handled.
    QStyleOptionViewItem option;
    option.rect = cell;
    QMouseEvent press(QEvent::MouseButtonPress, on, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(delegate->editorEvent(&press, &model, option, model.index(5, 3)));
    QMouseEvent release(QEvent::MouseButtonRelease, on, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    EXPECT_TRUE(delegate->editorEvent(&release, &model, option, model.index(5, 3)));
    // Same event and same rectangle as the line before; only the index differs, so the column
    // alone makes the delegate refuse it. The count of 2 below confirms that just one direct
    // release opened the detail.
    EXPECT_FALSE(delegate->editorEvent(&release, &model, option, model.index(5, 4)));
    EXPECT_EQ(opened.size(), 2);
}

class TreeDelegateTest : public treetest::TreeFixture {
protected:
    void SetUp() override
    {
        loadLanguage();
        // The base fixture is set up and loaded first, because the view takes its model from
        // there.
        TreeFixture::SetUp();
        load();
        view.setModel(model.get());
        view.setItemDelegate(&delegate);
        // Items under a collapsed parent have no visual rectangle, and clickBox needs one to find
        // the box.
        view.expandAll();
        view.resize(320, 360);
        view.show();
        QApplication::processEvents();
    }
    // A left press and release on the check box of an item.
    void clickBox(const QModelIndex &index)
    {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.rect = view.visualRect(index);
        option.widget = &view;
        QStyleOptionViewItem withBox(option);
        delegate.initStyleOption(&withBox, index);
        const QPoint p = view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &withBox, &view).center();
        QMouseEvent press(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        pressed = delegate.editorEvent(&press, model.get(), option, index);
        released = delegate.editorEvent(&release, model.get(), option, index);
    }
    // Makes initStyleOption callable from the tests, as it is protected in Qt's item delegates.
    struct Access : KvAttendanceDelegate {
        using KvAttendanceDelegate::initStyleOption;
    };

    Access delegate;
    QTreeView view;
    bool pressed = false;
    bool released = false;
};

TEST_F(TreeDelegateTest, check_boxes_follow_the_attendance_role)
{
    const QModelIndex root = idx(grp(1));
    const QModelIndex nvr = idx(grp(10));
    // The role holds either this text, for an item without a box, or a number: 0 unchecked, 1
    // partly checked, 2 checked.
    ASSERT_EQ(root.data(KvAttendanceDelegate::AttendanceCheckRole).toString(), QStringLiteral("UnShowCheckBox"));
    QStyleOptionViewItem option;
    delegate.initStyleOption(&option, root);
    EXPECT_FALSE(option.features & QStyleOptionViewItem::HasCheckIndicator);
    clickBox(root);
    EXPECT_FALSE(pressed);
    EXPECT_EQ(root.data(KvAttendanceDelegate::AttendanceCheckRole).toString(), QStringLiteral("UnShowCheckBox"));

    // Checking a single channel is enough to turn the node above it to 1, without setting that
    // node directly.
    model->setData(idx(ch(101)), 2, KvAttendanceDelegate::AttendanceCheckRole);
    ASSERT_EQ(nvr.data(KvAttendanceDelegate::AttendanceCheckRole).toInt(), 1);
    QStyleOptionViewItem partly;
    delegate.initStyleOption(&partly, nvr);
    EXPECT_TRUE(partly.features & QStyleOptionViewItem::HasCheckIndicator);
    EXPECT_EQ(partly.checkState, Qt::PartiallyChecked);
    savePicture(&view, "attendance_device_tree");

    // A click on a partly checked node checks it fully and takes channel 104 along. The second
    // click goes from 2 to 0 and also clears channel 101, which was set on its own before.
    clickBox(nvr);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(released);
    EXPECT_EQ(nvr.data(KvAttendanceDelegate::AttendanceCheckRole).toInt(), 2);
    EXPECT_EQ(idx(ch(104)).data(KvAttendanceDelegate::AttendanceCheckRole).toInt(), 2);
    clickBox(nvr);
    EXPECT_EQ(nvr.data(KvAttendanceDelegate::AttendanceCheckRole).toInt(), 0);
    EXPECT_EQ(idx(ch(101)).data(KvAttendanceDelegate::AttendanceCheckRole).toInt(), 0);
}

} // namespace

TEST_F(TreeDelegateTest, names_read_light_on_the_dark_client_style)
{
    // Kept in a local for the whole test, so it is still alive when the view is grabbed and when
    // the picture is saved.
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    view.resize(320, 360);
    QApplication::processEvents();
    const QImage shown = view.viewport()->grab().toImage();
    // A name's own part of its row: the check box and branch arrow are light
    // on this style whatever colour the name takes.
    for (const QModelIndex &item : {idx(grp(1)), idx(grp(10)), idx(ch(101))}) {
        ASSERT_TRUE(item.isValid());
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        // initFrom fills in the rectangle of the whole viewport, so it is replaced by the row's
        // own before the style is asked for the text part.
        option.rect = view.visualRect(item);
        option.widget = &view;
        delegate.initStyleOption(&option, item);
        const QRect text = view.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &view);
        // Most pixels of the text rectangle are background, so the brightest one is measured: it
        // belongs to the letters when they are light on dark.
        EXPECT_GE(kvtest::brightestGray(shown, text), 150) << item.data().toString().toStdString();
    }
    savePicture(&view, "attendance_device_tree_client_style");
}
