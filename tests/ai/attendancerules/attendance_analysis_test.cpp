// The attendance analysis window and its record and calculation pages, the
// personnel page's fetch, against a scripted recorder that answers every
// request from the event loop (inside the busy dialog, as a device does),
// on a temporary base.db; spreadsheets read back by openpyxl.
#include "AttendanceRulesAids.h"
#include "KvTestSupport.h"

#include "Attendance_PersonnelManagementWidget.h"
#include "DbTestSupport.h"
#include "DeviceIteminfo.h"
#include "KvAttendanceCalculationModel.h"
#include "KvAttendanceDataModel.h"
#include "KvAttendanceRecordOrCalculation.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDbSchema.h"
#include "KvLocatorDevices.h"
#include "KvPersonManagementModel.h"
#include "KvSharedModelServices.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "kvAttendanceConfigTable.h"
#include "kvAttendanceDataAnalysis.h"
#include "kvAttendanceExports.h"
#include "kvAttendanceRequests.h"
#include "kvBaseLineEdit.h"
#include "kvWaitingDialog.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <ctime>
#include <functional>
#include <memory>
#include <QPushButton>

namespace {

constexpr quint64 kRecorderId = 71;
constexpr quint64 kOtherId = 72;
constexpr qint64 kFarFace = (qint64(1) << 33) + 5; // beyond 32 bits

QJsonObject face(qint64 id, const QString &name, int group = 1)
{
    return QJsonObject{{"Id", double(id)}, {"Name", name}, {"GrpId", group}, {"Sex", 1}, {"Age", 30},
                       {"Feature", QStringLiteral("f%1").arg(id)}};
}

// The recorder's answer to the face-id list and to the face records of the
// asked ids (named prefix<id>); an empty object for other requests.
QJsonObject faceReply(const QString &path, const QJsonObject &data, const QJsonArray &ids, const char *prefix)
{
    if (path == QLatin1String("/API/AI/AddedFaces/GetId"))
        return QJsonObject{{"data", QJsonObject{{"MsgId", data["MsgId"]}, {"FaceIds", ids}}}};
    if (path != QLatin1String("/API/AI/AddedFaces/GetById"))
        return QJsonObject();
    QJsonArray faces;
    for (const QJsonValue &id : data.value("FacesId").toArray()) {
        const qint64 faceId = id.toVariant().toLongLong();
        faces.append(face(faceId, QLatin1String(prefix) + QString::number(faceId)));
    }
    return QJsonObject{{"data", QJsonObject{{"MsgId", data["MsgId"]}, {"FaceInfo", faces}}}};
}

qint64 utc(const QDate &d, const QTime &t) { return QDateTime(d, t, Qt::UTC).toSecsSinceEpoch(); }

QJsonObject snap(qint64 faceId, const QDate &d, const QTime &t, int secs = 3)
{
    return QJsonObject{{"MatchedFaceId", double(faceId)}, {"StartTime", double(utc(d, t))},
                       {"EndTime", double(utc(d, t) + secs)}, {"Chn", 1}};
}

// A recorder that answers from the event loop. Each request is logged; the
// answer, if any, comes from `answer` and reaches `deliver`.
struct ScriptedRecorder {
    struct Request {
        QString path;
        QJsonObject body;
        int msgType;
    };
    QList<Request> requests;
    std::function<QJsonObject(const Request &)> answer;
    std::function<void(const QJsonObject &)> deliver;
    std::function<void(const Request &)> onRequest;
    // Paths whose requests cannot leave (the send reports failure).
    QStringList refused;

    QList<QJsonObject> sent(const QString &path) const
    {
        QList<QJsonObject> out;
        for (const Request &r : requests)
            if (r.path == path)
                out << r.body.value("data").toObject();
        return out;
    }
};

class AttendanceAnalysis : public ::testing::Test {
protected:
    void SetUp() override
    {
        rulestest::useTexts();
        rulestest::prepareLook();
        ASSERT_TRUE(m_dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        kvsharedmodels::installRegistryModels();
        m_services = std::make_unique<Model_ServiceLocator>();
        m_services->createUserServices();
        persons = Model_ServiceLocator::getPersonModel();
        ASSERT_NE(persons, nullptr);
        m_store = std::make_unique<kvAttendanceConfigTable>();
        m_storeLease.lend(Model_ServiceLocator::attendanceConfig, m_store.get());
        const basic rules = rulestest::dayShift(QTime(7, 30), QTime(19, 0));
        ASSERT_TRUE(m_store->insertBasicRulesData(rules));
        Model_ServiceLocator::s_IsGetPersonnelManagement = false;
        recorder = makeDevice(kRecorderId, QStringLiteral("Front door"), {5, 2, 7});
        other = makeDevice(kOtherId, QStringLiteral("Back door"), {1});
        kvattendancerequests::setDeviceSource([this] { return QList<DeviceIteminfo *>{recorder.get(), other.get()}; });
        kvattendancerequests::setSendHook([this](DeviceIteminfo *, const QString &path, const QJsonObject &body, int type) {
            if (script.refused.contains(path))
                return false;
            script.requests << ScriptedRecorder::Request{path, body, type};
            const ScriptedRecorder::Request r = script.requests.last();
            if (script.onRequest)
                script.onRequest(r);
            if (script.answer) {
                const QJsonObject reply = script.answer(r);
                if (!reply.isEmpty())
                    QTimer::singleShot(0, [this, reply] {
                        if (script.deliver)
                            script.deliver(reply);
                    });
            }
            return true;
        });
        kvattendanceexports::setSavePathChooser([this] { return savePath; });
    }
    void TearDown() override
    {
        kvattendancerequests::setSendHook(nullptr);
        kvattendancerequests::setDeviceSource(nullptr);
        kvattendanceexports::setSavePathChooser(nullptr);
        m_storeLease.giveBack();
        m_store.reset();
        m_services.reset();
    }
    static std::unique_ptr<DeviceIteminfo> makeDevice(quint64 id, const QString &name, const QList<int> &groups)
    {
        auto d = std::make_unique<DeviceIteminfo>(nullptr);
        d->m_id = qint64(id);
        d->m_name = name;
        d->m_connectStatus = 1;
        d->m_realProtocol = 0;
        d->m_supportFaceOp = true;
        d->m_channelNum = 4;
        for (int g : groups)
            d->m_faceGroups.insert(g, QJsonObject{{"Id", g}});
        return d;
    }
    // The person list of the recorder, as a fetch leaves it.
    void loadPersons(const QList<QJsonObject> &faces)
    {
        persons->setCurDevice(recorder.get());
        QSignalSpy done(persons, &KvPersonManagementModel::SaveFaceInfoFinished);
        persons->AddPersonInfo(faces, kRecorderId);
        ASSERT_TRUE(done.wait(kvtest::deadlineMs(5000)));
    }
    // Answers a snap search with count snaps made by make(i), pages as asked.
    void answerSnaps(int count, const std::function<QJsonObject(int)> &make)
    {
        script.answer = [count, make](const ScriptedRecorder::Request &r) {
            QJsonObject data = r.body.value("data").toObject();
            QJsonObject reply{{"MsgId", data.value("MsgId")}};
            if (r.path == QLatin1String("/API/AI/SnapedFaces/Search")) {
                reply.insert("Count", count);
            } else {
                const int first = data.value("StartIndex").toInt();
                QJsonArray page;
                for (int i = first; i < first + data.value("Count").toInt() && i < count; ++i)
                    page.append(make(i));
                reply.insert("Count", page.size());
                reply.insert("SnapedFaceInfo", page);
            }
            return QJsonObject{{"data", reply}};
        };
    }
    void bindRecordPage(KvAttendanceRecordOrCalculation &page)
    {
        script.deliver = [&page](const QJsonObject &reply) {
            if (page.isRecordPage())
                page.RecordAnalysisRes(reply);
            else
                page.CalculatAnalysisRes(reply);
        };
    }
    // A record page on the recorder whose search finds count snaps of Ana,
    // one a second from 8:00 on 4 March 2024.
    void prepareRecordSearch(KvAttendanceRecordOrCalculation &page, int count)
    {
        loadPersons({face(1, "Ana")});
        page.SetAttendancePage(true);
        bindRecordPage(page);
        page.comboBox->setCurrentIndex(page.comboBox->findData(QVariant::fromValue<quint64>(kRecorderId)));
        answerSnaps(count, [](int i) { return snap(1, QDate(2024, 3, 4), QTime(8, 0).addSecs(i)); });
    }
    static void searchSpan(KvAttendanceRecordOrCalculation &page, const QDate &from, const QDate &to)
    {
        page.StartDateTimeEdit->setDate(from);
        page.EndDateTimeEdit->setDate(to);
    }

    dbtest::Databases m_dbs;
    std::unique_ptr<Model_ServiceLocator> m_services;
    std::unique_ptr<kvAttendanceConfigTable> m_store;
    kvtest::SlotLease<kvAttendanceConfigTable> m_storeLease;
    KvPersonManagementModel *persons = nullptr;
    // A site of count more recorders, off line, listed after the two.
    QList<DeviceIteminfo *> addOfflineSite(int count)
    {
        QList<DeviceIteminfo *> added;
        for (int i = 0; i < count; ++i) {
            site.push_back(makeDevice(kSiteFirstId + quint64(i), QStringLiteral("NVR %1").arg(i + 1), {1}));
            site.back()->m_connectStatus = 0;
            added << site.back().get();
        }
        kvattendancerequests::setDeviceSource([this] {
            QList<DeviceIteminfo *> all{recorder.get(), other.get()};
            for (const auto &d : site)
                all << d.get();
            return all;
        });
        return added;
    }
    static constexpr quint64 kSiteFirstId = 101;

    std::unique_ptr<DeviceIteminfo> recorder;
    std::unique_ptr<DeviceIteminfo> other;
    std::vector<std::unique_ptr<DeviceIteminfo>> site;
    ScriptedRecorder script;
    QString savePath;
};

// Counts the rebuilds of a device list: each empties it first.
class ListRebuilds {
public:
    explicit ListRebuilds(QComboBox *box)
    {
        QObject::connect(box->model(), &QAbstractItemModel::rowsRemoved, &m_guard, [this, box] {
            if (box->count() == 0)
                ++m_count;
        });
    }
    int count() const { return m_count; }

private:
    QObject m_guard;
    int m_count = 0;
};

TEST(AttendanceSearchTimes, end_time_is_the_next_days_sign_in_start)
{
    using Page = KvAttendanceRecordOrCalculation;
    EXPECT_EQ(Page::searchEndTime(QDate(2024, 3, 4), QTime(7, 30)), QStringLiteral("2024-03-05 07:30:00"));
    EXPECT_EQ(Page::searchEndTime(QDate(2024, 2, 28), QTime(8, 0)), QStringLiteral("2024-02-29 08:00:00"));
    EXPECT_EQ(Page::searchEndTime(QDate(2024, 12, 31), QTime()), QStringLiteral("2025-01-01 00:00:00"));
}

struct SpanCase {
    QTime start;
    int secs;
    QTime tagStart;
    QTime tagEnd;
    QTime from;
    QTime to;
};

class PlaybackSpans : public ::testing::TestWithParam<SpanCase> {};

TEST_P(PlaybackSpans, short_snaps_are_widened_and_the_recordings_stay_in_the_day)
{
    const SpanCase c = GetParam();
    const QDate day(2024, 3, 4);
    const QDateTime s(day, c.start);
    const auto span = KvAttendanceRecordOrCalculation::playbackSpan(s, s.addSecs(c.secs));
    EXPECT_EQ(span.tagStart, QDateTime(day, c.tagStart));
    EXPECT_EQ(span.tagEnd, QDateTime(day, c.tagEnd));
    EXPECT_EQ(span.from, QDateTime(day, c.from));
    EXPECT_EQ(span.to, QDateTime(day, c.to));
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlaybackSpans,
    ::testing::Values(SpanCase{QTime(12, 0, 0), 4, QTime(11, 59, 57), QTime(12, 0, 7), QTime(11, 49, 57), QTime(12, 10, 7)},
                      SpanCase{QTime(12, 0, 0), 9, QTime(11, 59, 59), QTime(12, 0, 10), QTime(11, 49, 59), QTime(12, 10, 10)},
                      SpanCase{QTime(12, 0, 0), 12, QTime(12, 0, 0), QTime(12, 0, 12), QTime(11, 50, 0), QTime(12, 10, 12)},
                      SpanCase{QTime(0, 5, 0), 12, QTime(0, 5, 0), QTime(0, 5, 12), QTime(0, 0, 0), QTime(0, 15, 12)},
                      SpanCase{QTime(23, 58, 0), 12, QTime(23, 58, 0), QTime(23, 58, 12), QTime(23, 48, 0),
                               QTime(23, 59, 59)}));

TEST_F(AttendanceAnalysis, a_search_of_1234_snaps_is_fetched_500_500_234)
{
    loadPersons({face(1, "Ana"), face(kFarFace, "Ben")});
    KvAttendanceRecordOrCalculation page;
    page.SetAttendancePage(true);
    bindRecordPage(page);
    answerSnaps(1234, [](int i) { return snap(i % 2 ? kFarFace : 1, QDate(2024, 3, 4), QTime(8, 0).addSecs(i)); });
    page.comboBox->setCurrentIndex(page.comboBox->findData(QVariant::fromValue<quint64>(kRecorderId)));
    searchSpan(page, QDate(2024, 3, 4), QDate(2024, 3, 4));
    page.OnSearchAttendanceRecord();
    const QList<QJsonObject> searches = script.sent("/API/AI/SnapedFaces/Search");
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches.first().value("StartTime").toString(), QStringLiteral("2024-03-04 00:00:00"));
    EXPECT_EQ(searches.first().value("EndTime").toString(), QStringLiteral("2024-03-05 07:30:00"));
    EXPECT_EQ(searches.first().value("AlarmGroup").toArray(), (QJsonArray{2, 5, 7}));
    EXPECT_EQ(searches.first().value("Chn").toArray(), (QJsonArray{0, 1, 2, 3}));
    EXPECT_EQ(script.requests.first().msgType, KvAttendanceRecordOrCalculation::kRecordSearchType);
    QList<QPair<int, int>> pages;
    for (const QJsonObject &d : script.sent("/API/AI/SnapedFaces/GetByIndex"))
        pages << qMakePair(d.value("StartIndex").toInt(), d.value("Count").toInt());
    EXPECT_EQ(pages, (QList<QPair<int, int>>{{0, 500}, {500, 500}, {1000, 234}}));
    EXPECT_FALSE(page.searching());
    ASSERT_EQ(page.recordModel()->rowCount(), 1234);
    EXPECT_EQ(page.recordModel()->records.at(1)->name, QStringLiteral("Ben"));
    EXPECT_FALSE(Model_ServiceLocator::getWaitingDialog()->window()->isVisible());

    // Over the SDK's own connection the search names every person of the
    // device; the name filter only picks the rows.
    recorder->m_realProtocol = kvattendancerequests::kMediaProtocol;
    page.EditName->setText(QStringLiteral("an"));
    answerSnaps(2, [](int i) { return snap(i ? kFarFace : 1, QDate(2024, 3, 4), QTime(8, 0)); });
    page.OnSearchAttendanceRecord();
    const QJsonObject sdk = script.sent("/API/AI/SnapedFaces/Search").last();
    EXPECT_EQ(sdk.value("count").toInt(), 2);
    EXPECT_EQ(sdk.value("FaceInfo").toArray(),
              (QJsonArray{QJsonObject{{"Id", 1}}, QJsonObject{{"Id", double(kFarFace)}}}));
    EXPECT_FALSE(sdk.contains("AlarmGroup"));
    ASSERT_EQ(page.recordModel()->rowCount(), 1);
    EXPECT_EQ(page.recordModel()->records.first()->name, QStringLiteral("Ana"));
    // A name that matches nobody sends nothing.
    page.EditName->setText(QStringLiteral("zed"));
    page.OnSearchAttendanceRecord();
    EXPECT_EQ(script.sent("/API/AI/SnapedFaces/Search").size(), 2);
    EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T1201"));
    // The form's paging strip is built with its pictures, but never shown.
    EXPECT_TRUE(page.m_pBtnFirst->isHidden());
    EXPECT_TRUE(page.m_pLabPage->isHidden());
    EXPECT_EQ(page.m_pBtnLast->toolTip(), QStringLiteral("T2715"));
    EXPECT_GT(page.m_pBtnNext->tileSize().width(), 0);
}

// Where the style puts the row check box of a cell of column 0.
QRect checkIndicator(QTableView *table, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.rect = table->visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.widget = table;
    return table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
}

TEST_F(AttendanceAnalysis, a_press_beside_the_row_box_selects_the_row_and_a_press_on_it_ticks_it)
{
    KvAttendanceRecordOrCalculation page;
    prepareRecordSearch(page, 2);
    page.resize(900, 400);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.OnSearchAttendanceRecord();
    KvAttendanceDataModel *model = page.recordModel();
    ASSERT_EQ(model->rowCount(), 2);
    QTableView *table = page.AttendanceTable;
    const auto ticked = [&](int row) { return model->index(row, 0).data(Qt::CheckStateRole).toInt(); };

    // Beside the box, in its own cell: the row is selected, its box stays as it was.
    const QModelIndex second = model->index(1, 0);
    const QRect cell = table->visualRect(second);
    const QPoint beside = cell.topLeft() + QPoint(1, 1);
    ASSERT_FALSE(checkIndicator(table, second).contains(beside));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, beside);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(1, QModelIndex()));
    EXPECT_EQ(ticked(1), int(Qt::Unchecked));

    // On the box: ticked, and the next press unticks it.
    const QPoint onBox = checkIndicator(table, model->index(0, 0)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_EQ(ticked(0), int(Qt::Checked));
    EXPECT_EQ(ticked(1), int(Qt::Unchecked));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, onBox);
    EXPECT_EQ(ticked(0), int(Qt::Unchecked));
}

TEST_F(AttendanceAnalysis, a_late_reply_of_an_earlier_search_is_not_taken_in)
{
    loadPersons({face(1, "Ana")});
    KvAttendanceRecordOrCalculation page;
    page.SetAttendancePage(true);
    bindRecordPage(page);
    page.comboBox->setCurrentIndex(page.comboBox->findData(QVariant::fromValue<quint64>(kRecorderId)));
    // The first search's page never comes back in time: the busy dialog
    // gives up (as at its time-out) and the reply is held.
    QJsonObject held;
    answerSnaps(3, [](int i) { return snap(1, QDate(2024, 3, 4), QTime(8, 0).addSecs(i)); });
    const auto firstAnswer = script.answer;
    script.answer = [&](const ScriptedRecorder::Request &r) {
        QJsonObject reply = firstAnswer(r);
        if (r.path == QLatin1String("/API/AI/SnapedFaces/GetByIndex")) {
            held = reply;
            QTimer::singleShot(0, [] { Model_ServiceLocator::getWaitingDialog()->stopWaitForDialg(); });
            return QJsonObject();
        }
        return reply;
    };
    page.OnSearchAttendanceRecord();
    ASSERT_FALSE(held.isEmpty());
    // The second search: the held reply arrives right before its count.
    answerSnaps(2, [](int i) { return snap(1, QDate(2024, 3, 5), QTime(9, 0).addSecs(i)); });
    const auto secondAnswer = script.answer;
    script.answer = [&](const ScriptedRecorder::Request &r) {
        if (r.path == QLatin1String("/API/AI/SnapedFaces/Search"))
            QTimer::singleShot(0, [&] { page.RecordAnalysisRes(held); });
        return secondAnswer(r);
    };
    page.OnSearchAttendanceRecord();
    ASSERT_EQ(page.recordModel()->rowCount(), 2);
    for (const KvAttendanceRecordObj *r : page.recordModel()->records)
        EXPECT_EQ(r->startTime.date(), QDate(2024, 3, 5));
    EXPECT_EQ(page.searchNumber(), 2);
}

TEST_F(AttendanceAnalysis, only_the_loss_of_the_search_device_ends_a_search_and_says_so)
{
    KvAttendanceRecordOrCalculation page;
    prepareRecordSearch(page, 600);
    // Another recorder goes offline while the first page is asked for.
    script.onRequest = [&](const ScriptedRecorder::Request &r) {
        if (r.path == QLatin1String("/API/AI/SnapedFaces/GetByIndex") && r.body["data"]["StartIndex"].toInt() == 0) {
            other->m_connectStatus = 0;
            QTimer::singleShot(0, [&] { page.updataDevLogin(kOtherId); });
        }
    };
    page.OnSearchAttendanceRecord();
    EXPECT_EQ(page.recordModel()->rowCount(), 600);
    EXPECT_EQ(page.comboBox->count(), 1);

    // Now the search's own recorder is lost: the search ends at once.
    rulestest::clearNotice();
    script.onRequest = [&](const ScriptedRecorder::Request &r) {
        if (r.path == QLatin1String("/API/AI/SnapedFaces/GetByIndex") && r.body["data"]["StartIndex"].toInt() == 500) {
            recorder->m_connectStatus = 0;
            script.answer = nullptr;
            QTimer::singleShot(0, [&] { page.updataDevLogin(kRecorderId); });
        }
    };
    page.OnSearchAttendanceRecord();
    EXPECT_FALSE(page.searching());
    EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T489"));
    EXPECT_FALSE(Model_ServiceLocator::getWaitingDialog()->window()->isVisible());
}

// A whole site coming back on line amid a search: a burst of connection
// changes rebuilds the device list at once and once more after the burst,
// with the devices as they are then; not once per change. The loss of the
// search's own recorder amid the burst still ends the search at once.
TEST_F(AttendanceAnalysis, a_burst_of_connection_changes_rebuilds_the_device_list_a_few_times_and_a_lost_search_device_ends_it_at_once)
{
    kvtest::LocatorDevices services(m_services.get());
    ASSERT_NE(services.model(), nullptr);
    const QList<DeviceIteminfo *> recorders = addOfflineSite(48);
    KvAttendanceRecordOrCalculation page;
    prepareRecordSearch(page, 600);
    ASSERT_EQ(page.comboBox->count(), 2);
    ListRebuilds rebuilds(page.comboBox);
    // Change i: the site's recorders come back one after the other.
    auto change = [&](int i) {
        DeviceIteminfo *d = recorders.at(i % recorders.size());
        d->m_connectStatus = 1;
        return d->deviceId();
    };
    int rebuildsBeforeLoss = -1, listedBeforeLoss = -1, rebuildsAtLoss = -1;
    bool searchingAtLoss = true;
    rulestest::clearNotice();
    script.onRequest = [&](const ScriptedRecorder::Request &r) {
        if (r.path != QLatin1String("/API/AI/SnapedFaces/GetByIndex") || r.body["data"]["StartIndex"].toInt() != 0)
            return;
        script.answer = nullptr;
        QTimer::singleShot(0, [&] {
            services.burst(250, change);
            rebuildsBeforeLoss = rebuilds.count();
            listedBeforeLoss = page.comboBox->count();
            recorder->m_connectStatus = 0;
            services.burst(1, [&](int) { return kRecorderId; });
            searchingAtLoss = page.searching();
            rebuildsAtLoss = rebuilds.count();
            services.burst(249, [&](int i) { return change(250 + i); });
        });
    };
    page.OnSearchAttendanceRecord();
    EXPECT_EQ(rebuildsBeforeLoss, 1) << "the first change rebuilds at once";
    EXPECT_EQ(listedBeforeLoss, 3) << "the list as it was at the first change";
    EXPECT_FALSE(searchingAtLoss) << "the loss of the search's recorder ends it at once";
    EXPECT_EQ(rebuildsAtLoss, 1);
    EXPECT_FALSE(page.searching());
    EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T489"));
    EXPECT_FALSE(Model_ServiceLocator::getWaitingDialog()->window()->isVisible());
    // The last change is always followed by a rebuild that shows it.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.comboBox->count() == 49; }, 10000));
    EXPECT_EQ(rebuilds.count(), 2);
    EXPECT_EQ(page.comboBox->findData(QVariant::fromValue<quint64>(kRecorderId)), -1);
}

// The same burst on the personnel page: a few rebuilds of its device list,
// and the chosen recorder going off line amid it leaves the list at once.
TEST_F(AttendanceAnalysis, a_burst_of_connection_changes_rebuilds_the_personnel_device_list_a_few_times_and_a_lost_chosen_device_leaves_at_once)
{
    kvtest::LocatorDevices services(m_services.get());
    ASSERT_NE(services.model(), nullptr);
    const QList<DeviceIteminfo *> recorders = addOfflineSite(48);
    Attendance_PersonnelManagementWidget page;
    page.comDevList->setCurrentIndex(page.comDevList->findData(QVariant::fromValue<quint64>(kRecorderId)));
    ASSERT_EQ(page.comDevList->count(), 2);
    ListRebuilds rebuilds(page.comDevList);
    auto change = [&](int i) {
        DeviceIteminfo *d = recorders.at(i % recorders.size());
        d->m_connectStatus = 1;
        return d->deviceId();
    };
    services.burst(250, change);
    EXPECT_EQ(rebuilds.count(), 1) << "the first change rebuilds at once";
    EXPECT_EQ(page.comDevList->count(), 3) << "the list as it was at the first change";
    EXPECT_EQ(page.comDevList->currentData().value<quint64>(), kRecorderId);

    recorder->m_connectStatus = 0;
    services.burst(1, [&](int) { return kRecorderId; });
    EXPECT_EQ(page.comDevList->findData(QVariant::fromValue<quint64>(kRecorderId)), -1)
        << "the chosen recorder leaves the list at once";
    EXPECT_EQ(page.comDevList->count(), 2);
    EXPECT_EQ(page.comDevList->currentIndex(), 0);
    EXPECT_EQ(rebuilds.count(), 1) << "without a rebuild of the list";

    services.burst(249, [&](int i) { return change(250 + i); });
    // The last change is always followed by a rebuild that shows it.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page.comDevList->count() == 49; }, 10000));
    EXPECT_EQ(rebuilds.count(), 2);
    EXPECT_EQ(page.comDevList->findData(QVariant::fromValue<quint64>(kRecorderId)), -1);
    EXPECT_EQ(page.comDevList->currentIndex(), 0);
}

TEST_F(AttendanceAnalysis, the_analysis_window_asks_for_all_200_faces_in_one_request_and_searches_again)
{
    kvAttendanceDataAnalysis window;
    KvAttendanceRecordOrCalculation *calc = window.calculationPage();
    QJsonArray ids;
    for (int i = 0; i < 200; ++i)
        ids.append(double(i == 199 ? kFarFace : 1000 + i));
    script.deliver = [&](const QJsonObject &reply) {
        const QString msgId = reply["data"]["MsgId"].toString();
        if (msgId.startsWith(QLatin1String("getCurModel")))
            window.getCurModelAnalysisRes(reply);
        else
            calc->CalculatAnalysisRes(reply);
    };
    answerSnaps(2, [](int i) { return snap(i ? kFarFace : 1000, QDate(2024, 3, 4), QTime(8, 40)); });
    const auto snaps = script.answer;
    script.answer = [&](const ScriptedRecorder::Request &r) -> QJsonObject {
        const QJsonObject reply = faceReply(r.path, r.body.value("data").toObject(), ids, "P");
        return reply.isEmpty() ? snaps(r) : reply;
    };
    window.OnAttendanceDataCalculationClick();
    calc->comboBox->setCurrentIndex(calc->comboBox->findData(QVariant::fromValue<quint64>(kRecorderId)));
    searchSpan(*calc, QDate(2024, 3, 4), QDate(2024, 3, 5));
    QSignalSpy saved(persons, &KvPersonManagementModel::SaveFaceInfoFinished);
    calc->OnSearchAttendanceRecord();
    const QList<QJsonObject> idRequests = script.sent("/API/AI/AddedFaces/GetId");
    ASSERT_EQ(idRequests.size(), 1);
    EXPECT_EQ(idRequests.first().value("GrpId").toArray(), (QJsonArray{2, 5, 7}));
    // Records without pictures: every id goes in the one request.
    const QList<QJsonObject> asked = script.sent("/API/AI/AddedFaces/GetById");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().value("FacesId").toArray(), ids);
    EXPECT_EQ(asked.first().value("SimpleInfo"), QJsonValue(0));
    EXPECT_EQ(asked.first().value("WithImage"), QJsonValue(0));
    EXPECT_EQ(asked.first().value("WithFeature"), QJsonValue(1));
    // The persons arrived whole and in order, and the search ran after them.
    EXPECT_EQ(persons->rowCount(), 200);
    EXPECT_EQ(persons->getRowPersonInfo(199)->faceId, kFarFace);
    EXPECT_EQ(script.sent("/API/AI/SnapedFaces/Search").size(), 1);
    if (saved.isEmpty())
        saved.wait(kvtest::deadlineMs(5000));
    EXPECT_GT(calc->calculationModel()->rowCount(), 0);
}

// How the search that the analysis window restarts after loading persons
// may end at once, sending nothing that would answer.
struct InstantEnd {
    const char *name;
    QString nameFilter;
    QString refusedPath;
    const char *notice;
};

class AnalysisInstantEnds : public AttendanceAnalysis, public ::testing::WithParamInterface<InstantEnd> {};

TEST_P(AnalysisInstantEnds, the_wait_of_the_person_load_ends_with_a_search_that_sent_nothing)
{
    kvAttendanceDataAnalysis window;
    KvAttendanceRecordOrCalculation *records = window.recordPage();
    QWidget *waiting = Model_ServiceLocator::getWaitingDialog()->window();
    bool waitedForPersons = false;
    bool stillWaiting = false;
    script.onRequest = [&](const ScriptedRecorder::Request &r) {
        if (r.path == QLatin1String("/API/AI/AddedFaces/GetId"))
            QTimer::singleShot(0, &window, [&] { waitedForPersons = waiting->isVisible(); });
    };
    script.deliver = [&](const QJsonObject &reply) {
        window.getCurModelAnalysisRes(reply);
        if (reply["data"]["MsgId"].toString() != QLatin1String("getCurModel_GetAddedFaces_VMS"))
            return;
        // Looked at once the persons were handled; a wait still open then is
        // ended here so the case does not sit out its time-out.
        QTimer::singleShot(0, &window, [&] {
            stillWaiting = waiting->isVisible();
            if (stillWaiting)
                Model_ServiceLocator::getWaitingDialog()->stopWaitForDialg();
        });
    };
    script.answer = [](const ScriptedRecorder::Request &r) {
        return faceReply(r.path, r.body.value("data").toObject(), QJsonArray{1, 2}, "P");
    };
    const InstantEnd c = GetParam();
    if (!c.refusedPath.isEmpty())
        script.refused << c.refusedPath;
    records->EditName->setText(c.nameFilter);
    rulestest::clearNotice();
    window.setCurDevice(recorder.get());
    EXPECT_TRUE(waitedForPersons);
    EXPECT_EQ(script.sent("/API/AI/AddedFaces/GetById").size(), 1);
    EXPECT_EQ(persons->curDevice(), recorder.get());
    EXPECT_FALSE(stillWaiting);
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_FALSE(records->searching());
    EXPECT_TRUE(script.sent("/API/AI/SnapedFaces/Search").isEmpty());
    EXPECT_EQ(rulestest::lastNotice(), QLatin1String(c.notice));
}

INSTANTIATE_TEST_SUITE_P(
    RestartedSearch, AnalysisInstantEnds,
    ::testing::Values(InstantEnd{"no_name_matches", QStringLiteral("zed"), QString(), "T1201"},
                      InstantEnd{"search_cannot_be_sent", QString(), QStringLiteral("/API/AI/SnapedFaces/Search"), ""}),
    [](const ::testing::TestParamInfo<InstantEnd> &info) { return std::string(info.param.name); });

// A face request that cannot leave is not reported: the load's wait stays up
// until its own time-out, as for a device that never answers.
TEST_F(AttendanceAnalysis, a_face_request_that_cannot_be_sent_leaves_the_wait_to_its_time_out)
{
    kvAttendanceDataAnalysis window;
    kvWaitingDialog *busy = Model_ServiceLocator::getWaitingDialog();
    QWidget *waiting = busy->window();
    script.refused << QStringLiteral("/API/AI/AddedFaces/GetById");
    bool looked = false;
    bool stillWaiting = false;
    int timeoutMs = 0;
    bool timerRunning = false;
    script.deliver = [&](const QJsonObject &reply) {
        window.getCurModelAnalysisRes(reply);
        // Looked at once the ids were handled; the wait is then ended here
        // so the case does not sit out the 35 s.
        QTimer::singleShot(0, &window, [&] {
            looked = true;
            stillWaiting = waiting->isVisible();
            timerRunning = busy->timeoutTimer().isActive();
            timeoutMs = busy->timeoutTimer().interval();
            busy->stopWaitForDialg();
        });
    };
    script.answer = [](const ScriptedRecorder::Request &r) {
        return faceReply(r.path, r.body.value("data").toObject(), QJsonArray{1, 2}, "P");
    };
    rulestest::clearNotice();
    window.setCurDevice(recorder.get());
    EXPECT_TRUE(looked);
    EXPECT_TRUE(stillWaiting);
    EXPECT_TRUE(timerRunning);
    EXPECT_EQ(timeoutMs, 35000);
    EXPECT_EQ(script.sent("/API/AI/AddedFaces/GetId").size(), 1);
    // Nothing more happened: no notice, no persons, no search.
    EXPECT_TRUE(rulestest::lastNotice().isEmpty()) << rulestest::lastNotice().toStdString();
    EXPECT_EQ(persons->rowCount(), 0);
    EXPECT_TRUE(script.sent("/API/AI/SnapedFaces/Search").isEmpty());
}

TEST_F(AttendanceAnalysis, a_device_deleted_while_shown_is_let_go_by_the_analysis_window)
{
    kvAttendanceDataAnalysis window;
    KvAttendanceRecordOrCalculation *records = window.recordPage();
    QWidget *waiting = Model_ServiceLocator::getWaitingDialog()->window();
    bool waitedForPersons = false;
    bool letGo = false;
    bool stillWaiting = true;
    script.onRequest = [&](const ScriptedRecorder::Request &r) {
        if (r.path != QLatin1String("/API/AI/AddedFaces/GetId"))
            return;
        QTimer::singleShot(0, [&] {
            waitedForPersons = waiting->isVisible();
            // The device list deletes the device before its persons arrive.
            kvattendancerequests::setDeviceSource([this] { return QList<DeviceIteminfo *>{recorder.get()}; });
            other.reset();
            records->updataDevLogin();
            letGo = records->currentDevice() == nullptr;
            // Its late answer asks nobody for faces and ends the wait.
            window.getCurModelAnalysisRes(QJsonObject{
                {"data", QJsonObject{{"MsgId", "getCurModel_GetAddedFacesId_VMS"}, {"FaceIds", QJsonArray{1, 2}}}}});
            stillWaiting = waiting->isVisible();
        });
    };
    window.setCurDevice(other.get());
    EXPECT_TRUE(waitedForPersons);
    EXPECT_TRUE(letGo);
    EXPECT_FALSE(stillWaiting);
    EXPECT_EQ(script.sent("/API/AI/AddedFaces/GetId").size(), 1);
    EXPECT_TRUE(script.sent("/API/AI/AddedFaces/GetById").isEmpty());
    EXPECT_EQ(records->comboBox->count(), 1);
}

TEST_F(AttendanceAnalysis, a_search_whose_device_is_deleted_ends_and_says_so)
{
    KvAttendanceRecordOrCalculation page;
    prepareRecordSearch(page, 600);
    rulestest::clearNotice();
    // The recorder is deleted while its second page is asked for.
    script.onRequest = [&](const ScriptedRecorder::Request &r) {
        if (r.path == QLatin1String("/API/AI/SnapedFaces/GetByIndex") && r.body["data"]["StartIndex"].toInt() == 500) {
            script.answer = nullptr;
            QTimer::singleShot(0, [&] {
                kvattendancerequests::setDeviceSource([this] { return QList<DeviceIteminfo *>{other.get()}; });
                recorder.reset();
                page.updataDevLogin();
            });
        }
    };
    page.OnSearchAttendanceRecord();
    EXPECT_FALSE(page.searching());
    EXPECT_EQ(page.currentDevice(), nullptr);
    EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T489"));
    EXPECT_FALSE(Model_ServiceLocator::getWaitingDialog()->window()->isVisible());
}

TEST_F(AttendanceAnalysis, the_pages_keep_their_own_persons_across_a_reload_of_the_list)
{
    loadPersons({face(1, "Ana"), face(2, "Ben")});
    KvAttendanceRecordOrCalculation records;
    records.SetAttendancePage(true);
    bindRecordPage(records);
    records.comboBox->setCurrentIndex(records.comboBox->findData(QVariant::fromValue<quint64>(kRecorderId)));
    searchSpan(records, QDate(2024, 3, 4), QDate(2024, 3, 4));
    answerSnaps(2, [](int i) { return snap(i + 1, QDate(2024, 3, 4), QTime(8, 30)); });
    // The shared list is emptied while the snaps are fetched (a fetch of
    // another device begins): its person records are deleted.
    script.onRequest = [&](const ScriptedRecorder::Request &r) {
        if (r.path == QLatin1String("/API/AI/SnapedFaces/GetByIndex"))
            persons->ClearAllFaceInfo();
    };
    records.OnSearchAttendanceRecord();
    ASSERT_EQ(persons->rowCount(), 0);
    ASSERT_EQ(records.recordModel()->rowCount(), 2);
    EXPECT_EQ(records.recordModel()->records.at(0)->name, QStringLiteral("Ana"));
    EXPECT_EQ(records.recordModel()->records.at(1)->name, QStringLiteral("Ben"));
    EXPECT_EQ(records.personCount(), 2);

    loadPersons({face(1, "Ana"), face(2, "Ben")});
    KvAttendanceRecordOrCalculation calc;
    calc.SetAttendancePage(false);
    bindRecordPage(calc);
    calc.comboBox->setCurrentIndex(calc.comboBox->findData(QVariant::fromValue<quint64>(kRecorderId)));
    searchSpan(calc, QDate(2024, 3, 4), QDate(2024, 3, 4));
    calc.OnSearchAttendanceRecord();
    ASSERT_EQ(persons->rowCount(), 0);
    ASSERT_EQ(calc.calculationModel()->rowCount(), 2);
    EXPECT_EQ(calc.calculationModel()->results.at(1)->name, QStringLiteral("Ben"));
    calc.calculationModel()->oncheckstatechange(Qt::Checked);
    QTemporaryDir dir;
    ASSERT_TRUE(calc.reportTo(dir.path() + QStringLiteral("/r.xlsx")));
    const QJsonArray cells = rulestest::sheetCells(dir.path() + QStringLiteral("/r.xlsx"));
    ASSERT_GE(cells.size(), 4);
    EXPECT_EQ(cells.at(3).toArray().at(1).toString(), QStringLiteral("2"));
}

TEST_F(AttendanceAnalysis, spreadsheets_of_records_calculation_and_report)
{
    loadPersons({face(1, "Ana"), face(2, "Ben"), face(3, "Cy")});
    QTemporaryDir dir;
    KvAttendanceRecordOrCalculation records;
    records.SetAttendancePage(true);
    bindRecordPage(records);
    records.comboBox->setCurrentIndex(records.comboBox->findData(QVariant::fromValue<quint64>(kRecorderId)));
    searchSpan(records, QDate(2024, 3, 4), QDate(2024, 3, 5));
    answerSnaps(3, [](int i) { return snap(i + 1, QDate(2024, 3, 4), QTime(8, 30 + i)); });
    records.OnSearchAttendanceRecord();
    ASSERT_EQ(records.recordModel()->rowCount(), 3);
    // Nothing checked: refused, no file.
    savePath = dir.path() + QStringLiteral("/none.old");
    records.btnExport->click();
    EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T1712"));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/none.xlsx")));
    // Rows go out in the order they were checked.
    records.recordModel()->setData(records.recordModel()->index(2, 0), 2, Qt::CheckStateRole);
    records.recordModel()->setData(records.recordModel()->index(0, 0), 2, Qt::CheckStateRole);
    savePath = dir.path() + QStringLiteral("/list.old");
    records.btnExport->click();
    const QJsonArray rec = rulestest::sheetCells(dir.path() + QStringLiteral("/list.xlsx"));
    ASSERT_EQ(rec.size(), 3);
    EXPECT_EQ(rec.at(0).toArray(), (QJsonArray{"T154", "T717", "T1681", "T1682"}));
    EXPECT_EQ(rec.at(1).toArray().at(0), QJsonValue("1"));
    EXPECT_EQ(rec.at(1).toArray().at(1), QJsonValue("Cy"));
    EXPECT_EQ(rec.at(2).toArray().at(1), QJsonValue("Ana"));

    KvAttendanceRecordOrCalculation calc;
    calc.SetAttendancePage(false);
    bindRecordPage(calc);
    calc.comboBox->setCurrentIndex(calc.comboBox->findData(QVariant::fromValue<quint64>(kRecorderId)));
    searchSpan(calc, QDate(2024, 3, 4), QDate(2024, 3, 5));
    answerSnaps(4, [](int i) {
        // Ana normal on the 4th, Ben late and leaving at 20:00 (overtime).
        const QTime times[] = {QTime(8, 50), QTime(17, 10), QTime(9, 40), QTime(20, 0)};
        return snap(i < 2 ? 1 : 2, QDate(2024, 3, 4), times[i]);
    });
    calc.OnSearchAttendanceRecord();
    KvAttendanceCalculationModel *model = calc.calculationModel();
    ASSERT_GT(model->rowCount(), 0);
    model->oncheckstatechange(Qt::Checked);
    calc.exportTo(dir.path() + QStringLiteral("/calc.xlsx"));
    const QJsonArray cells = rulestest::sheetCells(dir.path() + QStringLiteral("/calc.xlsx"));
    ASSERT_EQ(cells.size(), model->rowCount() + 1);
    EXPECT_EQ(cells.at(0).toArray().size(), 11);
    EXPECT_EQ(cells.at(0).toArray().at(10), QJsonValue("T2762"));
    int normal = 0;
    for (int i = 0; i < model->checkOrder.size(); ++i) {
        const KvAttendanceCalculationObj *row = model->checkOrder.at(i);
        const QJsonArray line = cells.at(i + 1).toArray();
        EXPECT_EQ(line.at(1).toString(), row->name);
        EXPECT_EQ(line.at(4).toString(),
                  QStringLiteral("T%1").arg(kvattendanceexports::statusTextId(row->status)));
        // The figures are numbers, unrounded.
        EXPECT_TRUE(line.at(9).isDouble());
        EXPECT_NEAR(line.at(9).toDouble(), row->overtimeHours, 1e-4);
        EXPECT_TRUE(line.at(10).isDouble());
        if (row->status == KvAttendanceCalculationObj::Normal) {
            ++normal;
            EXPECT_EQ(line.at(4).toString(), QStringLiteral("T1578"));
        }
    }
    EXPECT_EQ(normal, 1);
    EXPECT_EQ(kvattendanceexports::statusTextId(7), 1728);

    savePath = dir.path() + QStringLiteral("/report");
    calc.btnReport->click();
    const QJsonArray report = rulestest::sheetCells(dir.path() + QStringLiteral("/report.xlsx"));
    ASSERT_EQ(report.size(), 5); // title, span, headers, two days
    EXPECT_EQ(report.at(0).toArray().at(4).toString(), QStringLiteral("Front door Attendance statistics report"));
    EXPECT_EQ(report.at(2).toArray().at(0), QJsonValue("T1233"));
    const QJsonArray monday = report.at(3).toArray();
    EXPECT_EQ(monday.at(1), QJsonValue("3")); // persons of the last search
    EXPECT_EQ(monday.at(2), QJsonValue("3")); // a working day
    EXPECT_EQ(monday.at(3), QJsonValue("2")); // Ana and Ben came
    EXPECT_EQ(monday.at(6), QJsonValue("1")); // Cy is absent
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, dir.path());
    rulestest::useEnglish();
    KvAttendanceRecordOrCalculation shown;
    shown.SetAttendancePage(false);
    shown.resize(1500, 500);
    shown.show();
    QApplication::processEvents();
    rulestest::savePicture(&shown, "attendance_calculation_page");
}

// The exports write the rows that were checked when the file dialog opened:
// a search handled while the dialog is open (its event loop runs the replies)
// deletes the model's rows and checks others, and neither reaches the file.
TEST_F(AttendanceAnalysis, the_exports_write_the_rows_checked_before_the_file_dialog_opened)
{
    loadPersons({face(1, "Ana"), face(2, "Ben"), face(3, "Cy")});
    QTemporaryDir dir;
    const QString march4 = KvDate::display(QDate(2024, 3, 4), KvDate::DisplayDateFormat(0));
    struct Case {
        bool recordPage;
        bool report;
    };
    const Case cases[] = {{true, false}, {false, false}, {false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.recordPage ? "record export" : c.report ? "report" : "calculation export");
        KvAttendanceRecordOrCalculation page;
        page.SetAttendancePage(c.recordPage);
        bindRecordPage(page);
        page.comboBox->setCurrentIndex(page.comboBox->findData(QVariant::fromValue<quint64>(kRecorderId)));
        searchSpan(page, QDate(2024, 3, 4), QDate(2024, 3, 4));
        answerSnaps(3, [](int i) { return snap(i + 1, QDate(2024, 3, 4), QTime(8, 30 + i)); });
        page.OnSearchAttendanceRecord();
        QAbstractItemModel *model = c.recordPage ? static_cast<QAbstractItemModel *>(page.recordModel())
                                                 : static_cast<QAbstractItemModel *>(page.calculationModel());
        ASSERT_EQ(model->rowCount(), 3);
        // Checked third row first, then the first: the file's order.
        QStringList names;
        QStringList shown;
        for (int row : {2, 0}) {
            model->setData(model->index(row, 0), 2, Qt::CheckStateRole);
            names << model->index(row, 2).data().toString();
            shown << model->index(row, 3).data().toString();
        }
        ASSERT_EQ(names, (QStringList{"Cy", "Ana"}));
        const QString path = dir.path() + QStringLiteral("/%1.xlsx").arg(int(&c - cases));
        kvattendanceexports::setSavePathChooser([&] {
            // While the dialog is open: a new search of 5 March, one row
            // of it checked.
            answerSnaps(1, [](int) { return snap(2, QDate(2024, 3, 5), QTime(9, 0)); });
            searchSpan(page, QDate(2024, 3, 5), QDate(2024, 3, 5));
            page.OnSearchAttendanceRecord();
            model->setData(model->index(0, 0), 2, Qt::CheckStateRole);
            return path;
        });
        (c.report ? page.btnReport : page.btnExport)->click();
        EXPECT_NE(model->index(0, 3).data().toString(), shown.at(1)); // the search did run
        const QJsonArray cells = rulestest::sheetCells(path);
        if (c.report) {
            ASSERT_EQ(cells.size(), 4); // title, span, headers, one day
            EXPECT_EQ(cells.at(3).toArray().at(0).toString(), march4);
            EXPECT_EQ(cells.at(3).toArray().at(1), QJsonValue("3"));
            continue;
        }
        ASSERT_EQ(cells.size(), 3);
        for (int i = 0; i < 2; ++i) {
            const QJsonArray line = cells.at(i + 1).toArray();
            EXPECT_EQ(line.at(0), QJsonValue(QString::number(i + 1)));
            EXPECT_EQ(line.at(1).toString(), names.at(i));
            // The start time as the record table shows it; the day of a
            // calculation row in the user's date format.
            EXPECT_EQ(line.at(2).toString(), c.recordPage ? shown.at(i) : march4);
        }
    }
}

// The record export writes the check-in times as the table shows them (the
// device's clock), also on a machine in another zone.
TEST(AttendanceExports, record_times_are_written_as_the_table_shows_them)
{
    rulestest::useTexts();
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Tehran");
    tzset();
    KvAttendanceDataModel model;
    model.SetAttendanceRecord({snap(5, QDate(2024, 3, 4), QTime(8, 30), 2)}, {{5, QStringLiteral("Ana")}});
    ASSERT_EQ(model.rowCount(), 1);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/times.xlsx");
    ASSERT_TRUE(kvattendanceexports::writeRecords(path, kvattendanceexports::recordRows({model.records.at(0)})));
    const QJsonArray line = rulestest::sheetCells(path).at(1).toArray();
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
    EXPECT_EQ(line.at(2).toString(), model.index(0, 3).data().toString());
    EXPECT_EQ(line.at(3).toString(), model.index(0, 4).data().toString());
    EXPECT_TRUE(line.at(2).toString().endsWith(QStringLiteral("08:30:00"))) << line.at(2).toString().toStdString();
    EXPECT_TRUE(line.at(3).toString().endsWith(QStringLiteral("08:30:02")));
}

// A normal day reads as normal in the status column, and the corrected column
// says only whether the day was corrected: the correction's kind is the
// column before it, whatever that kind is.
TEST(AttendanceExports, a_normal_day_and_the_corrected_column_read_as_themselves)
{
    rulestest::useTexts();
    struct Case {
        bool corrected;
        const char *kind;
        const char *shown;
    };
    const Case cases[] = {
        {true, "Business trip", "T3660"},
        {true, "Leave", "T3660"},
        {false, "", "T1731"},
    };
    QList<KvAttendanceCalculationObj *> rows;
    for (const Case &c : cases) {
        auto *row = new KvAttendanceCalculationObj;
        row->name = QStringLiteral("Ana");
        row->date = QDate(2024, 3, 4);
        row->status = KvAttendanceCalculationObj::Normal;
        row->hasFillCheck = c.corrected;
        row->fillCheckType = QLatin1String(c.kind);
        rows << row;
    }
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/calc.xlsx");
    const bool written = kvattendanceexports::writeCalculation(path, kvattendanceexports::calculationRows(rows));
    qDeleteAll(rows);
    ASSERT_TRUE(written);
    const QJsonArray cells = rulestest::sheetCells(path);
    ASSERT_EQ(cells.size(), int(std::size(cases)) + 1);
    EXPECT_EQ(cells.at(0).toArray().at(8), QJsonValue("T1614"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QJsonArray line = cells.at(i + 1).toArray();
        EXPECT_EQ(line.at(4), QJsonValue("T1578")) << i;
        EXPECT_EQ(line.at(7).toString(), QLatin1String(cases[i].kind)) << i;
        EXPECT_EQ(line.at(8), QJsonValue(cases[i].shown)) << i;
    }
}

TEST_F(AttendanceAnalysis, a_fetch_brings_the_stored_persons_in_step_with_the_device)
{
    // Stored before: face 1 (gone from the device since) and face 2.
    QList<KvPersonData *> stored;
    for (qint64 id : {qint64(1), qint64(2)}) {
        auto *p = new KvPersonData;
        p->faceId = id;
        p->faceName = QStringLiteral("old%1").arg(id);
        p->deviceId = qint64(kRecorderId);
        stored << p;
    }
    ASSERT_TRUE(KvPersonnelManagementTable::updataPerSonnelInfo(stored, {}, {}));
    const int keptRow = stored.at(1)->id;
    qDeleteAll(stored);

    Attendance_PersonnelManagementWidget page;
    script.deliver = [&](const QJsonObject &reply) { page.Personnel_rspSlot(reply); };
    QJsonArray ids{2.0, 3.0, double(kFarFace)};
    script.answer = [&](const ScriptedRecorder::Request &r) {
        return faceReply(r.path, r.body.value("data").toObject(), ids, "new");
    };
    page.comDevList->setCurrentIndex(page.comDevList->findData(QVariant::fromValue<quint64>(kRecorderId)));
    page.RecvDevFaceInfo();
    EXPECT_EQ(persons->rowCount(), 3);
    const QStringList rows = dbtest::baseRows(
        QStringLiteral("SELECT ID, FACEID, FACENAME FROM TPersonnelManagement WHERE DeviceID = %1 ORDER BY FACEID")
            .arg(kRecorderId));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0), QStringLiteral("%1 2 new2").arg(keptRow));
    EXPECT_TRUE(rows.at(1).endsWith(QStringLiteral(" 3 new3")));
    EXPECT_TRUE(rows.at(2).endsWith(QStringLiteral(" %1 new%1").arg(kFarFace)));

    // Export of the checked persons: list.old becomes list.xlsx.
    QTemporaryDir dir;
    persons->oncheckstatechange(Qt::Checked);
    savePath = dir.path() + QStringLiteral("/list.old");
    page.btnExport->click();
    const QJsonArray cells = rulestest::sheetCells(dir.path() + QStringLiteral("/list.xlsx"));
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells.at(0).toArray(), (QJsonArray{"T154", "T717", "T1603", "T941", "T942", "T947", "T946"}));
    EXPECT_EQ(cells.at(1).toArray().at(1), QJsonValue("new2"));
    EXPECT_EQ(cells.at(1).toArray().at(3), QJsonValue("T927"));
    rulestest::useEnglish();
    page.resize(1300, 400);
    page.show();
    QApplication::processEvents();
    rulestest::savePicture(&page, "attendance_personnel_page");
}

// The personnel export writes the persons checked when the file dialog
// opened: a reload of the list handled while the dialog is open (its event
// loop runs the replies) deletes those persons and checks another, and
// neither reaches the file.
TEST_F(AttendanceAnalysis, the_personnel_export_writes_the_persons_checked_before_the_file_dialog_opened)
{
    Attendance_PersonnelManagementWidget page;
    script.deliver = [&](const QJsonObject &reply) { page.Personnel_rspSlot(reply); };
    QJsonArray ids{2.0, 3.0, 4.0};
    const char *prefix = "new";
    script.answer = [&](const ScriptedRecorder::Request &r) {
        return faceReply(r.path, r.body.value("data").toObject(), ids, prefix);
    };
    page.comDevList->setCurrentIndex(page.comDevList->findData(QVariant::fromValue<quint64>(kRecorderId)));
    page.RecvDevFaceInfo();
    ASSERT_EQ(persons->rowCount(), 3);
    // The third row checked first: the file keeps the table's order.
    for (int row : {2, 0})
        persons->setData(persons->index(row, 0), 2, Qt::CheckStateRole);

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/persons.xlsx");
    kvattendanceexports::setSavePathChooser([&] {
        // While the dialog is open: the list comes again with other faces,
        // one of them checked.
        ids = QJsonArray{7.0, 8.0};
        prefix = "late";
        page.RecvDevFaceInfo();
        persons->setData(persons->index(0, 0), 2, Qt::CheckStateRole);
        return path;
    });
    page.btnExport->click();
    ASSERT_EQ(persons->rowCount(), 2);
    EXPECT_EQ(persons->getRowPersonInfo(0)->faceName, QStringLiteral("late7")); // the reload did run
    const QJsonArray cells = rulestest::sheetCells(path);
    ASSERT_EQ(cells.size(), 3);
    const char *names[] = {"new2", "new4"};
    for (int i = 0; i < 2; ++i) {
        const QJsonArray line = cells.at(i + 1).toArray();
        EXPECT_EQ(line.at(0), QJsonValue(QString::number(i + 1)));
        EXPECT_EQ(line.at(1), QJsonValue(QLatin1String(names[i])));
        EXPECT_EQ(line.at(2), QJsonValue("1")); // the group's id, as text
        EXPECT_EQ(line.at(3), QJsonValue("T927"));
        EXPECT_EQ(line.at(4), QJsonValue("30"));
    }
    EXPECT_TRUE(rulestest::lastNotice().contains(path)) << rulestest::lastNotice().toStdString();
}

TEST_F(AttendanceAnalysis, the_personnel_page_asks_for_all_200_faces_in_one_request_and_keeps_their_order)
{
    Attendance_PersonnelManagementWidget page;
    script.deliver = [&](const QJsonObject &reply) { page.Personnel_rspSlot(reply); };
    QJsonArray ids;
    for (int i = 0; i < 200; ++i)
        ids.append(double(i == 0 ? kFarFace : 500 - i));
    script.answer = [&](const ScriptedRecorder::Request &r) {
        return faceReply(r.path, r.body.value("data").toObject(), ids, "p");
    };
    page.comDevList->setCurrentIndex(page.comDevList->findData(QVariant::fromValue<quint64>(kRecorderId)));
    page.RecvDevFaceInfo();
    // The received id list goes out unchanged, in one request.
    const QList<QJsonObject> asked = script.sent("/API/AI/AddedFaces/GetById");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().value("MsgId"), QJsonValue("PersonnelManagement_GetAddedFaces_VMS"));
    EXPECT_EQ(asked.first().value("FacesId").toArray(), ids);
    EXPECT_EQ(asked.first().value("SimpleInfo"), QJsonValue(0));
    EXPECT_EQ(asked.first().value("WithImage"), QJsonValue(0));
    EXPECT_EQ(asked.first().value("WithFeature"), QJsonValue(1));
    EXPECT_EQ(script.requests.first().msgType, Attendance_PersonnelManagementWidget::kMsgType);
    ASSERT_EQ(persons->rowCount(), 200);
    EXPECT_EQ(persons->getRowPersonInfo(0)->faceId, kFarFace);
    EXPECT_EQ(persons->getRowPersonInfo(199)->faceId, 301);
    EXPECT_FALSE(Model_ServiceLocator::getWaitingDialog()->window()->isVisible());
    // No face ids: the failure text, and the list stays empty.
    ids = QJsonArray();
    page.RecvDevFaceInfo();
    EXPECT_EQ(rulestest::lastNotice(), QStringLiteral("T1201"));
    EXPECT_EQ(persons->rowCount(), 0);
}

TEST_F(AttendanceAnalysis, the_personnel_page_ends_its_wait_when_the_next_request_cannot_leave)
{
    Attendance_PersonnelManagementWidget page;
    QWidget *waiting = Model_ServiceLocator::getWaitingDialog()->window();
    const QJsonArray ids{1, 2};
    script.answer = [&](const ScriptedRecorder::Request &r) {
        const QJsonObject data = r.body.value("data").toObject();
        if (r.path == QLatin1String("/API/AI/Faces/Remove"))
            return QJsonObject{{"data", QJsonObject{{"MsgId", data["MsgId"]}, {"Result", QJsonArray{0}}}}};
        return faceReply(r.path, data, ids, "p");
    };
    script.deliver = [&](const QJsonObject &reply) { page.Personnel_rspSlot(reply); };
    page.comDevList->setCurrentIndex(page.comDevList->findData(QVariant::fromValue<quint64>(kRecorderId)));
    page.RecvDevFaceInfo();
    ASSERT_EQ(persons->rowCount(), 2);

    // Looked at once an answer was handled; a wait still open then is ended
    // here so the case does not sit out its time-out.
    // A look left over from an earlier step is dropped.
    bool stillWaiting = false;
    int step = 0;
    script.deliver = [&](const QJsonObject &reply) {
        page.Personnel_rspSlot(reply);
        QTimer::singleShot(0, &page, [&, at = step] {
            if (at != step || !waiting->isVisible())
                return;
            stillWaiting = true;
            Model_ServiceLocator::getWaitingDialog()->stopWaitForDialg();
        });
    };
    // The removal is answered; the reload after it cannot leave.
    script.refused << QStringLiteral("/API/AI/AddedFaces/GetId");
    page.deleteInfo(0);
    EXPECT_EQ(script.sent("/API/AI/Faces/Remove").size(), 1);
    EXPECT_FALSE(stillWaiting);
    EXPECT_FALSE(waiting->isVisible());

    // The ids come back, the request for their faces cannot leave.
    ++step;
    script.refused = QStringList{QStringLiteral("/API/AI/AddedFaces/GetById")};
    const int idRequests = script.sent("/API/AI/AddedFaces/GetId").size();
    page.RecvDevFaceInfo();
    EXPECT_EQ(script.sent("/API/AI/AddedFaces/GetId").size(), idRequests + 1);
    EXPECT_FALSE(stillWaiting);
    EXPECT_FALSE(waiting->isVisible());
}

TEST_F(AttendanceAnalysis, the_search_form_is_one_row_and_shows_a_renamed_device_whole)
{
    rulestest::useEnglish();
    // The analysis window's own width and a small screen's.
    for (int width : {923, 1280}) {
        SCOPED_TRACE(width);
        recorder->m_name = QStringLiteral("Front door");
        kvAttendanceDataAnalysis window;
        KvAttendanceRecordOrCalculation &page = *window.recordPage();
        window.resize(width, 493);
        window.show();
        QApplication::processEvents();
        // Left to right: start, data source, end and name, each label over
        // its field, then the search button, all inside the page.
        const char *labels[] = {"LabStartTime", "labDataSource", "labEndTime", "labName"};
        QWidget *fields[] = {page.StartDateTimeEdit, page.comboBox, page.EndDateTimeEdit, page.EditName};
        const int labelTop = page.findChild<QLabel *>(QStringLiteral("LabStartTime"))->y();
        int lastRight = -1;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(labels[i]);
            auto *label = page.findChild<QLabel *>(QLatin1String(labels[i]));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->y(), labelTop);
            EXPECT_EQ(label->x(), fields[i]->x());
            EXPECT_LT(label->geometry().bottom(), fields[i]->y());
            EXPECT_EQ(fields[i]->y(), page.StartDateTimeEdit->y());
            EXPECT_GT(fields[i]->x(), lastRight);
            lastRight = fields[i]->geometry().right();
        }
        EXPECT_GT(page.btnSearch->x(), lastRight);
        EXPECT_LE(page.btnSearch->geometry().right(), page.width());
        EXPECT_LE(page.geometry().right(), window.width());
        // Each device name reads whole in the list's line edit and clear of
        // the arrow: inside the 2 px a line edit keeps free on either side,
        // with the room before the name (the left text margin) after it
        // too. Also a long name given to the device while the window is open.
        auto nameRoom = [&page] {
            const QLineEdit *edit = page.comboBox->lineEdit();
            const QRect inside = page.comboBox->rect().intersected(edit->geometry());
            return inside.width() - 2 * edit->textMargins().left() - 4;
        };
        for (int i = 0; i < page.comboBox->count(); ++i)
            EXPECT_GE(nameRoom(), page.comboBox->fontMetrics().horizontalAdvance(page.comboBox->itemText(i)))
                << page.comboBox->itemText(i).toStdString();
        rulestest::savePicture(&window, QStringLiteral("attendance_search_form_%1").arg(width).toLatin1().constData());
        const QString longName = QStringLiteral("Main entrance, north wing recorder");
        recorder->m_name = longName;
        page.updataDevLogin();
        QApplication::processEvents();
        ASSERT_EQ(page.comboBox->itemText(0), longName);
        page.comboBox->setCurrentIndex(0);
        QApplication::processEvents();
        EXPECT_GE(nameRoom(), page.comboBox->fontMetrics().horizontalAdvance(longName));
        EXPECT_NEAR(page.btnSearch->geometry().center().y(), page.EditName->geometry().center().y(), 1);
        EXPECT_GT(page.btnSearch->x(), page.EditName->geometry().right());
        EXPECT_LE(page.btnSearch->geometry().right(), page.width());
        EXPECT_LE(page.geometry().right(), window.width());
        rulestest::savePicture(&window,
                               QStringLiteral("attendance_search_form_%1_long_name").arg(width).toLatin1().constData());
    }
}

} // namespace
