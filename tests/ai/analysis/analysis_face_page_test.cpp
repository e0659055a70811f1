// The face statistics page of the data analysis window against the device
// role of the simulator: the search and record-window requests, counting by
// bucket and group (in UTC, with 64-bit group ids), the group pop-up and its
// fetch, reply handling, device deletion, and the exports read back by
// openpyxl and pdftotext.
#include "httpObj.h"
#include "AnalysisTestAids.h"

#include "AlarmGrpWidget.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDeviceOpsServices.h"
#include "KvNetworkSerial.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "kvDataAnalysisFace.h"
#include "kvStatisticsLook.h"
#include "KvAppSettings.h"
#include "KvConnectionBurst.h"
#include "KvEquipmentModel.h"
#include "KvEquipmentModelHooks.h"
#include "Model_ServiceLocator.h"
#include "kvTreeModelProxy.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_text.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <numeric>

namespace {

using analysistest::Fixture;

const QString kSearchPath = QStringLiteral("/API/AI/FaceStatistics/Search");
const QString kRecordsPath = QStringLiteral("/API/AI/FaceStatistics/Get");
// Above the 32-bit range: its low 32 bits are those of group 1.
constexpr qint64 kWideGroup = (qint64(1) << 32) + 1;

qint64 utc(const QDate &date, const QTime &time) { return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch(); }

QJsonObject record(qint64 time, qint64 group) { return QJsonObject{{"Time", time}, {"Group", group}}; }

QJsonObject group(qint64 id, const QString &name) { return QJsonObject{{"Id", id}, {"Name", name}}; }

class FacePage : public Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // Records are read in UTC whatever the workstation's zone: run every
        // test nine hours east of it.
        const QByteArray tz = qgetenv("TZ");
        hadTz = !tz.isNull();
        oldTz = tz;
        qputenv("TZ", "Asia/Tokyo");
        tzset();
    }
    void TearDown() override
    {
        page.reset();
        kvdeviceops::setFaceOps(nullptr);
        if (hadTz)
            qputenv("TZ", oldTz);
        else
            qunsetenv("TZ");
        tzset();
        Fixture::TearDown();
    }
    // Device 1 (channels 101..104) answers the face paths from faces; its
    // groups are in the catalogue (for a fetch) and, unless fetched, known
    // to the device object already.
    DeviceIteminfo *faceDevice(const QJsonObject &faces, const QJsonArray &groups, bool known = true)
    {
        EXPECT_TRUE(startPeer(QJsonObject{}));
        writeCatalogue(QJsonObject{{"faces", faces}}, groups);
        DeviceIteminfo *dev = connectDevice(1);
        dev->m_supportFaceOp = true;
        // The request queue of the login, which group requests go through.
        if (!dev->m_networkSerial)
            dev->m_networkSerial = new KvNetworkSerial(dev);
        if (known) {
            for (const QJsonValue &g : groups)
                dev->m_faceGroups.insert(qint64(g["Id"].toDouble()), g.toObject());
        }
        return dev;
    }
    void writeCatalogue(const QJsonObject &stats, const QJsonArray &groups) const
    {
        QFile f(catalogue);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(QJsonObject{{"stats", stats}, {"groups", groups}}).toJson(QJsonDocument::Compact));
    }
    // Device 1 holds the records and the page searches its channel 101 over
    // the period; false when the search did not end.
    bool searchRecords(const QJsonArray &records, const QJsonArray &groups, int period, const QDate &date)
    {
        faceDevice(QJsonObject{{"Records", records}}, groups);
        makePage();
        tick(101);
        setPeriod(period, date);
        return search();
    }
    // A search of one record whose record windows the device leaves
    // unanswered, so that a test hands the page the replies itself; the
    // device once the first window is asked for, else null.
    DeviceIteminfo *searchWithSilentWindows(const QJsonArray &groups)
    {
        DeviceIteminfo *dev = faceDevice(QJsonObject{{"Count", 1}}, groups);
        const QJsonObject silent{{kRecordsPath, "silent"}};
        writeCatalogue(QJsonObject{{"faces", QJsonObject{{"Count", 1}}}, {"faults", silent}}, QJsonArray());
        makePage();
        tick(101);
        setPeriod(kvDataAnalysisFace::PeriodDay, QDate(2024, 5, 15));
        messages.clear();
        QMetaObject::invokeMethod(page.get(), "SearchFaceGroup");
        return waitUntil([this] { return sent(kRecordsPath).size() == 1; }) ? dev : nullptr;
    }
    void makePage()
    {
        page = std::make_unique<kvDataAnalysisFace>(nullptr, model.get());
        page->resize(1100, 760);
        page->show();
    }
    void tick(quint64 channel, Qt::CheckState state = Qt::Checked)
    {
        model->setData(idx(ch(channel)), int(state), kvTree::FaceStatisticsRole);
    }
    void setPeriod(int period, const QDate &date)
    {
        page->findChild<QComboBox *>(QStringLiteral("comboBox_FaceType"))->setCurrentIndex(period);
        page->findChild<KvDateTimeEdit *>(QStringLiteral("dateTimeEdit_Face"))->setDate(date);
    }
    bool search()
    {
        messages.clear();
        QMetaObject::invokeMethod(page.get(), "SearchFaceGroup");
        return waitUntil([this] { return !waiting; });
    }
    // The bodies' "data" of the requests to path, in order.
    QList<QJsonObject> sent(const QString &path) const
    {
        QList<QJsonObject> out;
        for (const auto &r : requests())
            if (r.first == path)
                out << r.second["data"].toObject();
        return out;
    }
    QList<QPair<int, int>> windows() const
    {
        QList<QPair<int, int>> out;
        for (const QJsonObject &d : sent(kRecordsPath)) {
            EXPECT_EQ(d["Engine"].toInt(), 1);
            out << qMakePair(d["Count"].toInt(), d["StartIndex"].toInt());
        }
        return out;
    }
    QPushButton *exportButton() const
    {
        for (QPushButton *b : page->findChildren<QPushButton *>(QStringLiteral("tablebtn")))
            if (b->text() == QLatin1String("T1156"))
                return b;
        return nullptr;
    }
    QWidget *child(const char *name) const { return page->findChild<QWidget *>(QLatin1String(name)); }
    void exportTo(const QString &path)
    {
        saveName = path;
        messages.clear();
        QMetaObject::invokeMethod(page.get(), "OnExportFacePie");
    }
    // Unticks the pop-up rows of the given texts and closes the pop-up,
    // which reports its ticked rows.
    void untickGroups(const QStringList &texts)
    {
        AlarmGrpWidget *popup = page->groupPopup();
        for (int i = 0; i < popup->list()->count(); ++i) {
            QListWidgetItem *item = popup->list()->item(i);
            if (texts.contains(item->text()))
                item->setCheckState(Qt::Unchecked);
        }
        popup->hide();
    }

    std::unique_ptr<kvDataAnalysisFace> page;
    bool hadTz = false;
    QByteArray oldTz;
};

// ---- record windows ----

struct WindowRow {
    const char *name;
    int total;
    QList<QPair<int, int>> windows; // (Count, StartIndex)
};

class FaceWindows : public FacePage, public ::testing::WithParamInterface<WindowRow> {};

TEST_P(FaceWindows, records_are_fetched_in_windows_of_at_most_10000)
{
    const WindowRow row = GetParam();
    faceDevice(QJsonObject{{"Count", row.total}, {"Records", QJsonArray{record(utc({2024, 5, 15}, {9, 0}), 1)}}},
               QJsonArray{group(1, "Staff")});
    makePage();
    tick(101);
    setPeriod(kvDataAnalysisFace::PeriodDay, QDate(2024, 5, 15));
    ASSERT_TRUE(search());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(',').toStdString();
    EXPECT_EQ(windows(), row.windows);
    EXPECT_EQ(page->recordsReceived(), row.total);
    EXPECT_TRUE(child("m_pFaceChart")->isVisible());
    EXPECT_TRUE(exportButton()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Table, FaceWindows,
                         ::testing::Values(WindowRow{"total_25000", 25000,
                                                     {{10000, 0}, {10000, 10000}, {10000, 20000}, {5000, 25000}}},
                                           WindowRow{"total_300", 300, {{300, 0}, {300, 300}}}),
                         [](const ::testing::TestParamInfo<WindowRow> &info) { return std::string(info.param.name); });

TEST_F(FacePage, search_sends_the_period_channels_and_groups)
{
    faceDevice(QJsonObject{{"Records", QJsonArray{record(utc({2024, 11, 15}, {9, 0}), 1)}}},
               QJsonArray{group(7, "Staff"), group(kWideGroup, "Visitors")});
    makePage();
    tick(101);
    tick(103);
    setPeriod(kvDataAnalysisFace::PeriodQuarter, QDate(2024, 11, 15));
    ASSERT_TRUE(search());
    const QList<QJsonObject> searches = sent(kSearchPath);
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0], (QJsonObject{{"Engine", 1},
                                        {"StartTime", "2024-10-01 00:00:00"},
                                        {"EndTime", "2024-12-31 23:59:59"},
                                        {"Chn", QJsonArray{0, 2}},
                                        {"Group", QJsonArray{7, double(kWideGroup)}}}));
    EXPECT_EQ(page->bucketTotals().size(), 3);
}

// The search is answered, but its first window of records cannot leave (the
// device lost its web session meanwhile): the wait ends with the answer.
TEST_F(FacePage, a_records_window_that_cannot_leave_ends_the_wait)
{
    DeviceIteminfo *dev = faceDevice(QJsonObject{{"Count", 3}, {"Records", QJsonArray{record(utc({2024, 5, 15}, {9, 0}), 1)}}},
                                     QJsonArray{group(1, "Staff")});
    makePage();
    tick(101);
    setPeriod(kvDataAnalysisFace::PeriodDay, QDate(2024, 5, 15));
    messages.clear();
    QMetaObject::invokeMethod(page.get(), "SearchFaceGroup");
    ASSERT_TRUE(waiting);
    httpObj *session = dev->m_httpObj;
    dev->m_httpObj = nullptr;
    EXPECT_TRUE(waitUntil([this] { return !waiting; }));
    dev->m_httpObj = session;
    EXPECT_EQ(sent(kSearchPath).size(), 1);
    EXPECT_TRUE(sent(kRecordsPath).isEmpty());
}

TEST_F(FacePage, no_records_stops_after_the_search_without_a_window)
{
    faceDevice(QJsonObject{{"Count", 0}}, QJsonArray{group(1, "Staff")});
    makePage();
    tick(101);
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{"T1390"});
    EXPECT_EQ(sent(kSearchPath).size(), 1);
    EXPECT_TRUE(sent(kRecordsPath).isEmpty());
    EXPECT_FALSE(child("m_pFaceChart")->isVisible());
    EXPECT_FALSE(exportButton()->isVisible());
    // Nothing to export either.
    exportTo(dir.filePath(QStringLiteral("none.xlsx")));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFile::exists(saveName));
}

// ---- counting ----

struct CountRow {
    const char *name;
    int period;
    QDate date;
    QJsonArray records;
    QMap<int, int> buckets;    // bucket -> records (others 0)
    QMap<qint64, int> groups;  // group totals
    int received;
};

class FaceCounts : public FacePage, public ::testing::WithParamInterface<CountRow> {};

TEST_P(FaceCounts, records_count_in_their_utc_bucket_and_group)
{
    const CountRow row = GetParam();
    ASSERT_TRUE(searchRecords(row.records, QJsonArray{group(1, "Staff"), group(kWideGroup, "Visitors")}, row.period,
                              row.date));
    EXPECT_EQ(page->recordsReceived(), row.received);
    QMap<int, int> buckets;
    for (int b = 0; b < page->bucketTotals().size(); ++b)
        if (page->bucketTotals().at(b))
            buckets.insert(b, page->bucketTotals().at(b));
    EXPECT_EQ(buckets, row.buckets);
    EXPECT_EQ(page->groupTotals(), row.groups);
    int perBucket = 0;
    for (const auto &counts : page->bucketGroupCounts())
        for (int c : counts)
            perBucket += c;
    EXPECT_EQ(perBucket, std::accumulate(row.buckets.cbegin(), row.buckets.cend(), 0));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaceCounts,
    ::testing::Values(
        // 22:13:20 UTC is 07:13:20 the next day in Tokyo: still hour 22 of the day searched.
        CountRow{"day_in_utc", kvDataAnalysisFace::PeriodDay, QDate(2024, 5, 15),
                 QJsonArray{record(utc({2024, 5, 15}, {22, 13, 20}), 1), record(utc({2024, 5, 15}, {3, 0}), 1)},
                 {{3, 1}, {22, 1}}, {{1, 2}, {kWideGroup, 0}}, 2},
        // Group ids above 32 bits keep their own totals and names.
        CountRow{"wide_group_ids", kvDataAnalysisFace::PeriodWeek, QDate(2024, 5, 19),
                 QJsonArray{record(utc({2024, 5, 13}, {8, 0}), double(kWideGroup)),
                            record(utc({2024, 5, 19}, {8, 0}), 1)},
                 {{0, 1}, {6, 1}}, {{1, 1}, {kWideGroup, 1}}, 2},
        // The 31st lies beyond a 30-day month: counted received only.
        CountRow{"day_31_in_a_30_day_month", kvDataAnalysisFace::PeriodMonth, QDate(2024, 4, 10),
                 QJsonArray{record(utc({2024, 4, 30}, {10, 0}), 1), record(utc({2024, 3, 31}, {10, 0}), 1)},
                 {{29, 1}}, {{1, 1}, {kWideGroup, 0}}, 2},
        // A group the device does not list gets its own total.
        CountRow{"group_outside_the_list", kvDataAnalysisFace::PeriodYear, QDate(2024, 5, 15),
                 QJsonArray{record(utc({2024, 12, 5}, {10, 0}), 55), record(utc({2024, 12, 6}, {10, 0}), 55)},
                 {{11, 2}}, {{1, 0}, {55, 2}, {kWideGroup, 0}}, 2},
        CountRow{"quarter_of_15_november", kvDataAnalysisFace::PeriodQuarter, QDate(2024, 11, 15),
                 QJsonArray{record(utc({2024, 12, 5}, {10, 0}), 1)}, {{2, 1}}, {{1, 1}, {kWideGroup, 0}}, 1}),
    [](const ::testing::TestParamInfo<CountRow> &info) { return std::string(info.param.name); });

TEST_F(FacePage, legend_names_the_groups_and_colours_past_sixteen_repeat_the_last)
{
    QJsonArray groups;
    QJsonArray records;
    for (int i = 1; i <= 17; ++i) {
        groups << group(i, QStringLiteral("G%1").arg(i));
        records << record(utc({2024, 5, 15}, {10, 0}), i);
    }
    records << record(utc({2024, 5, 15}, {11, 0}), 99) << record(utc({2024, 5, 15}, {12, 0}), kWideGroup);
    ASSERT_TRUE(searchRecords(records, groups, kvDataAnalysisFace::PeriodDay, QDate(2024, 5, 15)));
    const QList<kvDataAnalysisFace::LegendRow> legend = page->legendRows();
    ASSERT_EQ(legend.size(), 19);
    EXPECT_EQ(legend[0].name, QStringLiteral("G1"));
    EXPECT_EQ(legend[0].colour, QColor(0, 51, 102));
    EXPECT_EQ(legend[15].colour, QColor(153, 102, 153));
    EXPECT_EQ(legend[16].colour, QColor(153, 102, 153));
    EXPECT_EQ(legend[16].name, QStringLiteral("G17"));
    // Group 99 is not on the device (no name); the wide id is not group 1.
    EXPECT_EQ(legend[17].name, QString());
    EXPECT_EQ(legend[18].name, QString());
    EXPECT_EQ(legend[18].count, 1);
    EXPECT_EQ(legend[0].count, 1);
    EXPECT_DOUBLE_EQ(legend[17].fraction, 1.0 / 19);
    EXPECT_EQ(page->findChild<QListWidget *>(QStringLiteral("m_pieListWidget"))->count(), 19);
    analysistest::savePicture(page.get(), "analysis_face_many_groups");
}

// The bar colour follows the edition as on the heat-map page; the Tolva
// edition also titles the chart with its own text.
TEST_F(FacePage, bars_and_title_follow_the_edition)
{
    struct Row {
        const char *name;
        bool tolva;
        bool violet;
        bool orange;
        QColor bar;
        const char *title;
    };
    const Row rows[] = {{"plain", false, false, false, QColor(0, 155, 255), "T918"},
                        {"tolva", true, true, false, QColor(248, 48, 0), "T2682"},
                        {"violet", false, true, true, QColor(143, 0, 245), "T918"},
                        {"orange", false, false, true, QColor(243, 108, 33), "T918"}};
    QJsonArray records;
    for (int i = 0; i < 6; ++i)
        records << record(utc({2024, 5, 15}, {10, 0}), 1);
    faceDevice(QJsonObject{{"Records", records}}, QJsonArray{group(1, "Staff")});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        KvAppSettings::instance()->isTolva = row.tolva;
        kvstats::Editions editions;
        editions.violet = row.violet;
        editions.orange = row.orange;
        kvstats::setEditionsOverride(&editions);
        page.reset();
        makePage();
        tick(101);
        setPeriod(kvDataAnalysisFace::PeriodDay, QDate(2024, 5, 15));
        ASSERT_TRUE(search());
        auto *plot = page->findChild<QwtPlot *>(QStringLiteral("qwtPlot"));
        ASSERT_NE(plot, nullptr);
        ASSERT_TRUE(plot->isVisible());
        EXPECT_EQ(plot->title().text(), QLatin1String(row.title));
        const QImage image = plot->canvas()->grab().toImage();
        int barPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                barPixels += QColor(image.pixel(x, y)) == row.bar ? 1 : 0;
        EXPECT_GT(barPixels, 100);
    }
    kvstats::setEditionsOverride(nullptr);
    KvAppSettings::instance()->isTolva = false;
}

// Records listed but none counted: the shares are 0, not divisions by zero.
TEST_F(FacePage, legend_fractions_without_received_records_are_zero)
{
    DeviceIteminfo *dev = searchWithSilentWindows(QJsonArray{group(1, "Staff"), group(2, "Guests")});
    ASSERT_TRUE(dev);
    const QJsonArray listed{record(utc({2024, 5, 15}, {10, 0}), 1)};
    const QJsonObject uncounted{{"data", QJsonObject{{"Result", 0}, {"Count", 0}, {"Statistics", listed}}}};
    emit dev->sendHttpObjSigConfig(6, uncounted, 0);
    emit dev->sendHttpObjSigConfig(6, QJsonObject{{"data", QJsonObject{{"Result", 0}, {"Count", 0}}}}, 0);
    EXPECT_EQ(messages, QStringList{"T1390"});
    EXPECT_FALSE(waiting);
    const QList<kvDataAnalysisFace::LegendRow> legend = page->legendRows();
    ASSERT_EQ(legend.size(), 2);
    for (const auto &row : legend) {
        EXPECT_TRUE(std::isfinite(row.fraction));
        EXPECT_EQ(row.fraction, 0.0);
    }
    EXPECT_EQ(legend[0].count, 1);
    EXPECT_FALSE(exportButton()->isVisible());
}

// Numbers from the device are held to their ranges: a negative count adds
// nothing, odd times read as 0, an id past 64 bits is the largest one.
TEST_F(FacePage, hostile_record_values_are_held_to_their_ranges)
{
    DeviceIteminfo *dev = searchWithSilentWindows(QJsonArray{group(1, "Staff")});
    ASSERT_TRUE(dev);
    const QJsonArray odd{QJsonObject{{"Time", -5}, {"Group", 1e30}}, QJsonObject{{"Time", "late"}, {"Group", "x"}}, 5};
    const QJsonObject negative{{"Result", 0}, {"Count", -7}, {"Statistics", odd}};
    emit dev->sendHttpObjSigConfig(6, QJsonObject{{"data", negative}}, 0);
    EXPECT_EQ(page->recordsReceived(), 0);
    emit dev->sendHttpObjSigConfig(6, QJsonObject{{"data", QJsonObject{{"Result", 0}, {"Count", 1}}}}, 0);
    EXPECT_EQ(page->recordsReceived(), 1);
    EXPECT_EQ(page->bucketTotals().value(0), 3);
    EXPECT_EQ(page->groupTotals(),
              (QMap<qint64, int>{{0, 2}, {1, 0}, {std::numeric_limits<qint64>::max(), 1}}));
    EXPECT_TRUE(exportButton()->isVisible());
    EXPECT_FALSE(waiting);
}

// ---- failures ----

struct FaceFailureRow {
    const char *name;
    QJsonObject faces;
    QJsonObject faults;
    QString message;
    int windowCount;
};

class FaceFailures : public FacePage, public ::testing::WithParamInterface<FaceFailureRow> {};

TEST_P(FaceFailures, failing_reply_ends_the_search_with_its_message)
{
    const FaceFailureRow row = GetParam();
    faceDevice(row.faces, QJsonArray{group(1, "Staff")});
    writeCatalogue(QJsonObject{{"faces", row.faces}, {"faults", row.faults}}, QJsonArray{group(1, "Staff")});
    makePage();
    tick(101);
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{row.message});
    EXPECT_EQ(sent(kRecordsPath).size(), row.windowCount);
    EXPECT_FALSE(child("m_pFaceChart")->isVisible());
    EXPECT_FALSE(exportButton()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Table, FaceFailures,
    ::testing::Values(FaceFailureRow{"search_result", QJsonObject{{"Result", 2}, {"Count", 5}}, {}, "T1388", 0},
                      FaceFailureRow{"record_result", QJsonObject{{"RecordResult", 4}, {"Count", 15000}}, {}, "T1389",
                                     1},
                      FaceFailureRow{"search_not_json", QJsonObject{{"Count", 5}}, QJsonObject{{kSearchPath, "raw"}},
                                     "T1385", 0},
                      FaceFailureRow{"records_not_json", QJsonObject{{"Count", 5}}, QJsonObject{{kRecordsPath, "raw"}},
                                     "T1385", 1}),
    [](const ::testing::TestParamInfo<FaceFailureRow> &info) { return std::string(info.param.name); });

TEST_F(FacePage, device_checks_come_before_the_request)
{
    DeviceIteminfo *dev = faceDevice(QJsonObject{{"Count", 1}}, QJsonArray{group(1, "Staff")});
    makePage();
    ASSERT_TRUE(search());
    EXPECT_TRUE(messages.isEmpty()); // no device ticked: nothing happens
    QMetaObject::invokeMethod(page.get(), "OnFaceBtnGroup");
    EXPECT_EQ(messages, QStringList{"T621"});
    tick(101);
    tick(101, Qt::Unchecked);
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{"T605"});
    dev->m_supportFaceOp = false;
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{"T1640"});
    dev->m_supportFaceOp = true;
    dev->m_realProtocol = 2;
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{"T1500"});
    EXPECT_TRUE(requests().isEmpty());
}

class FaceReplyStatus : public FacePage, public ::testing::WithParamInterface<analysistest::StatusRow> {};

TEST_P(FaceReplyStatus, acts_on_failures_of_its_own_message_types_only)
{
    const analysistest::StatusRow row = GetParam();
    DeviceIteminfo *dev = faceDevice(QJsonObject{{"Count", 0}}, QJsonArray{group(1, "Staff")});
    makePage();
    tick(101);
    ASSERT_TRUE(search());
    expectStatusHandling(dev, row);
}

INSTANTIATE_TEST_SUITE_P(Table, FaceReplyStatus,
                         ::testing::Values(analysistest::StatusRow{"search_not_json", 5, QJsonObject(), 1, "T1385"},
                                           analysistest::StatusRow{"search_empty", 5, QJsonObject(), 0, "T1385"},
                                           analysistest::StatusRow{"records_timeout", 6, QJsonObject{{"a", 1}}, 2,
                                                                   "T1387"},
                                           analysistest::StatusRow{"heat_map_not_json", 1, QJsonObject(), 1, ""},
                                           analysistest::StatusRow{"cross_timeout", 3, QJsonObject{{"a", 1}}, 2, ""},
                                           analysistest::StatusRow{"human_vehicle_empty", 7, QJsonObject(), 0, ""}),
                         analysistest::statusRowName);

// ---- groups ----

TEST_F(FacePage, groups_are_fetched_once_and_all_selected)
{
    kvfaceops::installServices();
    faceDevice(QJsonObject{{"Records", QJsonArray{record(utc({2024, 5, 15}, {10, 0}), 3)}}},
               QJsonArray{group(3, "Staff"), group(kWideGroup, "Stranger")}, false);
    makePage();
    tick(101);
    EXPECT_TRUE(page->selectedGroups().isEmpty());
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{"T3321"}); // no group known yet, nothing asked
    EXPECT_TRUE(sent(kSearchPath).isEmpty());

    QMetaObject::invokeMethod(page.get(), "OnFaceBtnGroup");
    ASSERT_TRUE(waitUntil([this] { return !page->selectedGroups().isEmpty(); }));
    const auto fetches = requests();
    ASSERT_EQ(fetches.size(), 1);
    EXPECT_EQ(fetches[0].first, QStringLiteral("/API/AI/FDGroup/Get"));
    EXPECT_EQ(fetches[0].second["data"]["MsgId"].toString(), QStringLiteral("FDGroup_getInitGroupConfig_VMS"));
    EXPECT_EQ(page->selectedGroups(), (QList<qint64>{3, kWideGroup}));
    EXPECT_FALSE(page->groupPopup()->isVisible());
    EXPECT_EQ(page->groupPopup()->statusLabel()->text(), QStringLiteral("T1236"));
    // Every group has a row, the strangers' group too, all ticked.
    QListWidget *rows = page->groupPopup()->list();
    ASSERT_EQ(rows->count(), 3);
    EXPECT_EQ(rows->item(2)->text(), QStringLiteral("Stranger"));
    EXPECT_EQ(rows->item(0)->checkState(), Qt::Checked);

    setPeriod(kvDataAnalysisFace::PeriodDay, QDate(2024, 5, 15));
    ASSERT_TRUE(search());
    EXPECT_EQ(sent(kSearchPath).last()["Group"].toArray(), (QJsonArray{3, double(kWideGroup)}));
    EXPECT_EQ(page->groupTotals().value(3), 1);
}

// The pop-up's refresh asks through the device's own face object; the
// shared one takes the reply and the page selects the new list.
TEST_F(FacePage, refresh_button_reloads_the_groups)
{
    kvfaceops::installServices();
    DeviceIteminfo *dev = faceDevice(QJsonObject{{"Count", 0}}, QJsonArray{group(1, "Staff"), group(8, "Night")});
    dev->m_faceGroups.remove(8);
    makePage();
    tick(101);
    QMetaObject::invokeMethod(page->groupPopup()->updateButton(), "click");
    EXPECT_TRUE(requests().isEmpty()); // no face object of its own yet
    dev->m_faceOperate = new FaceOperateObj(dev);
    QMetaObject::invokeMethod(page->groupPopup()->updateButton(), "click");
    EXPECT_EQ(page->groupPopup()->statusLabel()->text(), QStringLiteral("T1235"));
    ASSERT_TRUE(waitUntil([this] { return page->selectedGroups().size() == 2; }));
    const auto fetches = requests();
    ASSERT_EQ(fetches.size(), 1);
    EXPECT_EQ(fetches[0].second["data"]["MsgId"].toString(), QStringLiteral("FDGroup_getGroupConfig_VMS"));
    EXPECT_EQ(page->selectedGroups(), (QList<qint64>{1, 8}));
    EXPECT_EQ(page->groupPopup()->statusLabel()->text(), QStringLiteral("T1236"));
    EXPECT_EQ(page->groupPopup()->list()->count(), 3);
}

TEST_F(FacePage, pop_up_choice_selects_groups_by_name)
{
    faceDevice(QJsonObject{{"Count", 0}},
               QJsonArray{group(1, "Staff"), group(2, "Guests"), group(5, "Staff"), group(9, "Night")});
    makePage();
    tick(101);
    EXPECT_EQ(page->selectedGroups(), (QList<qint64>{1, 2, 5, 9}));
    QMetaObject::invokeMethod(page.get(), "OnFaceBtnGroup");
    ASSERT_TRUE(page->groupPopup()->isVisible());
    EXPECT_EQ(page->groupPopup()->list()->count(), 5);
    analysistest::savePicture(page->groupPopup(), "analysis_face_groups");
    // Every row ticked, two of them named "Staff": each ticked row adds the
    // groups of its name, in row order, and the pop-up opens again with every
    // row and its select-all row ticked.
    untickGroups({});
    EXPECT_EQ(page->selectedGroups(), (QList<qint64>{1, 5, 2, 1, 5, 9}));
    QMetaObject::invokeMethod(page.get(), "OnFaceBtnGroup");
    QListWidget *rows = page->groupPopup()->list();
    ASSERT_EQ(rows->count(), 5);
    for (int row = 0; row < rows->count(); ++row)
        EXPECT_EQ(rows->item(row)->checkState(), Qt::Checked) << row;
    // Unticking one of two rows named alike keeps both through the other:
    // rows are the select-all row, then Staff (1), Guests, Staff (5), Night.
    for (int row : {0, 2, 3, 4})
        rows->item(row)->setCheckState(Qt::Unchecked);
    page->groupPopup()->hide();
    EXPECT_EQ(page->selectedGroups(), (QList<qint64>{1, 5}));
    ASSERT_TRUE(search());
    EXPECT_EQ(sent(kSearchPath).last()["Group"].toArray(), (QJsonArray{1, 5}));

    QMetaObject::invokeMethod(page.get(), "OnFaceBtnGroup");
    untickGroups({QStringLiteral("Staff")});
    EXPECT_TRUE(page->selectedGroups().isEmpty());
    const int before = sent(kSearchPath).size();
    ASSERT_TRUE(search());
    EXPECT_EQ(messages, QStringList{"T3321"});
    EXPECT_EQ(sent(kSearchPath).size(), before);
}

// ---- device deletion ----

// The queried device goes while its results are shown: they stay, the
// export is switched off, and nothing reaches the device any more.
TEST_F(FacePage, deleted_device_is_dropped_and_export_is_disabled)
{
    ASSERT_TRUE(searchRecords(QJsonArray{record(utc({2024, 5, 15}, {10, 0}), 1)}, QJsonArray{group(1, "Staff")},
                              kvDataAnalysisFace::PeriodDay, QDate(2024, 5, 15)));
    ASSERT_TRUE(exportButton()->isVisible());
    QList<quint64> ids;
    model->delChnByDevID(1, ids);
    EXPECT_EQ(page->currentDevice(), nullptr);
    EXPECT_EQ(page->queriedDevice(), nullptr);
    EXPECT_TRUE(model->faceStatisticsList().isEmpty());
    EXPECT_FALSE(child("m_pFaceChart")->isVisible());
    EXPECT_TRUE(child("m_pFacePieChart")->isVisible());
    EXPECT_TRUE(exportButton()->isVisible());
    EXPECT_FALSE(exportButton()->isEnabled());
    DeviceIteminfo *dev = env.deviceById(1);
    delete dev->m_httpObj;
    dev->m_httpObj = nullptr;
    env.devs.erase(1);
    exportTo(dir.filePath(QStringLiteral("gone.xlsx")));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(QFile::exists(saveName));
    EXPECT_EQ(page->recordsReceived(), 1);
    EXPECT_EQ(page->legendRows().size(), 1);
    ASSERT_TRUE(search());
    EXPECT_TRUE(messages.isEmpty()); // no device left to search
}

// ---- export ----

TEST_F(FacePage, week_workbook_has_buckets_an_empty_row_and_totals)
{
    ASSERT_TRUE(searchRecords(QJsonArray{record(utc({2024, 5, 13}, {10, 0}), 1), record(utc({2024, 5, 13}, {11, 0}), 3),
                                         record(utc({2024, 5, 19}, {23, 0}), 3), record(utc({2024, 5, 16}, {9, 0}), 2)},
                              QJsonArray{group(1, "Staff"), group(2, "Guests"), group(3, "Night")},
                              kvDataAnalysisFace::PeriodWeek, QDate(2024, 5, 15)));
    ASSERT_TRUE(exportButton()->isVisible());
    analysistest::savePicture(page.get(), "analysis_face");
    // A later change of the period does not change the export.
    setPeriod(kvDataAnalysisFace::PeriodYear, QDate(2023, 1, 1));
    const QString path = dir.filePath(QStringLiteral("faces.xlsx"));
    exportTo(path);
    EXPECT_EQ(messages, QStringList{"+3:" + path});
    const QJsonArray sheet = analysistest::readXlsx(path);
    ASSERT_EQ(sheet.size(), 10);
    const QJsonValue none = QJsonValue::Null;
    EXPECT_EQ(sheet[0], (QJsonArray{"T264", "T77", "Staff", "Guests", "Night", none, "T3117"}));
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    EXPECT_EQ(sheet[1], (QJsonArray{KvDateTime::display(QDateTime(QDate(2024, 5, 13), QTime(0, 0)), format),
                                    KvDateTime::display(QDateTime(QDate(2024, 5, 13), QTime(23, 59, 59)), format), 1,
                                    0, 1, none, 2}));
    EXPECT_EQ(sheet[4], (QJsonArray{KvDateTime::display(QDateTime(QDate(2024, 5, 16), QTime(0, 0)), format),
                                    KvDateTime::display(QDateTime(QDate(2024, 5, 16), QTime(23, 59, 59)), format), 0,
                                    1, 0, none, 1}));
    EXPECT_EQ(sheet[7], (QJsonArray{KvDateTime::display(QDateTime(QDate(2024, 5, 19), QTime(0, 0)), format),
                                    KvDateTime::display(QDateTime(QDate(2024, 5, 19), QTime(23, 59, 59)), format), 0,
                                    0, 1, none, 1}));
    for (const QJsonValue &cell : sheet[8].toArray())
        EXPECT_TRUE(cell.isNull());
    // Totals per group, a gap and the records received in column 7.
    EXPECT_EQ(sheet[9], (QJsonArray{"T3117", none, 1, 1, 2, none, 4}));

    saveName = dir.filePath(QStringLiteral("faces2.XLSX"));
    exportTo(saveName);
    EXPECT_EQ(messages, QStringList{QStringLiteral("T470")});
    EXPECT_FALSE(QFile::exists(saveName));
}

TEST_F(FacePage, day_workbook_rows_run_hour_by_hour)
{
    ASSERT_TRUE(searchRecords(QJsonArray{record(utc({2024, 2, 29}, {23, 30}), 1)}, QJsonArray{group(1, "Staff")},
                              kvDataAnalysisFace::PeriodDay, QDate(2024, 2, 29)));
    const QString path = dir.filePath(QStringLiteral("day.xlsx"));
    exportTo(path);
    const QJsonArray sheet = analysistest::readXlsx(path);
    ASSERT_EQ(sheet.size(), 27);
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    EXPECT_EQ(sheet[1][1].toString(), KvDateTime::display(QDateTime(QDate(2024, 2, 29), QTime(0, 59, 59)), format));
    EXPECT_EQ(sheet[24][0].toString(), KvDateTime::display(QDateTime(QDate(2024, 2, 29), QTime(23, 0)), format));
    EXPECT_EQ(sheet[24][1].toString(), KvDateTime::display(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)), format));
    EXPECT_EQ(sheet[24][2].toInt(), 1);
}

TEST_F(FacePage, pdf_report_holds_the_title)
{
    ASSERT_TRUE(searchRecords(QJsonArray{record(utc({2024, 5, 15}, {10, 0}), 1),
                                         record(utc({2024, 5, 15}, {11, 0}), 2)},
                              QJsonArray{group(1, "Staff"), group(2, "Visitors")}, kvDataAnalysisFace::PeriodDay,
                              QDate(2024, 5, 15)));
    const QString path = dir.filePath(QStringLiteral("faces.pdf"));
    exportTo(path);
    EXPECT_EQ(messages, QStringList{"+3:" + path});
    const QString text =
        analysistest::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // The legend rows and the charts are pictures; the title is text.
    EXPECT_TRUE(text.contains(QLatin1String("T918"))) << text.toStdString();
}

// The PDF report onto a disk that cannot take it whole (no room left: it
// fails at its close; 4 KiB less than the report): the disk is told full,
// the report saved there before stays as it was and no part of the new
// one is left.
TEST_F(FacePage, a_pdf_the_disk_cannot_take_whole_is_told_and_keeps_the_report_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    ASSERT_TRUE(searchRecords(QJsonArray{record(utc({2024, 5, 15}, {10, 0}), 1),
                                         record(utc({2024, 5, 15}, {11, 0}), 2)},
                              QJsonArray{group(1, "Staff"), group(2, "Visitors")}, kvDataAnalysisFace::PeriodDay,
                              QDate(2024, 5, 15)));
    const QString whole = dir.filePath(QStringLiteral("whole.pdf"));
    exportTo(whole);
    ASSERT_EQ(messages, QStringList{"+3:" + whole});
    const qint64 reportBytes = QFileInfo(whole).size();
    ASSERT_GT(reportBytes, 8 * 1024);
    const QString disk = dir.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    const QString path = disk + QStringLiteral("/faces.pdf");
    const QByteArray before = "%PDF-1.4 the report of last week";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(before) == before.size());
    }
    for (const qint64 left : {qint64(0), reportBytes - 4096}) {
        SCOPED_TRACE(left);
        QFile::remove(disk + QStringLiteral("/.filler"));
        ASSERT_TRUE(kvtest::fillDisk(disk, left));
        exportTo(path);
        EXPECT_EQ(messages, QStringList{kvwritefolder::diskFullText(disk)});
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{QStringLiteral("faces.pdf")}); // the filler is hidden
    }
}

TEST_F(FacePage, a_failed_save_keeps_the_old_workbook)
{
    ASSERT_TRUE(searchRecords(QJsonArray{record(utc({2024, 5, 15}, {10, 0}), 1)}, QJsonArray{group(1, "Staff")},
                              kvDataAnalysisFace::PeriodDay, QDate(2024, 5, 15)));
    const QString path = dir.filePath(QStringLiteral("kept.xlsx"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old workbook");
    }
    kvanalysis::setWorkbookWriter(
        [](const QString &, const QStringList &, const QList<QVariantList> &) { return false; });
    exportTo(path);
    EXPECT_EQ(messages, QStringList{QStringLiteral("T470")});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old workbook"));
}

// ---- device status ----

// A group node that counts how often a filter asked it whether it shows.
class CountedGroup : public kvGroupData {
public:
    bool compare(const QRegExp &pattern, int kind) override
    {
        ++asked;
        return kvGroupData::compare(pattern, kind);
    }
    int asked = 0;
};

// A whole site coming back on line: each device's status change used to
// re-filter the page's channel tree at once (500 recorders, 500 walks of the
// whole tree). A burst re-filters it at once and once more when the burst's
// window has passed, which then shows what the last change left.
TEST_F(FacePage, a_burst_of_status_changes_re_filters_the_channel_tree_twice_not_once_per_device)
{
    KvEquipmentModelHooks::install();
    Model_ServiceLocator services;
    services.createServices();
    KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel();
    ASSERT_NE(devices, nullptr);
    auto *counted = new CountedGroup;
    counted->setTreeItemType(kvTree::Group);
    counted->setTreeItemName(QStringLiteral("counted"));
    model->addChild(grp(1), counted);
    for (quint64 g : {10, 11}) {
        grp(g)->faceCapable = true;
        grp(g)->loginInfoKnown = true;
    }
    makePage();
    QSortFilterProxyModel *proxy = page->findChild<kvTreeModelProxy *>();
    ASSERT_NE(proxy, nullptr);
    auto shown = [&](quint64 group) {
        return proxy->mapFromSource(model->getModelIndex(grp(group))).isValid();
    };
    ASSERT_TRUE(shown(10));
    const int before = counted->asked;
    auto change = [&](int i) {
        if (i == 250)
            grp(10)->setStatus(1); // NVR-A goes off line in the middle of the burst
        return quint64(i % 2 + 1);
    };
    // The page's other changes wait for the re-filter after the burst, which
    // shows the change within it.
    const kvtest::BurstRebuilds pageShows{
        [&] { return counted->asked - before; },
        [&] { EXPECT_TRUE(shown(10)); },
        [&] { return !shown(10); },
        30000};
    ASSERT_NO_FATAL_FAILURE(kvtest::expectBurstRebuilds(devices, change, pageShows));
    EXPECT_TRUE(shown(11));
}

} // namespace
