// Statistics searches of the cross-counting scene against the simulator's
// scenario store: a day, week, month or year answers with that period's
// slots, and the reply reads into the page's figures and row labels.
#include "AiSceneAids.h"
#include "KvTestSupport.h"
#include "AiTestAids.h"
#include "CXmlLanguage.h"
#include "kvHollowPieChart.h"
#include "kvSceneSearch.h"
#include "kvSceneSearchData.h"
#include "Model_MsgHelper.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_scale_draw.h>
#include <qwt_plot_layout.h>
#include <qwt_scale_map.h>
#include <qwt_scale_div.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

using namespace scenesearch;
using namespace scenetest;

namespace {

constexpr int kStatisticsType = 91;

class SceneSearchPeer : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        QJsonObject chn{{"ChnId", 1}, {"EnterCnt", 5}, {"ExitCnt", 2}, {"StayCnt", 3}};
        QJsonObject grp{{"GroupId", 7}, {"EnterCnt", 9}, {"ExitCnt", 4}, {"StayCnt", 5}};
        QJsonObject scene = defaultScene();
        scene.insert("realtime",
                     QJsonObject{{"CCScenarioRTInfo", QJsonArray{QJsonObject{{"Channels", QJsonArray{chn}},
                                                                             {"Groups", QJsonArray{grp}}}}}});
        writeScene(scene);
        ASSERT_NO_FATAL_FAILURE(startPeer());
        device = addDevice(1, "scene");
    }
    // Posts one search as the statistics page sends it and returns the reply.
    QJsonObject search(const QString &reportType, const QString &date, const QJsonArray &channels = {1})
    {
        QJsonObject reply;
        bool answered = false;
        const auto c = QObject::connect(device->m_httpObj, &httpObj::HttpResp, [&](int type, QJsonObject r, int) {
            if (type == kStatisticsType) {
                reply = r;
                answered = true;
            }
        });
        const QJsonObject body{{"data", QJsonObject{{"Channels", channels},
                                                    {"Groups", QJsonArray{7}},
                                                    {"ReportType", reportType},
                                                    {"Date", date},
                                                    {"ChnObjType", QJsonArray{0}},
                                                    {"GrpObjType", QJsonArray{0}}}}};
        EXPECT_TRUE(device->m_httpObj->postAPI("/API/AI/Scenario/CC/Statistics/Set", body, kStatisticsType, 20, -1));
        EXPECT_TRUE(wait([&] { return answered; }));
        QObject::disconnect(c);
        return reply;
    }
    static QJsonArray numOf(const QJsonObject &reply, const char *list)
    {
        return reply.value("data").toObject().value(list).toArray().first().toObject().value("Num").toArray();
    }
    DeviceIteminfo *device = nullptr;
};

TEST_F(SceneSearchPeer, each_report_type_answers_with_its_slots_and_the_live_figures_in_the_searched_slot)
{
    struct Case {
        const char *type;
        const char *date;
        int slotCount;
        int liveSlot;
    };
    const Case cases[] = {
        {"Day", "2026-01-15", 24, 9},      // the store's hour
        {"Week", "2026-12-20", 7, 6},      // a Sunday: the last day, Monday first
        {"Month", "2026-01-15", 31, 14},   // January: 31 days
        {"Month", "2026-02-03", 28, 2},    // February of a common year
        {"Month", "2028-02-29", 29, 28},   // February of a leap year
        {"Month", "2026-04-30", 30, 29},   // a month of 30 days, its last day
        {"Year", "2026-12-20", 12, 11},    // December
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type, c.date).toStdString());
        const QJsonObject reply = search(c.type, c.date);
        const QJsonArray chn = numOf(reply, "Channels");
        const QJsonArray grp = numOf(reply, "Groups");
        ASSERT_EQ(chn.size(), c.slotCount);
        ASSERT_EQ(grp.size(), c.slotCount);
        for (int i = 0; i < c.slotCount; ++i) {
            const QJsonObject s = chn[i].toObject();
            EXPECT_EQ(s.value("EnterCnt").toInt(), i == c.liveSlot ? 5 : 0) << i;
            EXPECT_EQ(s.value("StayCnt").toInt(), i == c.liveSlot ? 3 : 0) << i;
            EXPECT_EQ(grp[i].toObject().value("ExitCnt").toInt(), i == c.liveSlot ? 4 : 0) << i;
        }
    }
}

TEST_F(SceneSearchPeer, a_month_search_reads_into_pies_entries_and_a_label_for_each_of_its_days)
{
    const QDate searched(2026, 1, 15);
    const QJsonObject reply = search("Month", QLocale::c().toString(searched, "yyyy-MM-dd"));
    const auto names = [](int id) { return QStringLiteral("CH%1").arg(id + 1); };
    // A past month: the stay sum is averaged over all 31 days.
    const QDateTime now(QDate(2026, 3, 2), QTime(10, 0));
    const Figures channels = readStatistics(reply, false, names, "Ch", "Group ", searched, now);
    ASSERT_EQ(channels.entries.size(), 1);
    EXPECT_EQ(channels.entries[0].text, "Ch2");
    EXPECT_EQ(channels.enter, (QMap<quint64, double>{{1, 5}}));
    EXPECT_EQ(channels.exit, (QMap<quint64, double>{{1, 2}}));
    EXPECT_DOUBLE_EQ(channels.inside.value(1), 3.0 / 31);
    EXPECT_EQ(channels.slotCounts.value(1).size(), 31);

    const Figures groups = readStatistics(reply, true, names, "Ch", "Group ", searched, now);
    ASSERT_EQ(groups.entries.size(), 1);
    EXPECT_EQ(groups.entries[0].text, "Group 8");
    EXPECT_EQ(groups.enterTotal, 9);

    const QStringList labels = slotLabels(channels.slotCounts.value(1).size(), searched);
    ASSERT_EQ(labels.size(), 31);
    for (const QString &label : labels)
        EXPECT_FALSE(label.isEmpty());
}

// The cells of a workbook's active sheet as openpyxl reads them, one JSON
// array per row.
QJsonArray cellsOf(const QString &path)
{
    QProcess p;
    p.start(kvtest::systemPython(), {QStringLiteral("-c"),
                                     QStringLiteral("import json, sys, openpyxl\n"
                                                    "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                                    "print(json.dumps([list(r) for r in ws.iter_rows(values_only=True)]))\n"),
                                     path});
    if (!p.waitForFinished(kvtest::deadlineMs(30000)) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

TEST_F(SceneSearchPeer, a_month_series_exported_as_report_csv_is_read_by_openpyxl_from_report_xlsx)
{
    const QDate searched(2026, 1, 20);
    const QJsonObject reply = search("Month", QLocale::c().toString(searched, "yyyy-MM-dd"));
    const Figures f = readStatistics(reply, false, [](int id) { return QStringLiteral("CH%1").arg(id + 1); }, "Ch",
                                     "Group ", searched, QDateTime(searched, QTime(12, 0)));
    QList<int> enter, exit, stay;
    for (const QJsonValue &v : f.slotCounts.value(f.entries.value(0).id)) {
        enter << v.toObject().value("EnterCnt").toInt();
        exit << v.toObject().value("ExitCnt").toInt();
        stay << v.toObject().value("StayCnt").toInt();
    }
    ASSERT_EQ(enter.size(), 31);
    const QStringList labels = slotLabels(enter.size(), searched);

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString path = exportPath(out.filePath("report.csv"));
    EXPECT_EQ(QFileInfo(path).fileName(), "report.xlsx");
    ASSERT_TRUE(writeSeries(path, labels, enter, exit, stay));

    const QJsonArray rows = cellsOf(path);
    ASSERT_EQ(rows.size(), 32);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{LoadStringFromID(1233), LoadStringFromID(1510), LoadStringFromID(1511),
                                             LoadStringFromID(938)}));
    for (int r = 0; r < 31; ++r) {
        const QJsonArray row = rows[r + 1].toArray();
        EXPECT_EQ(row[0].toString(), labels[r]) << r;
        // Counts are whole numbers, not texts: entering, inside, exiting.
        const bool live = r == searched.day() - 1;
        EXPECT_EQ(row[1], QJsonValue(live ? 5 : 0)) << r;
        EXPECT_EQ(row[2], QJsonValue(live ? 3 : 0)) << r;
        EXPECT_EQ(row[3], QJsonValue(live ? 2 : 0)) << r;
    }
}

TEST_F(SceneSearchPeer, an_export_of_empty_series_holds_the_header_row_only_and_a_bad_folder_fails)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString path = exportPath(out.filePath("empty"));
    ASSERT_TRUE(writeSeries(path, {}, {}, {}, {}));
    const QJsonArray rows = cellsOf(path);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toArray().size(), 4);
    EXPECT_FALSE(writeSeries(out.filePath("no/such/folder/x.xlsx"), {"a"}, {1}, {1}, {1}));
}

// The x position of the column holding the most pixels of `colour` (the
// tallest bar of that colour), or -1.
int tallestColumnOf(const QImage &image, const QColor &colour)
{
    int best = -1;
    int bestCount = 0;
    for (int x = 0; x < image.width(); ++x) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            count += image.pixelColor(x, y) == colour;
        if (count > bestCount) {
            best = x;
            bestCount = count;
        }
    }
    return best;
}

TEST_F(SceneSearchPeer, the_page_shows_a_month_reply_as_bars_curves_and_table_and_exports_the_chosen_channel)
{
    const QDate searched(2026, 1, 20);
    const QJsonObject reply = search("Month", QLocale::c().toString(searched, "yyyy-MM-dd"), QJsonArray{1, 3});
    // The pictures show the English texts in the theme's look.
    const aitest::EnglishThemeLook look;
    kvaiscene::env().now = [] { return QDateTime(QDate(2026, 3, 2), QTime(10, 0)); };
    kvSceneSearch page;
    page.resize(1100, 900);
    page.setSearchedPeriod(searched, 31);
    page.analyseSearchCCScenario(reply);
    page.show();
    ASSERT_EQ(page.selectCombo()->count(), 2);
    EXPECT_EQ(page.selectCombo()->currentData().toInt(), 1);

    // The pies keep a slice per channel id; the inside figure is the stay
    // sum over the 31 days of the past month.
    EXPECT_EQ(page.pie(0)->keptValues(), (QMap<quint64, double>{{1, 5}, {3, 0}}));
    EXPECT_EQ(page.pie(1)->keptValues(), (QMap<quint64, double>{{1, 2}, {3, 0}}));
    EXPECT_DOUBLE_EQ(page.pie(2)->keptValues().value(1), 3.0 / 31);
    // The average view of the entering pie: each value over the 31 days.
    emit page.pie(0)->getAverage(page.pie(0)->keptValues(), 5);
    EXPECT_DOUBLE_EQ(page.pie(0)->shownValues().value(1), 5.0 / 31);
    EXPECT_EQ(page.pie(0)->shownValues().value(3), 0);
    EXPECT_EQ(page.pie(0)->keptValues().value(1), 5) << "the total data stay";

    // 31 table rows labelled with the days of January; counts as text.
    QAbstractItemModel *model = page.table()->model();
    ASSERT_EQ(model->rowCount(), 31);
    const QStringList labels = slotLabels(31, searched);
    EXPECT_EQ(model->index(0, 0).data().toString(), labels[0]);
    EXPECT_EQ(model->index(30, 0).data().toString(), labels[30]);
    EXPECT_EQ(model->index(19, 1).data().toString(), "5");
    EXPECT_EQ(model->index(19, 2).data().toString(), "2");
    EXPECT_EQ(model->index(19, 3).data().toString(), "3");
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), LoadStringFromID(1233));

    // x ticks 1 to 31 on both plots; the count axis of a largest count 5 is
    // 0 to 8 in steps of 2.
    for (QwtPlot *plot : {page.barPlot(), page.linePlot()}) {
        const QwtScaleDiv x = plot->axisScaleDiv(QwtPlot::xBottom);
        EXPECT_EQ(x.lowerBound(), 1);
        EXPECT_EQ(x.upperBound(), 31);
        EXPECT_EQ(x.ticks(QwtScaleDiv::MajorTick).size(), 31);
        const QwtScaleDiv y = plot->axisScaleDiv(QwtPlot::yLeft);
        EXPECT_EQ(y.upperBound(), 8);
        EXPECT_EQ(y.ticks(QwtScaleDiv::MajorTick).size(), 5);
    }

    // The tallest entering bar (the 20th's) stands at slot 20 of the canvas.
    QCoreApplication::processEvents();
    const QImage bars = page.barPlot()->canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    aitest::savePicture(&page, QStringLiteral("scene_search_month_bars"));
    const int enterX = tallestColumnOf(bars, QColor(65, 240, 133));
    const int stayX = tallestColumnOf(bars, QColor(209, 169, 83));
    ASSERT_GE(enterX, 0);
    const double slotX = page.barPlot()->transform(QwtPlot::xBottom, 20);
    const double slotWidth = page.barPlot()->transform(QwtPlot::xBottom, 21) - slotX;
    EXPECT_LT(std::abs(enterX - slotX), slotWidth) << enterX << " " << slotX;
    EXPECT_GT(stayX, enterX) << "entering, exiting, inside from left to right";

    page.viewButton(1)->click();
    EXPECT_EQ(page.views()->currentIndex(), 1);
    aitest::savePicture(&page, QStringLiteral("scene_search_month_lines"));
    page.viewButton(2)->click();
    EXPECT_EQ(page.views()->currentIndex(), 2);
    aitest::savePicture(&page, QStringLiteral("scene_search_month_table"));
    // Each column a quarter of the table's width, also after a resize.
    page.viewButton(0)->click();
    page.resize(900, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.table()->columnWidth(1), page.table()->width() / 4);

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    kvaiscene::env().saveFile = [&](const QString &filter) {
        EXPECT_EQ(filter, ".xlsx");
        return out.filePath("report.csv");
    };
    page.exportButton()->click();
    QJsonArray rows = cellsOf(out.filePath("report.xlsx"));
    ASSERT_EQ(rows.size(), 32);
    EXPECT_EQ(rows[20].toArray(), (QJsonArray{labels[19], 5, 3, 2}));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, out.filePath("report.xlsx"));
    EXPECT_TRUE(messages.back().success);

    // Another channel replaces table and plots, and the export holds it.
    page.selectCombo()->setCurrentIndex(1);
    EXPECT_EQ(page.table()->model()->index(19, 1).data().toString(), "0");
    EXPECT_EQ(page.barPlot()->axisScaleDiv(QwtPlot::yLeft).upperBound(), 1);
    page.exportButton()->click();
    rows = cellsOf(out.filePath("report.xlsx"));
    ASSERT_EQ(rows.size(), 32);
    EXPECT_EQ(rows[20].toArray(), (QJsonArray{labels[19], 0, 0, 0}));

    // A save that fails says so.
    kvaiscene::env().saveFile = [&](const QString &) { return out.filePath("missing/report"); };
    page.exportButton()->click();
    EXPECT_EQ(messages.back().text, LoadStringFromID(470));
    EXPECT_FALSE(messages.back().success);
}

TEST_F(SceneSearchPeer, the_count_axis_follows_the_largest_count_on_both_plots)
{
    kvSceneSearch page;
    page.setSearchedPeriod(QDate(2026, 1, 20), 24);
    const std::pair<int, int> cases[] = {{37, 45}, {1234, 1600}};
    for (const auto &c : cases) {
        const QList<int> zeros = QVector<int>(24, 0).toList();
        QList<int> enter = zeros;
        enter[3] = c.first;
        page.setCurChartData(enter, QVector<int>(24, 1).toList(), zeros);
        for (QwtPlot *plot : {page.barPlot(), page.linePlot()})
            EXPECT_EQ(plot->axisScaleDiv(QwtPlot::yLeft).upperBound(), c.second) << c.first;
    }
    // An id not in the maps: empty series, axis 0 to 1, headers only.
    page.setCurChart(42);
    EXPECT_EQ(page.table()->model()->rowCount(), 0);
    EXPECT_EQ(page.table()->model()->columnCount(), 4);
    EXPECT_EQ(page.barPlot()->axisScaleDiv(QwtPlot::yLeft).upperBound(), 1);
}

TEST_F(SceneSearchPeer, before_any_reply_both_plots_show_the_start_scale_of_five_steps)
{
    kvSceneSearch page;
    for (QwtPlot *plot : {page.barPlot(), page.linePlot()}) {
        for (int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)}) {
            const QwtScaleDiv &div = plot->axisScaleDiv(axis);
            EXPECT_EQ(div.lowerBound(), 0) << axis;
            EXPECT_EQ(div.upperBound(), 5) << axis;
            EXPECT_EQ(plot->axisScaleDraw(axis)->label(2).text(), "400") << axis;
            EXPECT_EQ(plot->axisScaleDraw(axis)->label(5).text(), "1000") << axis;
        }
        EXPECT_TRUE(plot->itemList(QwtPlotItem::Rtti_PlotMultiBarChart).isEmpty()) << "no bar before a series";
    }
    page.resize(949, 675);
    aitest::savePicture(&page, QStringLiteral("scene_search_start"));
    // The start scale spans the whole canvas (no margins left from bars).
    const QwtScaleMap map = page.barPlot()->canvasMap(QwtPlot::xBottom);
    EXPECT_LE(map.p1(), 10);
    EXPECT_GE(map.p2(), page.barPlot()->canvas()->width() - 10);
}

TEST_F(SceneSearchPeer, a_written_export_is_announced_as_a_file_message_linking_the_workbook)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    kvaiscene::env().saveFile = [&](const QString &) { return out.filePath("report"); };
    kvaiscene::env().message = nullptr;
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    kvSceneSearch page;
    page.setCurChartData({1, 2}, {3, 4}, {5, 6});
    page.exportButton()->click();
    ASSERT_TRUE(QFileInfo::exists(out.filePath("report.xlsx")));
    ASSERT_NE(helper.popup(), nullptr);
    EXPECT_EQ(helper.popup()->kind(), 3);
    EXPECT_EQ(helper.popup()->getUrlText(), out.filePath("report.xlsx"));
    Model_MsgHelper::setInstance(nullptr);
}

TEST_F(SceneSearchPeer, a_search_without_a_readable_date_still_answers_with_whole_periods)
{
    EXPECT_EQ(numOf(search("Month", "not a date"), "Channels").size(), 31);
    EXPECT_EQ(numOf(search("Week", ""), "Channels").size(), 7);
    EXPECT_EQ(numOf(search("Hourly", "2026-01-15"), "Channels").size(), 24);
}

} // namespace
