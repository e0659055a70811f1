// Custom layouts: the drawing surface, the editor and its registry,
// screen.xml, and the layout menu of the live view page.
#include "ControlsFixture.h"
#include "KvTestSupport.h"
#include "KvAppSettings.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvDialogsSupport.h"
#include "KvVideoScreenLayout.h"
#include "KvVideoScreenLayoutMenu.h"
#include "KvShownMessage.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "KvXPComboBox.h"
#include "GlobalArg.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "customlayout/kvcustomcutwidget.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextStream>
#include <QToolButton>
#include <functional>
#include <QLineEdit>

namespace {

// The editor's registry and the layout table are static, so what one test stores would be met by
// the next. Both are emptied before and after a test, which also covers a test that stops at a
// failed ASSERT.
class CustomLayout : public EnglishWidgetsFixture {
protected:
    void SetUp() override
    {
        EnglishWidgetsFixture::SetUp();
        kvcustomcutwidget::clearRegistry();
        resetCustomSlots();
    }
    void TearDown() override
    {
        // The runners that tests install hold references to locals of the test body, such as a
        // name counter. Those locals are gone by the time TearDown runs, so the runner has to go
        // too.
        kvwidgets::setDialogRunner(nullptr);
        kvcustomcutwidget::clearRegistry();
        resetCustomSlots();
        EnglishWidgetsFixture::TearDown();
    }
    // The process-wide layout table keeps what a test gave its custom slots:
    // each test starts from plain slots.
    static void resetCustomSlots()
    {
        KvVideoScreenLayoutManager *m = KvVideoScreenLayoutManager::instance();
        // 21 to 25 are the ids of the five custom slots. No cells with 0 rows and 0 columns is the
        // state slotHasCustomGrid reports as false.
        for (int id = 21; id <= 25; ++id)
            m->getLayout(id)->SetScreens({}, 0, 0);
    }
    // Rows and cell count must both be above zero: a slot with a size but no windows does not
    // count as a custom grid, and neither does a reset one.
    static bool slotHasCustomGrid(int id)
    {
        KvVideoScreenLayout *l = KvVideoScreenLayoutManager::instance()->getLayout(id);
        quint8 rows = 0;
        quint8 columns = 0;
        l->dimension(rows, columns);
        return rows > 0 && l->count() > 0;
    }
    // Sends a press and a release with no move between them. The surface takes its selection from
    // these two points alone, and since the events go straight to the widget it need not be shown.
    static void drag(kvCustomScreen &s, QPoint from, QPoint to)
    {
        QTest::mousePress(&s, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseRelease(&s, Qt::LeftButton, Qt::NoModifier, to);
    }
    // The index is the side of the grid minus 3, as in the editor's size box: 0 gives 3 x 3 and 5
    // gives 8 x 8. The caller has to take the returned surface, either in a unique_ptr or by
    // passing it on to storeLayout.
    static kvCustomScreen *surface(int index)
    {
        auto *s = new kvCustomScreen(nullptr);
        s->initLayout();
        s->setLayout(index);
        return s;
    }
    // The ASSERT leaves this helper, not the test that called it. Truncating matters where a test
    // writes several files in a row, as a shorter text would otherwise keep the tail of the longer
    // one. The file is closed on return, so an import right after it reads the full text.
    static void writeFile(const QString &text)
    {
        QFile f(kvcustomcutwidget::screenFilePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // A file that cannot be opened gives a marker text, so that a test can tell it from a file
    // that is there and empty.
    static QString readFile()
    {
        QFile f(kvcustomcutwidget::screenFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }
    // A 3 x 3 layout element with its nine cells; `extra` goes into the element.
    static QString layout3x3(const QString &attributes, const QString &extra = QString())
    {
        // The nine cells are plain 1 x 1 windows, a table that fits row 3 and colum 3. Their
        // rectangles are dummies of one pixel, and the sizes and the id come from `attributes`.
        QString cells;
        for (int i = 0; i < 9; ++i)
            cells += QStringLiteral("<elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"1\" right_line=\"0\" "
                                    "buttom_line=\"0\" Rect_x=\"0\" Rect_y=\"0\" Rect_w=\"1\" Rect_h=\"1\"/>");
        return QStringLiteral("<screenName %1>%2%3</screenName>").arg(attributes, cells, extra);
    }
};

// Right and bottom are the last pixels inside the cell, as QRect counts its corner points: left 2
// and right 223 make a width of 222.
struct CellRect {
    int index, left, top, right, bottom;
};

TEST_F(CustomLayout, new_surface_is_3x3_with_id_21_and_no_cells)
{
    kvCustomScreen s(nullptr);
    int rows = 0;
    int columns = 0;
    s.getdimension(rows, columns);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 3);
    EXPECT_TRUE(s.m_name.isEmpty());
    EXPECT_EQ(s.m_screenID, 21);
    // The grid already reports 3 x 3 here while its cell table is still empty; the cells come with
    // initLayout and setLayout.
    EXPECT_TRUE(s.m_screens.empty());
    EXPECT_EQ(s.size(), QSize(670, 450));
    // Outside the grid a default record comes back.
    const kvCustomScreen::ScreenInfo outside = s.cellValue(5, 5);
    EXPECT_EQ(outside.value, 1);
    EXPECT_EQ(outside.rowSpan, 1);
    EXPECT_TRUE(outside.rect.isNull());
}

// The selection frame is red, in the dark scheme its own darker red.
TEST_F(CustomLayout, selection_frame_colour_follows_the_dark_scheme)
{
    for (const char *edition : {"NORMAL", "DARKSCHEME"}) {
        SCOPED_TRACE(edition);
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(edition), QStringLiteral("1.0.0"), false, false);
        std::unique_ptr<kvCustomScreen> s(surface(0));
        s->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s.get(), kvtest::deadlineMs(5000)));
        // On a 3 x 3 grid this runs from cell 0 to cell 4, so the selection is the top-left block
        // of four cells.
        drag(*s, QPoint(20, 20), QPoint(300, 200));
        const QImage img = s->grab().toImage();
        const QRect frame = s->selectionRect();
        ASSERT_FALSE(frame.isNull());
        const QColor want = QByteArray(edition) == "DARKSCHEME" ? QColor(190, 42, 66) : QColor(255, 0, 0);
        // One pixel is sampled, on the left edge of the frame at half its height. With the block
        // from (2, 2) to (445, 298) that is the pixel (2, 150).
        EXPECT_EQ(QColor(img.pixel(frame.left(), frame.center().y())), want);
    }
    // The settings are one instance for the whole process, so the edition set last in the loop is
    // undone here and not left to the tests that follow.
    KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

TEST_F(CustomLayout, cell_rectangles_on_a_670_by_450_picture)
{
    // `index` is the surface index, so the grid has index + 3 rows and columns. The cell numbers
    // run row by row from the top left.
    struct Case {
        int index;
        std::vector<CellRect> cells;
    };
    // Cells of one grid have equal sizes, so rounding shows up between them. In the 3 x 3 grid,
    // cells 0 and 3 share the pixel row 150, while the columns meet at 223 and 224 without a gap.
    // In the 8 x 8 grid, x 334 belongs to no cell, which a later test uses for presses that miss.
    const std::vector<Case> cases = {
        {0, {{0, 2, 2, 223, 150}, {1, 224, 2, 445, 150}, {2, 446, 2, 667, 150}, {3, 2, 150, 223, 298},
             {6, 2, 299, 223, 447}, {8, 446, 299, 667, 447}}},
        // 8 x 8: cell 3 of a row ends at x 333, cell 4 starts at 335.
        {5, {{3, 251, 2, 333, 57}, {4, 335, 2, 417, 57}}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<kvCustomScreen> s(surface(c.index));
        // The table holds a record per cell, covered or not: index 5 gives 8 x 8 = 64.
        ASSERT_EQ(s->m_screens.size(), size_t((c.index + 3) * (c.index + 3)));
        for (const CellRect &r : c.cells) {
            const QRect got = s->m_screens[size_t(r.index)].rect;
            EXPECT_EQ(got, QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom))) << "size " << c.index + 3
                                                                                   << " cell " << r.index;
        }
    }
}

TEST_F(CustomLayout, merging_the_top_left_block_sets_spans_flags_and_the_window)
{
    std::unique_ptr<kvCustomScreen> s(surface(0));
    // The press is in cell 0 and the release in cell 4, the opposite corners of a 2 x 2 block.
    drag(*s, QPoint(50, 50), QPoint(300, 220));
    s->mergeLayout();
    struct Flags {
        int index, value, rowSpan, columnSpan, right, bottom;
    };
    // The top-left cell carries the window: value 1 and the spans. The covered cells 1, 3 and 4
    // have value 0 and spans of 1. The line flags mark borders inside the window: right of cells 0
    // and 3, below cells 0 and 1. Cell 4 has none, as its right and bottom borders are the
    // window's own, and cells 2 and 5 lie outside.
    const Flags expected[] = {{0, 1, 2, 2, 1, 1}, {1, 0, 1, 1, 0, 1}, {2, 1, 1, 1, 0, 0},
                              {3, 0, 1, 1, 1, 0}, {4, 0, 1, 1, 0, 0}, {5, 1, 1, 1, 0, 0}};
    for (const Flags &f : expected) {
        const kvCustomScreen::ScreenInfo &c = s->m_screens[size_t(f.index)];
        EXPECT_EQ(c.value, f.value) << f.index;
        EXPECT_EQ(c.rowSpan, f.rowSpan) << f.index;
        EXPECT_EQ(c.columnSpan, f.columnSpan) << f.index;
        EXPECT_EQ(c.right_line, f.right) << f.index;
        EXPECT_EQ(c.buttom_line, f.bottom) << f.index;
    }
    ASSERT_EQ(s->m_selScreens.size(), 1);
    // The record lists the window's cells row by row, and its corners are cell numbers, not
    // pixels: the bottom right is row 1, column 1, so 1 * 3 + 1 = 4.
    EXPECT_EQ(s->m_selScreens[0].cells, (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(s->m_selScreens[0].leftTop, 0);
    EXPECT_EQ(s->m_selScreens[0].rightBottom, 4);
    // A merge uses up the selection, so a second merge without a new drag would have nothing to
    // work on.
    EXPECT_TRUE(s->selectionEmpty());
    EXPECT_TRUE(KvVideoScreenLayout::isValidCustomTable(s->m_screens, 3, 3));
    savePicture(*s, "customlayout_surface_merged", true);
    // The dashed line right of cell 0 has gaps, the solid one right of cell 2's neighbour none.
    const QImage pic = s->m_pixmap.toImage();
    // Black is the background, so black pixels in column 223, the right edge of cell 0, are the
    // gaps of the dashed line. The range 3 to 147 stays clear of the corners of the top row, which
    // spans 2 to 150.
    int dark = 0;
    for (int y = 3; y < 148; ++y)
        if (pic.pixelColor(223, y) == QColor(0, 0, 0))
            ++dark;
    EXPECT_GT(dark, 0);
    // x 446 is the left edge of cell 2, the border between the merged window and its neighbour. A
    // single black pixel there would mean a gap.
    for (int y = 3; y < 148; ++y)
        ASSERT_NE(pic.pixelColor(446, y), QColor(0, 0, 0)) << y;
}

TEST_F(CustomLayout, one_cell_overlap_and_unmerge)
{
    std::unique_ptr<kvCustomScreen> s(surface(0));
    // One cell: stays a plain window, with a one-cell record.
    drag(*s, QPoint(500, 400), QPoint(520, 410));
    // Both points lie in cell 8, the bottom right one. Merging it leaves the table as it was but
    // still adds a record to m_selScreens.
    s->mergeLayout();
    ASSERT_EQ(s->m_selScreens.size(), 1);
    EXPECT_EQ(s->m_selScreens[0].cells, std::vector<int>{8});
    EXPECT_EQ(s->m_screens[8].value, 1);
    EXPECT_EQ(s->m_screens[8].rowSpan, 1);

    // Top-left 2 x 2, then a merge of cells 4 and 5 dissolves the whole
    // block first: cells 0, 1 and 3 become plain again.
    drag(*s, QPoint(50, 50), QPoint(300, 220));
    s->mergeLayout();
    // This goes from cell 4 to cell 5. Cell 4 is a covered cell of the first window, so the two
    // overlap in one cell, which is enough to dissolve the first window.
    drag(*s, QPoint(300, 220), QPoint(600, 220));
    s->mergeLayout();
    EXPECT_EQ(s->m_screens[0].rowSpan, 1);
    EXPECT_EQ(s->m_screens[1].value, 1);
    EXPECT_EQ(s->m_screens[3].value, 1);
    // Cell 4 changes from covered to top-left cell of the new 1 x 2 window, and cell 5 becomes the
    // covered one.
    EXPECT_EQ(s->m_screens[4].columnSpan, 2);
    EXPECT_EQ(s->m_screens[5].value, 0);
    // What is left is the one-cell record of cell 8 and the new window of cells 4 and 5; the
    // record of the 2 x 2 block went with it.
    EXPECT_EQ(s->m_selScreens.size(), 2);
    EXPECT_TRUE(KvVideoScreenLayout::isValidCustomTable(s->m_screens, 3, 3));

    // A selection touching no window changes nothing but is emptied.
    drag(*s, QPoint(50, 400), QPoint(60, 410));
    // The drag was inside cell 6, which is plain and belongs to no record.
    s->unmergeLayout();
    EXPECT_EQ(s->m_selScreens.size(), 2);
    EXPECT_TRUE(s->selectionEmpty());
    // Touching one cell of a window dissolves all of it.
    drag(*s, QPoint(600, 220), QPoint(610, 230));
    // The drag touched cell 5, the covered half of the window that starts at cell 4. Both cells
    // become plain again, and the record of cell 8 is the one that stays.
    s->unmergeLayout();
    EXPECT_EQ(s->m_selScreens.size(), 1);
    EXPECT_EQ(s->m_screens[4].columnSpan, 1);
    EXPECT_EQ(s->m_screens[5].value, 1);
}

TEST_F(CustomLayout, a_press_or_release_in_no_cell_merges_nothing)
{
    // x 334 lies between two columns of an 8 x 8 grid; (1, 1) is the frame;
    // (700, 500) is outside the widget.
    const std::vector<std::pair<QPoint, QPoint>> drags = {
        {QPoint(334, 20), QPoint(500, 200)}, {QPoint(100, 20), QPoint(334, 200)},
        {QPoint(1, 1), QPoint(200, 200)},    {QPoint(100, 100), QPoint(700, 500)}};
    // The first and third drags miss at the press, the second and fourth at the release. A miss at
    // either end has to leave no selection at all, not one cut down to the end that did hit.
    for (const auto &d : drags) {
        std::unique_ptr<kvCustomScreen> s(surface(5));
        const auto before = s->m_screens;
        drag(*s, d.first, d.second);
        EXPECT_TRUE(s->selectionEmpty());
        // With an empty selection a merge must do nothing: not even a one-cell record may appear.
        s->mergeLayout();
        EXPECT_TRUE(s->m_selScreens.isEmpty()) << d.first.x() << "," << d.first.y();
        for (size_t i = 0; i < before.size(); ++i)
            ASSERT_EQ(s->m_screens[i].value, before[i].value);
    }
}

TEST_F(CustomLayout, loading_keeps_flags_and_recomputes_rectangles)
{
    std::unique_ptr<kvCustomScreen> source(surface(1));
    drag(*source, QPoint(20, 20), QPoint(300, 200));
    // The source is a 4 x 4 grid, and the drag merged its top-left 2 x 2 block.
    source->mergeLayout();
    kvCustomScreen small(nullptr);
    // Half the width and height of the usual 670 x 450 surface. The size is set before the layout
    // is loaded, as the rectangles are worked out from it.
    small.setFixedSize(335, 225);
    small.initLayout();
    QList<kvCustomScreen::selScreenInfo> merged = source->m_selScreens;
    // A second window whose bottom right corner, 99, lies past the last cell of a 16-cell table,
    // as a damaged file could hold.
    kvCustomScreen::selScreenInfo outside;
    outside.leftTop = 3;
    outside.rightBottom = 99;
    merged.append(outside);
    small.loadLayout(source->m_screens, QStringLiteral("A"), 4, 4, merged);
    ASSERT_EQ(small.m_screens.size(), 16u);
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(small.m_screens[i].value, source->m_screens[i].value);
        EXPECT_EQ(small.m_screens[i].rowSpan, source->m_screens[i].rowSpan);
    }
    // Spans and values do not depend on the picture size, but rectangles do. Taking them over from
    // the larger source would put the cells beyond the edge of the small surface.
    EXPECT_NE(small.m_screens[5].rect, source->m_screens[5].rect);
    ASSERT_EQ(small.m_selScreens.size(), 1); // the window outside the table is dropped
    // The good window comes through with its cell list unchanged, so dropping the bad record does
    // not disturb the one before it.
    EXPECT_EQ(small.m_selScreens[0].cells, source->m_selScreens[0].cells);
}

// ---- editor ---------------------------------------------------------------------------------

// Plays the name dialog: types the name and presses OK (or Cancel for an empty name).
void answerNames(std::function<QString()> nextName)
{
    // The runner takes the place of showing a dialog and is handed whichever one the code under
    // test opens, so it tells them apart by their content widget. The name source is copied into
    // it, but locals which that source captures by reference must outlive the last dialog.
    kvwidgets::setDialogRunner([nextName](Dialog_Base *d) {
        if (auto *ask = qobject_cast<KvAddCustomLayout *>(d->contentWidget())) {
            ask->nameEdit()->setText(nextName());
            ask->okButton()->click();
            // OK with a bad name leaves a tip text and the dialog open. With nobody there to
            // correct the name, that is answered as a cancel, so a duplicate name ends the same
            // way as an empty one.
            return ask->lastTip().isEmpty() ? int(ResultAccepted) : int(ResultCancelled);
        }
        return int(ResultConfirmed); // the delete question
    });
}

TEST_F(CustomLayout, editor_without_layouts_offers_only_add_and_size)
{
    // With no layouts in the registry no row is selected, so the buttons that work on a layout are
    // off.
    kvcustomcutwidget editor(QString(), nullptr);
    EXPECT_EQ(editor.listWidget()->count(), 0);
    EXPECT_TRUE(editor.addButton()->isEnabled());
    EXPECT_TRUE(editor.sizeBox()->isEnabled());
    for (QWidget *w : QList<QWidget *>{editor.mergeButton(), editor.unmergeButton(), editor.saveButton(),
                                       editor.deleteButton(), editor.surface()})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The surface is disabled but not blank: it already shows the 3 x 3 grid of size index 0.
    EXPECT_EQ(editor.surface()->m_screens.size(), 9u);
}

TEST_F(CustomLayout, editor_adds_five_reuses_a_deleted_id_and_keeps_saved_merges)
{
    int n = 0;
    // The counter gives a new name for each dialog, L1, L2 and so on, since a name already taken
    // would be refused and the add would fail.
    answerNames([&n] { return QStringLiteral("L%1").arg(++n); });
    {
        kvcustomcutwidget editor(QString(), nullptr);
        // Five is the limit, one layout for each id from 21 to 25, after which the add button goes
        // off.
        for (int i = 0; i < 5; ++i)
            editor.AddLayout();
        EXPECT_EQ(kvcustomcutwidget::m_CustomWidgets.keys(), (QList<int>{21, 22, 23, 24, 25}));
        EXPECT_FALSE(editor.addButton()->isEnabled());
        // Row 1 holds id 22 here, as the rows were added in id order.
        editor.listWidget()->setCurrentRow(1);
        editor.DelLayout();
        EXPECT_FALSE(kvcustomcutwidget::m_CustomWidgets.contains(22));
        EXPECT_TRUE(editor.addButton()->isEnabled());
        // The new layout takes the freed id 22, but its row goes to the end of the list. From here
        // on the row number and the id no longer run in step: the rows are 21, 23, 24, 25, 22.
        editor.AddLayout();
        EXPECT_TRUE(kvcustomcutwidget::m_CustomWidgets.contains(22));
        EXPECT_EQ(editor.listWidget()->item(4)->text(), QStringLiteral("L6")); // listed last
        EXPECT_EQ(kvcustomcutwidget::m_CustomWidgets.value(22)->m_name, QStringLiteral("L6"));

        // A 5 x 5 grid with a merge, saved, survives a change of rows.
        editor.listWidget()->setCurrentRow(0);
        // Size index 2 is a 5 x 5 grid.
        editor.sizeBox()->setCurrentIndex(2);
        drag(*editor.surface(), QPoint(20, 20), QPoint(200, 150));
        editor.MergeScreen();
        editor.saveButton()->click();
        editor.listWidget()->setCurrentRow(1);
        // Switching to 6 x 6 changes the surface but not the stored layout, which is still 3 x 3.
        // Row 1 is id 23 by now.
        editor.sizeBox()->setCurrentIndex(3); // not saved: dropped on the next row change
        editor.listWidget()->setCurrentRow(2);
        editor.listWidget()->setCurrentRow(1);
        EXPECT_EQ(editor.surface()->m_rows, 3);
        editor.listWidget()->setCurrentRow(0);
        EXPECT_EQ(editor.surface()->m_rows, 5);
        EXPECT_EQ(editor.surface()->m_selScreens.size(), 1);
        // The size box has to follow the chosen row; left on the old index it would show a size
        // that the surface does not have.
        EXPECT_EQ(editor.sizeBox()->currentIndex(), 2);
        savePicture(editor, "customlayout_editor", true);
    }
    // Reopened, rows are in id order.
    kvcustomcutwidget again(QString(), nullptr);
    EXPECT_EQ(again.listWidget()->item(1)->text(), QStringLiteral("L6"));
    EXPECT_FALSE(again.addButton()->isEnabled());
}

// The editor's Save on a disk that cannot take screen.xml whole (no room
// left: the file fails at its close, or 4 KiB less than the new file), and
// the editor opened from the layout menu and closed: the disk is told full
// and the layouts saved there before stay, whole.
struct LayoutDiskRow {
    const char *name;
    int layouts;      // layouts in the file saved before the disk filled
    // 0 means that not a byte can be written. With -1 the test writes the new file once to learn
    // its size.
    qint64 leftBytes; // -1: 4 KiB less than the new file takes
};

class CustomLayoutDisk : public CustomLayout, public ::testing::WithParamInterface<LayoutDiskRow> {};

TEST_P(CustomLayoutDisk, a_save_the_disk_cannot_take_whole_keeps_the_layouts_saved_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    const QString disk = QDir::tempPath() + QStringLiteral("/layout_disk");
    QString error;
    // The disk holds 4 MiB, enough for the layout files and quick to fill up later.
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    *GlobalArg::settingConfigPath() = disk + QStringLiteral("/lumivest.ini");
    KvAppSettingItemBase::closeSettings();
    // screen.xml lies in the folder of the settings file, so moving the settings path moved it to
    // the small disk. Were it elsewhere, filling this disk would prove nothing.
    ASSERT_EQ(kvcustomcutwidget::screenFilePath(), disk + QStringLiteral("/screen.xml"));
    int n = 0;
    answerNames([&n] { return QStringLiteral("L%1").arg(++n); });
    kvcustomcutwidget editor(QString(), nullptr);
    for (int i = 0; i < GetParam().layouts; ++i)
        editor.AddLayout();
    editor.saveButton()->click();
    const QString before = readFile();
    QDomDocument saved;
    ASSERT_TRUE(saved.setContent(before));
    // One press on Save writes the whole registry, not just the current layout, so the file has as
    // many elements as layouts were added.
    ASSERT_EQ(saved.documentElement().elementsByTagName(QStringLiteral("screenName")).size(), GetParam().layouts);
    (void)kvtest::takeShownMessage(*Msg());

    // One more layout, a 6 x 6 grid with a merged window.
    editor.AddLayout();
    editor.sizeBox()->setCurrentIndex(3);
    drag(*editor.surface(), QPoint(20, 20), QPoint(300, 200));
    editor.MergeScreen();
    qint64 left = GetParam().leftBytes;
    if (left < 0) {
        // The trial write: the layout on the surface goes into the registry first, as the export
        // writes what is stored there. The file's size less 4096 is the room to leave, and then
        // the old text is put back, so that the real save starts from the file of before.
        editor.SaveCurLayout();
        kvcustomcutwidget::ExportInfo(true);
        left = QFileInfo(kvcustomcutwidget::screenFilePath()).size() - 4096;
        writeFile(before);
        // A new file of 4 KiB or less would leave nothing to measure against. The row with -1
        // starts from four layouts, so its new file holds five.
        ASSERT_GT(left, 0);
    }
    ASSERT_TRUE(kvtest::fillDisk(disk, left));
    editor.saveButton()->click();
    // The message shown for the first save was taken away earlier, so this one can only come from
    // the save on the full disk.
    EXPECT_EQ(kvtest::takeShownMessage(*Msg()), kvwritefolder::diskFullText(disk));
    // The old file must be unchanged to the last character. A save that truncated it before
    // finding the disk full would leave it empty or cut off.
    EXPECT_EQ(readFile(), before);
    QStringList files = QDir(disk).entryList(QDir::Files);
    files.removeAll(QStringLiteral("lumivest.ini"));
    // No half-written temporary file may stay behind either. The settings file is left out of the
    // comparison, as it lives in the same folder.
    EXPECT_EQ(files, QStringList{QStringLiteral("screen.xml")});

    // The editor opened from the layout menu and closed writes the file
    // without a word when it is saved, and tells one it could not write.
    if (!Model_ServiceLocator::mainWnd())
        Model_ServiceLocator::setMainWnd(new QWidget);
    // The editor is closed at once without a press on Save; the write tried next is the one the
    // menu makes after the dialog ends.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultCancelled); });
    KvVideoScreenLayoutMenu menu(nullptr);
    menu.CustomEdit();
    EXPECT_EQ(kvtest::takeShownMessage(*Msg()), kvwritefolder::diskFullText(disk));
    EXPECT_EQ(readFile(), before);

    // Read back, the layouts are the ones saved before.
    kvcustomcutwidget::clearRegistry();
    kvcustomcutwidget::ImportInfo();
    EXPECT_EQ(kvcustomcutwidget::m_CustomWidgets.size(), GetParam().layouts);
}

// GoogleTest allows just letters, digits and underscores in these names, which is why the rows are
// named with underscores.
INSTANTIATE_TEST_SUITE_P(Disks, CustomLayoutDisk,
                         ::testing::Values(LayoutDiskRow{"no_room_left", 1, 0},
                                           LayoutDiskRow{"four_kib_short", 4, -1}),
                         [](const ::testing::TestParamInfo<LayoutDiskRow> &info) { return std::string(info.param.name); });

// The operator's drag in the editor: the red drag rectangle shows while the
// button is held, a release exactly on a cell's right border joins that cell
// and marks its right line, the merge button makes the window, and the
// unmerge button without a selection changes nothing.
TEST_F(CustomLayout, dragging_in_the_editor_merges_up_to_a_release_on_a_border)
{
    // The same name each time will do here, as one layout is added; a second would be refused as a
    // duplicate.
    answerNames([] { return QStringLiteral("Drag"); });
    kvcustomcutwidget editor(QString(), nullptr);
    editor.AddLayout();
    editor.resize(896, 582);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor, kvtest::deadlineMs(5000)));
    kvCustomScreen *s = editor.surface();
    ASSERT_TRUE(s->isEnabled());
    ASSERT_EQ(s->m_screens.size(), 9u);

    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    // The event is built by hand so that it reports the left button as held, which is what makes
    // it a drag. A move has no button of its own, hence NoButton next to it.
    QMouseEvent move(QEvent::MouseMove, QPointF(445, 100), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(s, &move);
    const QImage dragging = s->grab().toImage();
    // Cell 1 runs from x 224 to 445 and y 2 to 150, and the drag covers y 50 to 100, so (300, 80)
    // lies in both. The limits below accept a range of reds, not one exact shade.
    const QColor brush = dragging.pixelColor(300, 80); // inside cell 1, under the drag rectangle
    EXPECT_GT(brush.red(), 80);
    EXPECT_LT(brush.green(), 40);
    EXPECT_EQ(dragging.pixelColor(300, 120 + 100), QColor(0, 0, 0)); // below the drag: plain background
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, QPoint(445, 100));
    // The selection snaps outwards to whole cells: the drag ended at y 100, but the frame reaches
    // y 150, the bottom of cells 0 and 1.
    EXPECT_EQ(s->selectionRect(), QRect(QPoint(2, 2), QPoint(445, 150)));

    editor.mergeButton()->click();
    ASSERT_EQ(s->m_selScreens.size(), 1);
    EXPECT_EQ(s->m_selScreens[0].cells, (std::vector<int>{0, 1}));
    EXPECT_EQ(s->m_screens[0].columnSpan, 2);
    EXPECT_EQ(s->m_screens[1].value, 0);
    // A release inside the cell leaves this flag at 0 on the window's last column, as the merge of
    // the top-left block shows. Ending on the border pixel itself sets it.
    EXPECT_EQ(s->m_screens[1].right_line, 1); // released on x 445, cell 1's right x
    EXPECT_EQ(s->m_screens[1].buttom_line, 0);
    EXPECT_TRUE(s->selectionEmpty());

    // A copy, not a reference, since the unmerge works on the table itself.
    const auto before = s->m_screens;
    const QPoint startBefore = s->m_startPoint;
    editor.unmergeButton()->click(); // nothing selected
    EXPECT_EQ(s->m_selScreens.size(), 1);
    EXPECT_EQ(s->m_startPoint, startBefore);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(s->m_screens[i].value, before[i].value) << i;
    savePicture(editor, "customlayout_editor_drag", true);

    editor.saveButton()->click();
    // The first layout added has id 21. value() gives a null pointer for a missing key, so the
    // check comes before the use. The editor's surface is a separate object: the merge reaches the
    // stored layout through Save.
    kvCustomScreen *stored = kvcustomcutwidget::m_CustomWidgets.value(21);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->m_selScreens.size(), 1);
    EXPECT_EQ(stored->m_screens[0].columnSpan, 2);
}

// The name dialog stays above the live view's native video views while it
// lives.
TEST_F(CustomLayout, the_name_dialog_is_a_top_window_while_it_lives)
{
    QList<QPair<QWidget *, bool>> calls;
    // The registrar keeps a reference to `calls`, so it has to be taken out before this test
    // returns.
    kvdialogs::setTopWidgetRegistrar([&calls](QWidget *w, bool add) { calls.append({w, add}); });
    QWidget *seen = nullptr;
    {
        // The inner scope ends the dialog's life at a known point: the constructor makes the first
        // call and the destructor the second.
        KvAddCustomLayout ask(nullptr);
        seen = &ask;
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0], qMakePair(seen, true));
    }
    // Taken out after the dialog is gone, not before, or the call that removes it from the top
    // windows would be missed.
    kvdialogs::setTopWidgetRegistrar({});
    ASSERT_EQ(calls.size(), 2);
    // The widget no longer exists here; its address is compared and never followed.
    EXPECT_EQ(calls[1], qMakePair(seen, false));
}

TEST_F(CustomLayout, name_rules)
{
    KvAddCustomLayout ask(nullptr);
    ask.nameEdit()->setText(QStringLiteral("abcd"));
    EXPECT_EQ(ask.getName(), QStringLiteral("abcd"));
    ask.nameEdit()->setText(QStringLiteral("abcdefghij")); // pasted: first four
    EXPECT_EQ(ask.getName(), QStringLiteral("abcd"));
    ask.nameEdit()->setText(QStringLiteral("abcd"));
    ask.nameEdit()->setCursorPosition(1);
    // The text becomes "axbcd", one over the limit of four. What is cut is the end of the text,
    // not the letter just typed, so "axbc" stays.
    QTest::keyClick(ask.nameEdit(), Qt::Key_X); // typed in the middle: the last goes
    EXPECT_EQ(ask.getName(), QStringLiteral("axbc"));

    QSignalSpy done(&ask, &Widget_DialogBase::doneRequest);
    ask.nameEdit()->clear();
    ask.okButton()->click();
    EXPECT_EQ(ask.lastTip(), LoadStringFromID(1182));
    // A refused name shows its tip and sends no doneRequest, so the dialog stays open for another
    // try.
    EXPECT_EQ(done.count(), 0);
    auto *stored = new kvCustomScreen(nullptr);
    stored->m_name = QStringLiteral("Hall");
    // The names already in use are looked up in the registry, so storing a surface there is enough
    // to make "Hall" taken.
    kvcustomcutwidget::storeLayout(21, stored);
    ask.nameEdit()->setText(QStringLiteral("Hall"));
    ask.okButton()->click();
    EXPECT_EQ(ask.lastTip(), LoadStringFromID(1183));
    EXPECT_EQ(done.count(), 0);
    ask.nameEdit()->setText(QStringLiteral("hall")); // case differs: accepted
    ask.okButton()->click();
    // The two refusals before sent nothing, so this is the first signal, and its one argument is
    // the result.
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultAccepted);

    // The second argument lifts the limit of four characters for this dialog, whatever the
    // edition.
    KvAddCustomLayout longNames(nullptr, true);
    longNames.nameEdit()->setText(QStringLiteral("Parking lot"));
    EXPECT_EQ(longNames.getName(), QStringLiteral("Parking lot"));

    // The editions without a limit, as the editor builds the dialog.
    for (const char *edition : {"DARKSCHEME", "LONGLAYOUTNAME", "NORMAL"}) {
        SCOPED_TRACE(edition);
        // The edition is set before the dialog is built. "Parking lot" comes back whole in the
        // first two and as "Park" in NORMAL.
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(edition), QStringLiteral("1.0.0"), false, false);
        KvAddCustomLayout named(nullptr);
        named.nameEdit()->setText(QStringLiteral("Parking lot"));
        EXPECT_EQ(named.getName(), QByteArray(edition) == "NORMAL" ? QStringLiteral("Park") : QStringLiteral("Parking lot"));
    }
    KvAppSettings::instance()->InitCampany(QStringLiteral("lumivest"), QStringLiteral("1.0.0"), false, false);
}

// ---- screen.xml -----------------------------------------------------------------------------

// Element name and attributes as a map, children in order: attribute order carries no meaning.
QString canonical(const QDomElement &e)
{
    // An element a with attributes y=2 and x=1 and a child b becomes a[x=1,y=2](b[]). Text and
    // comments are left out, as the walk visits child elements only.
    QStringList attrs;
    const QDomNamedNodeMap map = e.attributes();
    for (int i = 0; i < map.count(); ++i)
        attrs << map.item(i).nodeName() + QLatin1Char('=') + map.item(i).nodeValue();
    attrs.sort();
    QString out = e.tagName() + QLatin1Char('[') + attrs.join(QLatin1Char(',')) + QLatin1Char(']');
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        out += QLatin1Char('(') + canonical(c) + QLatin1Char(')');
    return out;
}

TEST_F(CustomLayout, no_layouts_write_an_empty_file_and_an_empty_file_loads_nothing)
{
    kvcustomcutwidget::ExportInfo(true);
    // An empty registry gives a file of no characters, not one with an empty root element. The
    // file is there, though: a missing one would read as the marker text.
    EXPECT_EQ(readFile(), QString());
    kvcustomcutwidget::ImportInfo();
    EXPECT_TRUE(kvcustomcutwidget::m_CustomWidgets.isEmpty());
    EXPECT_FALSE(slotHasCustomGrid(21));
}

TEST_F(CustomLayout, five_layouts_round_trip_through_the_file)
{
    for (int i = 0; i < 5; ++i) {
        kvCustomScreen *s = surface(i + 1);
        s->m_name = QStringLiteral("N%1").arg(i);
        s->m_screenID = 21 + i;
        // The end of the drag moves 40 pixels to the right per layout, from x 150 to x 310, while
        // the grid grows from 4 x 4 to 8 x 8, so the layouts do not all get the same window.
        drag(*s, QPoint(10, 10), QPoint(150 + 40 * i, 120));
        s->mergeLayout();
        kvcustomcutwidget::storeLayout(21 + i, s);
    }
    kvcustomcutwidget::ExportInfo(true);
    const QString written = readFile();
    EXPECT_FALSE(written.startsWith(QStringLiteral("<?xml"))); // no declaration
    QDomDocument first;
    ASSERT_TRUE(first.setContent(written));
    EXPECT_EQ(first.documentElement().tagName(), QStringLiteral("customScreenConfig"));

    // The cell tables are copied, as the surfaces that hold them leave the registry before the
    // import.
    std::map<int, std::vector<kvCustomScreen::ScreenInfo>> cells;
    for (auto it = kvcustomcutwidget::m_CustomWidgets.cbegin(); it != kvcustomcutwidget::m_CustomWidgets.cend(); ++it)
        cells[it.key()] = it.value()->m_screens;
    kvcustomcutwidget::clearRegistry();
    kvcustomcutwidget::ImportInfo();
    ASSERT_EQ(kvcustomcutwidget::m_CustomWidgets.keys(), (QList<int>{21, 22, 23, 24, 25}));
    for (int i = 0; i < 5; ++i) {
        const kvCustomScreen *s = kvcustomcutwidget::m_CustomWidgets.value(21 + i);
        EXPECT_EQ(s->m_name, QStringLiteral("N%1").arg(i));
        // Layout i was made from surface index i + 1, so it has i + 1 + 3 = i + 4 rows.
        EXPECT_EQ(s->m_rows, i + 4);
        ASSERT_EQ(s->m_selScreens.size(), 1);
        for (size_t k = 0; k < s->m_screens.size(); ++k) {
            EXPECT_EQ(s->m_screens[k].value, cells[21 + i][k].value);
            EXPECT_EQ(s->m_screens[k].columnSpan, cells[21 + i][k].columnSpan);
            EXPECT_EQ(s->m_screens[k].right_line, cells[21 + i][k].right_line);
        }
        // The grid took the same windows.
        KvVideoScreenLayout *l = KvVideoScreenLayoutManager::instance()->getLayout(21 + i);
        // The import fills the layout table as well as the registry, so the live view has the
        // layouts without the editor being opened.
        EXPECT_TRUE(l->isCustom());
        EXPECT_EQ(l->getScreencolumnSize(0, 0), cells[21 + i][0].columnSpan);
    }
    // Writing what was just read finds losses that the field checks above do not cover, such as an
    // attribute that is written but not read back.
    kvcustomcutwidget::ExportInfo(true);
    QDomDocument second;
    ASSERT_TRUE(second.setContent(readFile()));
    EXPECT_EQ(canonical(second.documentElement()), canonical(first.documentElement()));
}

TEST_F(CustomLayout, the_example_of_a_merged_3x3_layout)
{
    kvCustomScreen *s = surface(0);
    s->m_name = QStringLiteral("Ex");
    drag(*s, QPoint(50, 50), QPoint(300, 220));
    s->mergeLayout();
    kvcustomcutwidget::storeLayout(21, s);
    kvcustomcutwidget::ExportInfo(true);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(readFile()));
    const QDomElement layout = doc.documentElement().firstChildElement();
    EXPECT_EQ(layout.attribute(QStringLiteral("row")), QStringLiteral("3"));
    EXPECT_EQ(layout.attribute(QStringLiteral("colum")), QStringLiteral("3"));
    EXPECT_EQ(layout.attribute(QStringLiteral("ScreenID")), QStringLiteral("21"));
    // The last four numbers are x, y, width and height, where the surface test lists corners: x 2
    // to 223 is a width of 222, and y 150 to 298 a height of 149. Rows 0 and 1 therefore overlap
    // in the pixel row 150 in the file too.
    const int expected[9][9] = {{1, 2, 2, 1, 1, 2, 2, 222, 149},   {0, 1, 1, 0, 1, 224, 2, 222, 149},
                                {1, 1, 1, 0, 0, 446, 2, 222, 149}, {0, 1, 1, 1, 0, 2, 150, 222, 149},
                                {0, 1, 1, 0, 0, 224, 150, 222, 149}, {1, 1, 1, 0, 0, 446, 150, 222, 149},
                                {1, 1, 1, 0, 0, 2, 299, 222, 149}, {1, 1, 1, 0, 0, 224, 299, 222, 149},
                                {1, 1, 1, 0, 0, 446, 299, 222, 149}};
    // The spelling is that of the file, "buttom_line" here and "colum" above. Correcting one would
    // make layouts already saved unreadable.
    const char *names[] = {"value", "rowSpan", "columnSpan", "right_line", "buttom_line",
                           "Rect_x", "Rect_y", "Rect_w", "Rect_h"};
    QDomElement cell = layout.firstChildElement(QStringLiteral("elementScreen"));
    // Stepping by tag name passes over the elementSelScreen children, which sit under the same
    // parent.
    for (int i = 0; i < 9; ++i, cell = cell.nextSiblingElement(QStringLiteral("elementScreen"))) {
        ASSERT_FALSE(cell.isNull());
        for (int a = 0; a < 9; ++a)
            EXPECT_EQ(cell.attribute(QLatin1String(names[a])).toInt(), expected[i][a]) << i << names[a];
    }
    const QDomElement window = layout.firstChildElement(QStringLiteral("elementSelScreen"));
    // The merged window is stored by its two corner cells alone, 0 and 4 in a grid of three
    // columns.
    EXPECT_EQ(window.attribute(QStringLiteral("SelRect_left_top")), QStringLiteral("0"));
    EXPECT_EQ(window.attribute(QStringLiteral("SelRect_right_bottom")), QStringLiteral("4"));
}

TEST_F(CustomLayout, screen_id_rules)
{
    struct Case {
        const char *what;
        QString body;
        QList<int> ids;
        // Left empty where there is no layout 21 to look at, which skips the name check.
        QString nameOf21;
    };
    // A layout without an id goes by its place: the first child of the root gets 21. A comment
    // counts as a child too, so the layout behind it gets 22. Zero, a negative number and text are
    // treated like a missing id. 26 is past the last custom slot, so that layout is dropped and
    // not moved to a free one. Of two layouts with the same id, the later one in the file stays.
    const std::vector<Case> cases = {
        {"missing id", layout3x3(QStringLiteral("name=\"a\" row=\"3\" colum=\"3\"")), {21}, QStringLiteral("a")},
        {"comment first", QStringLiteral("<!-- x -->") + layout3x3(QStringLiteral("name=\"a\" row=\"3\" colum=\"3\"")),
         {22}, QString()},
        {"zero", layout3x3(QStringLiteral("name=\"a\" row=\"3\" colum=\"3\" ScreenID=\"0\"")), {21}, QStringLiteral("a")},
        {"negative", layout3x3(QStringLiteral("name=\"a\" row=\"3\" colum=\"3\" ScreenID=\"-4\"")), {21}, QStringLiteral("a")},
        {"not a number", layout3x3(QStringLiteral("name=\"a\" row=\"3\" colum=\"3\" ScreenID=\"x\"")), {21}, QStringLiteral("a")},
        {"26 dropped", layout3x3(QStringLiteral("name=\"a\" row=\"3\" colum=\"3\" ScreenID=\"26\"")), {}, QString()},
        {"later wins", layout3x3(QStringLiteral("name=\"a\" row=\"3\" colum=\"3\" ScreenID=\"21\"")) +
                           layout3x3(QStringLiteral("name=\"b\" row=\"3\" colum=\"3\" ScreenID=\"21\"")),
         {21}, QStringLiteral("b")},
    };
    for (const Case &c : cases) {
        // Each case starts from an empty registry, so the keys found can only come from its own
        // file.
        kvcustomcutwidget::clearRegistry();
        writeFile(QStringLiteral("<customScreenConfig>") + c.body + QStringLiteral("</customScreenConfig>"));
        kvcustomcutwidget::ImportInfo();
        EXPECT_EQ(kvcustomcutwidget::m_CustomWidgets.keys(), c.ids) << c.what;
        if (!c.nameOf21.isEmpty() && kvcustomcutwidget::m_CustomWidgets.contains(21))
            EXPECT_EQ(kvcustomcutwidget::m_CustomWidgets.value(21)->m_name, c.nameOf21) << c.what;
    }
}

TEST_F(CustomLayout, files_with_and_without_declaration_both_load)
{
    const QString body = QStringLiteral("<customScreenConfig>") +
                         layout3x3(QStringLiteral("name=\"a\" row=\"3\" colum=\"3\" ScreenID=\"23\"")) +
                         QStringLiteral("</customScreenConfig>");
    // Id 23 differs from the 21 that the layout would get by its place, so a match shows that the
    // attribute was read with either head.
    for (const QString &head : {QString(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")}) {
        kvcustomcutwidget::clearRegistry();
        writeFile(head + body);
        kvcustomcutwidget::ImportInfo();
        EXPECT_EQ(kvcustomcutwidget::m_CustomWidgets.keys(), QList<int>{23}) << head.toStdString();
    }
}

// A damaged screen.xml layout is skipped whole: the grid would divide by zero
// or read past its cells.
TEST_F(CustomLayout, malformed_layouts_never_reach_the_grid)
{
    // Repeats one cell n times, so that a case can have the right or the wrong number of cells for
    // its grid.
    auto cells = [](int n, const QString &cell) {
        QString out;
        for (int i = 0; i < n; ++i)
            out += cell;
        return out;
    };
    const QString plain = QStringLiteral("<elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"1\"/>");
    const QString covered = QStringLiteral("<elementScreen value=\"0\" rowSpan=\"1\" columnSpan=\"1\"/>");
    struct Case {
        const char *what;
        QString layout;
    };
    // Most cases break one rule and keep the others. The 256 rows come with 256 cells, so counting
    // cells does not catch them, but in the 8-bit row count of the layout 256 becomes 0. In "span
    // leaves the grid" the second cell is in the last column and spans two. In "span over a
    // window" the 2 x 2 window lies over three cells that are windows themselves. A cell with
    // value 0 must lie under some window, and at least one window must exist.
    const std::vector<Case> cases = {
        {"count 0", QStringLiteral("<screenName name=\"z\" row=\"0\" colum=\"0\" ScreenID=\"21\"/>")},
        {"no sizes", QStringLiteral("<screenName name=\"z\" ScreenID=\"21\">") + cells(9, plain) + QStringLiteral("</screenName>")},
        {"10000 rows", QStringLiteral("<screenName name=\"z\" row=\"10000\" colum=\"3\" ScreenID=\"21\">") + cells(9, plain) +
                           QStringLiteral("</screenName>")},
        {"256 rows (8 bits)", QStringLiteral("<screenName name=\"z\" row=\"256\" colum=\"1\" ScreenID=\"21\">") +
                                  cells(256, plain) + QStringLiteral("</screenName>")},
        {"8 cells for 3x3", QStringLiteral("<screenName name=\"z\" row=\"3\" colum=\"3\" ScreenID=\"21\">") + cells(8, plain) +
                                QStringLiteral("</screenName>")},
        {"10 cells for 3x3", QStringLiteral("<screenName name=\"z\" row=\"3\" colum=\"3\" ScreenID=\"21\">") + cells(10, plain) +
                                 QStringLiteral("</screenName>")},
        {"span leaves the grid", QStringLiteral("<screenName name=\"z\" row=\"2\" colum=\"2\" ScreenID=\"21\">"
                                                "<elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"1\"/>"
                                                "<elementScreen value=\"1\" rowSpan=\"1\" columnSpan=\"2\"/>") +
                                     cells(2, plain) + QStringLiteral("</screenName>")},
        {"span over a window", QStringLiteral("<screenName name=\"z\" row=\"2\" colum=\"2\" ScreenID=\"21\">"
                                              "<elementScreen value=\"1\" rowSpan=\"2\" columnSpan=\"2\"/>") +
                                   cells(3, plain) + QStringLiteral("</screenName>")},
        {"covered cell under no window", QStringLiteral("<screenName name=\"z\" row=\"2\" colum=\"2\" ScreenID=\"21\">") +
                                             cells(3, plain) + covered + QStringLiteral("</screenName>")},
        {"zero span", QStringLiteral("<screenName name=\"z\" row=\"2\" colum=\"2\" ScreenID=\"21\">"
                                     "<elementScreen value=\"1\" rowSpan=\"0\" columnSpan=\"1\"/>") +
                          cells(3, plain) + QStringLiteral("</screenName>")},
        {"no window", QStringLiteral("<screenName name=\"z\" row=\"1\" colum=\"1\" ScreenID=\"21\">") + covered +
                          QStringLiteral("</screenName>")},
        {"not xml", QStringLiteral("<screenName name=\"z\" row=\"3\"")},
    };
    for (const Case &c : cases) {
        kvcustomcutwidget::clearRegistry();
        // The slots are reset along with the registry, as a grid left by another case would look
        // like one that this file had let through.
        resetCustomSlots();
        writeFile(QStringLiteral("<customScreenConfig>") + c.layout + QStringLiteral("</customScreenConfig>"));
        kvcustomcutwidget::ImportInfo();
        EXPECT_TRUE(kvcustomcutwidget::m_CustomWidgets.isEmpty()) << c.what;
        EXPECT_FALSE(slotHasCustomGrid(21)) << c.what;
    }
    // A good layout after a bad one still loads.
    writeFile(QStringLiteral("<customScreenConfig><screenName row=\"0\" colum=\"0\" ScreenID=\"21\"/>") +
              layout3x3(QStringLiteral("name=\"ok\" row=\"3\" colum=\"3\" ScreenID=\"22\"")) +
              QStringLiteral("</customScreenConfig>"));
    kvcustomcutwidget::ImportInfo();
    EXPECT_EQ(kvcustomcutwidget::m_CustomWidgets.keys(), QList<int>{22});
    EXPECT_TRUE(slotHasCustomGrid(22));
}

// ---- layout menu ----------------------------------------------------------------------------

TEST_F(CustomLayout, layout_menu_offers_layouts_up_to_a_window_count)
{
    struct Case {
        int windows;
        QStringList shown;
        QSize size;
    };
    // The keys are button names: "101" and "131" are second buttons next to "10" and "13", not
    // window counts. Their order matters, as a click reports the button's place in this list.
    const QStringList all = {"1", "4", "6", "8", "9", "10", "101", "13", "131", "14", "16",
                             "17", "19", "22", "25", "32", "48", "64", "128"};
    // The count is not a plain upper limit: at 16 the buttons 101, 13, 131 and 14 stay hidden,
    // though 13 and 14 are below 16, and at 64 they show. The widths 110, 155 and 290 fit 20 plus
    // 45 for each of 2, 3 and 6 buttons side by side. Eighteen and nineteen buttons give the same
    // size.
    const std::vector<Case> cases = {
        {4, {"1", "4"}, QSize(110, 110)},
        {7, {"1", "4", "6"}, QSize(155, 110)},
        {16, {"1", "4", "6", "8", "9", "10", "16"}, QSize(290, 180)},
        {64, all.mid(0, 18), QSize(290, 320)},
        {128, all, QSize(290, 320)},
    };
    for (const Case &c : cases) {
        KvVideoScreenLayoutMenu menu(nullptr);
        menu.setLayoutNums(c.windows);
        QStringList shown;
        // isHidden is asked because the menu itself is never shown: isVisible would be false for
        // its buttons, offered or not.
        for (const QString &key : all)
            if (!menu.layoutButton(key)->isHidden())
                shown << key;
        EXPECT_EQ(shown, c.shown) << c.windows;
        EXPECT_EQ(menu.size(), c.size) << c.windows;
        EXPECT_TRUE(menu.layoutButton(QStringLiteral("80"))->isHidden());
        if (c.windows == 128) {
            QSignalSpy picked(&menu, &KvVideoScreenLayoutMenu::currentIndexChanged);
            menu.layoutButton(QStringLiteral("131"))->click();
            menu.layoutButton(QStringLiteral("128"))->click();
            ASSERT_EQ(picked.count(), 2);
            // "131" stands at place 8 and "128" at place 18, counted from 0. Custom layouts report
            // ids instead, and the slots start at 21, above the last of these places.
            EXPECT_EQ(picked.at(0).at(0).toInt(), 8);
            EXPECT_EQ(picked.at(1).at(0).toInt(), 18);
            menu.ShowCustomLayout();
            savePicture(menu, "customlayout_menu", true);
        }
    }
}

// The edition with the 80- and 100-window buttons offers them up to its
// window count; they count in the menu's size and pick nothing.
TEST_F(CustomLayout, layout_menu_of_the_edition_with_80_and_100_windows)
{
    KvAppSettings *set = KvAppSettings::instance();
    // Set before the menus are built. The settings object is shared by the whole process, so the
    // flag goes back to false at the end of the test.
    set->hasLayouts80And100 = true;
    struct Case {
        int windows;
        bool shown80, shown100;
        QSize size;
    };
    // At 70 windows the 80 button already shows while the 100 button does not, and at 64 both are
    // hidden. The size is the same from 64 up to 128, with or without these two buttons.
    for (const Case &c : {Case{128, true, true, QSize(290, 320)}, Case{70, true, false, QSize(290, 320)},
                          Case{64, false, false, QSize(290, 320)}, Case{16, false, false, QSize(290, 180)}}) {
        SCOPED_TRACE(c.windows);
        KvVideoScreenLayoutMenu menu(nullptr);
        menu.setLayoutNums(c.windows);
        EXPECT_EQ(!menu.layoutButton(QStringLiteral("80"))->isHidden(), c.shown80);
        EXPECT_EQ(!menu.layoutButton(QStringLiteral("100"))->isHidden(), c.shown100);
        EXPECT_EQ(menu.size(), c.size);
        if (c.windows == 128) {
            QSignalSpy picked(&menu, &KvVideoScreenLayoutMenu::currentIndexChanged);
            menu.layoutButton(QStringLiteral("80"))->click();
            menu.layoutButton(QStringLiteral("100"))->click();
            // The two buttons have no entry among the layout numbers, so a click on them must not
            // send one that belongs to another layout.
            EXPECT_EQ(picked.count(), 0);
            menu.ShowCustomLayout();
            savePicture(menu, "customlayout_menu_80_100", true);
        }
    }
    set->hasLayouts80And100 = false;
}

TEST_F(CustomLayout, layout_menu_custom_buttons)
{
    KvVideoScreenLayoutMenu menu(nullptr);
    menu.ShowCustomLayout();
    EXPECT_FALSE(menu.editButton()->isHidden());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(menu.customButton(i)->isHidden());
    // Seven layouts for five buttons. The menu takes the lowest five ids in order, so 26 and 30
    // get none, while 3, which is no custom slot, does.
    for (int id : {3, 21, 22, 24, 25, 26, 30}) {
        auto *s = new kvCustomScreen(nullptr);
        s->m_name = QStringLiteral("C%1").arg(id);
        kvcustomcutwidget::storeLayout(id, s);
    }
    // The buttons are filled from the registry on this call, so it has to be repeated after
    // layouts are stored.
    menu.ShowCustomLayout();
    QSignalSpy picked(&menu, &KvVideoScreenLayoutMenu::currentIndexChanged);
    const QList<int> expected = {3, 21, 22, 24, 25};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(menu.customButton(i)->isHidden());
        EXPECT_EQ(menu.customButton(i)->text(), QStringLiteral("C%1").arg(expected[i]));
        menu.customButton(i)->click();
    }
    ASSERT_EQ(picked.count(), 5);
    // The second button reports the id 21 of its layout, not its own place 1.
    EXPECT_EQ(picked.at(1).at(0).toInt(), 21);

    // An index above 25 gives a button that does nothing.
    kvcustomcutwidget::clearRegistry();
    auto *high = new kvCustomScreen(nullptr);
    kvcustomcutwidget::storeLayout(27, high);
    menu.ShowCustomLayout();
    // The five clicks from before are dropped from the spy, so that the count below belongs to the
    // last click alone.
    picked.clear();
    menu.customButton(0)->click();
    EXPECT_EQ(picked.count(), 0);
}

TEST_F(CustomLayout, editing_from_the_menu_stores_the_file_and_gives_the_grid_its_cells)
{
    // The editor opens over the main window, whichever window is active.
    // The client's main window lives as long as the process: so does this one.
    if (!Model_ServiceLocator::mainWnd())
        Model_ServiceLocator::setMainWnd(new QWidget);
    auto *mainWindow = qobject_cast<QWidget *>(Model_ServiceLocator::mainWnd());
    ASSERT_NE(mainWindow, nullptr);
    // A second window is made active, so that an editor opened over the active window would get
    // the wrong parent.
    QWidget other;
    other.show();
    other.activateWindow();
    KvVideoScreenLayoutMenu menu(nullptr);
    // Starting from the wrong window makes the check below fail as well if no dialog is opened at
    // all.
    QWidget *parent = &other;
    kvwidgets::setDialogRunner([&parent](Dialog_Base *d) {
        // The parent is noted first, as answerNames further down puts another runner in the place
        // of this one. That one answers the name dialog which AddLayout opens.
        parent = d->parentWidget();
        auto *editor = qobject_cast<kvcustomcutwidget *>(d->contentWidget());
        if (!editor)
            return int(ResultCancelled);
        answerNames([] { return QStringLiteral("Big"); });
        editor->AddLayout();
        // Size index 1 is a 4 x 4 grid, and the drag covers its top-left 2 x 2 block.
        editor->sizeBox()->setCurrentIndex(1);
        drag(*editor->surface(), QPoint(20, 20), QPoint(300, 200));
        editor->MergeScreen();
        return int(ResultCancelled); // closed without the save button
    });
    menu.CustomEdit();
    EXPECT_EQ(parent, mainWindow);
    // The merge was never saved by hand and the dialog ended as cancelled, yet the layout has to
    // be in the registry, in the grid and in the file: closing the editor stores what is on its
    // surface.
    ASSERT_TRUE(kvcustomcutwidget::m_CustomWidgets.contains(21));
    KvVideoScreenLayout *l = KvVideoScreenLayoutManager::instance()->getLayout(21);
    EXPECT_TRUE(l->isCustom());
    EXPECT_EQ(l->count(), 13); // 16 cells, one 2 x 2 window
    EXPECT_EQ(l->getScreenRowSize(0, 0), 2);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(readFile()));
    EXPECT_EQ(doc.documentElement().firstChildElement().attribute(QStringLiteral("name")), QStringLiteral("Big"));
}

} // namespace
