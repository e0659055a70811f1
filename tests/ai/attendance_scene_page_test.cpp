// The attendance scene page against the simulator's AI device over HTTP and
// a real base.db: a recorder chosen logged in (and one that logs in later)
// fills counters, group cards and face cards; the stored scene of type 1,
// its choosers and a restart; paging of face and group cards; page sizes;
// the daily refresh.
#include "AiSceneAids.h"
#include "KvTestSupport.h"
#include "ChooserRunAids.h"

#include "../database/DbTestSupport.h"
#include "Dialog_Base.h"
#include "FaceOperateObj.h"
#include "FaceOperateServices.h"
#include "KvAppSettings.h"
#include "KvDate.h"
#include "KvDbSchema.h"
#include "KvDeviceOpsServices.h"
#include "KvDialogRunner.h"
#include "KvEmapFaceLink.h"
#include "KvNetworkSerial.h"
#include "KvSettingsInstall.h"
#include "KvSlotLease.h"
#include "Model_ServiceLocator.h"
#include "kvAISceneAttendance.h"
#include "kvAISceneScreen.h"
#include "kvAISceneWidgetShow.h"
#include "kvAlarmOutWidget.h"
#include "kvAttendanceSceneCycle.h"
#include "kvAttentdanceSceneTable.h"
#include "kvChannelData.h"
#include "kvDiskWorkThreadWrap.h"
#include "kvScenePreview.h"
#include "kvSelectDeviceLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QPushButton>

using namespace scenetest;
using aitest::T;

namespace {

// Above 32 bits on purpose: cut to 32 bits it would be 7, an id that nobody in the catalogue has.
constexpr qint64 kAnn = (qint64(1) << 32) + 7;
const QDate kToday(2026, 5, 6);

QJsonObject added(qint64 id, int group, const QString &name)
{
    return {{"Id", id}, {"GrpId", group}, {"Name", name}, {"Image1", QString::fromLatin1(QByteArray("jpg").toBase64())}};
}

// One sighting of a known face; chn is the zero-based channel number, matching m_no of the
// fixture's channels. The times are UTC, as the cards are expected to show them.
QJsonObject snapped(const QString &uuid, qint64 face, int group, const QTime &utc, int chn = 0)
{
    const qint64 s = QDateTime(kToday, utc, Qt::UTC).toSecsSinceEpoch();
    return {{"UUId", uuid}, {"MatchedFaceId", face}, {"GrpId", group}, {"StartTime", s}, {"EndTime", s + 3},
            {"Chn", chn}};
}

// Fixture that joins a page, a database table, a peer serving the catalogue file and replaceable
// scene hooks. A test normally calls gate() for the device, then makePage(), then filled() to wait
// for the first cycle before it changes anything.
class AttendanceScenePage : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(dbs.ok());
        ASSERT_TRUE(KvDbSchema::repairBaseDB());
        tableLease.lend(Model_ServiceLocator::attendanceData, &table);
        kvfaceops::installServices();
        // Channel numbers start at 0 while the choosers show them from 1, so number 2 is offered
        // as T(1051) followed by "3".
        for (int no : {0, 1, 2}) {
            auto *c = new kvChannelData;
            c->m_no = quint64(no);
            c->m_deviceId = 1;
            channels << c;
        }
        // The list is read at each call, so a test that adds or deletes a channel changes what the
        // page is given next. Device ids other than 1 have no channels.
        kvaiscene::env().channels = [this](quint64 id) { return id == 1 ? channels : QList<kvChannelData *>(); };
        kvaiscene::env().now = [] { return QDateTime(kToday, QTime(12, 0)); };
        kvaiscene::env().dayTicker = [this] { return &ticker; };
        // The catalogue has to be on disk before the peer starts. The assertion around startPeer()
        // passes a fatal failure inside it on to SetUp, which would otherwise carry on.
        writeCatalogue();
        ASSERT_NO_FATAL_FAILURE(startPeer());
    }
    void TearDown() override
    {
        // The page goes before the channels are deleted and the table is given back, since it
        // holds plain pointers to those channels.
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        SceneTest::TearDown();
        kvdeviceops::setFaceOps(nullptr);
        Model_ServiceLocator::setFaceReportSink(nullptr);
        Model_ServiceLocator::setFaceOperateMaker(nullptr);
        KvEmapFaceLink::install(nullptr);
        qDeleteAll(channels);
        tableLease.giveBack();
    }
    // Groups Staff (1), Guests (2), the hidden 4 and "Stranger" (5); Ann and
    // Bo in Staff, Ann also in Guests with Cy; Ann seen twice today, Cy once.
    void writeCatalogue(const QJsonObject &knobs = {}, const QJsonArray &newcomers = {})
    {
        const QJsonArray groups{QJsonObject{{"Id", 1}, {"Name", "Staff"}}, QJsonObject{{"Id", 2}, {"Name", "Guests"}},
                                QJsonObject{{"Id", 4}, {"Name", "Hidden"}}, QJsonObject{{"Id", 5}, {"Name", "Stranger"}}};
        QJsonArray people{added(kAnn, 1, "Ann"), added(22, 1, "Bo"), added(kAnn, 2, "Ann"),
                          added(33, 2, "Cy"), added(44, 4, "Hid")};
        for (const QJsonValue &p : newcomers)
            people << p;
        // The sighting of "Hid" belongs to the hidden group 4. It must leave the counters at 3, 2
        // and 1; counting it would raise both the total and the number present.
        const QJsonArray faces{snapped("a1", kAnn, 1, QTime(8, 1)), snapped("c1", 33, 2, QTime(9, 0), 2),
                               snapped("a2", kAnn, 1, QTime(17, 30), 1), snapped("h1", 44, 4, QTime(10, 0))};
        // The file is replaced as a whole, so a later call also drops the knobs and newcomers of
        // an earlier one unless they are passed again.
        QFile f(catalogue);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(QJsonObject{{"groups", groups}, {"added", people}, {"faces", faces}, {"knobs", knobs}})
                    .toJson(QJsonDocument::Compact));
    }
    // With online false the device starts logged out; tests log it in later by setting
    // m_loginResult to 0.
    DeviceIteminfo *gate(bool online = true)
    {
        DeviceIteminfo *d = addDevice(1, "Gate", true, 0, online);
        d->m_faceOperate = new FaceOperateObj(d);
        d->m_networkSerial = new KvNetworkSerial(d); // the queue of the group request
        return d;
    }
    // A new page; the device label chooses `device` as an operator would.
    void makePage(DeviceIteminfo *device = nullptr)
    {
        // The assignment builds the new page before it destroys the old one. A test that imitates
        // a restart calls page.reset() first, so that the two do not overlap.
        page = std::make_unique<kvAISceneAttendance>();
        page->resize(1280, 800);
        if (device)
            emit page->deviceLabel()->setCurDevice(device);
    }
    QStringList counters() const
    {
        const kvAIsceneAttendancedata *s = page->summary();
        return {s->m_total->text(), s->m_present->text(), s->m_absent->text()};
    }
    int countPath(const QString &path) const
    {
        int n = 0;
        for (const Request &r : requests())
            n += r.path == path;
        return n;
    }
    // Three persons in the two visible groups, Ann, Bo and Cy, of whom Bo was not seen. Ann is in
    // both groups but counts once.
    bool filled() { return wait([&] { return counters() == QStringList{"3", "2", "1"}; }); }
    // Returns a default record when there is no row, so an empty ThemeName tells a test that
    // nothing was stored, provided the device has a name. The row is fetched with type 1, and the
    // fetched object is freed here.
    attendanceScene stored(quint64 id = 1)
    {
        std::unique_ptr<attendanceScene> s(table.getAttendanceScene(id, 1));
        return s ? *s : attendanceScene();
    }
    // Prepares the answer to the next chooser: the names to tick and the code it closes with,
    // where 0 accepts and 1 cancels. whileOpen lets a test change things while the chooser is
    // still open, so this must be called before the button is clicked.
    void chooseOnRun(const QStringList &names, int code, const std::function<void()> &whileOpen = {})
    {
        choosertest::chooseOnRun(&run, names, code, whileOpen);
    }

    dbtest::Databases dbs;
    kvAttentdanceSceneTable table;
    // Declared after the table it lends, so it is destroyed first and the lease does not outlive
    // the table.
    kvtest::SlotLease<kvAttentdanceSceneTable> tableLease;
    QList<kvChannelData *> channels;
    kvDiskWorkThreadWrap ticker;
    std::unique_ptr<kvAISceneAttendance> page;
    choosertest::ChooserRun run;
};

TEST_F(AttendanceScenePage, a_chosen_recorder_fills_counters_group_cards_and_face_cards_from_the_device)
{
    makePage(gate());
    ASSERT_TRUE(filled()) << counters().join(",").toStdString() << kinds().join(",").toStdString();
    EXPECT_EQ(page->statusLabel()->text(), T(1688));
    // No stored scene: all channels, all groups but the hidden one and "Stranger".
    EXPECT_EQ(page->m_channels, channels);
    EXPECT_EQ(page->cycle()->m_groupIds, (QList<int>{1, 2}));
    ASSERT_EQ(page->groupPanel()->groupPanels().size(), 2);
    const QList<AttendanceStruct *> &cards = page->cycle()->m_groupList;
    // Staff holds Ann and Bo with only Ann seen. Guests holds Ann and Cy, but Ann was seen under
    // group 1, so Cy alone is present there.
    EXPECT_EQ(cards[0]->total, 2);
    EXPECT_EQ(cards[0]->present, 1);
    EXPECT_EQ(cards[1]->total, 2);
    EXPECT_EQ(cards[1]->present, 1);
    ASSERT_EQ(page->facePanel()->personCards().size(), 2);
    const QList<AttendancePicInfo *> &faces = page->cycle()->m_picInfos;
    EXPECT_EQ(faces[0]->firstText, "Ann");
    EXPECT_EQ(faces[0]->firstTime, QTime(8, 1));
    // Ann's two sightings merge into one card: the earlier start, 08:01, is the first time and the
    // later start, 17:30, the last.
    EXPECT_EQ(faces[0]->lastTime, QTime(17, 30));
    EXPECT_EQ(faces[1]->firstText, "Cy");
    EXPECT_EQ(page->pageLabel()->text(), "/1");
    // The face ids above 2^32 travel as whole numbers.
    bool askedAnn = false;
    // Each lookup overwrites the flag, so the last GetById request decides the result.
    for (const Request &r : requests())
        if (r.path == "/API/AI/AddedFaces/GetById")
            askedAnn = r.body.value("data").toObject().value("FacesId").toArray().contains(QJsonValue(kAnn));
    EXPECT_TRUE(askedAnn);
    EXPECT_EQ(KvAppSettings::instance()->deviceid_sceneAttendance.value(), 1);
    aitest::savePicture(page.get(), QStringLiteral("attendance_scene_page"));

    // The daily tick starts a new cycle.
    const int groupsAsked = countPath("/API/AI/FDGroup/Get");
    emit ticker.timeoutoneday();
    // The first cycle made one lookup; the second one shows that the tick's cycle has got as far
    // as asking for the faces.
    ASSERT_TRUE(wait([&] { return countPath("/API/AI/AddedFaces/GetById") == 2; }));
    EXPECT_EQ(countPath("/API/AI/FDGroup/Get"), groupsAsked + 1);
    EXPECT_TRUE(filled());
}

// A person recognised live whose face lookup the device refused is not asked
// again by itself; the next recognition queues the person anew, and that
// lookup gives the card.
TEST_F(AttendanceScenePage, a_live_person_whose_lookup_failed_gets_a_card_when_seen_again)
{
    QDateTime clock(kToday, QTime(12, 0));
    kvaiscene::env().now = [&clock] { return clock; };
    DeviceIteminfo *d = gate();
    makePage(d);
    ASSERT_TRUE(filled());
    constexpr qint64 kEve = 66;
    const QJsonArray eve{added(kEve, 1, "Eve")};
    // The knob makes the peer refuse lookups that include Eve. It is written after the first cycle
    // has filled the page, so Ann and Cy already have their cards.
    writeCatalogue({{"/API/AI/AddedFaces/GetById", QJsonObject{{"fail_ids", QJsonArray{kEve}}}}}, eve);
    auto *ops = qobject_cast<FaceOperateObj *>(d->m_faceOperate);
    ASSERT_NE(ops, nullptr);
    QSignalSpy failed(ops, &FaceOperateObj::Req_Failed);
    const qint64 at = QDateTime(kToday, QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    // The live report brings Eve's id, name and group, but a card still needs the face lookup to
    // succeed.
    const QJsonObject seen{{"StartTime", at}, {"EndTime", at + 2}, {"GrpId", 1}, {"Id", kEve},
                           {"Name", "Eve"}, {"Chn", 0}, {"SnapId", 9}};
    emit ops->UpdataAttendancePic(seen);
    EXPECT_TRUE(page->cycle()->faceInfoTimer()->isActive());
    // Counts the lookups that name Eve, leaving out those of the first cycle.
    const auto asked = [this] {
        int n = 0;
        for (const Request &r : requests())
            n += r.path == "/API/AI/AddedFaces/GetById" &&
                 r.body.value("data").toObject().value("FacesId").toArray().contains(QJsonValue(kEve));
        return n;
    };
    // Runs the timer's slot directly, so the test does not have to wait for the interval.
    page->cycle()->onFaceInfoTimeout();
    ASSERT_TRUE(wait([&] { return !failed.isEmpty(); }));
    EXPECT_EQ(asked(), 1);
    // No new recognition came in between, so the queue must be empty and the count stays at 1.
    page->cycle()->onFaceInfoTimeout();
    EXPECT_EQ(asked(), 1) << "a refused lookup is not asked again by itself";

    // Eve stays in the catalogue while the knob is gone, so the lookup queued by the next
    // recognition can be answered.
    writeCatalogue({}, eve);
    emit ops->UpdataAttendancePic(seen);
    page->cycle()->onFaceInfoTimeout();
    ASSERT_TRUE(wait([&] {
        for (const AttendancePicInfo *card : page->cycle()->m_picInfos)
            if (card->firstText == "Eve")
                return true;
        return false;
    }));
    // One refused and one answered lookup for Eve; her card joins those of Ann and Cy, which makes
    // three.
    EXPECT_EQ(asked(), 2);
    EXPECT_EQ(page->facePanel()->personCards().size(), 3);
}

// The stored recorder is chosen at start-up before it has logged in; were
// its scene applied only on a change of device, the page would show it online
// with empty panels and nobody present for the whole run.
TEST_F(AttendanceScenePage, a_recorder_chosen_logged_out_gets_its_scene_once_it_logs_in)
{
    DeviceIteminfo *d = gate(false);
    makePage(d);
    EXPECT_EQ(page->curDevice(), d);
    EXPECT_EQ(page->statusLabel()->text(), T(1006));
    EXPECT_EQ(counters(), (QStringList{"0", "0", "0"}));
    // Gives a request that was merely queued the chance to go out before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(countPath("/API/AI/FDGroup/Get"), 0);
    // Only the login result changes, not the chosen device. setCurDeviceStatus() must notice this
    // and apply the scene that was held back at selection.
    d->m_loginResult = 0;
    page->setCurDeviceStatus();
    EXPECT_EQ(page->statusLabel()->text(), T(1688));
    ASSERT_TRUE(filled());
    page->setCurDeviceStatus(); // applied once only
    QCoreApplication::processEvents();
    EXPECT_EQ(countPath("/API/AI/FDGroup/Get"), 1);
}

TEST_F(AttendanceScenePage, the_scene_is_stored_as_one_type_1_row_and_read_back_after_a_restart)
{
    DeviceIteminfo *d = gate();
    makePage(d);
    ASSERT_TRUE(filled());
    chooseOnRun({"Guests"}, 1); // cancelled
    page->groupButton()->click();
    // Groups 4 and 5 are not offered, and the two that are start ticked because the default scene
    // uses both. Cancelling must leave the table without a row.
    EXPECT_EQ(run.offered, (QStringList{"Staff", "Guests"}));
    EXPECT_EQ(run.preticked, (QStringList{"Staff", "Guests"}));
    EXPECT_TRUE(stored().ThemeName.isEmpty()) << "nothing stored";

    const int groupsAsked = countPath("/API/AI/FDGroup/Get");
    chooseOnRun({"Guests"}, 0);
    page->groupButton()->click();
    attendanceScene first = stored();
    EXPECT_EQ(first.ThemeName, "Gate");
    EXPECT_EQ(first.Type, 1);
    // Ids are joined with "-": one group gives "2", and the three untouched channels give "0-1-2".
    // Saving a group choice thus stores the current channels as well.
    EXPECT_EQ(first.GroupIDList, "2");
    EXPECT_EQ(first.ChannelIDList, "0-1-2");
    EXPECT_EQ(first.StartTime, "");
    EXPECT_EQ(first.IndexTime, 0);
    // The group choice refreshes the page: a new cycle over Guests only, in
    // which only Cy was recognised.
    ASSERT_TRUE(wait([&] { return countPath("/API/AI/FDGroup/Get") == groupsAsked + 1; }));
    // Guests has Ann and Cy, so the total is 2. Ann's sightings belong to group 1, which is
    // outside this cycle, so she counts as absent.
    ASSERT_TRUE(wait([&] { return counters() == QStringList{"2", "1", "1"}; })) << counters().join(",").toStdString();

    // Ticked as "3" then "1", yet kept as channels 0 and 2: the result follows the order of the
    // channels, not that of the ticks.
    chooseOnRun({T(1051) + "3", T(1051) + "1"}, 0);
    page->channelButton()->click();
    EXPECT_EQ(page->m_channels, (QList<kvChannelData *>{channels[0], channels[2]}));
    const attendanceScene second = stored();
    EXPECT_EQ(second.ID, first.ID) << "the row is replaced, not added";
    EXPECT_EQ(second.ChannelIDList, "0-2");

    // A restart reads the scene back in its order.
    page.reset();
    makePage(d);
    // The groups come back as 2 alone; the default would have been 1 and 2, so this shows that the
    // stored row was used.
    ASSERT_TRUE(wait([&] { return page->cycle()->m_groupIds == QList<int>{2}; }));
    EXPECT_EQ(page->m_channels, (QList<kvChannelData *>{channels[0], channels[2]}));
    QList<kvChannelData *> shown;
    // A preview window may have no channel, so empty ones are skipped before the order is compared
    // with the page's list.
    for (kvScenePreview *w : page->preview()->windows())
        if (w->getCurChannel())
            shown << w->getCurChannel();
    EXPECT_EQ(shown, page->m_channels);
}

TEST_F(AttendanceScenePage, stored_lists_empty_channels_empty_names_and_the_chooser_edges)
{
    DeviceIteminfo *d = gate();
    // An existing record without channels gives an empty preview; without
    // groups the default groups.
    attendanceScene record;
    record.DeviceID = 1;
    record.Type = 1;
    record.ThemeName = "Gate";
    // Stored before the page exists, so choosing the device finds a row. The empty channel list in
    // it is taken as a choice, while the empty group list falls back to groups 1 and 2.
    table.addAttendanceScene(&record);
    makePage(d);
    ASSERT_TRUE(filled());
    EXPECT_TRUE(page->m_channels.isEmpty());
    EXPECT_EQ(page->cycle()->m_groupIds, (QList<int>{1, 2}));

    // Two channels of one number are one name: ticking it takes both.
    auto *twin = new kvChannelData;
    // Number 1 is shown as "2", the same name that channels[1] already has.
    twin->m_no = 1;
    twin->m_deviceId = 1;
    channels << twin;
    chooseOnRun({T(1051) + "2"}, 0);
    page->channelButton()->click();
    EXPECT_EQ(page->m_channels, (QList<kvChannelData *>{channels[1], twin}));

    // A channel the tree drops while the chooser is open is not kept.
    chooseOnRun({T(1051) + "1", T(1051) + "3"}, 0, [this] {
        page->preview()->setChannelVideo({});
        page->m_channels.clear();
        delete channels.takeAt(2);
    });
    page->channelButton()->click();
    EXPECT_EQ(page->m_channels, QList<kvChannelData *>{channels[0]});
    EXPECT_EQ(stored().ChannelIDList, "0");

    // Without a device the choosers say so.
    page->curDeviceChange(nullptr);
    page->channelButton()->click();
    page->groupButton()->click();
    // Looks at the last two messages, one per button, so earlier ones do not disturb the check.
    EXPECT_EQ(messageTexts().mid(messageTexts().size() - 2), (QStringList{T(621), T(621)}));
}

// A device with an empty name: its row is known by its id, so the operator's
// choice is kept in one row and applied. Were a nameless row counted as
// missing, every save would add a row and the default scene would always
// come back, losing the choice.
TEST_F(AttendanceScenePage, a_device_without_a_name_keeps_one_row_and_its_choice_applies)
{
    DeviceIteminfo *d = gate();
    d->m_name.clear();
    makePage(d);
    ASSERT_TRUE(filled());
    // The channels are set in reverse so that the stored "2-0" proves that the operator's order is
    // kept rather than sorted.
    page->m_channels = {channels[2], channels[0]};
    page->cycle()->m_groupIds = {2};
    // Saved twice on purpose: the second save must find the first row and replace it, leaving
    // exactly one.
    page->saveDeviceInfo();
    page->saveDeviceInfo();
    EXPECT_EQ(dbtest::baseRows("SELECT ID FROM TAttendanceScene WHERE DeviceID = 1 AND Type = 1").size(), 1);
    EXPECT_EQ(stored().ChannelIDList, "2-0");
    EXPECT_EQ(stored().GroupIDList, "2");
    // Applies the stored scene again. Had the row been missed, the defaults would have returned:
    // three channels and groups 1 and 2.
    page->setcurGroupChannel(1);
    EXPECT_EQ(page->m_channels, (QList<kvChannelData *>{channels[2], channels[0]}));
    EXPECT_EQ(page->cycle()->m_groupIds, QList<int>{2});
}

TEST_F(AttendanceScenePage, face_and_group_cards_go_page_by_page)
{
    const aitest::EnglishThemeLook look;
    // Without a device no cycle runs, so the cards put in by hand below are not replaced by
    // answers from the peer.
    makePage(); // no device
    kvAttendanceSceneCycle *cycle = page->cycle();
    cycle->m_OnDutyTime = QTime(9, 0);
    cycle->m_OffDutyTime = QTime(18, 0);
    // The times cross both duty limits. First times grow by two minutes, so card 6 arrives at
    // 09:00 and card 7 at 09:02; last times shrink by ten, so card 4 leaves at 18:00 and card 5 at
    // 17:50. The saved picture can thus show on-time, late and early cards.
    for (int i = 0; i < 13; ++i) {
        auto *card = new AttendancePicInfo;
        card->firstText = QStringLiteral("Person %1").arg(i + 1);
        card->secondText = QStringLiteral("Staff");
        card->firstTime = QTime(8, 50).addSecs(120 * i);
        card->lastTime = QTime(18, 30).addSecs(-600 * i);
        cycle->m_picInfos << card;
    }
    emit cycle->cardsChanged();
    // 13 cards at 6 a page fill pages of 6, 6 and 1.
    EXPECT_EQ(page->pageLabel()->text(), "/3");
    EXPECT_EQ(page->facePanel()->personCards().size(), 6);
    struct Step {
        const char *typed;
        const char *action;
        const char *shows;
        int cards;
    };
    // The page number is held between 1 and 3: "9" with next gives 3, "0" with enter gives 1, and
    // text that is not a number also gives 1.
    const Step steps[] = {{"1", "next", "2", 6}, {"2", "next", "3", 1},  {"3", "next", "3", 1},
                          {"9", "next", "3", 1}, {"3", "prev", "2", 6},  {"1", "prev", "1", 6},
                          {"0", "enter", "1", 6}, {"7", "enter", "3", 1}, {"x", "enter", "1", 6}};
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.typed) + " " + s.action);
        // The action starts from the number typed in the field, not from the page last shown, so
        // the steps do not depend on each other.
        page->pageEdit()->setText(QLatin1String(s.typed));
        if (QLatin1String(s.action) == QLatin1String("next"))
            page->onNextClicked();
        else if (QLatin1String(s.action) == QLatin1String("prev"))
            page->onPrveClicked();
        else
            QTest::keyClick(page->pageEdit(), Qt::Key_Return);
        EXPECT_EQ(page->pageEdit()->text(), QLatin1String(s.shows));
        EXPECT_EQ(page->facePanel()->personCards().size(), s.cards);
    }

    for (int g = 1; g <= 5; ++g) {
        auto *card = new AttendanceStruct;
        card->name = QStringLiteral("g%1").arg(g);
        cycle->m_groupStructs.insert(g, card);
    }
    // Map and list hold the same card pointers; the panel is redrawn from them when groupsChanged
    // is emitted.
    cycle->m_groupList = cycle->m_groupStructs.values();
    emit cycle->groupsChanged();
    EXPECT_EQ(page->groupPanel()->groupPanels().size(), 4);
    page->preview()->setChannelVideo(channels);
    page->show();
    QCoreApplication::processEvents();
    aitest::savePicture(page.get(), QStringLiteral("attendance_scene_pages"));
    page->onDataNextClicked();
    EXPECT_EQ(page->groupPanel()->groupPanels().size(), 1);
    // A further step on the last page stays there. The index counts from 0, so five groups at four
    // a page end at index 1.
    page->onDataNextClicked();
    EXPECT_EQ(page->m_nGroupPageIndex, 1);
    page->onDataPrveClicked();
    EXPECT_EQ(page->groupPanel()->groupPanels().size(), 4);
    EXPECT_EQ(page->m_nGroupPageIndex, 0);

    struct Size {
        int width;
        QSize screen;
        int faces;
        int groups;
    };
    // Two separate limits. From a width of 856 a page has 12 faces instead of 6. At that width the
    // screen decides the groups: 1920 by 1040 gives 9, while one pixel less in height or width
    // gives 6. The narrow page keeps 4 even on a large screen.
    for (const Size &s : {Size{855, {1920, 1080}, 6, 4}, Size{856, {1920, 1040}, 12, 9},
                          Size{856, {1920, 1039}, 12, 6}, Size{900, {1919, 1200}, 12, 6}}) {
        page->applyPageSizes(s.width, s.screen);
        EXPECT_EQ(page->m_nFacesPerPage, s.faces) << s.width;
        EXPECT_EQ(page->m_nGroupsPerPage, s.groups) << s.screen.height();
    }
    EXPECT_EQ(page->pageLabel()->text(), "/2") << "13 cards at 12 a page";
}

// The board's clock writes the client's own digits, also on a workstation
// whose locale writes others (this group runs again under a Persian one).
TEST_F(AttendanceScenePage, the_clock_shows_the_time_date_and_weekday_in_the_clients_digits)
{
    makePage();
    kvaiscene::env().now = [] { return QDateTime(kToday, QTime(9, 5, 7)); };
    page->showTime();
    const auto text = [this](const char *name) {
        const auto *label = page->findChild<QLabel *>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    };
    // Hour, minute and second are padded to two digits: 9, 5 and 7 become 09:05:07.
    EXPECT_EQ(text("m_pLabTime"), QStringLiteral("09:05:07"));
    EXPECT_EQ(text("m_pLabDate"), KvDate::display(kToday, KvDate::DisplayDateFormat(0)));
    EXPECT_TRUE(text("m_pLabDate").contains(QStringLiteral("2026"))) << text("m_pLabDate").toStdString();
    EXPECT_EQ(text("m_pLabWeek"), T(1555)); // a Wednesday
}

TEST_F(AttendanceScenePage, search_and_setup_go_to_the_main_window_only_with_a_logged_in_device)
{
    makePage();
    QStringList seen;
    QObject::connect(page.get(), &kvAISceneAttendance::toSearchWidget, [&](DeviceIteminfo *) { seen << "search"; });
    QObject::connect(page.get(), &kvAISceneAttendance::toSetupWidget, [&](DeviceIteminfo *) { seen << "setup"; });
    // No device has been chosen yet, so this brings a message instead of the signal; the setup
    // click below does the same for a device that is logged out.
    page->onSearchClicked();
    DeviceIteminfo *d = gate(false);
    page->curDeviceChange(d);
    page->onSetupClicked();
    // With the login in place both clicks must emit, so each name appears exactly once in the
    // list.
    d->m_loginResult = 0;
    page->onSearchClicked();
    page->onSetupClicked();
    EXPECT_EQ(seen, (QStringList{"search", "setup"}));
    EXPECT_EQ(messageTexts().mid(0, 2), (QStringList{T(1694), T(1199)}));
}

// Each edition frames the two choosers in its own colours; the violet and
// tangerine borders mark the channel chooser only. The frame opens beside its
// button and, once shown, drops to align its bottom edge with the button's.
TEST_F(AttendanceScenePage, the_choosers_are_framed_by_the_edition_and_placed_beside_their_buttons)
{
    const kvtest::EditionSettings settings;
    ASSERT_TRUE(settings.isValid());
    DeviceIteminfo *d = gate();
    const QString blue = QStringLiteral("#2b3741; border:1px solid #0f4cb2;");
    // One row per edition, with the colours expected for the channel chooser and the group
    // chooser. Rows that use blue twice have no frame colours of their own.
    const struct {
        const char *edition;
        QString channels;
        QString groups;
    } rows[] = {
        {"PALLUM", "#2b3741; border:1px solid #00b450;", "#2b3741; border:1px solid #00b450;"},  // jade
        {"DARVO", "#777777; border:1px solid #414345;", "#777777; border:1px solid #414345;"},   // gold
        {"BRIGGAN", "#2b3741; border:1px solid #932900;", "#2b3741; border:1px solid #932900;"}, // maroon
        {"RUSKEL", "#535353; border:1px solid #666666;", "#535353; border:1px solid #424242;"},  // graphite
        {"OSKARY", "#2b3741; border:1px solid #7414b8;", blue},                                 // violet
        {"CENDRIX", "#2b3741; border:1px solid #ef5b11;", blue},                                // tangerine
        {"QUARN", blue, blue},
        {"TOLVA", blue, blue},
        {"KEMRO", blue, blue},
        {"NORMAL", blue, blue},
    };
    for (const auto &row : rows) {
        // The edition is selected before the page is built, so that the page and its choosers are
        // created under it.
        settings.select(row.edition);
        makePage(d);
        page->move(40, 30);
        page->show();
        // The buttons need their final place on the screen before mapToGlobal() can be compared
        // with the frame's position.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
        ASSERT_TRUE(filled()) << row.edition;
        for (QPushButton *button : {page->channelButton(), page->groupButton()}) {
            QString sheet;
            QPoint opened;
            QPoint shown;
            int height = 0;
            // Takes the place of running the dialog: it notes where the frame stands before and
            // after it is shown, then closes it with -1, which is not the accepting code 0.
            kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
                sheet = frame->styleSheet();
                opened = frame->pos();
                frame->show(); // the chooser asks to be placed again
                // The second placement is delivered through the event loop, so the position is
                // read only after the events have run.
                QCoreApplication::processEvents();
                shown = frame->pos();
                height = frame->height();
                return -1;
            });
            const QStringList before = QStringList{stored().ChannelIDList, stored().GroupIDList};
            button->click();
            const QString expected = button == page->channelButton() ? row.channels : row.groups;
            EXPECT_EQ(sheet, ".Dialog_Base{background-color: " + expected + "}") << row.edition;
            const QPoint corner = button->mapToGlobal(QPoint(0, 0));
            EXPECT_EQ(opened, QPoint(corner.x() + button->width() + 6, corner.y())) << row.edition;
            // The frame opens 6 pixels right of the button with the tops level, then moves so that
            // the bottoms meet. With a button 30 high and a frame 200 high, its top ends 170
            // pixels above the button's.
            EXPECT_EQ(shown, QPoint(corner.x() + button->width() + 6, corner.y() + button->height() - height))
                << row.edition;
            EXPECT_EQ((QStringList{stored().ChannelIDList, stored().GroupIDList}), before)
                << "a closed chooser stores nothing";
        }
    }
    // The runner captured variables of the loop by reference and must go now that they have ended.
    // The page is destroyed while the edition settings still exist.
    kvwidgets::setDialogRunner(nullptr);
    page.reset();
}

TEST_F(AttendanceScenePage, the_sand_flame_and_ruby_editions_colour_the_online_state)
{
    const kvtest::EditionSettings settings;
    ASSERT_TRUE(settings.isValid());
    DeviceIteminfo *d = gate();
    const struct {
        const char *edition;
        const char *online;
    } rows[] = {{"WUMBRA", "#D3A166"}, {"TAVREL", "#f05a24"}, {"TREVIK", "#009300"}, {"NORMAL", "#30a0f8"}};
    // Each pass builds a new page, because the colour is checked as soon as the logged-in device
    // is chosen. NORMAL comes last and stands for the default colour.
    for (const auto &row : rows) {
        settings.select(row.edition);
        makePage(d);
        EXPECT_EQ(page->statusLabel()->styleSheet(), QStringLiteral("font-size: 30px; color:%1;").arg(row.online))
            << row.edition;
        EXPECT_EQ(page->statusLabel()->text(), T(1688));
    }
    page.reset();
}

} // namespace
