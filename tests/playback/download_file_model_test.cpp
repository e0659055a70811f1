// The download-by-file list: ticking order, the summary for the header box,
// select-all with the total size, state texts and colours, the daylight-
// saving marker, completion, and the delegate's clicks (refused while a
// download runs; a saved path is revealed as one argument).
#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvClientStyleSheet.h"
#include "KvPBDownloadFileModel.h"
#include "KvTestSupport.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The recording runs from half past the hour to the next full hour. The end is hour + 1 with no
// roll over to the next day, so hour must not exceed 22.
_recfile_info_t fileOf(quint32 bytes, int hour = 10, quint8 dst = 0)
{
    _recfile_info_t f;
    f.detail.begin = DateTime{2024, 3, 31, quint8(hour), 30, 0};
    f.detail.end = DateTime{2024, 3, 31, quint8(hour + 1), 0, 0};
    f.detail.fileSize = bytes;
    f.beginDst = dst;
    return f;
}

class DownloadFileModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        list = {fileOf(1048576), fileOf(524288), fileOf(1000), fileOf(2000)};
        model.setRecfileInfo(&list);
    }
    // The role takes Qt's check values, 2 for checked and 0 for unchecked.
    void tick(int row, bool on) { model.setData(model.index(row, 0), on ? 2 : 0, KvPBDownloadFileModel::CheckRole); }

    // The model works on this list through a pointer and resets its rows when it is destroyed.
    // Members are destroyed in reverse order, so the list has to be declared before the model.
    QList<_recfile_info_t> list;
    KvPBDownloadFileModel model;
};

TEST_F(DownloadFileModel, ticks_keep_their_order_and_summarise_for_the_header)
{
    QSignalSpy header(&model, &KvPBDownloadFileModel::checkStateToHeaderView);
    tick(3, true);
    tick(0, true);
    tick(2, true);
    // The list holds rows in the order they were ticked, not sorted by row. Unticking 0 below
    // takes it out and leaves the order of the others.
    EXPECT_EQ(model.getChkFileLs(), QList<int>({3, 0, 2}));
    // A tick is also written into the caller's list: state 1 is ticked, 0 is not.
    EXPECT_EQ(list[3].rowState, 1);
    tick(0, false);
    EXPECT_EQ(model.getChkFileLs(), QList<int>({3, 2}));
    EXPECT_EQ(list[0].rowState, 0);
    tick(0, true);
    tick(1, true);
    // last() must not be called on an empty spy, so the test stops here if no signal came.
    ASSERT_GE(header.count(), 1);
    // The signal carries the value for the header box: 2 when all four rows are ticked, 1 when
    // some are, 0 when none is.
    EXPECT_EQ(header.last().at(0).toInt(), 2);
    tick(1, false);
    EXPECT_EQ(header.last().at(0).toInt(), 1);
    for (int r : {0, 2, 3})
        tick(r, false);
    EXPECT_EQ(header.last().at(0).toInt(), 0);
}

TEST_F(DownloadFileModel, select_all_reports_the_total_and_select_none_clears_every_state)
{
    QList<_recfile_info_t> two{fileOf(1048576), fileOf(524288)};
    KvPBDownloadFileModel m;
    m.setRecfileInfo(&two);
    QSignalSpy size(&m, &KvPBDownloadFileModel::updateSelectFileSizeReq);
    m.headerViewStateToTable(2);
    ASSERT_EQ(size.count(), 1);
    // 1048576 + 524288 bytes is 1.5 MiB; the signal gives the total in MiB.
    EXPECT_DOUBLE_EQ(size.at(0).at(0).toDouble(), 1.5);
    // One row is finished and one has failed, so clearing has to reset these states as well as
    // plain ticks.
    m.updateDownloadState(0, 100, 3);
    m.updateDownloadState(1, 0, 7);
    m.headerViewStateToTable(0);
    // This is the second signal, which shows that the two state changes in between sent no size of
    // their own.
    EXPECT_DOUBLE_EQ(size.at(1).at(0).toDouble(), 0.0);
    EXPECT_EQ(two[0].rowState, 0);
    EXPECT_EQ(two[1].rowState, 0);
    EXPECT_TRUE(m.getChkFileLs().isEmpty());
}

TEST_F(DownloadFileModel, state_texts_colours_progress_and_sizes)
{
    // State 2 has no text. Its bar appears once there is progress: none at 0, one at 37. An
    // unknown state such as 42 gets the text of state 3, and of these states only 7 is red.
    struct Row {
        int state;
        int progress;
        int text; // 0: none
        QColor colour;
        bool bar;
    } rows[] = {
        {0, 0, 773, QColor(0, 0, 0), false},   {1, 0, 774, QColor(0, 0, 0), false},
        {2, 0, 0, QColor(0, 0, 0), false},     {2, 37, 0, QColor(0, 0, 0), true},
        {3, 100, 776, QColor(0, 0, 0), false}, {7, 0, 2601, QColor(255, 0, 0), false},
        {42, 0, 776, QColor(0, 0, 0), false},
    };
    for (const Row &r : rows) {
        model.updateDownloadState(0, r.progress, r.state);
        // Column 4 holds the state; column 3, read after the loop, holds the size, and 1048576
        // bytes read as 1.00M.
        const QModelIndex status = model.index(0, 4);
        EXPECT_EQ(status.data().toString(), r.text ? LoadStringFromID(r.text) : QString()) << r.state;
        EXPECT_EQ(status.data(Qt::ForegroundRole).value<QColor>(), r.colour) << r.state;
        EXPECT_EQ(status.data(KvPBDownloadFileModel::ProgressRole).isValid(), r.bar) << r.state;
    }
    EXPECT_EQ(model.index(0, 3).data().toString(), QStringLiteral("1.00M"));
}

// The Graphite edition, whose picture tiles have the graphite border, and
// the light-text edition draw the list's plain texts light grey; failures
// stay red.
TEST_F(DownloadFileModel, the_graphite_and_light_text_editions_draw_light_grey_texts)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const QString saved = settings->company;
    // The last row is a named edition that keeps black, so a name alone does not turn the texts
    // grey. The light-text row sets the flag as well as the name.
    const struct {
        const char *edition;
        bool lightText;
        QColor plain;
    } rows[] = {{"", false, QColor(0, 0, 0)},
                {"GRAPHITE", false, QColor(221, 221, 221)},
                {"LIGHTTEXT", true, QColor(221, 221, 221)},
                {"SLATE", false, QColor(0, 0, 0)}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.edition);
        settings->company = QLatin1String(r.edition);
        settings->isLightText = r.lightText;
        // The same model serves all the rows, so its colours must follow the settings as they
        // change and cannot be fixed when it is built.
        model.updateDownloadState(0, 0, 0);
        EXPECT_EQ(model.index(0, 4).data(Qt::ForegroundRole).value<QColor>(), r.plain);
        model.updateDownloadState(0, 0, 7);
        EXPECT_EQ(model.index(0, 4).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    }
    // Both settings belong to the whole program and would otherwise colour the lists of later
    // tests.
    settings->company = saved;
    settings->isLightText = false;
}

// The edition with the alternative headers heads the check column "all" (a
// short text of its own, as "Select all" runs under the header's check box)
// and the path column with a path text of its own (the id its headers borrow
// elsewhere names a failed save); the middle headers stay.
TEST_F(DownloadFileModel, the_alternative_header_edition_renames_the_first_and_last_columns)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    const struct {
        bool alternative;
        int first;
        int last;
    } rows[] = {{false, 106, 1010}, {true, 4061, 4060}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.alternative);
        // Set before the model of this row is built, so the headers are right whether they are
        // read then or on request.
        settings->altDownloadHeadersEdition = r.alternative;
        KvPBDownloadFileModel m;
        ASSERT_EQ(m.columnCount(), 6);
        const QStringList expected = {LoadStringFromID(r.first), LoadStringFromID(264), LoadStringFromID(77),
                                      LoadStringFromID(245),     LoadStringFromID(265), LoadStringFromID(r.last)};
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(m.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), expected.at(c)) << c;
        // Two missing texts would compare as equal above, so the last header is also checked to
        // hold something.
        EXPECT_FALSE(m.headerData(5, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
    }
    settings->altDownloadHeadersEdition = false;
}

// The model's black for plain states and the row numbers cannot be read on
// the client's dark rows: drawn by the delegate under the client's style
// sheet, both stand out from their row as text must (contrast 4.5 or more),
// and a failure keeps its red.
TEST_F(DownloadFileModel, plain_states_and_row_numbers_can_be_read_on_the_dark_rows)
{
    // The style has to last as long as the view is drawn, so it is held for the whole test.
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    model.updateDownloadState(0, 0, 0); // "Not selected"
    model.updateDownloadState(1, 0, 7); // a failure
    // The view does not own its delegate. Declared first, the delegate is destroyed after the
    // view.
    KvPBDownloadFileDelegate delegate;
    QTableView view;
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    view.setColumnWidth(0, 90);
    // The column is wider than its short text, which leaves bare ground at its right end for the
    // colour sampled below.
    view.setColumnWidth(4, 200);
    view.verticalHeader()->setDefaultSectionSize(40);
    view.resize(900, 260);
    view.show();
    // Nothing can be measured before the window is on screen; the events run next let the pending
    // layout and painting finish.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, kvtest::deadlineMs(5000)));
    QCoreApplication::processEvents();
    const QImage shown = view.viewport()->grab().toImage();
    shown.save(kvtest::pictureDir() + QStringLiteral("/download_file_list_client_style.png"));
    const QRect state = view.visualRect(model.index(0, 4));
    const QRect check = view.visualRect(model.index(0, 0));
    // The row's ground, right of the short state text.
    const QRgb ground = shown.pixel(state.right() - 3, state.center().y());
    EXPECT_GE(kvtest::bestContrast(shown, state.adjusted(1, 1, -1, -1), ground), 4.5) << "state text";
    QStyleOptionViewItem option;
    // The box is worked out from the cell's rectangle, so the option needs no other field here.
    option.rect = check;
    // The row number stands right of the check box. The area starts one pixel after the box, so
    // the box's own lines cannot be taken for readable digits.
    const QRect number(KvPBDownloadFileDelegate::getCheckBoxRect(option).right() + 1, check.top(),
                       check.right() - KvPBDownloadFileDelegate::getCheckBoxRect(option).right() - 1, check.height());
    EXPECT_GE(kvtest::bestContrast(shown, number, ground), 4.5) << "row number";
    // The failure's text is drawn red.
    const QRect failed = view.visualRect(model.index(1, 4)) & shown.rect();
    int red = 0;
    for (int y = failed.top(); y <= failed.bottom(); ++y)
        for (int x = failed.left(); x <= failed.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            // The limits leave room for the blended edges of the letters but not for grey or
            // white, whose three parts are alike.
            red += c.red() > 180 && c.green() < 80 && c.blue() < 80 ? 1 : 0;
        }
    EXPECT_GT(red, 0);
    // Taken out before the local delegate goes, so the view is not left pointing at it.
    view.setItemDelegate(nullptr);
}

TEST_F(DownloadFileModel, daylight_saving_marker_stands_before_the_begin_time_only)
{
    // The third argument marks the begin time as daylight-saving. The text then has DST1- directly
    // before 02:30:00, and the end column stays without a marker.
    QList<_recfile_info_t> dst{fileOf(1000, 2, 1)};
    KvPBDownloadFileModel m;
    m.setRecfileInfo(&dst);
    EXPECT_TRUE(m.index(0, 1).data().toString().contains(QStringLiteral(" DST1-02:30:00")))
        << m.index(0, 1).data().toString().toStdString();
    EXPECT_FALSE(m.index(0, 2).data().toString().contains(QStringLiteral("DST")));
}

TEST_F(DownloadFileModel, completion_counts_the_waiting_files)
{
    tick(0, true);
    tick(1, true);
    tick(2, true);
    model.updateDownloadState(0, 100, 3);
    model.updateDownloadState(2, 100, 3);
    // Three rows are ticked and two are finished, so one is waiting. Row 3 was never ticked and
    // does not count.
    int waiting = 0;
    EXPECT_FALSE(model.IsDownloadCompleted(waiting));
    EXPECT_EQ(waiting, 1);
    model.updateDownloadState(1, 100, 3);
    // Reset so that the zero checked below does not depend on whether the call sets the count or
    // adds to it.
    waiting = 0;
    EXPECT_TRUE(model.IsDownloadCompleted(waiting));
    EXPECT_EQ(waiting, 0);
}

TEST_F(DownloadFileModel, the_list_leaves_clean_and_a_model_without_list_has_no_rows)
{
    {
        // The inner block ends this model while the list lives on. Its destructor has to put the
        // state and progress of row 1 back to 0, or the next model on this list would start with a
        // half-finished file.
        KvPBDownloadFileModel m;
        EXPECT_EQ(m.rowCount(), 0);
        m.setRecfileInfo(&list);
        m.updateDownloadState(1, 50, 2);
    }
    EXPECT_EQ(list[1].rowState, 0);
    EXPECT_EQ(list[1].progress, 0);
}

TEST_F(DownloadFileModel, delegate_refuses_ticks_while_downloading_and_reveals_saved_paths)
{
    KvPBDownloadFileDelegate delegate;
    QStringList revealed;
    // The revealer is static, so it serves all delegates and outlives this one. It captures a
    // local list and is therefore taken away again at the end of the test.
    KvPBDownloadFileDelegate::setFileRevealer([&](const QString &p) { revealed << p; });
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 80, 50);
    // The press has to land inside the box, so its place is taken from the delegate's own geometry
    // and not written as numbers.
    const QPoint inBox = KvPBDownloadFileDelegate::getCheckBoxRect(option).center();
    QMouseEvent press(QEvent::MouseButtonPress, inBox, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    delegate.setDownloading(true);
    // While a download runs the press is not handled and no tick is stored; the same press works
    // once the flag is off.
    EXPECT_FALSE(delegate.editorEvent(&press, &model, option, model.index(1, 0)));
    EXPECT_TRUE(model.getChkFileLs().isEmpty());
    delegate.setDownloading(false);
    EXPECT_TRUE(delegate.editorEvent(&press, &model, option, model.index(1, 0)));
    EXPECT_EQ(model.getChkFileLs(), QList<int>({1}));

    model.updateDownloadFilePath(1, QStringLiteral("C:\\my clips\\CH1 gate.mp4"));
    // Only ticking is blocked during a download: a press in the path column still reveals the
    // saved file.
    delegate.setDownloading(true);
    delegate.editorEvent(&press, &model, option, model.index(1, 5));
    // The path arrives whole, with its spaces, and its backslashes have become forward slashes.
    EXPECT_EQ(revealed, QStringList({QStringLiteral("C:/my clips/CH1 gate.mp4")}));
    KvPBDownloadFileDelegate::setFileRevealer(nullptr);
}

} // namespace
