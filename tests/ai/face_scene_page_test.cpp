// The face scene page against the simulator's AI log and a real base.db:
// the stored scene of a recorder, the chain of four count requests over the
// chosen range, pushed pictures sorted into lists and counters, the show
// switches, the clock and the page's look.
#include "AiSceneAids.h"
#include "FaceSceneAids.h"
#include "kvScenePreview.h"

#include "../database/DbTestSupport.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "KvDbSchema.h"
#include "KvDialogRunner.h"
#include "KvSettingsInstall.h"
#include "KvSlotLease.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "VHDVideoWidget.h"
#include "kvAISceneAttendanceWid.h"
#include "kvAISceneFaceList.h"
#include "kvAISceneFaceSearch.h"
#include "kvAttentdanceSceneTable.h"
#include "kvChannelData.h"
#include "kvSelectDeviceLabel.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using namespace scenetest;
using namespace facescene;

namespace {

const QString kCountPath = QStringLiteral("/API/AI/VhdLogCount/Get");
const QDateTime kNow(QDate(2026, 3, 15), QTime(12, 0, 0));

QJsonObject record(const QString &when, int chn, int type = -1)
{
    QJsonObject o{{"StartTime", when}, {"Chn", chn}};
    if (type >= 0)
        o.insert("Type", type);
    return o;
}

class FaceScenePage : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        tableLease.lend(Model_ServiceLocator::attendanceData, &table);
        for (int no : {0, 1, 2}) {
            auto *c = new kvChannelData;
            c->m_no = quint64(no);
            c->m_deviceId = 1;
            channels << c;
        }
        kvaiscene::env().channels = [this](quint64 id) { return id == 1 ? channels : QList<kvChannelData *>(); };
        writeLog();
        ASSERT_NO_FATAL_FAILURE(startPeer());
        device = addDevice(1, "Lobby");
        device->m_faceOperate = new FaceOperateObj(device);
        device->m_faceGroups.insert(4, QJsonObject{{"Id", 4}, {"Name", "staff"}});
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        SceneTest::TearDown();
        qDeleteAll(channels);
        tableLease.giveBack();
    }
    // Today (the 15th): 2 faces, people of types 1, 3 and 11, one car, two
    // bikes, one hidden object; in February one more face and person.
    void writeLog()
    {
        const QJsonArray faces{record("2026-03-15 08:00:00", 0), record("2026-03-15 09:00:00", 2),
                               record("2026-02-10 09:00:00", 1)};
        const QJsonArray objects{record("2026-03-15 08:10:00", 0, 1),  record("2026-03-15 08:11:00", 1, 3),
                                 record("2026-03-15 08:12:00", 2, 11), record("2026-03-15 08:13:00", 0, 2),
                                 record("2026-03-15 08:14:00", 0, 7),  record("2026-03-15 08:15:00", 1, 13),
                                 record("2026-03-15 08:16:00", 1, 10), record("2026-02-11 10:00:00", 0, 5)};
        QFile f(catalogue);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(QJsonObject{{"scene", defaultScene()}, {"faces", faces}, {"objects", objects}})
                    .toJson(QJsonDocument::Compact));
    }
    void makePage()
    {
        page = std::make_unique<kvAISceneFace>();
        page->resize(1280, 800);
    }
    void choose() { emit page->m_pLabCustomName->setCurDevice(device); }
    QStringList counters() const
    {
        return {page->m_pLabFaceCount->text(), page->m_pLabHumanCount->text(), page->m_pLabVehicleCount->text(),
                page->m_pLabNoVehicleCount->text()};
    }
    std::vector<Request> countRequests() const
    {
        std::vector<Request> out;
        for (const Request &r : requests())
            if (r.path == kCountPath)
                out.push_back(r);
        return out;
    }
    bool chainDone(size_t requestsExpected)
    {
        return wait([&] { return !page->countChainRunning() && countRequests().size() == requestsExpected; });
    }
    // Picks entry `entry` in the range pop-up and presses OK.
    void answerRangeWith(int entry)
    {
        kvwidgets::setDialogRunner([entry](Dialog_Base *d) {
            auto *search = qobject_cast<kvAISceneFaceSearch *>(d->contentWidget());
            if (!search)
                return -1;
            search->m_pComTime->setCurrentIndex(entry);
            search->saveSearchTime();
            return 1;
        });
    }
    // Stores the device's face scene row "Lobby" with these channels, the
    // range from 1 February to 15 March and the range entry given.
    void storeScene(const QString &channels, int indexTime)
    {
        attendanceScene stored;
        stored.DeviceID = 1;
        stored.Type = 2;
        stored.ThemeName = QStringLiteral("Lobby");
        stored.ChannelIDList = channels;
        stored.StartTime = QStringLiteral("2026-02-01 00:00:00");
        stored.EndTime = QStringLiteral("2026-03-15 12:00:00");
        stored.IndexTime = indexTime;
        table.addAttendanceScene(&stored);
    }
    QList<attendanceScene> storedScenes()
    {
        QList<attendanceScene> out;
        for (const QString &row : dbtest::baseRows(
                 "SELECT ID || '|' || ChannelIDList || '|' || StartTime || '|' || EndTime || '|' || IndexTime "
                 "FROM TAttendanceScene "
                 "WHERE DeviceID = 1 AND Type = 2 ORDER BY ID")) {
            const QStringList f = row.split(QLatin1Char('|'));
            attendanceScene s;
            s.ID = f.value(0).toLongLong();
            s.ChannelIDList = f.value(1);
            s.StartTime = f.value(2);
            s.EndTime = f.value(3);
            s.IndexTime = f.value(4).toInt();
            out << s;
        }
        return out;
    }

    FixedClock clock{kNow};
    dbtest::Databases dbs;
    kvAttentdanceSceneTable table;
    kvtest::SlotLease<kvAttentdanceSceneTable> tableLease;
    QList<kvChannelData *> channels;
    DeviceIteminfo *device = nullptr;
    std::unique_ptr<kvAISceneFace> page;
};

TEST_F(FaceScenePage, choosing_a_recorder_fills_the_four_counters_one_request_after_the_other)
{
    makePage();
    EXPECT_EQ(page->m_pLabCustomName->currentText(), "T1694");
    choose();
    EXPECT_EQ(page->m_pLabStatus->text(), "T1688");
    EXPECT_EQ(page->m_pLabCustomName->currentText(), "Lobby");
    ASSERT_TRUE(chainDone(4));
    EXPECT_EQ(counters(), (QStringList{"2", "3", "1", "2"}));
    const std::vector<Request> sent = countRequests();
    const QList<QJsonArray> types{{0}, {1, 3, 5, 11, 14, 17}, {2, 4, 6, 12, 15, 18}, {7, 8, 9, 13, 16, 19}};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject data = sent[size_t(i)].body.value("data").toObject();
        EXPECT_EQ(data.value("Type").toArray(), types[i]) << i;
        EXPECT_EQ(data.value("Chn").toArray(), (QJsonArray{0, 1, 2}));
        EXPECT_EQ(data.value("StartTime").toString(), "2026-03-15 00:00:00");
        EXPECT_EQ(data.value("EndTime").toString(), "2026-03-15 12:00:00");
        EXPECT_EQ(data.value("Engine").toInt(-1), 0);
    }
    // The same device again does nothing.
    choose();
    EXPECT_EQ(countRequests().size(), 4u);
}

TEST_F(FaceScenePage, a_range_chosen_while_a_chain_runs_waits_for_it_and_fills_each_counter_from_its_own_reply)
{
    makePage();
    answerRangeWith(8);
    choose();
    // The faces request of today's range is on its way; this year's range
    // is chosen before its reply comes.
    ASSERT_TRUE(page->countChainRunning());
    page->m_pBtnSetup->click();
    EXPECT_EQ(page->searchIndex(), 8);
    ASSERT_TRUE(wait([&] { return !page->countChainRunning() && counters() == QStringList({"3", "4", "1", "2"}); }))
        << counters().join(',').toStdString();
    // Never two requests at once: the chain of the new range starts with
    // faces after the reply of the running one.
    const std::vector<Request> sent = countRequests();
    ASSERT_GE(sent.size(), 5u);
    const Request &last = sent.back();
    EXPECT_EQ(last.body.value("data").toObject().value("StartTime").toString(), "2026-01-01 00:00:00");
    EXPECT_EQ(sent[sent.size() - 4].body.value("data").toObject().value("Type").toArray(), QJsonArray{0});
}

TEST_F(FaceScenePage, a_failed_count_reply_stops_the_chain_and_the_next_range_starts_with_faces)
{
    makePage();
    choose();
    ASSERT_TRUE(chainDone(4));
    // A chain whose second reply fails: people and vehicles keep their values.
    page->m_pLabHumanCount->setText(QStringLiteral("7"));
    page->AISceneSlot(208, QJsonObject{{"htt_status", 200}, {"data", QJsonObject{{"Count", QJsonArray{9}}}}}, 0);
    EXPECT_EQ(page->m_pLabFaceCount->text(), "2") << "no chain runs: a stray reply is not a count";
    answerRangeWith(0);
    page->m_pBtnSetup->click();
    ASSERT_TRUE(page->countChainRunning());
    page->AISceneSlot(208, QJsonObject{{"htt_status", 200}, {"data", QJsonObject{{"Count", QJsonArray{3, 4, 5}}}}}, 0);
    EXPECT_EQ(page->m_pLabFaceCount->text(), "12");
    EXPECT_EQ(page->countStep(), 1);
    page->AISceneSlot(208, QJsonObject{{"htt_status", 500}}, 0);
    EXPECT_FALSE(page->countChainRunning());
    EXPECT_EQ(page->countStep(), 0);
    EXPECT_EQ(counters(), (QStringList{"12", "7", "1", "2"}));
    // Non-numbers count 0; an absent "Count" gives 0.
    page->m_pBtnSetup->click();
    page->AISceneSlot(208, QJsonObject{{"htt_status", 200}, {"data", QJsonObject{{"Count", QJsonArray{"x", 2}}}}}, 0);
    EXPECT_EQ(page->m_pLabFaceCount->text(), "2");
    page->AISceneSlot(208, QJsonObject{{"htt_status", 200}, {"data", QJsonObject{}}}, 0);
    EXPECT_EQ(page->m_pLabHumanCount->text(), "0");
}

TEST_F(FaceScenePage, a_range_whose_start_is_after_its_end_sends_nothing)
{
    makePage();
    choose();
    ASSERT_TRUE(chainDone(4));
    kvwidgets::setDialogRunner([](Dialog_Base *d) {
        auto *search = qobject_cast<kvAISceneFaceSearch *>(d->contentWidget());
        search->m_startTime = kNow.addDays(1);
        search->m_endTime = kNow;
        return 1;
    });
    page->m_pBtnSetup->click();
    EXPECT_EQ(messageTexts(), QStringList{"T1237"});
    EXPECT_EQ(countRequests().size(), 4u);
}

TEST_F(FaceScenePage, a_stored_channel_list_2_0_opens_channel_2_first_and_is_saved_back_in_that_order)
{
    storeScene(QStringLiteral("2-0-9"), 7);
    makePage();
    choose();
    ASSERT_EQ(page->chnList(), (QList<kvChannelData *>{channels[2], channels[0]}));
    EXPECT_EQ(page->searchIndex(), 7);
    EXPECT_EQ(page->searchStart(), QDateTime(QDate(2026, 2, 1), QTime(0, 0)));
    ASSERT_TRUE(chainDone(4));
    EXPECT_EQ(counters(), (QStringList{"3", "4", "1", "2"}));
    ASSERT_TRUE(wait([&] { return page->widget->listChn().size() == 2; }));
    EXPECT_EQ(page->widget->listChn().first(), channels[2]);
    page->saveCurChnInfo(page->chnList());
    const QList<attendanceScene> rows = storedScenes();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].ChannelIDList, "2-0");
    EXPECT_EQ(rows[0].IndexTime, 7);
    EXPECT_EQ(rows[0].StartTime, "2026-02-01 00:00:00");
}

// The stored list keeps its empty parts, and an empty part is channel 0, as
// on the attendance page: "2--1" opens channels 2, 0 and 1 in that order.
TEST_F(FaceScenePage, an_empty_part_of_the_stored_channel_list_is_channel_0)
{
    storeScene(QStringLiteral("2--1"), 0);
    makePage();
    choose();
    EXPECT_EQ(page->chnList(), (QList<kvChannelData *>{channels[2], channels[0], channels[1]}));
    ASSERT_TRUE(wait([&] { return !page->countChainRunning(); }));
}

// A row with an empty name counts as missing, so each save of a nameless
// device adds one; the next choice of the device reads the last row, so the
// operator's latest channels and range are the ones that come back.
TEST_F(FaceScenePage, a_device_without_a_name_adds_a_row_at_each_save_and_reads_back_the_last)
{
    device->m_name.clear();
    makePage();
    choose();
    ASSERT_TRUE(chainDone(4));
    page->saveCurChnInfo({channels[1]});
    answerRangeWith(3);
    page->m_pBtnSetup->click();
    const QList<attendanceScene> rows = storedScenes();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].ChannelIDList, "1");
    EXPECT_EQ(rows[1].ChannelIDList, "1");
    EXPECT_EQ(rows[1].IndexTime, 3);
    EXPECT_EQ(rows[1].StartTime, "2026-03-12 00:00:00");
    ASSERT_TRUE(wait([&] { return !page->countChainRunning(); }));

    makePage();
    choose();
    EXPECT_EQ(page->chnList(), QList<kvChannelData *>{channels[1]});
    EXPECT_EQ(page->searchIndex(), 3);
    EXPECT_EQ(page->searchStart(), QDateTime(QDate(2026, 3, 12), QTime(0, 0)));
    ASSERT_TRUE(wait([&] { return !page->countChainRunning(); }));
}

TEST_F(FaceScenePage, pushed_faces_people_and_vehicles_land_in_their_lists_and_raise_their_counters)
{
    makePage();
    choose();
    ASSERT_TRUE(chainDone(4));
    auto *ops = deviceFaceOperate(device);
    QJsonObject face = pushed(0, 0, 1700000000);
    face.insert("GrpId", 4);
    face.insert("Gender", 1);
    face.insert("fAttrAge", 35);
    face.insert("MouthMask", 0);
    emit ops->AISceneShowPic(1, QJsonObject{{"FaceInfo", QJsonArray{face, pushed(0, 1, 1700000001)}}});
    emit ops->AISceneShowPic(0, QJsonObject{{"SnapedObjInfo", QJsonArray{pushed(11, 0, 1700000002), pushed(2, 1, 1700000003),
                                                                         pushed(13, 2, 1700000004), pushed(10, 0, 1),
                                                                         pushed(25, 0, 1)}}});
    emit ops->AISceneShowPic(2, QJsonObject{{"FaceInfo", QJsonArray{pushed(0, 0, 5)}}});
    EXPECT_EQ(counters(), (QStringList{"4", "4", "2", "3"}));
    ASSERT_EQ(page->m_AIsceneFace->count(), 2);
    EXPECT_EQ(page->m_AIsceneHuman->count(), 1);
    EXPECT_EQ(page->m_AIsceneVehicle->count(), 1);
    EXPECT_EQ(page->m_AIsceneNovehicle->count(), 1);
    // The last element of a message is first; the older face carries its
    // group name and attributes.
    auto card = [](kvAISceneFaceList *l, int row) {
        return qobject_cast<kvAISceneAttendanceWid *>(l->itemWidget(l->item(row)));
    };
    kvAISceneAttendanceWid *older = card(page->m_AIsceneFace, 1);
    EXPECT_EQ(older->m_pLabName->text(), "staff");
    EXPECT_EQ(older->m_pLabInfo1->text(), "T1342:  T927");
    EXPECT_EQ(older->m_pLabInfo2->text(), "T942:  35");
    EXPECT_EQ(older->m_pLabInfo3->text(), "T1343:  T155");
    EXPECT_EQ(older->m_pLabInfo4->text(), "T1344:  ");
    EXPECT_EQ(card(page->m_AIsceneFace, 0)->m_pLabInfo1->text(), "T1342:  T648");
    EXPECT_EQ(card(page->m_AIsceneFace, 0)->m_pLabInfo2->text(), "T942:  T648");
    // Card times are the UTC reading of "EndTime" (the tests run under
    // TZ=Asia/Tokyo, nine hours ahead).
    EXPECT_EQ(card(page->m_AIsceneHuman, 0)->m_pLabInfo2->text(), "22:13:22");
    EXPECT_EQ(card(page->m_AIsceneHuman, 0)->m_pLabInfo3->text(), "T10511");

    // The 31st card drops the oldest.
    QJsonArray people;
    for (int i = 0; i < 31; ++i)
        people.append(pushed(1, 0, 1700000100 + uint(i)));
    emit ops->AISceneShowPic(0, QJsonObject{{"SnapedObjInfo", people}});
    EXPECT_EQ(page->m_AIsceneHuman->count(), 30);
    EXPECT_EQ(page->m_pLabHumanCount->text(), "35");
    EXPECT_EQ(card(page->m_AIsceneHuman, 0)->m_pLabInfo2->text(), "22:15:30");

    // Another device's pictures never reach the page; choosing it resets.
    page->curDeviceChange(nullptr);
    EXPECT_EQ(counters(), (QStringList{"0", "0", "0", "0"}));
    EXPECT_EQ(page->m_AIsceneHuman->count(), 0);
    emit ops->AISceneShowPic(0, QJsonObject{{"SnapedObjInfo", QJsonArray{pushed(1, 0, 1)}}});
    EXPECT_EQ(page->m_pLabHumanCount->text(), "0");
    EXPECT_EQ(page->m_pLabStatus->text(), "T1006");
}

TEST_F(FaceScenePage, an_ip_channel_reads_ip_and_the_channel_text)
{
    device->m_devType = 2;
    device->m_analogNum = 1;
    makePage();
    choose();
    ASSERT_TRUE(chainDone(4));
    emit deviceFaceOperate(device)->AISceneShowPic(0, QJsonObject{{"SnapedObjInfo", QJsonArray{pushed(2, 3, 1)}}});
    auto *c = qobject_cast<kvAISceneAttendanceWid *>(page->m_AIsceneVehicle->itemWidget(page->m_AIsceneVehicle->item(0)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->m_pLabInfo3->text(), "IP T10513");
}

TEST_F(FaceScenePage, the_switches_hide_lists_and_the_vehicle_area_and_bring_them_back)
{
    makePage();
    page->show();
    page->m_pBtnVehicleShow->click();
    EXPECT_TRUE(page->m_AIsceneVehicle->isHidden());
    EXPECT_EQ(page->scrollArea->maximumHeight(), 180);
    page->m_pBtnNoVehicleShow->click();
    EXPECT_TRUE(page->scrollArea->isHidden());
    EXPECT_FALSE(page->widget->showBottom());
    page->m_pBtnVehicleShow->click();
    EXPECT_FALSE(page->scrollArea->isHidden());
    EXPECT_TRUE(page->widget->showBottom());
    EXPECT_EQ(page->scrollArea->maximumHeight(), 180);
    page->m_pBtnNoVehicleShow->click();
    EXPECT_EQ(page->scrollArea->maximumHeight(), 300);

    page->m_pBtnFaceShow->click();
    EXPECT_FALSE(page->m_pLabPanelLeft->isHidden());
    page->m_pBtnHumanShow->click();
    EXPECT_TRUE(page->m_pLabPanelLeft->isHidden());
    EXPECT_TRUE(page->m_AIsceneHuman->isHidden());
    page->m_pBtnHumanShow->click();
    EXPECT_FALSE(page->m_pLabPanelLeft->isHidden());
}

TEST_F(FaceScenePage, the_clock_shows_time_date_and_the_weekday_and_setup_needs_a_device)
{
    makePage();
    EXPECT_EQ(page->m_pLabTime->text(), "12:00:00");
    EXPECT_EQ(page->m_pLabWeek->text(), "T1559"); // 15 March 2026 is a Sunday
    {
        FixedClock monday(QDateTime(QDate(2026, 3, 16), QTime(8, 0)));
        page->showTime();
        EXPECT_EQ(page->m_pLabWeek->text(), "T1553");
    }
    EXPECT_TRUE(page->m_pLabTime->styleSheet().contains("#30a0f8"));
    EXPECT_TRUE(page->m_pBtnFaceShow->styleSheet().contains("#336ED3"));
    page->m_pBtnSetup->click();
    EXPECT_EQ(messageTexts(), QStringList{"T621"});
}

TEST_F(FaceScenePage, the_edition_setting_picks_the_colours_of_the_page_its_cards_and_its_device_list)
{
    const kvtest::EditionSettings settings;
    ASSERT_TRUE(settings.isValid());
    const QString defaultCard = QStringLiteral("font-size: 20px;color:#1674A0;");
    const QString defaultList = QStringLiteral("background-color:#2b3741;color:#336ed3;font-size: 20px;");
    const struct {
        const char *edition;
        const char *clock; // null: the page keeps its standard colours
        QString card;
        QString list;
    } rows[] = {
        {"WUMBRA", "#D3A166", "font-size: 20px;color:#D3A166;", "background-color:#2b3741;color:#D3A166;font-size: 20px;"},
        {"TAVREL", "#f05a24", "font-size: 20px;color:#f05a24;",
         "background-color:#2b3741;color:#f05a24;font-size: 20px;"},
        {"TREVIK", "#de1f26", defaultCard, defaultList},
        {"ZANDOR", nullptr, "font-size: 20px;color:#1F439A;", "background-color:#2b3741;color:#1F439A;font-size: 20px;"},
        // The light orange edition has no row of its own in the device list.
        {"LISSEN", nullptr, "font-size: 14px;color:#fa4616;", defaultList},
        {"DENVAR", nullptr, defaultCard, defaultList},
    };
    for (const auto &row : rows) {
        settings.select(row.edition);
        makePage();
        if (row.clock) {
            const QString c = QLatin1String(row.clock);
            EXPECT_EQ(page->m_pLabTime->styleSheet(), "font-size: 50px; color:" + c + ";") << row.edition;
            EXPECT_EQ(page->m_pLabWeek->styleSheet(), "font-size: 25px; color:" + c + ";") << row.edition;
            EXPECT_EQ(page->m_pLabFaceCount->styleSheet(), "font-size: 20px; color:" + c + ";") << row.edition;
            EXPECT_EQ(page->m_pLabCustomName->styleSheet(), "font-size: 20px; color:#ffffff; background-color:#182028");
            EXPECT_EQ(page->m_pLabFaceShow->styleSheet(), "background-color:#2c3742") << row.edition;
            EXPECT_EQ(page->m_pBtnFaceShow->styleSheet(), "background-color:#f5f7f8") << row.edition;
        } else if (std::string(row.edition) == "ZANDOR") {
            EXPECT_TRUE(page->m_pLabTime->styleSheet().contains("#30a0f8"));
        }
        kvAISceneAttendanceWid card;
        EXPECT_EQ(card.m_pLabName->styleSheet(), row.card) << row.edition;
        EXPECT_EQ(kvSelectDeviceLabel::listStyle(), row.list) << row.edition;
    }
    page.reset();
}

// In the room a 1280 x 800 screen leaves, the two vehicle lists keep to the
// height the switches give them at most and share the height with the video
// panel, whose 2 x 2 cells keep a usable size; on 1600 x 1000 the lists have
// their whole 300. Every cell shows its black 2-pixel frame on all four sides.
TEST_F(FaceScenePage, the_vehicle_lists_leave_the_video_panel_its_room_on_a_small_screen)
{
    const aitest::EnglishThemeLook look;
    makePage();
    struct Size {
        QSize page;
        const char *picture;
        int minCellHeight;
    };
    for (const Size &size : {Size{QSize(1598, 889), "face_scene_page_1600x1000", 150},
                             Size{QSize(1278, 689), "face_scene_page_1280x800", 100}}) {
        SCOPED_TRACE(size.picture);
        page->resize(size.page);
        page->show();
        QCoreApplication::processEvents();
        aitest::savePicture(page.get(), QString::fromLatin1(size.picture));
        EXPECT_LE(page->scrollArea->height(), 300);
        if (size.page.height() > 800)
            EXPECT_EQ(page->scrollArea->height(), 300);
        // Its 2 x 2 cells were strips 42, then 70 pixels high before.
        int cells = 0;
        for (kvScenePreview *cell : page->widget->findChildren<kvScenePreview *>()) {
            if (!cell->isVisible())
                continue;
            ++cells;
            EXPECT_GE(cell->height(), size.minCellHeight);
            const QImage shown = cell->grab().toImage();
            const int w = shown.width();
            const int h = shown.height();
            for (const QPoint &p : {QPoint(2, h / 2), QPoint(w - 3, h / 2), QPoint(w / 2, 2), QPoint(w / 2, h - 3)})
                EXPECT_LT(qGray(shown.pixel(p)), 30) << p.x() << "," << p.y() << " of " << w << "x" << h;
        }
        EXPECT_EQ(cells, 4);
        // Switching a row off and on again comes back to the same heights.
        const int video = page->widget->height();
        page->m_pBtnVehicleShow->click();
        page->m_pBtnVehicleShow->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(page->widget->height(), video);
    }
}

TEST_F(FaceScenePage, the_page_with_pictures_in_every_list_is_drawn_whole)
{
    // The picture shows the English texts in the theme's look.
    const aitest::EnglishThemeLook look;
    makePage();
    choose();
    ASSERT_TRUE(chainDone(4));
    auto *ops = deviceFaceOperate(device);
    QJsonArray faces, objects;
    for (int i = 0; i < 3; ++i) {
        QJsonObject f = pushed(0, i, 1700000000 + uint(i), QColor(200, 80, 40));
        f.insert("GrpId", 4);
        f.insert("Gender", 0);
        f.insert("fAttrAge", 30 + i);
        faces.append(f);
        objects.append(pushed(1, i, 1700000010 + uint(i), QColor(40, 160, 90)));
        objects.append(pushed(4, i, 1700000020 + uint(i), QColor(60, 90, 200)));
        objects.append(pushed(8, i, 1700000030 + uint(i), QColor(220, 200, 40)));
    }
    emit ops->AISceneShowPic(1, QJsonObject{{"FaceInfo", faces}});
    emit ops->AISceneShowPic(0, QJsonObject{{"SnapedObjInfo", objects}});
    page->show();
    QCoreApplication::processEvents();
    aitest::savePicture(page.get(), QStringLiteral("face_scene_page"));
    EXPECT_EQ(counters(), (QStringList{"5", "6", "4", "5"}));
    EXPECT_EQ(page->m_pLabStatus->text(), "Online");
    // Every line of a face card fits inside the card.
    auto *card = qobject_cast<kvAISceneAttendanceWid *>(page->m_AIsceneFace->itemWidget(page->m_AIsceneFace->item(0)));
    ASSERT_NE(card, nullptr);
    const QRect line4(card->m_pLabInfo4->mapTo(card, QPoint(0, 0)), card->m_pLabInfo4->size());
    EXPECT_TRUE(card->rect().contains(line4)) << line4.bottom();
}

} // namespace
