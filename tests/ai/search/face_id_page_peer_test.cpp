// The face search page end to end on two recorders, each the device role of
// http_peers.py with its own catalogue and request log, reached through the
// devices' HTTP clients, request queues and AI request objects: the whole
// reply chain from the count to the shown page, failed and repeated page
// records, compare uploads, month marks and the teardown.
#include "AiPeerAids.h"
#include "KvTestSupport.h"
#include "FaceIdPageAids.h"
#include "KvClientSvgPushBtn.h"
#include "KvXPComboBox.h"
#include "httpObj.h"
#include "Dialog_Base.h"
#include "FaceItemInfo.h"
#include "KvCalendars.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvExportFacePicDlg.h"
#include "AlarmGrpWidget.h"
#include "KvAttributesWidget.h"
#include "KvFaceImageWidget.h"
#include "KvFacePicWidget.h"
#include "KvSearchPicWidget.h"

#include <QApplication>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <functional>

using namespace faceidtest;
using namespace kvfacesearch;

namespace {

constexpr int kPeerSnaps = 30;
const QDateTime kPeerFirst(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);

QJsonObject peerCatalogue(const QString &prefix, double searchDelay, const QJsonObject &byIdKnob = {})
{
    QJsonArray faces;
    for (int i = 0; i < kPeerSnaps; ++i)
        faces.append(QJsonObject{{"UUId", QStringLiteral("%1-%2").arg(prefix).arg(i)},
                                 {"Chn", 0},
                                 {"StartTime", double(kPeerFirst.addSecs(60 * i).toSecsSinceEpoch())},
                                 {"FaceImage", pickertest::picture(i)}});
    QJsonObject cat{{"faces", faces}};
    // The listing carries no pictures, as a device answers it.
    QJsonObject knobs{{kPathFaceListing, QJsonObject{{"drop", QJsonArray{"FaceImage"}}}}};
    if (searchDelay > 0)
        knobs.insert(kPathFaceSearch, QJsonObject{{"delay", searchDelay}});
    if (!byIdKnob.isEmpty())
        knobs.insert(kPathFaceById, byIdKnob);
    cat.insert("knobs", knobs);
    return cat;
}

// 60 snapped objects, one a minute, whose kinds go round intrusion human
// (11), intrusion vehicle (12), intrusion non-motor vehicle (13) and
// pedestrian human (1).
constexpr int kPeerObjects = 60;
const int kObjectTypeCycle[] = {11, 12, 13, 1};

QJsonObject objectCatalogue(const QString &prefix, const QJsonObject &byIdKnob = {})
{
    QJsonArray objects;
    for (int i = 0; i < kPeerObjects; ++i)
        objects.append(QJsonObject{{"UUId", QStringLiteral("%1-%2").arg(prefix).arg(i)},
                                   {"Chn", 0},
                                   {"Type", kObjectTypeCycle[i % 4]},
                                   {"StartTime", double(kPeerFirst.addSecs(60 * i).toSecsSinceEpoch())},
                                   {"ObjectImage", pickertest::picture(i)}});
    QJsonObject knobs{{kPathObjectListing, QJsonObject{{"drop", QJsonArray{"ObjectImage"}}}}};
    if (!byIdKnob.isEmpty())
        knobs.insert(kPathObjectById, byIdKnob);
    return {{"objects", objects}, {"knobs", knobs}};
}

// Snapped face g-5 of a catalogue as one that matched stored face 7, with
// the further members given.
void matchFiveToStoredFaceSeven(QJsonObject &cat, const QJsonObject &more)
{
    QJsonArray faces = cat.value("faces").toArray();
    QJsonObject five = faces.at(5).toObject();
    five.insert("MatchedFaceId", 7);
    five.insert("MatchedMD5", "d41d8cd9");
    for (auto it = more.begin(); it != more.end(); ++it)
        five.insert(it.key(), it.value());
    faces.replace(5, five);
    cat.insert("faces", faces);
}

class FaceIdPagePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<QJsonObject>();
        pickertest::loadLanguage();
        ASSERT_TRUE(dir.isValid());
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        KvFaceID::setReplyParser([this](KvFaceID *page, DeviceIteminfo *dev, const QJsonObject &data) {
            onReply(page, dev, data);
        });
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        KvFaceID::setReplyParser(nullptr);
        for (QProcess *p : {&gatePeer, &yardPeer})
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(kvtest::deadlineMs(10000));
            }
        // The devices' HTTP clients go before the network manager they use.
        for (DeviceIteminfo *d : {tree.gate, tree.yard}) {
            delete d->m_httpObj;
            d->m_httpObj = nullptr;
        }
        kvhttp::setSharedManager(nullptr);
        manager.reset();
    }
    void start(double searchDelay = 0, const QJsonObject &gateByIdKnob = {},
               const std::function<void(QJsonObject &)> &gateTweak = {})
    {
        QJsonObject gateCatalogue =
            faceMode ? peerCatalogue("g", searchDelay, gateByIdKnob) : objectCatalogue("g", gateByIdKnob);
        if (gateTweak)
            gateTweak(gateCatalogue);
        pickertest::writeJson(dir.filePath("gate.json"), gateCatalogue);
        pickertest::writeJson(dir.filePath("yard.json"),
                              faceMode ? peerCatalogue("y", searchDelay) : objectCatalogue("y"));
        const int gatePort = aitest::startAiDevicePeer(gatePeer, dir.filePath("gate.json"), dir.filePath("gate.log"));
        const int yardPort = aitest::startAiDevicePeer(yardPeer, dir.filePath("yard.json"), dir.filePath("yard.log"));
        ASSERT_GT(gatePort, 0);
        ASSERT_GT(yardPort, 0);
        aitest::openHttpSession(tree.gate, gatePort);
        aitest::openHttpSession(tree.yard, yardPort);
        // Replies that carry a user value (month marks), as the login wires them.
        for (DeviceIteminfo *d : {tree.gate, tree.yard})
            QObject::connect(d->m_httpObj, &httpObj::httpRespWithParam, d, &DeviceIteminfo::recHttpRespWithParam);
        page = std::make_unique<KvFaceID>(faceMode, nullptr);
        page->resize(1280, 800);
        page->show();
        ASSERT_TRUE(tree.check(101, true, faceMode));
        ASSERT_TRUE(tree.check(103, true, faceMode));
        ASSERT_TRUE(tree.check(201, true, faceMode));
    }
    // Counts the current search answers the page's chain took.
    void onReply(KvFaceID *, DeviceIteminfo *dev, const QJsonObject &data)
    {
        if (data.value("MsgId").toString() == kMsgSearchFaces)
            ++currentAnswers[dev];
    }
    QStringList shownIds() const
    {
        QStringList out;
        for (KvFaceImageWidget *t : page->form().m_pSearchPic->faceTiles())
            out << page->form().m_pSearchPic->recordOf(t).value("UUId").toString();
        return out;
    }
    QList<QJsonObject> logged(const QString &name, const QString &path) const
    {
        QList<QJsonObject> out;
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (o.value("ai").toString() == path)
                out << o;
        }
        return out;
    }
    bool waitFor(const std::function<bool()> &condition) { return pickertest::waitFor(condition); }
    // The object search for intrusions by people and non-motor vehicles
    // (codes 11 and 13): half of an object catalogue.
    void searchIntrusionHumansAndNonMotorVehicles()
    {
        const KvFaceIDForm &f = page->form();
        f.radioIntrusion->setChecked(true);
        f.m_pChkHuman->setChecked(true);
        f.m_pChkVehicle->setChecked(false);
        f.m_pChkNoVehicle->setChecked(true);
        f.m_pBtnSearchHV->click();
    }

    QTemporaryDir dir;
    pickertest::FaceServices faceServices;
    TwoDeviceTree tree;
    WaitCloser waits;
    std::unique_ptr<QNetworkAccessManager> manager;
    QProcess gatePeer;
    QProcess yardPeer;
    std::unique_ptr<KvFaceID> page;
    QMap<DeviceIteminfo *, int> currentAnswers;
    bool faceMode = true; // false: the human and vehicle search page
};

} // namespace

TEST_F(FaceIdPagePeerTest, a_search_on_two_recorders_sends_the_logged_bodies_and_page_two_fetches_the_oldest_two)
{
    start();
    page->form().m_pSortComboBox->setCurrentIndex(kSortNewestFirst); // no results yet: nothing fetched
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] {
        return !logged("gate.log", kPathFaceSearch).isEmpty() && !logged("yard.log", kPathFaceSearch).isEmpty();
    }));
    const QJsonObject gate = logged("gate.log", kPathFaceSearch).first();
    const QJsonObject yard = logged("yard.log", kPathFaceSearch).first();
    EXPECT_EQ(gate.value("msgType").toString(), "AI_searchSnapedFaces");
    EXPECT_EQ(gate.value("data").toObject().value("Chn").toArray(), (QJsonArray{0, 2}));
    EXPECT_EQ(yard.value("data").toObject().value("Chn").toArray(), QJsonArray{0});
    EXPECT_EQ(gate.value("data").toObject().value("MsgId").toString(), kMsgSearchFaces);
    ASSERT_TRUE(waitFor([&] {
        return page->session().m_faceResultMap.value(tree.gate).snapList.size() == kPeerSnaps &&
               page->session().m_faceResultMap.value(tree.yard).snapList.size() == kPeerSnaps;
    }));
    EXPECT_EQ(page->facePageCount(), 2);
    // Page 1 (the newest 28) is fetched one UUId a request and shown.
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 28; }));
    EXPECT_EQ(logged("gate.log", kPathFaceById).size(), 28);
    const QList<QJsonObject> listings = logged("gate.log", kPathFaceListing);
    ASSERT_EQ(listings.size(), 1);
    EXPECT_EQ(listings[0].value("data").toObject().value("Count").toInt(), kPeerSnaps);
    page->form().m_pBtnNext->click();
    ASSERT_TRUE(waitFor([&] { return logged("gate.log", kPathFaceById).size() == 30; }));
    const QList<QJsonObject> byId = logged("gate.log", kPathFaceById);
    EXPECT_EQ(byId[28].value("data").toObject().value("UUIds").toArray(), QJsonArray{"g-0"});
    EXPECT_EQ(byId[29].value("data").toObject().value("UUIds").toArray(), QJsonArray{"g-1"});
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 2; }));
    EXPECT_EQ(shownIds().toSet(), (QSet<QString>{"g-0", "g-1"}));
    // The yard's results wait for its tab.
    EXPECT_TRUE(logged("yard.log", kPathFaceById).isEmpty());
}

// The devices' HTTP clients send on a thread of their own: the replies still
// reach the page in its thread. A recorder removed while a picture request
// of its page is out takes the request with it; the late answer changes
// nothing, and the other recorder's page comes whole.
TEST_F(FaceIdPagePeerTest, a_recorder_removed_with_a_picture_request_out_leaves_the_other_recorders_page_whole)
{
    start();
    QSet<QThread *> replyThreads;
    KvFaceID::setReplyParser([&](KvFaceID *p, DeviceIteminfo *dev, const QJsonObject &data) {
        replyThreads << QThread::currentThread();
        onReply(p, dev, data);
    });
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] {
        return shownIds().size() == 28 && shownIds().first().startsWith("g-") &&
               page->session().m_faceResultMap.value(tree.yard).snapList.size() == kPeerSnaps;
    }));
    EXPECT_EQ(replyThreads, QSet<QThread *>{QThread::currentThread()});
    // From now on the gate holds its picture answers until the device has
    // gone: a merely delayed answer could come in before the removal on a
    // slow machine and let the queue send the page's next request.
    pickertest::writeJson(dir.filePath("gate.json"), peerCatalogue("g", 0, QJsonObject{{"hold", true}}));
    page->form().m_pBtnNext->click();
    ASSERT_TRUE(waitFor([&] { return logged("gate.log", kPathFaceById).size() == 29; }));
    // The device goes as the tree removes it: the page lets go of it, then
    // its HTTP client and request queue go with the request out.
    page->delDevByIDSlot(kGateId);
    delete tree.gate->m_networkSerial;
    tree.gate->m_networkSerial = nullptr;
    delete tree.gate->m_httpObj;
    tree.gate->m_httpObj = nullptr;
    // The gate answers now, to a client that is gone.
    QElapsedTimer sinceRemoval;
    sinceRemoval.start();
    pickertest::writeJson(dir.filePath("gate.json"), peerCatalogue("g", 0));
    EXPECT_EQ(tabNames(page.get()), QStringList{"Yard NVR"});
    EXPECT_FALSE(page->session().m_faceResultMap.contains(tree.gate));
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 28 && shownIds().first().startsWith("y-"); }));
    EXPECT_EQ(page->currentDevice(), tree.yard);
    EXPECT_EQ(logged("yard.log", kPathFaceById).size(), 28);
    // Past the gate's late answer: it reached no page and no device.
    kvtest::waitUntil([&] { return sinceRemoval.elapsed() > 1500; }, kvtest::deadlineMs(5000));
    QStringList shown = shownIds();
    EXPECT_EQ(shown.size(), 28);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](const QString &id) { return id.startsWith("y-"); }));
    EXPECT_EQ(page->session().m_faceByIdPending, 0);
    EXPECT_EQ(logged("gate.log", kPathFaceById).size(), 29);
    EXPECT_EQ(replyThreads, QSet<QThread *>{QThread::currentThread()});
}

TEST_F(FaceIdPagePeerTest, a_new_search_drops_the_last_results_with_its_page_and_holds_only_its_own)
{
    start(0.5);
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] {
        return page->session().m_faceResultMap.value(tree.gate).snapList.size() == kPeerSnaps && shownIds().size() == 28;
    }));
    // The device takes half a second over the new search: until it answers,
    // neither the grid nor the page's records hold the last search.
    page->form().m_pBtnSearch->click();
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_FALSE(page->session().m_faceResultMap.contains(tree.gate));
    EXPECT_FALSE(page->session().m_faceResultMap.contains(tree.yard));
    ASSERT_TRUE(waitFor([&] {
        return page->session().m_faceResultMap.value(tree.gate).snapList.size() == kPeerSnaps && shownIds().size() == 28;
    }));
    EXPECT_EQ(logged("gate.log", kPathFaceSearch).size(), 2);
}

TEST_F(FaceIdPagePeerTest, of_two_quick_searches_the_second_leaves_only_after_the_first_is_answered)
{
    // The gate holds its search answers until the check below has looked:
    // each click's waiting window runs the event loop, on a slow machine long
    // enough for a merely delayed answer to come in between.
    QJsonObject gateCatalogue;
    start(0, {}, [&](QJsonObject &cat) {
        QJsonObject knobs = cat.value("knobs").toObject();
        knobs.insert(kPathFaceSearch, QJsonObject{{"hold", true}});
        cat.insert("knobs", knobs);
        gateCatalogue = cat;
    });
    int searchAnswers = 0;
    QObject::connect(tree.ops(tree.gate), &FaceOperateObj::FaceID_Req, [&](const QJsonObject &r) {
        searchAnswers += r.value("data").toObject().value("MsgId").toString() == kMsgSearchFaces ? 1 : 0;
    });
    page->form().m_pBtnSearch->click();
    page->form().m_pBtnSearch->click();
    EXPECT_TRUE(page->session().searchWaiting(tree.gate));
    ASSERT_TRUE(waitFor([&] { return logged("gate.log", kPathFaceSearch).size() == 1; }));
    EXPECT_TRUE(page->session().searchWaiting(tree.gate));
    EXPECT_EQ(searchAnswers, 0);
    QJsonObject knobs = gateCatalogue.value("knobs").toObject();
    knobs.remove(kPathFaceSearch);
    gateCatalogue.insert("knobs", knobs);
    pickertest::writeJson(dir.filePath("gate.json"), gateCatalogue);
    ASSERT_TRUE(waitFor([&] { return searchAnswers == 1; }));
    // The first answer let the second search leave; only its answer counts.
    ASSERT_TRUE(waitFor([&] { return searchAnswers == 2; }));
    EXPECT_EQ(logged("gate.log", kPathFaceSearch).size(), 2);
    EXPECT_EQ(currentAnswers.value(tree.gate), 1);
    EXPECT_FALSE(page->session().searchInFlight(tree.gate));
}

TEST_F(FaceIdPagePeerTest, compare_pictures_reach_every_tab_device_and_closing_the_page_stops_each_search)
{
    start();
    QMap<kvFaceIdString, QJsonObject> pictures;
    pictures.insert(page->session().addLocalPicture(),
                    QJsonObject{{"Id", -1}, {"GrpId", 1}, {"Image1", pickertest::picture(3)}, {"UIid", 1}});
    page->OnFillComparePicJson(pictures, {tree.gate, tree.yard}, true, kMsgAddCompare);
    ASSERT_TRUE(waitFor([&] {
        return page->session().m_comparePicMap.value(pictures.firstKey()).size() == 2 &&
               page->session().awaitedUploadAnswers() == 0;
    }));
    for (const char *log : {"gate.log", "yard.log"}) {
        const QList<QJsonObject> adds = logged(log, kPathCompareAdd);
        ASSERT_EQ(adds.size(), 1) << log;
        EXPECT_EQ(adds[0].value("data").toObject().value("Count").toInt(), 1);
    }
    page.reset();
    ASSERT_TRUE(waitFor([&] {
        return logged("gate.log", kPathFaceStop).size() == 1 && logged("yard.log", kPathFaceStop).size() == 1;
    }));
    EXPECT_EQ(logged("gate.log", kPathFaceStop)[0].value("msgType").toString(), "AI_stopSearchSnapedFaces");
}

TEST_F(FaceIdPagePeerTest, a_failed_and_a_repeated_page_record_still_show_the_rest_of_the_page)
{
    // The recorder fails the request of g-5 and sends every record twice.
    start(0, QJsonObject{{"fail_ids", QJsonArray{"g-5"}}, {"duplicate", true}});
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] { return logged("gate.log", kPathFaceById).size() == 28; }));
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 27; }));
    QStringList expected;
    for (int i = 0; i < 28; ++i)
        if (i != 5)
            expected << QStringLiteral("g-%1").arg(i);
    QStringList shown = shownIds();
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(page->session().m_faceByIdPending, 0);
    QApplication::processEvents();
    aitest::savePicture(page.get(), QStringLiteral("face_search_peer_results"));
}

TEST_F(FaceIdPagePeerTest, a_new_month_in_a_calendar_marks_the_days_both_recorders_hold)
{
    start();
    KvDateTimeEdit *from = page->form().m_pDateStart;
    from->setDate(QDate(2024, 3, 15));
    emit from->monthChanged(QDate(2024, 3, 15));
    auto marked = [&](int day) {
        from->GetCalendar()->setSelectDate(QDate(2024, 3, day));
        return from->curDateHasRecord();
    };
    ASSERT_TRUE(waitFor([&] { return marked(1); }));
    EXPECT_FALSE(marked(2));
    // One recorder's answer may mark the day before the other recorder has
    // even logged the request it got: each log is waited for.
    for (const char *log : {"gate.log", "yard.log"}) {
        EXPECT_TRUE(waitFor([&] {
            QFile f(dir.filePath(log));
            return f.open(QIODevice::ReadOnly) && f.readAll().contains("03/15/2024");
        })) << log;
    }
}

// Plays the operator of the picture export dialog that the page opens:
// a folder, Start, and, once `cancelWhen` holds, Cancel. Returns the
// dialog's closing text (a negative value names a path message).
struct ExportPlayer {
    QString folder;
    std::function<bool()> cancelWhen;
    int endText = 0;
    int runs = 0;

    void install()
    {
        kvwidgets::setDialogRunner([this](Dialog_Base *frame) {
            ++runs;
            auto *dlg = qobject_cast<KvExportFacePicDlg *>(frame->contentWidget());
            EXPECT_NE(dlg, nullptr);
            if (!dlg)
                return int(ResultCancelled);
            dlg->pathField()->setText(folder);
            dlg->startButton()->click();
            if (cancelWhen) {
                EXPECT_TRUE(pickertest::waitFor(cancelWhen));
                dlg->cancelButton()->click();
            }
            EXPECT_TRUE(pickertest::waitFor([dlg] { return dlg->endTextId() != 0; }));
            endText = dlg->endTextId();
            return int(ResultAccepted);
        });
    }
};

int picturesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files).size(); }

TEST_F(FaceIdPagePeerTest, select_all_exports_every_picture_of_the_search_over_both_pages)
{
    start();
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 28; }));
    const int pageFetches = logged("gate.log", kPathFaceById).size();
    // The box takes the ids of page 2 too, which was never shown.
    page->form().m_pChkAllEx->click();
    ASSERT_EQ(page->checkedPicIds().size(), kPeerSnaps);
    ExportPlayer player{dir.filePath("out"), {}};
    QDir().mkpath(player.folder);
    player.install();
    page->form().m_pBtnBackup->click();
    EXPECT_EQ(player.runs, 1);
    EXPECT_EQ(player.endText, -4); // the last picture's path
    EXPECT_EQ(picturesIn(player.folder), kPeerSnaps);
    // One request per picture, each with the export's own message id.
    const QList<QJsonObject> byId = logged("gate.log", kPathFaceById).mid(pageFetches);
    ASSERT_EQ(byId.size(), kPeerSnaps);
    QSet<QString> asked;
    for (const QJsonObject &o : byId) {
        const QJsonObject data = o.value("data").toObject();
        EXPECT_EQ(data.value("MsgId").toString(), "Face_GetById_VMS");
        EXPECT_EQ(data.value("WithFaceImage").toInt(), 1);
        const QJsonArray ids = data.value("UUIds").toArray();
        ASSERT_EQ(ids.size(), 1);
        asked << ids.first().toString();
    }
    EXPECT_EQ(asked.size(), kPeerSnaps);
    EXPECT_TRUE(asked.contains("g-0") && asked.contains("g-29"));
}

TEST_F(FaceIdPagePeerTest, cut_off_picture_replies_leave_the_page_empty_and_the_export_waits_for_cancel)
{
    // Every by-id answer of the recorder breaks off in the middle of its JSON.
    start(0, QJsonObject{{"raw", R"({"data": {"MsgId": "FaceID_getSnapedFacesById_VMS", "SnapedFaceInfo": [{"UUId")"}});
    faceServices.notices.clear();
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] { return logged("gate.log", kPathFaceById).size() == 28; }));
    // Each failed page request counts as answered; none shows the page.
    ASSERT_TRUE(waitFor([&] { return page->session().m_faceByIdPending == 0; }));
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_EQ(faceServices.notices.count(LoadStringFromID(1201)), 28);
    EXPECT_EQ(page->session().m_faceResultMap.value(tree.gate).snapList.size(), kPeerSnaps);
    page->form().m_pChkAllEx->click();
    ASSERT_EQ(page->checkedPicIds().size(), kPeerSnaps);
    // The export asks for all 30, saves nothing from the broken answers and
    // waits until the operator cancels.
    const int pageFetches = logged("gate.log", kPathFaceById).size();
    ExportPlayer player{dir.filePath("out"), [&] {
                            return logged("gate.log", kPathFaceById).size() - pageFetches == kPeerSnaps;
                        }};
    QDir().mkpath(player.folder);
    player.install();
    page->form().m_pBtnBackup->click();
    EXPECT_EQ(player.endText, 1302);
    EXPECT_EQ(picturesIn(player.folder), 0);
}

TEST_F(FaceIdPagePeerTest, a_page_with_a_matched_face_waits_for_its_stored_face_and_a_failed_lookup_leaves_it_unshown)
{
    // Only g-5 matched a stored face; the recorder fails the stored-face lookup.
    start(0, {}, [](QJsonObject &cat) {
        matchFiveToStoredFaceSeven(cat, {});
        QJsonObject knobs = cat.value("knobs").toObject();
        knobs.insert(kPathAddedFacesById, QJsonObject{{"status", 500}});
        cat.insert("knobs", knobs);
    });
    faceServices.notices.clear();
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] { return !logged("gate.log", kPathAddedFacesById).isEmpty(); }));
    EXPECT_EQ(logged("gate.log", kPathFaceById).size(), 28);
    const QJsonObject lookup = logged("gate.log", kPathAddedFacesById).first().value("data").toObject();
    EXPECT_EQ(lookup.value("FacesId").toArray(), QJsonArray{7});
    ASSERT_TRUE(waitFor([&] { return faceServices.notices.contains(LoadStringFromID(1201)); }));
    QApplication::processEvents();
    EXPECT_TRUE(shownIds().isEmpty());
    // The other page holds no match: it shows as soon as its records are in.
    page->form().m_pBtnNext->click();
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 2; }));
    EXPECT_EQ(logged("gate.log", kPathAddedFacesById).size(), 1);
}

TEST_F(FaceIdPagePeerTest, a_dead_recorder_fails_its_search_and_the_other_recorder_still_shows_its_page)
{
    start();
    yardPeer.kill();
    ASSERT_TRUE(yardPeer.waitForFinished(kvtest::deadlineMs(10000)));
    faceServices.notices.clear();
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 28; }));
    ASSERT_TRUE(waitFor([&] { return !page->session().searchInFlight(tree.yard); }));
    EXPECT_TRUE(faceServices.notices.contains(LoadStringFromID(1201)));
    EXPECT_TRUE(page->session().m_faceResultMap.value(tree.yard).snapList.isEmpty());
    EXPECT_EQ(page->session().m_faceResultMap.value(tree.gate).snapList.size(), kPeerSnaps);
    // A search after the failure goes out to the dead recorder again.
    faceServices.notices.clear();
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] { return faceServices.notices.contains(LoadStringFromID(1201)); }));
    EXPECT_TRUE(waitFor([&] { return logged("gate.log", kPathFaceSearch).size() == 2; }));
}

// A hit's details through its tile's information button. A hit that matched
// a stored face shows as a matched face: the stored face's id and group in
// place of the similarity, its name asked of the recorder, and Modify offered;
// a hit without a match offers adding it to a group. After a manual compare
// the details of its results offer no buttons.
TEST_F(FaceIdPagePeerTest, hit_details_show_the_matched_stored_face_and_no_buttons_after_a_comparison)
{
    start(0, {}, [](QJsonObject &cat) {
        matchFiveToStoredFaceSeven(cat, {{"Similarity", 91.5}});
        cat.insert("added", QJsonArray{QJsonObject{
                                {"Id", 7}, {"GrpId", 2}, {"Name", "Ann"}, {"Image1", pickertest::picture(40)}}});
    });
    tree.gate->m_faceGroups.insert(2, QJsonObject{{"Id", 2}, {"Name", "Staff"}, {"Policy", 1}});
    page->form().m_pBtnSearch->click();
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 28; }));
    const auto tileOf = [&](const QString &id) -> KvFaceImageWidget * {
        for (KvFaceImageWidget *t : page->form().m_pSearchPic->faceTiles())
            if (page->form().m_pSearchPic->recordOf(t).value("UUId").toString() == id)
                return t;
        return nullptr;
    };
    struct Shown {
        int runs = 0;
        QString title;
        int mode = -1;
        QJsonObject object;
        QString name;
        QString group;
        QStringList buttons; // the bottom buttons offered
    } shown;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        ++shown.runs;
        shown.title = frame->windowTitle();
        auto *info = frame->findChild<FaceItemInfo *>();
        EXPECT_NE(info, nullptr);
        if (!info)
            return int(ResultCancelled);
        shown.mode = info->mode();
        shown.object = info->object();
        auto *name = qobject_cast<QLineEdit *>(info->field(QStringLiteral("m_EdtName")));
        if (shown.object.contains("Id") && name)
            waitFor([&] { return !name->text().isEmpty(); });
        shown.name = name ? name->text() : QString();
        if (auto *group = qobject_cast<QLineEdit *>(info->field(QStringLiteral("m_EdtGroup"))))
            shown.group = group->text();
        for (const char *b : {"m_BtnAddTo", "m_BtnModify"})
            if (auto *button = qobject_cast<QPushButton *>(info->field(QLatin1String(b)));
                button && button->isVisibleTo(info))
                shown.buttons << QLatin1String(b);
        return int(ResultCancelled);
    });
    const auto details = [&](KvFaceImageWidget *tile) {
        shown = Shown{};
        tile->m_BtnFaceInfo->click();
        return waitFor([&] { return shown.runs == 1; });
    };

    KvFaceImageWidget *matched = tileOf("g-5");
    ASSERT_NE(matched, nullptr);
    ASSERT_TRUE(details(matched));
    EXPECT_EQ(shown.mode, FaceItemInfo::SearchFace);
    EXPECT_EQ(shown.object.value("Id").toInt(), 7);
    EXPECT_EQ(shown.object.value("GrpId").toInt(), 2);
    EXPECT_FALSE(shown.object.contains("Similarity"));
    EXPECT_EQ(shown.name, "Ann");
    EXPECT_EQ(shown.group, "Staff");
    EXPECT_EQ(shown.buttons, QStringList{"m_BtnModify"});

    KvFaceImageWidget *plain = tileOf("g-0");
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(details(plain));
    EXPECT_EQ(shown.mode, FaceItemInfo::SearchFace);
    EXPECT_FALSE(shown.object.contains("Id"));
    EXPECT_EQ(shown.buttons, QStringList{"m_BtnAddTo"});

    // The manual compare of g-0: its picture goes to both recorders, then
    // each is searched for it; the results' details offer nothing to do.
    const int searchesBefore = logged("gate.log", kPathFaceSearch).size();
    plain->setChkState(true);
    // The grid keeps its tiles from page to page: a fill tells the new page.
    QSignalSpy fills(page->form().m_pSearchPic, &KvSearchPicWidget::addPicFinish);
    page->form().m_pBtnMCompare->click();
    ASSERT_TRUE(waitFor([&] { return logged("gate.log", kPathFaceSearch).size() > searchesBefore; }));
    EXPECT_EQ(logged("gate.log", kPathFaceSearch).last().value("data").toObject().value("FaceInfo").toArray().size(),
              1);
    ASSERT_TRUE(waitFor([&] { return !fills.isEmpty() && shownIds().size() == 28 && tileOf("g-0"); }));
    ASSERT_TRUE(details(tileOf("g-0")));
    EXPECT_EQ(shown.mode, FaceItemInfo::SearchFace);
    EXPECT_TRUE(shown.buttons.isEmpty()) << shown.buttons.join(", ").toStdString();
    EXPECT_EQ(shown.title, LoadStringFromID(920));
}

// The human and vehicle search on two recorders: the checked classes and the
// event choose the type codes, the recorder answers only those kinds, and
// the page shows the selected device's objects 28 at a time.
TEST_F(FaceIdPagePeerTest, object_search_sends_the_kind_codes_and_shows_only_the_matching_objects_page_by_page)
{
    faceMode = false;
    start();
    const KvFaceIDForm &f = page->form();
    searchIntrusionHumansAndNonMotorVehicles();
    ASSERT_TRUE(waitFor([&] {
        return !logged("gate.log", kPathObjectSearch).isEmpty() && !logged("yard.log", kPathObjectSearch).isEmpty();
    }));
    const QJsonObject search = logged("gate.log", kPathObjectSearch).first();
    const QJsonObject data = search.value("data").toObject();
    EXPECT_EQ(search.value("msgType").toString(), "AI_searchSnapedObjects");
    EXPECT_EQ(data.value("MsgId").toString(), kMsgSearchObjects);
    EXPECT_EQ(data.value("Type").toArray(), (QJsonArray{11, 13}));
    EXPECT_EQ(data.value("Chn").toArray(), (QJsonArray{0, 2}));
    EXPECT_EQ(data.value("Engine").toInt(-1), 0);
    EXPECT_EQ(data.value("StartTime").toString(), f.m_pDateStart->getDateTime().toString("yyyy-MM-dd hh:mm:ss"));
    EXPECT_EQ(logged("yard.log", kPathObjectSearch).first().value("data").toObject().value("Chn").toArray(),
              QJsonArray{0});
    // Half of the 60 objects are intrusion humans or non-motor vehicles.
    ASSERT_TRUE(waitFor([&] { return page->session().m_hvResultMap.value(tree.gate).snapList.size() == 30; }));
    EXPECT_EQ(page->facePageCount(), 2);
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 28; }));
    EXPECT_EQ(page->session().m_hvByIdPending, 0);
    const QList<QJsonObject> byId = logged("gate.log", kPathObjectById);
    ASSERT_EQ(byId.size(), 28);
    const QJsonObject asked = byId.first().value("data").toObject();
    EXPECT_EQ(byId.first().value("msgType").toString(), "AI_getSnapedObjectsById");
    EXPECT_EQ(asked.value("WithObjectImage").toInt(), 1);
    EXPECT_EQ(asked.value("WithBackgroud").toInt(), 1);
    EXPECT_EQ(asked.value("UUIds").toArray(), QJsonArray{"g-0"}); // one id a request, as text
    for (const QString &id : shownIds()) {
        const int i = id.mid(2).toInt();
        EXPECT_TRUE(id.startsWith("g-") && (i % 4 == 0 || i % 4 == 2)) << id.toStdString();
    }
    QApplication::processEvents();
    aitest::savePicture(page.get(), QStringLiteral("object_search_peer_results"));
    // Page two holds the last two of the thirty.
    f.m_pBtnNext->click();
    ASSERT_TRUE(waitFor([&] { return logged("gate.log", kPathObjectById).size() == 30; }));
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 2; }));
    EXPECT_EQ(shownIds().toSet(), (QSet<QString>{"g-56", "g-58"}));
    // The yard's objects wait for its tab, then show in the grid.
    EXPECT_TRUE(logged("yard.log", kPathObjectById).isEmpty());
    emit page->devTabs()[1]->btnClicked();
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 28 && shownIds().first().startsWith("y-"); }));
    EXPECT_EQ(page->currentDevice(), tree.yard);
    EXPECT_EQ(logged("yard.log", kPathObjectById).size(), 28);
    // A click on a hit fills the object details; the next search clears them
    // before anything comes back.
    QTest::mouseClick(page->form().m_pSearchPic->faceTiles().first(), Qt::LeftButton, {}, QPoint(10, 40));
    EXPECT_EQ(f.m_pEditDevName->text(), tree.yard->m_name);
    EXPECT_FALSE(f.m_pEditStart->text().isEmpty());
    EXPECT_FALSE(f.m_pHVPicWidget->m_picData.isEmpty());
    f.m_pBtnSearchHV->click();
    for (QLineEdit *e : {f.m_pEditCh, f.m_pEditStart, f.m_pEditID, f.m_pEditType, f.m_pEditDevName})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_TRUE(f.m_pHVPicWidget->m_picData.isEmpty());
    EXPECT_TRUE(shownIds().isEmpty());
    EXPECT_TRUE(page->session().m_hvResultMap.isEmpty());
    ASSERT_TRUE(waitFor([&] { return logged("gate.log", kPathObjectSearch).size() == 2; }));
}

// A failed picture request in the middle of the page leaves the rest shown;
// when the page's last request fails, the page is not shown at all.
TEST_F(FaceIdPagePeerTest, object_page_shows_without_a_failed_record_but_not_when_its_last_request_failed)
{
    faceMode = false;
    start(0, QJsonObject{{"fail_ids", QJsonArray{"g-8"}}});
    const KvFaceIDForm &f = page->form();
    searchIntrusionHumansAndNonMotorVehicles();
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 27; }));
    EXPECT_FALSE(shownIds().contains("g-8"));
    EXPECT_EQ(page->session().m_hvByIdPending, 0);

    // g-54 is the last of page one's 28 requests (listing order).
    QJsonObject cat = objectCatalogue("g", QJsonObject{{"fail_ids", QJsonArray{"g-54"}}});
    pickertest::writeJson(dir.filePath("gate.json"), cat);
    f.m_pBtnSearchHV->click();
    ASSERT_TRUE(waitFor([&] { return logged("gate.log", kPathObjectById).size() == 56; }));
    ASSERT_TRUE(waitFor([&] { return page->session().m_hvByIdPending == 0; }));
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(shownIds().isEmpty()) << shownIds().join(' ').toStdString();
    EXPECT_EQ(logged("gate.log", kPathObjectById).last().value("data").toObject().value("UUIds").toArray(),
              QJsonArray{"g-54"});
}

// What stops an object search before anything is sent, and a search that
// finds nothing on either recorder.
TEST_F(FaceIdPagePeerTest, object_search_refusals_send_nothing_and_an_empty_result_says_so)
{
    faceMode = false;
    start();
    const KvFaceIDForm &f = page->form();
    f.radioPD->setChecked(true);
    struct Case {
        const char *what;
        bool classes;
        bool emptySpan;
        bool channels;
        int text;
    };
    const Case cases[] = {{"no class", false, false, true, 1305},
                          {"empty span", true, true, true, 473},
                          {"no channel", true, false, false, 605}};
    const QDateTime end = f.m_pDateEnd->getDateTime();
    for (const Case &c : cases) {
        f.m_pChkHuman->setChecked(c.classes);
        f.m_pChkVehicle->setChecked(false);
        f.m_pChkNoVehicle->setChecked(false);
        f.m_pDateEnd->setDateTime(c.emptySpan ? f.m_pDateStart->getDateTime() : end);
        if (!c.channels)
            for (quint64 id : {101, 103, 201})
                ASSERT_TRUE(tree.check(id, false, false));
        pickertest::clearNotice();
        f.m_pBtnSearchHV->setEnabled(true);
        f.m_pBtnSearchHV->click();
        EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(c.text)) << c.what;
    }
    EXPECT_TRUE(logged("gate.log", kPathObjectSearch).isEmpty());
    EXPECT_TRUE(logged("yard.log", kPathObjectSearch).isEmpty());
    for (quint64 id : {101, 103, 201})
        ASSERT_TRUE(tree.check(id, true, false));
    // A vehicle passing by (code 2): the recorders keep none.
    f.m_pChkHuman->setChecked(false);
    f.m_pChkVehicle->setChecked(true);
    pickertest::clearNotice();
    f.m_pBtnSearchHV->click();
    ASSERT_TRUE(waitFor([&] {
        return !logged("gate.log", kPathObjectListing).isEmpty() && !logged("yard.log", kPathObjectListing).isEmpty() &&
               pickertest::lastNotice() == LoadStringFromID(1201);
    }));
    EXPECT_EQ(logged("gate.log", kPathObjectSearch).size(), 1);
    EXPECT_EQ(logged("gate.log", kPathObjectSearch).first().value("data").toObject().value("Type").toArray(),
              QJsonArray{2});
    EXPECT_TRUE(logged("gate.log", kPathObjectById).isEmpty());
    EXPECT_TRUE(shownIds().isEmpty());
}

// The face search narrowed by attributes and by face groups: the recorder
// gets the whole search body and answers only the faces of the checked
// groups, which the page then shows; the other recorder, with no groups
// chosen, is asked for every group.
TEST_F(FaceIdPagePeerTest, face_search_narrowed_by_groups_and_attributes_shows_only_the_groups_faces)
{
    start(0, {}, [](QJsonObject &cat) {
        QJsonArray faces = cat.value("faces").toArray();
        for (int i = 0; i < faces.size(); ++i) {
            QJsonObject face = faces.at(i).toObject();
            face.insert("GrpId", 1 + i % 3);
            faces.replace(i, face);
        }
        cat.insert("faces", faces);
    });
    KvAttributesWidget *attributes = page->attributesWidget();
    attributes->GenderCheckAll(false);
    attributes->genderBoxes().at(1)->click();
    attributes->ExpressCheckAll(true);
    QJsonArray allExpressions;
    for (int i = 0; i < attributes->expressBoxes().size(); ++i)
        allExpressions.append(i);
    tree.gate->m_faceGroups = {{1, QJsonObject{{"Id", 1}, {"Name", "Staff"}}},
                               {2, QJsonObject{{"Id", 2}, {"Name", "Visitors"}}},
                               {3, QJsonObject{{"Id", 3}, {"Name", "Stranger"}}}};
    page->form().m_btnfiltergrp->click();
    ASSERT_TRUE(page->filterGroupPopup()->isVisible());
    page->filterGroupPopup()->setCheckedItems({1, 3});
    page->filterGroupPopup()->hide(); // the first choice of groups searches
    ASSERT_TRUE(waitFor([&] {
        return !logged("gate.log", kPathFaceSearch).isEmpty() && !logged("yard.log", kPathFaceSearch).isEmpty();
    }));
    const QJsonObject data = logged("gate.log", kPathFaceSearch).first().value("data").toObject();
    EXPECT_EQ(data.value("AlarmGroup").toArray(), (QJsonArray{1, 3}));
    EXPECT_EQ(data.value("Gender").toArray(), QJsonArray{1});
    EXPECT_EQ(data.value("Expression").toArray(), allExpressions);
    EXPECT_EQ(data.value("Similarity").toInt(), -1);
    EXPECT_EQ(data.value("WithRecord").toInt(-1), 0);
    EXPECT_EQ(data.value("Engine").toInt(-1), 0);
    EXPECT_EQ(data.value("count").toInt(-1), 0);
    EXPECT_EQ(data.value("StartTime").toString(),
              page->form().m_pDateStart->getDateTime().toString("yyyy-MM-dd hh:mm:ss"));
    EXPECT_EQ(data.value("EndTime").toString(),
              page->form().m_pDateEnd->getDateTime().toString("yyyy-MM-dd hh:mm:ss"));
    for (const char *key : {"fAttrAge", "MouthMask", "GlassesType"})
        EXPECT_TRUE(data.value(key).isArray()) << key;
    EXPECT_EQ(logged("yard.log", kPathFaceSearch).first().value("data").toObject().value("AlarmGroup").toArray(),
              QJsonArray{});
    // Groups 1 and 3 hold 20 of the 30 faces: one page.
    ASSERT_TRUE(waitFor([&] { return shownIds().size() == 20; }));
    EXPECT_EQ(page->facePageCount(), 1);
    for (const QString &id : shownIds())
        EXPECT_NE(id.mid(2).toInt() % 3, 1) << id.toStdString(); // no face of group 2
    EXPECT_EQ(logged("gate.log", kPathFaceById).size(), 20);
}
