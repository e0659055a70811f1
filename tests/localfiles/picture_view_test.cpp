// The thumbnail grid: cells that fit, pages, clamping on resize, selection by
// press, Control and band, the context menu, removal and the reveal call.
#include "LocalFilesFixture.h"
#include "KvTestSupport.h"

#include "KvPictureView.h"
#include "ResFun.h"
#include "kvpopupwidget.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

namespace {

using PictureView = LocalFilesFixture;

// Builds paths numbered from 0, such as /x/f0.jpg and /x/f1.jpg. No file is created, so the tests
// using them rely on names and cell positions, not on picture content.
QStringList fakeFiles(int n, const QString &prefix = QStringLiteral("/x/f"))
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(prefix + QString::number(i) + QStringLiteral(".jpg"));
    return out;
}

// Gives the middle of cell k for a grid filled row by row. The margin is 9, and cells repeat every
// 195 pixels across and 146 down. With 4 columns, cell 5 is in column 1 of row 1, so its centre is
// (9 + 195 + 93, 9 + 146 + 68) = (297, 223).
QPoint centre(int k, int columns)
{
    return QPoint(9 + 195 * (k % columns) + 93, 9 + 146 * (k / columns) + 68);
}

// Delivers the event straight to the widget and returns after it has been handled, so a test can
// check the selection on the next line without running the event loop.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods)
{
    // Qt separates the button that caused an event from the buttons still held. A release no
    // longer holds its button, and a move has no causing button but keeps the held one, which is
    // what marks it as a drag.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
    QApplication::sendEvent(w, &e);
}

TEST_F(PictureView, grid_and_page_count_follow_size_and_file_count)
{
    struct Case
    {
        QSize size;
        int files;
        int rows;
        int columns;
        int pages;
        int shownOnLast;
    };
    // At 800 by 600, (800 - 9) / 195 and (600 - 9) / 146 both round down to 4, giving 16 cells a
    // page. So 16 files fill one page, 17 need two and 33 need three. A view of 204 by 155 has
    // room for one cell of 186 by 137 with a margin of 9 on each side, so 3 files make 3 pages.
    const Case cases[] = {
        {{800, 600}, 33, 4, 4, 3, 1}, {{800, 600}, 16, 4, 4, 1, 16}, {{800, 600}, 17, 4, 4, 2, 1},
        {{204, 155}, 3, 1, 1, 3, 1},  {{800, 600}, 0, 4, 4, 0, 0},
    };
    for (const Case &c : cases) {
        KvPictureView view;
        QSignalSpy pages(&view, &KvPictureView::pageCountChanged);
        view.resize(c.size);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000)));
        view.addFiles(fakeFiles(c.files));
        EXPECT_EQ(view.rows(), c.rows);
        EXPECT_EQ(view.columns(), c.columns);
        EXPECT_EQ(view.pageCount(), c.pages) << c.files;
        EXPECT_EQ(view.curPage(), c.pages ? 0 : -1);
        if (c.pages) {
            ASSERT_FALSE(pages.isEmpty());
            EXPECT_EQ(pages.last().first().toInt(), c.pages);
        }
        // With no files this asks for page -1 and expects -1 back, so the empty case goes through
        // the same call as the others.
        view.setCurPage(c.pages - 1);
        EXPECT_EQ(view.curPage(), c.pages - 1);
    }
    KvPictureView tiny;
    EXPECT_EQ(tiny.minimumSizeHint(), QSize(204, 155));
    // One pixel less than the smallest usable width, so no column fits although the height would
    // do. minimumSizeHint only advises layouts and does not stop an explicit resize.
    tiny.resize(203, 600);
    tiny.show();
    tiny.addFiles(fakeFiles(5));
    // No usable grid: no page until a resize makes one.
    EXPECT_EQ(tiny.pageCount(), 0);
    EXPECT_EQ(tiny.curPage(), -1);
    tiny.resize(204, 155);
    QApplication::processEvents();
    EXPECT_EQ(tiny.pageCount(), 5);
    EXPECT_EQ(tiny.curPage(), 0);
}

TEST_F(PictureView, resize_clamps_the_page_and_set_page_clamps_too)
{
    KvPictureView view;
    view.resize(800, 450); // 3 x 4
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000)));
    // (450 - 9) / 146 rounds down to 3 rows, so a page holds 12 cells and 30 files need 3 pages.
    // After the resize below a page holds 20, two pages are enough, and page 2 has to fall back to
    // page 1.
    view.addFiles(fakeFiles(30));
    ASSERT_EQ(view.pageCount(), 3);
    view.setCurPage(2);
    // Both signals write into one list because their order relative to each other is checked; two
    // separate spies would only show that each was sent.
    QStringList order;
    QObject::connect(&view, &KvPictureView::curPageChanged, [&](int p) { order << QStringLiteral("cur %1").arg(p); });
    QObject::connect(&view, &KvPictureView::pageCountChanged, [&](int p) { order << QStringLiteral("count %1").arg(p); });
    view.resize(1000, 600); // 4 x 5
    QApplication::processEvents();
    EXPECT_EQ(view.rows(), 4);
    EXPECT_EQ(view.columns(), 5);
    // The page is corrected before the new count is announced, so whoever hears "count 2" already
    // finds a current page that lies within it.
    EXPECT_EQ(order, QStringList({QStringLiteral("cur 1"), QStringLiteral("count 2")}));
    EXPECT_EQ(view.curPage(), 1);
    order.clear();
    view.setCurPage(5);
    EXPECT_EQ(view.curPage(), 1); // already the last page: nothing emitted
    EXPECT_TRUE(order.isEmpty());
    view.setCurPage(0);
    // A negative page is not raised to 0: every value below zero ends as -1, meaning no page, even
    // though the view still has files.
    view.setCurPage(-3);
    EXPECT_EQ(view.curPage(), -1);
    view.clear();
    EXPECT_EQ(view.pageCount(), 0);
    EXPECT_EQ(view.curPage(), -1);
}

struct Step
{
    QEvent::Type type;
    int cell;        // -1: the gap at (3, 3); -2: the gap right of cell 0
    QPoint offset;   // added to the cell's centre
    Qt::MouseButton button;
    bool control;
};

struct SelectionCase
{
    const char *what;
    QList<int> before; // selected by plain and Control presses first
    QList<Step> steps;
    // Compared in order, since the selection remembers the sequence in which cells were added: {4,
    // 1, 2} would not match {1, 2, 4}.
    QList<int> expected;
};

TEST_F(PictureView, selection_by_press_control_band_and_right_press)
{
    const auto press = [](int cell, bool control = false, Qt::MouseButton b = Qt::LeftButton) {
        return Step{QEvent::MouseButtonPress, cell, {}, b, control};
    };
    // The release uses cell -1 and so lands in the gap at (3, 3), wherever the press was. It must
    // leave the selection as the press made it.
    const auto release = [](Qt::MouseButton b = Qt::LeftButton) {
        return Step{QEvent::MouseButtonRelease, -1, {}, b, false};
    };
    const auto move = [](int cell, QPoint offset = {}, bool control = false) {
        return Step{QEvent::MouseMove, cell, offset, Qt::LeftButton, control};
    };
    // Bands start at (199, 77), between cell 0, which ends before 195, and cell 1, which starts at
    // 204. Moving by (2, 30) stays inside that gap and touches nothing. Cell 2 starts at 399 and
    // its centre is at 492, so an offset of -80 ends the band at 412, just inside it. Both ends
    // then lie at y 77, so a flat band has to select too.
    const SelectionCase cases[] = {
        {"plain press selects one", {1, 2}, {press(5), release()}, {5}},
        {"control press appends", {1}, {press(5, true), release()}, {1, 5}},
        {"control press on a selected cell removes it", {1, 5}, {press(1, true), release()}, {5}},
        {"press on empty space keeps the selection", {1, 2}, {press(-1), release()}, {1, 2}},
        {"right press replaces a multi selection", {1, 2}, {press(3, false, Qt::RightButton)}, {3}},
        {"right press with control toggles", {1, 2}, {press(2, true, Qt::RightButton)}, {1}},
        {"band from the gap touching nothing keeps", {4}, {press(-2), move(-2, {2, 30})}, {4}},
        {"band over 1 and 2 selects exactly them", {4}, {press(-2), move(2, {-80, 0})}, {1, 2}},
        {"band shrinks to 1", {4}, {press(-2), move(2, {-80, 0}), move(1, {0, 0})}, {1}},
        {"band shrinks to nothing keeps 1", {4}, {press(-2), move(1), move(-2, {2, 30})}, {1}},
        {"control band only adds", {4}, {press(-2), move(2, {-80, 0}, true)}, {4, 1, 2}},
    };
    for (const SelectionCase &c : cases) {
        // A new view for each case keeps the selection and any unfinished band of one case out of
        // the next; several cases end without a release.
        KvPictureView view;
        view.resize(800, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000)));
        view.addFiles(fakeFiles(16));
        bool first = true;
        // The first press is plain and replaces the selection, the others hold Control and append,
        // so the cells end up selected in the order listed.
        for (int k : c.before) {
            sendMouse(&view, QEvent::MouseButtonPress, centre(k, 4), Qt::LeftButton,
                      first ? Qt::NoModifier : Qt::ControlModifier);
            sendMouse(&view, QEvent::MouseButtonRelease, centre(k, 4), Qt::LeftButton, Qt::NoModifier);
            first = false;
        }
        // Stops the test if the starting selection is wrong, because the result of the steps would
        // then mean nothing.
        ASSERT_EQ(view.selection(), c.before) << c.what;
        for (const Step &s : c.steps) {
            QPoint pos;
            if (s.cell == -1)
                pos = QPoint(3, 3);
            else if (s.cell == -2)
                pos = QPoint(9 + 186 + 4, 9 + 68); // the gap between cells 0 and 1
            else
                pos = centre(s.cell, 4);
            sendMouse(&view, s.type, pos + s.offset, s.button, s.control ? Qt::ControlModifier : Qt::NoModifier);
        }
        EXPECT_EQ(view.selection(), c.expected) << c.what;
        view.contextMenu()->hide();
    }
}

TEST_F(PictureView, right_release_opens_the_menu_only_with_a_selection)
{
    KvPictureView view;
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000)));
    view.addFiles(fakeFiles(4));
    // The point (700, 500) falls in column 3 of row 3, which is cell 15. With 4 files only row 0
    // is filled, so nothing gets selected and the release has nothing to open a menu for.
    sendMouse(&view, QEvent::MouseButtonPress, QPoint(700, 500), Qt::RightButton, Qt::NoModifier);
    sendMouse(&view, QEvent::MouseButtonRelease, QPoint(700, 500), Qt::RightButton, Qt::NoModifier);
    EXPECT_FALSE(view.contextMenu()->isVisible());
    // The right press itself selects cell 2, so the release that follows finds a selection and
    // opens the menu.
    sendMouse(&view, QEvent::MouseButtonPress, centre(2, 4), Qt::RightButton, Qt::NoModifier);
    sendMouse(&view, QEvent::MouseButtonRelease, centre(2, 4), Qt::RightButton, Qt::NoModifier);
    EXPECT_TRUE(view.contextMenu()->isVisible());
    EXPECT_EQ(view.contextMenu()->actions().size(), 4);
    // The menu must not outlive its view on screen: hiding the view takes it down as well.
    view.hide();
    EXPECT_FALSE(view.contextMenu()->isVisible());
}

TEST_F(PictureView, selected_files_removal_of_duplicates_and_reveal)
{
    KvPictureView view;
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000)));
    QStringList files = fakeFiles(20);
    // The list now has 21 entries, with the same path at 17 and 18, and every later file moves up
    // by one. Page 1 therefore starts at entry 16 and holds five files.
    files.insert(18, files.at(17)); // listed twice
    view.addFiles(files);
    view.setCurPage(1); // files 16..20
    QSignalSpy clicked(&view, &KvPictureView::mouseClicked);
    // Cells are counted within the page, so cell 3 on page 1 is entry 16 + 3 = 19 and cell 0 is
    // entry 16. The selected files come back in the order of the presses, not in list order.
    sendMouse(&view, QEvent::MouseButtonPress, centre(3, 4), Qt::LeftButton, Qt::NoModifier);
    sendMouse(&view, QEvent::MouseButtonPress, centre(0, 4), Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(clicked.count(), 2);
    EXPECT_EQ(clicked.first().first().toString(), files.at(19));
    EXPECT_EQ(view.getSelectedFiles(), QStringList({files.at(19), files.at(16)}));

    QStringList revealed;
    view.setRevealer([&](const QString &p) { revealed << p; });
    // One entry goes for each path passed in, so the path listed twice stays once and 21 entries
    // become 20. A path that is not in the list is ignored.
    view.removePictures({files.at(17), QStringLiteral("/not/listed.jpg")});
    EXPECT_EQ(view.files().size(), 20);
    EXPECT_EQ(view.files().count(files.at(17)), 1);
    // The selection consists of cell numbers, which could mean other files once entries have moved
    // up, so a removal empties it.
    EXPECT_TRUE(view.selection().isEmpty());
    // With nothing selected the revealer must not be called at all, not even with an empty path.
    view.showInFolder(false);
    EXPECT_TRUE(revealed.isEmpty());

    KvPictureView odd;
    odd.resize(800, 600);
    odd.show();
    odd.addFiles({QStringLiteral("C:\\My Pictures\\a b.jpg")});
    odd.setRevealer([&](const QString &p) { revealed << p; });
    sendMouse(&odd, QEvent::MouseButtonPress, centre(0, 4), Qt::LeftButton, Qt::NoModifier);
    odd.showInFolder(false);
    // The revealer gets forward slashes, and the blanks in the path stay as they are instead of
    // being escaped.
    EXPECT_EQ(revealed, QStringList({QStringLiteral("C:/My Pictures/a b.jpg")}));

    QSignalSpy doubled(&view, &KvPictureView::mouseDoubleClicked);
    // The view is still on page 1, so cell 1 is entry 17. The second double click hits an empty
    // cell and must send no signal, hence the count of 1.
    sendMouse(&view, QEvent::MouseButtonDblClick, centre(1, 4), Qt::LeftButton, Qt::NoModifier);
    sendMouse(&view, QEvent::MouseButtonDblClick, QPoint(700, 500), Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(doubled.count(), 1);
    EXPECT_EQ(doubled.first().first().toString(), view.files().at(17));
}

TEST_F(PictureView, real_pictures_and_recording_covers_are_drawn)
{
    const QString dir = m_install.root() + QStringLiteral("/pics/");
    QDir().mkpath(dir);
    QStringList files;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    for (int i = 0; i < 5; ++i) {
        QImage img(320, 240, QImage::Format_RGB32);
        img.fill(colours[i]);
        // The index becomes the last digit of the seconds, so picture 2 carries 20240305100002 in
        // its name. The tooltip check below reads that back as 10:00:02.
        const QString path = dir + QStringLiteral("1_0_D_C_2024030510000%1_0.png").arg(i);
        ASSERT_TRUE(img.save(path));
        files << path;
    }
    KvPictureView view;
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000)));
    view.setViewType(0, 1);
    view.addFiles(files);
    // Selects cell 1 for the outline check and leaves cells 0 and 4, whose centre colours are
    // compared, without a selection.
    sendMouse(&view, QEvent::MouseButtonPress, centre(1, 4), Qt::LeftButton, Qt::NoModifier);
    const QImage shot = view.grab().toImage();
    shot.save(kvtest::pictureDir() + QStringLiteral("/localfiles_picture_view.png"));
    // Each picture has a single colour and is stored as PNG, so neither scaling nor compression
    // changes the value at the centre and an exact comparison works.
    EXPECT_EQ(QColor(shot.pixel(centre(0, 4))), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(centre(4, 4))), QColor(Qt::cyan));
    // The selection outline sits 2 pixels outside the cell.
    EXPECT_EQ(QColor(shot.pixel(9 + 195 - 2, 9 + 68)), QColor(255, 85, 0));

    // The tooltip of a cell is the file's information text.
    QHelpEvent tip(QEvent::ToolTip, centre(2, 4), view.mapToGlobal(centre(2, 4)));
    QApplication::sendEvent(&view, &tip);
    EXPECT_EQ(QToolTip::text(), FileSearch::getFileInfo(files.at(2)));
    EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("Type:MainView Capture\nTime:2024-03-05 10:00:02")))
        << QToolTip::text().toStdString();

    // Video mode: the recording's own thumbnail, else the default cover.
    const QString rec = dir + QStringLiteral("2_1_D_C_20240305100000_1.mp4");
    writeFile(rec);
    KvPictureView videos;
    videos.setViewType(1, 0);
    EXPECT_EQ(videos.createSnapImage(rec), ResFun::GetPngResUrlByName(QStringLiteral("file/video_comm_cover"), true));
    // Once a PNG with the recording's base name lies beside it, that picture wins. The same view
    // is asked twice about the same path, so the first answer must not be remembered.
    QFile::copy(files.at(0), dir + QStringLiteral("2_1_D_C_20240305100000_1.png"));
    EXPECT_EQ(videos.createSnapImage(rec), dir + QStringLiteral("2_1_D_C_20240305100000_1.png"));
}

} // namespace
