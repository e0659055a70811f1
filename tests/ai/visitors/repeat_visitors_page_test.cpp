// The repeat visitors page offscreen, on an environment that records what
// it sends: the form, the checks before a search, both search chains step
// by step with replies as a device sends them, the result pages, a
// visitor's details and the faults of the earlier page.
#include "AiTestAids.h"
#include "AlarmGrpWidget.h"
#include "Dialog_Base.h"
#include "FaceItemInfo.h"
#include "KvDialogRunner.h"
#include "FaceOperateServices.h"
#include "KvAppSettings.h"
#include "KvCalendars.h"
#include "KvDateTimeEdit.h"
#include "KvFaceImageWidget.h"
#include "KvRepeatVisitors.h"
#include "KvRepeatVisitorsTableModel.h"
#include "KvSearchPicWidget.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "VisitorsTestAids.h"
#include "kvBaseLineEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeView>
#include <QValidator>
#include <functional>
#include <gtest/gtest.h>

using namespace visitorstest;

namespace {

// Eight in the morning UTC on the local date of the run, in seconds. It is read once at start-up,
// so captures made with it share one base time, and tests that need distinct captures add a small
// offset such as kDay + i.
const qint64 kDay = QDateTime(QDate::currentDate(), QTime(8, 0), Qt::UTC).toSecsSinceEpoch();

// Each test gets a fresh recorder, two devices and a shown page. A test chooses a device, clicks
// search and then plays the device: it looks up a recorded request by its step name and hands the
// page a reply, which makes the page record its next request.
class RepeatVisitorsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A queued signal can carry only types known to the meta-type system, so QJsonObject is
        // registered before anything is connected.
        qRegisterMetaType<QJsonObject>();
        aitest::loadNumberedTexts();
        kvfaceops::installServices();
        KvRepeatVisitorsTableModel::installInRegistry();
        // The recorder goes in before the page is built, so the page has it as its environment
        // from construction on.
        rec.install();
        http = device(1, "Recorder A");
        other = device(2, "Recorder B");
        page = std::make_unique<KvRepeatVisitors>();
        page->resize(1000, 760);
        page->show();
        // The number of tiles a page holds depends on this size. Changing it shifts the page
        // counts expected below: with 40 tiles, 40 visitors give "/1", 41 give "/2" and 100
        // captures give "/3".
        page->m_PicWidget->setFixedSize(1000, 700); // 40 tiles a page
    }
    void TearDown() override
    {
        // The page goes first because closing it can still send a stop request. With the
        // environment reset before that, the request would no longer reach the recorder.
        page.reset();
        KvRepeatVisitors::resetEnv();
    }

    // Makes dev the page's device with channel 0 checked. The groups decide the kind of search
    // that follows: none leads to a free search, while {3, 9} creates groups named "G3" and "G9"
    // and leads to a group search.
    void choose(DeviceIteminfo *dev, QList<qint64> groups = {})
    {
        // Groups left by an earlier call are dropped, so a test that adds its own groups to the
        // device has to do so after choosing it.
        dev->m_faceGroups.clear();
        for (qint64 g : groups)
            dev->m_faceGroups.insert(g, QJsonObject{{"Id", double(g)}, {"Name", QStringLiteral("G%1").arg(g)}});
        rec.check(dev, 0);
        // The page takes the device's groups as its selection at this moment, so groups and
        // channel have to be in place before the call.
        page->onDeviceChosen(dev);
    }
    // A reply to a request as the device sends it: its MsgId echoed whole,
    // or (echoesNumber false) without the search's number the page added.
    QJsonObject answerTo(const Sent &request, const QJsonObject &members) const
    {
        QJsonObject r = reply(request, members);
        if (!echoesNumber) {
            // QJsonObject works by value: data is a copy, and changing it leaves the reply as it
            // was until it is inserted again below.
            QJsonObject data = r.value("data").toObject();
            data.insert("MsgId", request.step());
            r.insert("data", data);
        }
        return r;
    }
    // Answers the last request of a step.
    void answer(const QString &step, const QJsonObject &members)
    {
        // Only the latest request of the step is answered. Where several requests of one step are
        // open at once, tests go through rec.of() and reply to each of them.
        const QList<Sent> s = rec.of(step);
        // A fatal assertion leaves only this helper, not the test that called it, so the step name
        // is printed to show where the chain stopped.
        ASSERT_FALSE(s.isEmpty()) << step.toStdString();
        page->RepeatVisitor_rspSlot(answerTo(s.last(), members));
    }
    // A free search over n captures; every third capture is one person.
    void freeSearchToPictures(int visitors)
    {
        // Runs a free search in which each capture becomes a visitor of its own, and stops where
        // the page asks for its first picture. For 41 visitors this takes 41 filter steps, each
        // matching just its own reference.
        choose(http.get());
        page->OnSearchClick();
        answer("Repeat_searchSnapedFaces_VMS", {{"Count", visitors}});
        answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", strings("u", visitors)}});
        // Each reply matches the current reference alone, so one capture leaves the set per step
        // and the page asks again with the next one: u0, then u1, and so on.
        for (int i = 0; i < visitors; ++i) {
            const QString u = QStringLiteral("u%1").arg(i);
            answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{u}}, {"Counting", QJsonArray{1}},
                                                    {"Count", 1}});
        }
        // The key captures are requested during the filter steps and are all open by now. The
        // match request goes out only after the last of them is answered.
        for (const Sent &s : rec.of("Repeat_GetSnapedFacesById_VMS")) {
            const QString u = s.data().value("UUIds").toArray().first().toString();
            page->RepeatVisitor_rspSlot(answerTo(s, {{"SnapedFaceInfo", QJsonArray{snap(u, kDay)}}}));
        }
        // A face id of -1 means that no library face matched, so the visitors stay strangers and
        // none are merged.
        QJsonArray ids;
        for (int i = 0; i < visitors; ++i)
            ids.append(-1);
        answer("Repeat_MatchAddedFaces_VMS", {{"FaceIds", ids}});
    }
    // A free search over HTTP whose filter step matches `matched` (counted
    // by `counting`), its first id the one visitor found, answered through
    // its pictures and added faces.
    void searchMatching(const QJsonArray &uuids, const QJsonArray &matched, const QJsonArray &counting)
    {
        // Runs the whole chain for a single visitor. The filter step is answered once, so matched
        // has to name every capture in uuids; a capture left over would make the page ask for
        // another filter step. It must not be empty either, as its first id is used for the
        // record.
        choose(http.get());
        page->OnSearchClick();
        answer("Repeat_searchSnapedFaces_VMS", {{"Count", uuids.size()}});
        answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", uuids}});
        // Count is the length of matched, repeats included: for u0, u0, u1 it is 3 although only
        // two captures exist.
        answer("Repeat_FilterSnapedFaces_VMS",
               {{"MatchedIds", matched}, {"Counting", counting}, {"Count", matched.size()}});
        answer("Repeat_GetSnapedFacesById_VMS", {{"SnapedFaceInfo", QJsonArray{snap(matched.first().toString(), kDay)}}});
        answer("Repeat_MatchAddedFaces_VMS", {{"FaceIds", QJsonArray{-1}}});
        answerPictures();
        answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray()}});
    }
    void answerPictures()
    {
        // The page asks for the next visitor picture only when the last one is answered, so each
        // reply may add one request. The loop ends when a reply has added none: after the 40th
        // picture the number of requests stays 40, which is already in the set.
        while (true) {
            const QList<Sent> s = rec.of("Repeat_GetSnapedFacesByIdWithImage_VMS");
            if (s.isEmpty() || answered.contains(s.size()))
                break;
            // The number of requests so far identifies the request being answered. The set is kept
            // between calls, so a later search in the same test goes on where the first stopped
            // and does not answer an old request again.
            answered << s.size();
            const QString u = s.last().data().value("UUIds").toArray().first().toString();
            page->RepeatVisitor_rspSlot(answerTo(s.last(), {{"SnapedFaceInfo", QJsonArray{snap(u, kDay)}}}));
        }
    }

    Recorder rec;
    // Read by answerTo() at each reply, so a test sets it before its first answer. Replies built
    // directly with reply() are not affected by it.
    bool echoesNumber = true;
    std::unique_ptr<DeviceIteminfo> http;
    std::unique_ptr<DeviceIteminfo> other;
    // Declared after the recorder and the devices, which it uses, so it would be destroyed before
    // them even without TearDown().
    std::unique_ptr<KvRepeatVisitors> page;
    // Totals of picture requests at which answerPictures() has already replied.
    QSet<int> answered;
};

} // namespace

TEST_F(RepeatVisitorsPage, a_fresh_page_shows_the_defaults)
{
    const QDate today = QDate::currentDate();
    EXPECT_EQ(page->m_pDateStart->getDateTime(), QDateTime(today, QTime(0, 0, 0)));
    EXPECT_EQ(page->m_pDateEnd->getDateTime(), QDateTime(today, QTime(23, 59, 59)));
    EXPECT_EQ(page->m_pLineSimilarity->text(), "50");
    EXPECT_EQ(page->m_pLineInterval->text(), "0");
    EXPECT_EQ(page->m_pLineOccurrences->text(), "1");
    // The last of the four sort orders. With it the visitor with the most appearances comes first,
    // which the test of the filter steps relies on.
    EXPECT_EQ(page->m_pComboBox->currentIndex(), 3);
    EXPECT_EQ(page->m_pComboBox->count(), 4);
    EXPECT_TRUE(page->m_pLabPage->isHidden());
    EXPECT_TRUE(page->m_pBtnNext->isHidden());
    EXPECT_TRUE(page->m_pCheckAll->isHidden());
    EXPECT_EQ(page->m_pWidPic->objectName(), "ShowPlaybackBtnSearchPicWidget");
    EXPECT_EQ(page->m_pAlarmGrpWidget->objectName(), "AlarmAttendance");
}

TEST_F(RepeatVisitorsPage, two_editions_give_the_picture_areas_their_ground)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // The settings object is shared by the whole program. The flag is raised only while the page
    // is being built and lowered before any check, so a failing check cannot leave it set for
    // later tests. It also shows that the ground is fixed at construction.
    settings->isDarvo = true; // the grey Gold edition
    const auto grey = std::make_unique<KvRepeatVisitors>();
    settings->isDarvo = false;
    for (int i = 0; i < grey->m_PicWidget->count(); ++i) {
        QWidget *scroll = grey->m_PicWidget->widget(i);
        EXPECT_EQ(scroll->backgroundRole(), QPalette::Window);
        EXPECT_EQ(scroll->styleSheet(), QStringLiteral("background-color: #777777;"));
    }
    settings->isKestrin = true;
    const auto dark = std::make_unique<KvRepeatVisitors>();
    settings->isKestrin = false;
    // The leading dot limits the rule to plain QWidget objects. Subclasses inside the area, such
    // as tiles, are not painted by it.
    EXPECT_EQ(dark->m_pWidPic->styleSheet(), QStringLiteral(".QWidget{background-color: #4d4d4d;}"));
    EXPECT_TRUE(dark->m_PicWidget->widget(0)->styleSheet().isEmpty());
    // Other editions keep the theme's grounds.
    EXPECT_TRUE(page->m_pWidPic->styleSheet().isEmpty());
    EXPECT_TRUE(page->m_PicWidget->widget(0)->styleSheet().isEmpty());
}

TEST_F(RepeatVisitorsPage, field_validators)
{
    struct Case {
        kvBaseLineEdit *field;
        QString input;
        QValidator::State state;
    };
    // A state of Intermediate lets the user go on typing but is not yet a finished entry.
    // Similarity takes two digits or 100: "5" is unfinished, "07" is accepted and "101" is
    // refused. The interval takes five digits but not six, and a page number cannot start as 0.
    const QList<Case> cases{
        {page->m_pLineSimilarity, "5", QValidator::Intermediate},
        {page->m_pLineSimilarity, "07", QValidator::Acceptable},
        {page->m_pLineSimilarity, "100", QValidator::Acceptable},
        {page->m_pLineSimilarity, "101", QValidator::Invalid},
        {page->m_pLineInterval, "12345", QValidator::Acceptable},
        {page->m_pLineInterval, "123456", QValidator::Invalid},
        {page->m_pLinePage, "0", QValidator::Invalid},
    };
    for (const Case &c : cases) {
        // validate() takes its text and position by reference and may change both, so each case
        // works on its own copies.
        QString text = c.input;
        int pos = 0;
        EXPECT_EQ(c.field->validator()->validate(text, pos), c.state) << c.input.toStdString();
    }
    page->m_pLineSimilarity->setText("");
    EXPECT_EQ(page->m_pLineSimilarity->text(), "0");
    // An empty or zero threshold gives the last one back at once.
    page->m_pLineOccurrences->setText("3");
    // The "3" set above is the last valid threshold. Setting the text emits the change signal,
    // through which the page puts the 3 back before setText() returns.
    for (const QString &cleared : {QString(""), QString("0")}) {
        page->m_pLineOccurrences->setText(cleared);
        EXPECT_EQ(page->m_pLineOccurrences->text(), "3") << cleared.toStdString();
    }
    // A field left empty without a change signal becomes "1" on focus-out.
    {
        // With signals blocked the page does not see the change, so the field really stays empty.
        // The focus-out then has to repair it, and it does so with "1", not with the earlier 3.
        const QSignalBlocker quiet(page->m_pLineOccurrences);
        page->m_pLineOccurrences->setText("");
    }
    QFocusEvent out(QEvent::FocusOut);
    // sendEvent() delivers at once and does not take ownership, so an event on the stack is fine
    // here.
    QCoreApplication::sendEvent(page->m_pLineOccurrences, &out);
    EXPECT_EQ(page->m_pLineOccurrences->text(), "1");
}

// The searches go from no device at all, through an empty time range and a reversed one, to a
// valid one. Each refused search shows its own message and sends nothing, which the empty list of
// requests proves for the three together.
TEST_F(RepeatVisitorsPage, checks_before_a_search)
{
    page->OnSearchClick();
    EXPECT_EQ(rec.messages, (QList<int>{605}));
    choose(http.get());
    page->m_pDateStart->setDateTime(QDateTime(QDate::currentDate(), QTime(10, 0, 0)));
    page->m_pDateEnd->setDateTime(QDateTime(QDate::currentDate(), QTime(10, 0, 0)));
    page->OnSearchClick();
    EXPECT_EQ(rec.messages.last(), 473);
    page->m_pDateEnd->setDateTime(QDateTime(QDate::currentDate(), QTime(9, 0, 0)));
    page->OnSearchClick();
    EXPECT_EQ(rec.messages.last(), 1237);
    EXPECT_TRUE(rec.sent.isEmpty());
    // One second is enough for a range: from 10:00:00 to 10:00:01 the search goes out, where two
    // equal times were refused.
    page->m_pDateEnd->setDateTime(QDateTime(QDate::currentDate(), QTime(10, 0, 1)));
    page->OnSearchClick();
    ASSERT_EQ(rec.sent.size(), 1);
    EXPECT_EQ(rec.last().step(), "Repeat_searchSnapedFaces_VMS");
}

// Three forms of the first requests are compared: a group search over HTTP, a group search on a
// media device and a free search. They differ in the step they begin with and in whether they
// carry groups, single faces or neither.
TEST_F(RepeatVisitorsPage, search_requests_per_road_and_mode)
{
    rec.check(other.get(), 7); // another device's channel stays out of "Chn"
    choose(http.get(), {3, 9});
    rec.check(http.get(), 2);
    page->OnSearchClick();
    Sent ids = rec.last();
    EXPECT_EQ(ids.step(), "Repeat_searchSnapedFacesIds_VMS");
    EXPECT_EQ(ids.data().value("GrpId"), (QJsonArray{3, 9}));
    // An empty list of face ids does not end the chain. The group search follows and names the
    // groups themselves, without faces and without a similarity.
    page->RepeatVisitor_rspSlot(reply(ids, {{"FaceIds", QJsonArray()}}));
    QJsonObject s = rec.last().data();
    EXPECT_EQ(rec.last().step(), "Repeat_searchSnapedFacesGrp_VMS");
    EXPECT_EQ(s.value("AlarmGroup"), (QJsonArray{3, 9}));
    EXPECT_FALSE(s.contains("Similarity"));
    EXPECT_FALSE(s.contains("FaceInfo"));
    EXPECT_EQ(s.value("count"), 0);
    // Channel 0 comes from choose() and channel 2 from the extra check. Channel 7 belongs to the
    // other device and must not appear.
    EXPECT_EQ(s.value("Chn"), (QJsonArray{0, 2}));
    EXPECT_EQ(rec.last().path, "/API/AI/SnapedFaces/Search");

    // From here the same device counts as a media device. Its group search first fetches the ids
    // of the library faces and then lists them one by one, so count is 3 for ids 11, 12 and 13,
    // and the similarity of 50 from the form is sent.
    rec.media << http.get();
    page->OnSearchClick();
    EXPECT_EQ(rec.last().step(), "Repeat_getAddedFacesId_VMS");
    answer("Repeat_getAddedFacesId_VMS", {{"FaceIds", QJsonArray{11, 12, 13}}});
    s = rec.last().data();
    EXPECT_EQ(s.value("FaceInfo"), (QJsonArray{QJsonObject{{"Id", 11}}, QJsonObject{{"Id", 12}}, QJsonObject{{"Id", 13}}}));
    EXPECT_EQ(s.value("count"), 3);
    EXPECT_EQ(s.value("Similarity"), 50);
    EXPECT_FALSE(s.contains("AlarmGroup"));

    // The pop-up and the page each hold a selection of groups, so both are emptied. With no group
    // left the next click starts a free search.
    page->m_pAlarmGrpWidget->updateAlarmGrpItem(http->m_faceGroups, true, false, false, {});
    page->getGroupId({});
    page->OnSearchClick();
    s = rec.last().data();
    EXPECT_EQ(rec.last().step(), "Repeat_searchSnapedFaces_VMS");
    EXPECT_EQ(s.value("count"), 0);
    // The attribute filters are sent as arrays even though the form has none chosen.
    for (const char *key : {"Gender", "fAttrAge", "MouthMask", "GlassesType", "Expression"})
        EXPECT_TRUE(s.value(key).isArray()) << key;
    EXPECT_EQ(s.value("StartTime").toString(), QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00");
}

// Two groups share the name "Staff" and only the one with id 6 is checked. A lookup by name could
// not tell them apart and might yield 5, or both.
TEST_F(RepeatVisitorsPage, groups_are_chosen_by_id_not_by_name)
{
    choose(http.get());
    // Added after choose(), which would have cleared them.
    http->m_faceGroups.insert(5, QJsonObject{{"Id", 5}, {"Name", "Staff"}});
    http->m_faceGroups.insert(6, QJsonObject{{"Id", 6}, {"Name", "Staff"}});
    page->m_pAlarmGrpWidget->updateAlarmGrpItem(http->m_faceGroups, true, false, false, {6});
    page->getGroupId(page->m_pAlarmGrpWidget->getItems());
    EXPECT_EQ(page->selectedGroups(), (QList<qint64>{6}));
    EXPECT_FALSE(page->m_pLineSimilarity->isEnabled()); // a group search over HTTP takes none
}

// A count of 25000 is fetched as 10000, 10000 and 5000 captures. The captures that carry one
// library face id are gathered over all slices into a single visitor, whose key capture, picture
// and library face are then asked for in that order.
TEST_F(RepeatVisitorsPage, group_search_fetches_snaps_in_slices_of_ten_thousand)
{
    choose(http.get(), {1});
    page->OnSearchClick();
    answer("Repeat_searchSnapedFacesIds_VMS", {});
    answer("Repeat_searchSnapedFacesGrp_VMS", {{"Count", 25000}});
    QList<QPair<int, int>> slices;
    // The id is 68719476741, too large for 32 bits: cut to an int it would become 5. JSON numbers
    // are doubles, which hold whole numbers up to 2^53 exactly, so it survives the trip through
    // the reply.
    const qint64 big = (qint64(1) << 36) + 5;
    for (int step = 0; step < 3; ++step) {
        const Sent s = rec.of("Repeat_GetSnapedFaces_VMS").last();
        slices << qMakePair(s.data().value("StartIndex").toInt(), s.data().value("Count").toInt());
        const int n = s.data().value("Count").toInt();
        QJsonArray records;
        records.append(QJsonObject{{"UUId", QStringLiteral("g%1").arg(step)}, {"MatchedFaceId", double(big)}});
        // A capture without a matched face id joins no visitor. That is why six records lead to
        // one visitor with three captures.
        records.append(QJsonObject{{"UUId", QStringLiteral("x%1").arg(step)}});
        // The reply reports 10000 captures but holds only two records. The next start index
        // follows the reported count, so it becomes 10000 and not 2.
        page->RepeatVisitor_rspSlot(reply(s, {{"SnapedFaceInfo", records}, {"Count", n}}));
    }
    EXPECT_EQ(slices, (QList<QPair<int, int>>{{0, 10000}, {10000, 10000}, {20000, 5000}}));
    ASSERT_EQ(page->visitors().size(), 1);
    EXPECT_EQ(page->visitors().first().matchedFaceId, big);
    EXPECT_EQ(page->visitors().first().uuids.size(), 3);
    // Over HTTP the key captures are asked one per queued request.
    const QList<Sent> byId = rec.of("Repeat_GetGrpSnapedFacesById_VMS");
    ASSERT_EQ(byId.size(), 1);
    EXPECT_TRUE(byId.first().queued);
    // The visitor's first capture, g0, is its key capture. Its record is needed before its picture
    // is asked for.
    page->RepeatVisitor_rspSlot(reply(byId.first(), {{"SnapedFaceInfo", QJsonArray{snap("g0", kDay)}}}));
    const Sent pic = rec.last();
    EXPECT_EQ(pic.step(), "Repeat_GetSnapedFacesByIdWithImage_VMS");
    EXPECT_EQ(pic.data().value("WithFaceImage"), 1);
    page->RepeatVisitor_rspSlot(reply(pic, {{"SnapedFaceInfo", QJsonArray{snap("g0", kDay)}}}));
    EXPECT_EQ(rec.last().step(), "Repeat_GetAddedFacesById_VMS");
    EXPECT_EQ(rec.last().data().value("FacesId"), (QJsonArray{double(big)}));
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray{QJsonObject{{"Id", double(big)}, {"Name", "Ann"}}}}});
    EXPECT_EQ(page->visitors().first().matchedFaceInfo.value("Name"), "Ann");
    EXPECT_EQ(page->m_pWidPic->faceTiles().size(), 1);
    // The search button is free again only when the whole chain has ended, here with the reply
    // about the library faces.
    EXPECT_TRUE(page->m_pBtnSearch->isEnabled());
}

// Each slice is taken off the found count when it is asked for, so a slice
// that brings nothing still lets the next one follow, and the chain ends
// after as many slices as the count asked for.
TEST_F(RepeatVisitorsPage, a_group_slice_that_brings_nothing_is_followed_by_the_next)
{
    choose(http.get(), {1});
    page->OnSearchClick();
    answer("Repeat_searchSnapedFacesIds_VMS", {});
    answer("Repeat_searchSnapedFacesGrp_VMS", {{"Count", 15000}});
    QList<QPair<int, int>> slices;
    for (int step = 0; step < 2; ++step) {
        const Sent s = rec.of("Repeat_GetSnapedFaces_VMS").last();
        slices << qMakePair(s.data().value("StartIndex").toInt(), s.data().value("Count").toInt());
        page->RepeatVisitor_rspSlot(reply(s, {{"SnapedFaceInfo", QJsonArray{}}, {"Count", 0}}));
    }
    // The first slice takes 10000 off the 15000, so 5000 are left to ask for. It brought nothing,
    // so the start index stays 0. The second slice takes the rest and no third one follows.
    EXPECT_EQ(slices, (QList<QPair<int, int>>{{0, 10000}, {0, 5000}}));
    EXPECT_EQ(rec.of("Repeat_GetSnapedFaces_VMS").size(), 2);
    EXPECT_TRUE(page->visitors().isEmpty());
    EXPECT_TRUE(rec.of("Repeat_GetGrpSnapedFacesById_VMS").isEmpty());
}

// A slice answered without its count moves on by the captures it brought:
// read as 0, the next slice would ask the same captures again, count them
// twice as visits and never read the rest.
TEST_F(RepeatVisitorsPage, a_group_slice_without_its_count_moves_on_by_its_captures)
{
    choose(http.get(), {1});
    page->OnSearchClick();
    answer("Repeat_searchSnapedFacesIds_VMS", {});
    answer("Repeat_searchSnapedFacesGrp_VMS", {{"Count", 15000}});
    const Sent first = rec.of("Repeat_GetSnapedFaces_VMS").last();
    const QJsonArray records{QJsonObject{{"UUId", "g0"}, {"MatchedFaceId", 7}},
                             QJsonObject{{"UUId", "g1"}, {"MatchedFaceId", 7}}};
    page->RepeatVisitor_rspSlot(reply(first, {{"SnapedFaceInfo", records}}));
    const Sent second = rec.of("Repeat_GetSnapedFaces_VMS").last();
    // Two different sums meet here: the start index moves on by the two captures received, while
    // the amount still to ask for drops by the 10000 requested, leaving 5000 of 15000.
    EXPECT_EQ(second.data().value("StartIndex").toInt(), 2);
    EXPECT_EQ(second.data().value("Count").toInt(), 5000);
    page->RepeatVisitor_rspSlot(reply(second, {{"SnapedFaceInfo", QJsonArray{}}, {"Count", 0}}));
    ASSERT_EQ(page->visitors().size(), 1);
    EXPECT_EQ(page->visitors().first().uuids.size(), 2);
}

// The ids of all captures are collected before the first filter step: 12000 of them come as 5000,
// 5000 and 2000.
TEST_F(RepeatVisitorsPage, free_search_fetches_feature_ids_in_slices_of_five_thousand)
{
    choose(http.get());
    page->OnSearchClick();
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 12000}});
    QList<QPair<int, int>> slices;
    for (int step = 0; step < 3; ++step) {
        const Sent s = rec.of("Repeat_GetSnapedFeaturesId_VMS").last();
        const int n = s.data().value("Count").toInt();
        slices << qMakePair(s.data().value("StartIndex").toInt(), n);
        QJsonArray fts;
        for (int i = 0; i < n; ++i)
            fts.append(i);
        // The names go on from slice to slice, so the second slice starts at u5000 and no id
        // occurs twice in the joined list.
        page->RepeatVisitor_rspSlot(reply(s, {{"UUIds", strings("u", n, step * 5000)}, {"FtIds", fts}}));
    }
    EXPECT_EQ(slices, (QList<QPair<int, int>>{{0, 5000}, {5000, 5000}, {10000, 2000}}));
    const Sent filter = rec.last();
    EXPECT_EQ(filter.step(), "Repeat_FilterSnapedFaces_VMS");
    EXPECT_EQ(filter.request.value("version").toDouble(), 1.0);
    EXPECT_EQ(filter.data().value("Filter").toObject().value("UUId"), "u0");
    // The reference u0 stays in the set it is compared with, so the set has 12000 entries and not
    // 11999.
    EXPECT_EQ(filter.data().value("FtIdSet").toObject().value("UUIds").toArray().size(), 12000);
    EXPECT_EQ(filter.data().value("FtIdSet").toObject().value("FtIds").toArray().size(), 12000);
}

TEST_F(RepeatVisitorsPage, feature_ids_of_another_length_end_the_search)
{
    choose(http.get());
    page->OnSearchClick();
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 3}});
    // Ids and features belong together by position. Three ids with two features cannot be paired,
    // so the search ends with a message before any filter step is sent.
    answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", strings("u", 3)}, {"FtIds", QJsonArray{1, 2}}});
    EXPECT_EQ(rec.messages, (QList<int>{1168}));
    EXPECT_EQ(rec.last().step(), "Repeat_GetSnapedFeaturesId_VMS");
    EXPECT_TRUE(page->m_pBtnSearch->isEnabled());
}

// One filter step takes a reference out of the set together with everything it matches, and the
// counted captures form a visitor. Here five captures give the visitors a, d and e. The library
// match then finds a and e to be the same person, so two remain.
TEST_F(RepeatVisitorsPage, filter_steps_form_and_merge_visitors)
{
    choose(http.get());
    page->OnSearchClick();
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 5}});
    answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", QJsonArray{"a", "b", "c", "d", "e"}}});
    const Sent first = rec.last();
    // A device may send no features at all, which is accepted: the set goes out with an empty
    // feature list and the reference without a feature of its own.
    EXPECT_EQ(first.data().value("FtIdSet").toObject().value("FtIds"), QJsonArray());
    EXPECT_FALSE(first.data().value("Filter").toObject().contains("FtId"));
    // The counting decides who belongs to the visitor: a with 2 and c with 1 are kept, each once,
    // and b with 0 is not. All three leave the set all the same, so d is the next reference.
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{"a", "b", "c"}}, {"Counting", QJsonArray{2, 0, 1}},
                                            {"Count", 3}});
    EXPECT_EQ(page->visitors().value("a").uuids, (QJsonArray{"a", "c"}));
    EXPECT_EQ(rec.last().data().value("Filter").toObject().value("UUId"), "d");
    // The device leaves the reference out: it still leaves, as its own visitor.
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray()}, {"Counting", QJsonArray()}, {"Count", 0}});
    EXPECT_TRUE(page->visitors().contains("d"));
    EXPECT_EQ(rec.last().data().value("Filter").toObject().value("UUId"), "e");
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{"e"}}, {"Counting", QJsonArray{1}}, {"Count", 1}});
    EXPECT_EQ(rec.of("Repeat_FilterSnapedFaces_VMS").size(), 3);
    const QList<Sent> details = rec.of("Repeat_GetSnapedFacesById_VMS");
    ASSERT_EQ(details.size(), 3);
    // Each record gets its own time, and the order is reversed. The match request has to wait for
    // the number of replies, not for the last request's reply.
    for (int i = details.size() - 1; i >= 0; --i) { // replies in any order
        const QString u = details.at(i).data().value("UUIds").toArray().first().toString();
        EXPECT_TRUE(rec.of("Repeat_MatchAddedFaces_VMS").isEmpty());
        page->RepeatVisitor_rspSlot(reply(details.at(i), {{"SnapedFaceInfo", QJsonArray{snap(u, kDay + i)}}}));
    }
    const Sent match = rec.last();
    ASSERT_EQ(match.step(), "Repeat_MatchAddedFaces_VMS");
    EXPECT_EQ(match.data().value("UUIds"), (QJsonArray{"a", "d", "e"}));
    // The ids answer a, d and e by position. Face 8 occurs twice, so e is merged into a, whose
    // captures become a, c and e. The -1 leaves d a stranger.
    page->RepeatVisitor_rspSlot(reply(match, {{"FaceIds", QJsonArray{8, -1, 8}}}));
    ASSERT_EQ(page->visitors().size(), 2);
    EXPECT_EQ(page->visitors().value("a").uuids, (QJsonArray{"a", "c", "e"}));
    EXPECT_EQ(page->visitors().value("a").matchedFaceId, 8);
    EXPECT_TRUE(page->visitors().value("d").isStranger);
    EXPECT_EQ(page->m_pLabPage->text(), "/1");
    EXPECT_EQ(rec.last().step(), "Repeat_GetSnapedFacesByIdWithImage_VMS");
    // Most appearances first: "a" is asked first.
    EXPECT_EQ(rec.last().data().value("UUIds"), (QJsonArray{"a"}));
}

// The match request waits for two things: an empty set of captures and no key record still open.
// Here the last record arrives first, so the last filter reply has to set off the match itself,
// although it brings no visitor that would cause another record request.
TEST_F(RepeatVisitorsPage, a_last_filter_step_without_a_visitor_still_ends_the_chain)
{
    choose(http.get());
    page->OnSearchClick();
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 2}});
    answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", QJsonArray{"a", "b"}}});
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{"a"}}, {"Counting", QJsonArray{1}}, {"Count", 1}});
    // The record of "a" comes back while "b" still waits to be grouped.
    answer("Repeat_GetSnapedFacesById_VMS", {{"SnapedFaceInfo", QJsonArray{snap("a", kDay)}}});
    EXPECT_TRUE(rec.of("Repeat_MatchAddedFaces_VMS").isEmpty());
    // "b" is not counted: the last step forms no visitor, and the chain goes on.
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{"b"}}, {"Counting", QJsonArray{0}}, {"Count", 1}});
    ASSERT_EQ(rec.last().step(), "Repeat_MatchAddedFaces_VMS");
    EXPECT_EQ(rec.last().data().value("UUIds"), (QJsonArray{"a"}));
}

TEST_F(RepeatVisitorsPage, filter_steps_that_form_no_visitor_end_the_search)
{
    choose(http.get());
    page->OnSearchClick();
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 1}});
    answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", QJsonArray{"a"}}});
    // The only capture matches with a count of 0. The set is empty and no visitor exists, so there
    // is nothing to match and the search ends with a message.
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{"a"}}, {"Counting", QJsonArray{0}}, {"Count", 1}});
    EXPECT_EQ(rec.messages, (QList<int>{1201}));
    EXPECT_TRUE(page->m_pBtnSearch->isEnabled());
    EXPECT_TRUE(rec.of("Repeat_MatchAddedFaces_VMS").isEmpty());
}

// Page numbers run from 1 to the page count. With 41 visitors, 0 and 3 are both refused with a
// message and ask for no picture.
TEST_F(RepeatVisitorsPage, pages_of_forty_visitors)
{
    freeSearchToPictures(41);
    EXPECT_EQ(page->pageSize(), 40);
    EXPECT_EQ(page->m_pLabPage->text(), "/2");
    answerPictures();
    EXPECT_EQ(rec.of("Repeat_GetSnapedFacesByIdWithImage_VMS").size(), 40);
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray()}});
    EXPECT_EQ(page->m_pWidPic->faceTiles().size(), 40);
    EXPECT_TRUE(page->m_pBtnNext->isEnabled());
    EXPECT_FALSE(page->m_pBtnPrev->isEnabled());
    page->m_pLinePage->setText("0");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The same event object serves both attempts, as sendEvent() handles it before returning.
    QCoreApplication::sendEvent(page.get(), &enter);
    EXPECT_EQ(rec.messages.last(), 192);
    page->m_pLinePage->setText("3");
    QCoreApplication::sendEvent(page.get(), &enter);
    EXPECT_EQ(rec.messages.last(), 192);
    EXPECT_EQ(rec.of("Repeat_GetSnapedFacesByIdWithImage_VMS").size(), 40);
    // The field gets a valid number back before Next is clicked. Page 2 holds only the 41st
    // visitor, so just one more picture is asked for.
    page->m_pLinePage->setText("1");
    page->m_pBtnNext->click();
    EXPECT_EQ(page->m_pLinePage->text(), "2");
    EXPECT_EQ(rec.of("Repeat_GetSnapedFacesByIdWithImage_VMS").size(), 41);
    // A threshold above every visitor: one page, nothing asked.
    page->m_pLineOccurrences->setText("2");
    EXPECT_EQ(page->m_pLabPage->text(), "/1");
    EXPECT_EQ(rec.of("Repeat_GetSnapedFacesByIdWithImage_VMS").size(), 41);
}

// Records the starts and stops of the page's wait while it lives.
struct WaitLog {
    // The new functions note the call and pass it on to the ones they replace, so the recorder
    // keeps counting. They refer to this object, so they have to be taken out again before it is
    // gone, which the destructor does.
    WaitLog()
    {
        KvRepeatVisitors::Env &e = KvRepeatVisitors::env();
        e.startWait = [this](QWidget *w, int s) {
            steps << QStringLiteral("start");
            m_start(w, s);
        };
        e.stopWait = [this] {
            steps << QStringLiteral("stop");
            m_stop();
        };
    }
    ~WaitLog()
    {
        KvRepeatVisitors::env().startWait = m_start;
        KvRepeatVisitors::env().stopWait = m_stop;
    }
    QStringList steps;

private:
    // Member initialisers run before the constructor's body, so these two hold the functions that
    // were in place before the body replaces them.
    const std::function<void(QWidget *, int)> m_start = KvRepeatVisitors::env().startWait;
    const std::function<void()> m_stop = KvRepeatVisitors::env().stopWait;
};

// A page whose picture request cannot go out ends its chain: no wait is
// left open behind it.
TEST_F(RepeatVisitorsPage, a_page_request_that_cannot_go_out_leaves_no_wait_open)
{
    // With 41 visitors there is a second page to go to. Its request is the one that will be
    // refused.
    freeSearchToPictures(41);
    answerPictures();
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray()}});
    // The log starts after the first page is complete, so it holds only the waits of the page
    // change.
    WaitLog log;
    const QStringList &waits = log.steps;
    rec.refusing << http.get();
    page->m_pBtnNext->click();
    // A fatal check, because last() must not be called on an empty list.
    ASSERT_FALSE(waits.isEmpty());
    EXPECT_EQ(waits.last(), QStringLiteral("stop")) << waits.join(',').toStdString();
    // The paging buttons have to come back as well, or the user would be stuck on the page after a
    // refused request.
    EXPECT_TRUE(page->m_pBtnNext->isEnabled() || page->m_pBtnPrev->isEnabled());
}

// A visitor's details asked for when nothing can go out: the request ends at
// once, and no wait is opened after it.
TEST_F(RepeatVisitorsPage, a_details_request_that_cannot_go_out_opens_no_wait)
{
    freeSearchToPictures(41);
    answerPictures();
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray()}});
    WaitLog log;
    const QStringList &waits = log.steps;
    rec.refusing << http.get();
    // A refused request is not recorded, so the number sent has to stay the same.
    const int before = rec.sent.size();
    page->OnOpenInfoPageReq(page->m_pWidPic->recordOf(page->m_pWidPic->faceTiles().first()).value("UUId").toVariant());
    EXPECT_EQ(rec.sent.size(), before);
    EXPECT_FALSE(waits.contains(QStringLiteral("start"))) << waits.join(',').toStdString();
}

// The sort and the occurrence threshold reload the page as a page change
// does: a refused picture request leaves no wait open behind it either.
TEST_F(RepeatVisitorsPage, a_reload_by_sort_or_threshold_that_cannot_go_out_leaves_no_wait_open)
{
    const QList<QPair<QString, std::function<void(KvRepeatVisitors *)>>> reloads{
        {"sort", [](KvRepeatVisitors *p) { p->m_pComboBox->setCurrentIndex(p->m_pComboBox->currentIndex() == 0 ? 1 : 0); }},
        {"threshold", [](KvRepeatVisitors *p) { p->OnOccurrencesChanged(QStringLiteral("1")); }},
    };
    freeSearchToPictures(41);
    answerPictures();
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray()}});
    rec.refusing << http.get();
    for (const auto &reload : reloads) {
        // A new list for each kind of reload, so a stop seen for the sort cannot hide a wait left
        // open by the threshold.
        QStringList waits;
        KvRepeatVisitors::Env &e = KvRepeatVisitors::env();
        const auto start = e.startWait;
        const auto stop = e.stopWait;
        e.startWait = [&](QWidget *w, int s) {
            waits << QStringLiteral("start");
            start(w, s);
        };
        e.stopWait = [&] {
            waits << QStringLiteral("stop");
            stop();
        };
        reload.second(page.get());
        // The replacements refer to waits, which ends with this round of the loop, so the old
        // functions go back before the checks, one of which can leave the test.
        e.startWait = start;
        e.stopWait = stop;
        ASSERT_FALSE(waits.isEmpty()) << reload.first.toStdString();
        EXPECT_EQ(waits.last(), QStringLiteral("stop")) << reload.first.toStdString() << ": "
                                                        << waits.join(',').toStdString();
    }
}

// The exact border: 40 visitors fill one page, and no empty second page is offered.
TEST_F(RepeatVisitorsPage, forty_visitors_make_one_page)
{
    freeSearchToPictures(40);
    EXPECT_EQ(page->m_pLabPage->text(), "/1");
    EXPECT_FALSE(page->m_pBtnNext->isEnabled());
}

TEST_F(RepeatVisitorsPage, a_late_reply_of_an_earlier_search_is_ignored)
{
    choose(http.get());
    page->OnSearchClick();
    // A copy of the first search's request. The reply made from it later carries that search's
    // number, while the page has moved on to the next one.
    const Sent old = rec.last();
    page->OnSearchClick();
    page->RepeatVisitor_rspSlot(reply(old, {{"Count", 4}}));
    EXPECT_TRUE(rec.of("Repeat_GetSnapedFeaturesId_VMS").isEmpty());
    // Ids of another window, or in other letter case, change nothing either.
    QJsonObject foreign{{"data", QJsonObject{{"MsgId", "repeat_searchSnapedFaces_VMS#2"}, {"Count", 4}}}};
    // This id differs from a known step in its first letter, so ids are compared with regard to
    // case.
    page->RepeatVisitor_rspSlot(foreign);
    EXPECT_TRUE(rec.of("Repeat_GetSnapedFeaturesId_VMS").isEmpty());
    // The ignored replies must not have used up the running search: its own reply still moves it
    // on.
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 4}});
    EXPECT_EQ(rec.of("Repeat_GetSnapedFeaturesId_VMS").size(), 1);
}

// A device that does not echo the MsgId whole (the search's number left
// out): its replies are taken while the one search has requests open, and
// its searches run to their shown pages, one after the other. They were all
// dropped, and no search of it ever finished.
TEST_F(RepeatVisitorsPage, a_device_that_leaves_out_the_search_number_finishes_its_searches)
{
    echoesNumber = false;
    freeSearchToPictures(3);
    answerPictures();
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray()}});
    EXPECT_EQ(page->m_pWidPic->faceTiles().size(), 3);
    EXPECT_TRUE(page->m_pBtnSearch->isEnabled());
    // The search has to finish without a message, as a search that was merely given up would also
    // free the button.
    EXPECT_TRUE(rec.messages.isEmpty());
    // A reply while no request is open belongs to no search: it changes nothing.
    const int sent = rec.sent.size();
    page->RepeatVisitor_rspSlot(answerTo(rec.of("Repeat_searchSnapedFaces_VMS").last(), {{"Count", 4}}));
    EXPECT_EQ(rec.sent.size(), sent);
    // The next search goes on as the first did.
    page->OnSearchClick();
    // One features request from each search makes two. The reply that came between them added
    // none.
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 4}});
    EXPECT_EQ(rec.of("Repeat_GetSnapedFeaturesId_VMS").size(), 2);
}

// The late reply of an earlier search, from a device that leaves out the
// search's number: while the earlier search has a request open, the first
// reply without a number is taken for its answer and dropped; the next one
// is the running search's.
TEST_F(RepeatVisitorsPage, a_late_reply_without_the_search_number_is_ignored)
{
    echoesNumber = false;
    choose(http.get());
    page->OnSearchClick();
    const Sent old = rec.last();
    page->OnSearchClick();
    page->RepeatVisitor_rspSlot(answerTo(old, {{"Count", 4}}));
    EXPECT_TRUE(rec.of("Repeat_GetSnapedFeaturesId_VMS").isEmpty());
    // This reply has the same MsgId as the dropped one, so only the order in which they arrive
    // tells the two searches apart.
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 4}});
    EXPECT_EQ(rec.of("Repeat_GetSnapedFeaturesId_VMS").size(), 1);
}

// The device refuses the very first request. The search has to end on the spot, with a message and
// a free button, and without having opened a wait.
TEST_F(RepeatVisitorsPage, a_media_device_without_its_session_ends_the_search)
{
    rec.media << http.get();
    rec.refusing << http.get();
    choose(http.get());
    page->OnSearchClick();
    EXPECT_EQ(rec.messages, (QList<int>{1201}));
    EXPECT_TRUE(page->m_pBtnSearch->isEnabled());
    EXPECT_EQ(rec.waits, 0);
}

// One visitor with 100 captures takes the details view through its two stages: first the records
// of all captures without pictures, then the pictures of the page in view. The selection is kept
// for all 100 captures, not just for the tiles on show.
TEST_F(RepeatVisitorsPage, details_of_a_hundred_snaps_over_http)
{
    choose(http.get());
    page->OnSearchClick();
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 100}});
    answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", strings("s", 100)}});
    QJsonArray counting;
    for (int i = 0; i < 100; ++i)
        counting.append(1);
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", strings("s", 100)}, {"Counting", counting}, {"Count", 100}});
    answer("Repeat_GetSnapedFacesById_VMS", {{"SnapedFaceInfo", QJsonArray{snap("s0", kDay)}}});
    answer("Repeat_MatchAddedFaces_VMS", {{"FaceIds", QJsonArray{-1}}});
    answerPictures();
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray()}});

    const int before = rec.sent.size();
    page->onVisitorDoubleClicked("s0");
    page->onVisitorDoubleClicked("s0"); // a second quick click is not served
    const QList<Sent> table = rec.sent.mid(before);
    // One request per capture. A double click that was served twice would give 200.
    ASSERT_EQ(table.size(), 100);
    for (const Sent &s : table) {
        EXPECT_EQ(s.step(), "Repeat_GetInfoByTableClick_VMS");
        EXPECT_EQ(s.data().value("WithFaceImage"), 0);
        EXPECT_EQ(s.data().value("UUIds").toArray().size(), 1);
        EXPECT_TRUE(s.queued);
    }
    // Three pages for 100 captures at 40 a page, known from the visitor's list before a single
    // record has come back.
    EXPECT_EQ(page->m_pLabPage->text(), "/3");
    for (int i = 0; i < table.size(); ++i)
        page->RepeatVisitor_rspSlot(reply(table.at(i), {{"SnapedFaceInfo", QJsonArray{snap(QStringLiteral("s%1").arg(i), kDay + i)}}}));
    const QList<Sent> pictures = rec.sent.mid(before + 100);
    // The picture requests start after the 100th record, hence the offset, and cover only the
    // first page.
    ASSERT_EQ(pictures.size(), 40);
    EXPECT_EQ(pictures.first().step(), "Repeat_GetInfoByDouble_VMS");
    EXPECT_EQ(pictures.first().data().value("WithFaceImage"), 1);
    // Clicks are accepted again once the records are complete, while the pictures are still on
    // their way.
    EXPECT_FALSE(page->clickBusy());
    for (const Sent &s : pictures) {
        const QString u = s.data().value("UUIds").toArray().first().toString();
        // The number in the id gives the offset of the time, so the picture's record for s37 has
        // the same time, kDay + 37, as its earlier record.
        page->RepeatVisitor_rspSlot(reply(s, {{"SnapedFaceInfo", QJsonArray{snap(u, kDay + u.mid(1).toInt())}}}));
    }
    ASSERT_EQ(page->m_pDetail->faceTiles().size(), 40);
    EXPECT_EQ(page->m_PicWidget->currentIndex(), 1);

    // Selection survives a page change and back.
    const QJsonObject s3 = page->m_pDetail->recordOf(page->m_pDetail->faceTiles().at(3));
    page->m_pDetail->faceTiles().at(3)->setChkState(true);
    EXPECT_EQ(page->detailSelection(), (QList<QVariant>{s3.value("UUId").toVariant()}));
    EXPECT_EQ(page->m_pCheckAll->checkState(), Qt::PartiallyChecked);
    page->m_pBtnNext->click();
    // The offset is made of 100 records and the 40 pictures of the first page. Going back to that
    // page asks for its pictures again, which is why the next offset is 180.
    const QList<Sent> second = rec.sent.mid(before + 140);
    ASSERT_EQ(second.size(), 40);
    for (const Sent &s : second) {
        const QString u = s.data().value("UUIds").toArray().first().toString();
        page->RepeatVisitor_rspSlot(reply(s, {{"SnapedFaceInfo", QJsonArray{snap(u, kDay + u.mid(1).toInt())}}}));
    }
    page->m_pBtnPrev->click();
    for (const Sent &s : rec.sent.mid(before + 180)) {
        const QString u = s.data().value("UUIds").toArray().first().toString();
        page->RepeatVisitor_rspSlot(reply(s, {{"SnapedFaceInfo", QJsonArray{snap(u, kDay + u.mid(1).toInt())}}}));
    }
    int checked = 0;
    for (KvFaceImageWidget *tile : page->m_pDetail->faceTiles())
        if (tile->isSel()) {
            ++checked;
            // The tile is recognised by its capture's id, so the check has to follow the capture
            // and not the position of the tile.
            EXPECT_EQ(page->m_pDetail->recordOf(tile).value("UUId"), s3.value("UUId"));
        }
    EXPECT_EQ(checked, 1);

    // The select-all box, once partial: it selects all, clears, and from
    // unchecked selects all again in one click, showing checked each time.
    QCheckBox *all = page->m_pCheckAll;
    all->click();
    // All 100 captures are selected although only 40 have a tile at the moment.
    EXPECT_EQ(page->detailSelection().size(), 100);
    EXPECT_EQ(all->checkState(), Qt::Checked);
    all->click();
    EXPECT_TRUE(page->detailSelection().isEmpty());
    EXPECT_EQ(all->checkState(), Qt::Unchecked);
    all->click();
    EXPECT_EQ(page->detailSelection().size(), 100);
    EXPECT_EQ(all->checkState(), Qt::Checked);
    for (KvFaceImageWidget *tile : page->m_pDetail->faceTiles())
        EXPECT_TRUE(tile->isSel());
    all->click();

    // Leaving the details brings back the visitors' own page count, 1 for the single visitor,
    // instead of the 3 of its captures.
    page->OnExitClick();
    EXPECT_EQ(page->m_pLabPage->text(), "/1");
    EXPECT_EQ(page->m_PicWidget->currentIndex(), 0);
}

// A visitor whose captures list one UUId twice shows two pictures of it. The
// select-all box reads unchecked only when the selection is empty and no
// picture of the view is checked: unchecking one of the two empties the
// selection while the other picture stays checked.
TEST_F(RepeatVisitorsPage, the_select_all_box_stays_partial_while_a_detail_picture_is_checked)
{
    // Visitor u0 holds the capture u0 twice. The capture u1 has a count of 0, so it leaves the set
    // without joining the visitor.
    searchMatching(QJsonArray{"u0", "u1"}, QJsonArray{"u0", "u0", "u1"}, QJsonArray{1, 1, 0});

    // Each request is answered with the capture at its own time, so the
    // view holds two pictures of u0.
    const int before = rec.sent.size();
    page->onVisitorDoubleClicked("u0");
    const QList<Sent> table = rec.sent.mid(before);
    // Requests go by entry in the visitor's list and not by distinct id, so the repeated id is
    // asked for twice.
    ASSERT_EQ(table.size(), 2);
    for (int i = 0; i < table.size(); ++i)
        page->RepeatVisitor_rspSlot(reply(table.at(i), {{"SnapedFaceInfo", QJsonArray{snap("u0", kDay + i)}}}));
    const QList<Sent> pictures = rec.sent.mid(before + 2);
    ASSERT_EQ(pictures.size(), 2);
    for (int i = 0; i < pictures.size(); ++i)
        page->RepeatVisitor_rspSlot(reply(pictures.at(i), {{"SnapedFaceInfo", QJsonArray{snap("u0", kDay + i)}}}));
    const QList<KvFaceImageWidget *> tiles = page->m_pDetail->faceTiles();
    ASSERT_EQ(tiles.size(), 2);

    QCheckBox *all = page->m_pCheckAll;
    // One click on a tile and what has to follow: the number of selected entries and the state of
    // the select-all box.
    struct Step {
        int tile;
        bool checked;
        int selected;
        Qt::CheckState box;
    };
    // Checking both tiles selects two entries. Unchecking the first removes the id u0 and with it
    // both entries, so the selection is 0 while the second tile is still checked, and the box
    // stays partial. Only the last step clears it.
    for (const Step &s : {Step{0, true, 1, Qt::PartiallyChecked}, Step{1, true, 2, Qt::Checked},
                          Step{0, false, 0, Qt::PartiallyChecked}, Step{1, false, 0, Qt::Unchecked}}) {
        SCOPED_TRACE(testing::Message() << "tile " << s.tile << " checked " << s.checked);
        tiles.at(s.tile)->setChkState(s.checked);
        EXPECT_EQ(page->detailSelection().size(), s.selected);
        EXPECT_EQ(all->checkState(), s.box);
    }
}

TEST_F(RepeatVisitorsPage, a_failed_request_lets_the_next_click_through)
{
    freeSearchToPictures(2);
    answerPictures();
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray()}});
    const int before = rec.sent.size();
    page->onVisitorClicked("u0");
    EXPECT_TRUE(page->clickBusy());
    // The failure names only the message type and no single request. It has to release the click
    // lock, or the click on u1 below would be swallowed.
    page->On_Req_Failed_Slot(KvRepeatVisitors::kMsgType);
    EXPECT_FALSE(page->clickBusy());
    page->onVisitorClicked("u1");
    EXPECT_EQ(rec.sent.size(), before + 2);
    EXPECT_EQ(rec.last().data().value("UUIds"), (QJsonArray{"u1"}));
}

TEST_F(RepeatVisitorsPage, month_marks_come_back_with_their_context)
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), today.month(), 1);
    // A signal is an ordinary member function, so calling it acts as if the calendar had changed
    // its month.
    page->m_pDateStart->monthChanged(first);
    EXPECT_TRUE(rec.months.isEmpty()); // no channel checked: nothing asked
    choose(http.get());
    page->m_pDateStart->monthChanged(first);
    ASSERT_EQ(rec.months.size(), 1);
    const QJsonObject body = rec.months.first().first;
    EXPECT_EQ(body.value("data").toObject().value("search_type"), "Repeat");
    EXPECT_EQ(body.value("data").toObject().value("start_date"), first.toString("MM/dd/yyyy"));
    EXPECT_EQ(body.value("data").toObject().value("channel"), QJsonArray());
    QJsonArray days;
    // One entry for each day of the month, counted from 0, so index 4 marks the fifth.
    for (int i = 0; i < first.daysInMonth(); ++i)
        days.append(i == 4 ? 1 : 0);
    // The context recorded with the request is handed back unchanged. From it the page learns
    // which calendar and month the answer is for.
    page->recvRepeatMonthSearch(252, QJsonObject{{"data", QJsonObject{{"is_has_rec", days}}}}, 0,
                                rec.months.first().second);
    EXPECT_TRUE(page->m_pDateStart->GetCalendar()->curMonthHasRecord());
    // The next month change clears the marks; a failed answer sets none.
    page->m_pDateStart->monthChanged(first);
    EXPECT_FALSE(page->m_pDateStart->GetCalendar()->curMonthHasRecord());
    // The answer holds marks but has the status -1, so the marks must not be used.
    page->recvRepeatMonthSearch(252, QJsonObject{{"data", QJsonObject{{"is_has_rec", QJsonArray{1, 1, 1, 1, 1, 1}}}}},
                                -1, rec.months.last().second);
    EXPECT_FALSE(page->m_pDateStart->GetCalendar()->curMonthHasRecord());
}

// The first page is closed without a search and sends nothing. The second has searched, so closing
// it gives two requests in all: the search and the stop.
TEST_F(RepeatVisitorsPage, closing_sends_the_stop_request_only_after_a_search)
{
    choose(http.get());
    page.reset();
    EXPECT_TRUE(rec.sent.isEmpty());
    page = std::make_unique<KvRepeatVisitors>();
    // The new page knows no device yet, so it is chosen again.
    choose(http.get());
    page->OnSearchClick();
    page.reset();
    ASSERT_EQ(rec.sent.size(), 2);
    EXPECT_EQ(rec.last().path, "/API/AI/SnapedFaces/StopSearch");
    EXPECT_EQ(rec.last().request.value("msgType"), "AI_stopSearchSnapedFaces");
    EXPECT_EQ(rec.last().data().value("Engine"), (QJsonArray{0, 1}));
    KvRepeatVisitors::closeVisitordialog(); // nothing open: nothing happens
}

TEST_F(RepeatVisitorsPage, date_fields_are_at_least_180_wide_and_hold_a_whole_date_and_time)
{
    const QFont before = QApplication::font();
    // At 6 pixels the text is narrower than 180, so the lower limit decides. At 20 pixels the text
    // may need more, and the field has to grow with it.
    for (int pixels : {6, 20}) {
        QFont font = before;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        // Built after the font is set, so its fields are measured in that font.
        KvRepeatVisitors small;
        for (QWidget *edit : {static_cast<QWidget *>(small.m_pDateStart), static_cast<QWidget *>(small.m_pDateEnd)}) {
            EXPECT_GE(edit->minimumWidth(), 180) << pixels;
            EXPECT_GT(edit->minimumWidth(), edit->fontMetrics().horizontalAdvance("0000-00-00 00:00:00")) << pixels;
            EXPECT_EQ(edit->minimumHeight(), 35);
        }
    }
    // The font belongs to the whole application and would otherwise change the sizes in later
    // tests.
    QApplication::setFont(before);
}

TEST_F(RepeatVisitorsPage, closing_during_the_first_step_of_a_group_search_stops_the_search)
{
    // The group search over HTTP first asks for the groups' face ids; the
    // snapped-face search itself has not left yet, but the search runs.
    choose(http.get(), {3, 7});
    page->OnSearchClick();
    ASSERT_EQ(rec.sent.size(), 1);
    EXPECT_EQ(rec.last().step(), "Repeat_searchSnapedFacesIds_VMS");
    page.reset();
    // The request for the face ids alone counts as a running search, so the stop follows it to the
    // same device.
    ASSERT_EQ(rec.sent.size(), 2);
    EXPECT_EQ(rec.last().dev, http.get());
    EXPECT_EQ(rec.last().path, "/API/AI/SnapedFaces/StopSearch");
    EXPECT_EQ(rec.last().request.value("msgType"), "AI_stopSearchSnapedFaces");
    EXPECT_EQ(rec.last().data().value("MsgId"), "VMS");
}

TEST_F(RepeatVisitorsPage, feature_pages_without_captures_end_the_search)
{
    choose(http.get());
    page->OnSearchClick();
    // With 6000 captures announced, a second slice of 1000 would be due. The empty first slice
    // ends the search instead.
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 6000}});
    answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", QJsonArray()}});
    // No second page is asked for nothing, and no filter step for an empty set.
    EXPECT_EQ(rec.of("Repeat_GetSnapedFeaturesId_VMS").size(), 1);
    EXPECT_TRUE(rec.of("Repeat_FilterSnapedFaces_VMS").isEmpty());
    EXPECT_EQ(rec.messages, (QList<int>{1201}));
    EXPECT_TRUE(page->m_pBtnSearch->isEnabled());
}

TEST_F(RepeatVisitorsPage, a_snap_the_device_no_longer_has_still_counts_as_answered)
{
    // A first result is on show when the second search runs on the same page, so the details below
    // must come from the new result.
    freeSearchToPictures(1);
    answerPictures();
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray()}});
    // Give u0 a second appearance the device has dropped since the search.
    searchMatching(QJsonArray{"a", "gone"}, QJsonArray{"a", "gone"}, QJsonArray{1, 1});
    const int before = rec.sent.size();
    page->onVisitorDoubleClicked("a");
    const QList<Sent> asked = rec.sent.mid(before);
    ASSERT_EQ(asked.size(), 2);
    page->RepeatVisitor_rspSlot(reply(asked.at(0), {{"SnapedFaceInfo", QJsonArray{snap("a", kDay)}}}));
    // A reply without records still closes its request. Otherwise the page would wait for "gone"
    // for good and stay busy.
    page->RepeatVisitor_rspSlot(reply(asked.at(1), {{"SnapedFaceInfo", QJsonArray()}}));
    EXPECT_FALSE(page->clickBusy());
    // Two record requests and one picture request: only the capture that still has a record gets a
    // picture.
    ASSERT_EQ(rec.sent.size(), before + 3);
    EXPECT_EQ(rec.last().step(), "Repeat_GetInfoByDouble_VMS");
    page->RepeatVisitor_rspSlot(reply(rec.last(), {{"SnapedFaceInfo", QJsonArray{snap("a", kDay)}}}));
    EXPECT_EQ(page->m_pDetail->faceTiles().size(), 1);
}

TEST_F(RepeatVisitorsPage, a_second_device_takes_the_month_answers_and_selects_all_its_groups)
{
    choose(http.get(), {1, 2});
    EXPECT_EQ(page->selectedGroups(), (QList<qint64>{1, 2}));
    choose(other.get(), {5});
    EXPECT_EQ(page->selectedGroups(), (QList<qint64>{5}));
    EXPECT_EQ(page->currentDevice(), other.get());
    const QDate today = QDate::currentDate();
    // Both devices send the same marks with the same context, so only the sender can make the
    // difference.
    const qint64 context = kvvisitors::packMonthContext(QDate(today.year(), today.month(), 1), 1);
    QJsonArray days;
    for (int i = 0; i < today.daysInMonth(); ++i)
        days.append(1);
    const QJsonObject marks{{"data", QJsonObject{{"is_has_rec", days}}}};
    // Choosing the second device has to cut the page off from the first one's signal, or the marks
    // of a device no longer shown would appear.
    emit http->RepeatorMonthSearchReq(252, marks, 0, context); // the old device's answer
    EXPECT_FALSE(page->m_pDateStart->GetCalendar()->curMonthHasRecord());
    emit other->RepeatorMonthSearchReq(252, marks, 0, context);
    EXPECT_TRUE(page->m_pDateStart->GetCalendar()->curMonthHasRecord());
}

TEST_F(RepeatVisitorsPage, a_persian_month_asks_for_the_gregorian_month_before_too)
{
    auto &language = KvAppSettings::instance()->function_customize_LanguageCurrent;
    const uint saved = language.defaultValue();
    // The language is read while the page is built, so the saved value goes back right after that
    // and other tests keep their language.
    language.setDefaultValue(0x200000u);
    page = std::make_unique<KvRepeatVisitors>();
    language.setDefaultValue(saved);
    choose(http.get());
    // A Persian month begins around the 21st of a Gregorian month and so reaches into two of them.
    // The answer for March therefore has to be followed by a request for February.
    page->m_pDateEnd->monthChanged(QDate(2024, 3, 1));
    ASSERT_EQ(rec.months.size(), 1);
    page->recvRepeatMonthSearch(252, QJsonObject{{"data", QJsonObject{{"is_has_rec", QJsonArray()}}}}, 0,
                                rec.months.first().second);
    ASSERT_EQ(rec.months.size(), 2);
    EXPECT_EQ(rec.months.at(1).first.value("data").toObject().value("start_date"), "02/01/2024");
    QDate date;
    int mode = 0;
    ASSERT_TRUE(kvvisitors::unpackMonthContext(rec.months.at(1).second, &date, &mode));
    // The mode in the context marks this request as the second one. That is how its answer is kept
    // from asking for yet another month, January.
    EXPECT_EQ(mode, 2);
    // The earlier month's answer asks for nothing more.
    page->recvRepeatMonthSearch(252, QJsonObject{{"data", QJsonObject{{"is_has_rec", QJsonArray()}}}}, 0,
                                rec.months.at(1).second);
    EXPECT_EQ(rec.months.size(), 2);
}

TEST_F(RepeatVisitorsPage, the_group_pop_up_stands_on_the_picture_area_with_the_groups_checked)
{
    // Without a device there are no groups to offer, so a message appears instead of the pop-up.
    page->OnBtnGroupClick();
    EXPECT_EQ(rec.messages, (QList<int>{621}));
    choose(http.get(), {1, 2});
    http->m_faceGroups.insert(4, QJsonObject{{"Id", 4}, {"Name", "Stranger"}});
    page->OnBtnGroupClick();
    ASSERT_TRUE(page->m_pAlarmGrpWidget->isVisible());
    // The pop-up is placed in screen coordinates, so the corner of the picture area is converted
    // before the two are compared.
    const QPoint area = page->m_PicWidget->mapToGlobal(QPoint(0, 0));
    // The offscreen platform may add its window frame of 2 pixels.
    const QPoint popup = page->m_pAlarmGrpWidget->pos();
    EXPECT_NEAR(popup.x(), area.x(), 2);
    // The lower edges are to meet: the top of the pop-up is the area's top plus the area's height
    // less its own.
    EXPECT_NEAR(popup.y(), area.y() + page->m_PicWidget->height() - page->m_pAlarmGrpWidget->height(), 2);
    QList<qint64> checked;
    page->m_pAlarmGrpWidget->getCheckedItems(checked);
    EXPECT_EQ(checked, (QList<qint64>{1, 2})); // the stranger group is not offered
    // Hiding the page has to take the pop-up along, or it would be left standing alone on the
    // screen.
    page->hide();
    EXPECT_FALSE(page->m_pAlarmGrpWidget->isVisible());
}

// Backups from the visitor page (no visitor opened): every capture of the
// checked visitors is asked for, and its reply opens the export.
TEST_F(RepeatVisitorsPage, backups_of_checked_visitors_ask_for_all_their_captures)
{
    QStringList dialogs;
    QList<QJsonObject> videoRecords;
    // Replaces the running of dialogs: instead of opening a window that waits for the user, it
    // notes the class of the content and returns 0 at once.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        QWidget *content = d->contentWidget();
        dialogs << content->metaObject()->className();
        return 0;
    });
    choose(http.get());
    page->OnSearchClick();
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 3}});
    answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", QJsonArray{"a", "b", "c"}}});
    // Captures a and b form one visitor and c another, so two tiles stand for three captures. The
    // backup has to ask for three ids and not for the two key captures.
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{"a", "b"}}, {"Counting", QJsonArray{1, 1}},
                                            {"Count", 2}});
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{"c"}}, {"Counting", QJsonArray{1}}, {"Count", 1}});
    for (const Sent &d : rec.of("Repeat_GetSnapedFacesById_VMS")) {
        const QString u = d.data().value("UUIds").toArray().first().toString();
        page->RepeatVisitor_rspSlot(reply(d, {{"SnapedFaceInfo", QJsonArray{snap(u, kDay)}}}));
    }
    answer("Repeat_MatchAddedFaces_VMS", {{"FaceIds", QJsonArray{-1, -1}}});
    answerPictures();
    answer("Repeat_GetAddedFacesById_VMS", {{"FaceInfo", QJsonArray()}});
    ASSERT_EQ(page->m_pWidPic->faceTiles().size(), 2);

    // Nothing checked: a message, nothing sent.
    const int before = rec.sent.size();
    // No tile is checked yet.
    page->onBackupClicked();
    EXPECT_EQ(rec.messages.last(), 1167);
    EXPECT_EQ(rec.sent.size(), before);

    page->m_pWidPic->setAllPicChkStates(true);
    page->onBackupClicked();
    const Sent pictures = rec.last();
    ASSERT_EQ(pictures.step(), "Repeat_BackupGetSnapedFacesById_VMS");
    EXPECT_EQ(pictures.request.value("msgType"), "AI_getSnapedFacesById");
    EXPECT_EQ(pictures.path, "/API/AI/SnapedFaces/GetById");
    QStringList asked;
    for (const QJsonValue &u : pictures.data().value("UUIds").toArray())
        asked << u.toString();
    // Sorted because only the set of ids matters here, not the order in which the visitors are
    // gone through.
    asked.sort();
    EXPECT_EQ(asked, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(pictures.data().value("WithFaceImage"), 0);
    // An empty reply gives a message and opens no export.
    page->RepeatVisitor_rspSlot(reply(pictures, {{"SnapedFaceInfo", QJsonArray()}}));
    EXPECT_EQ(rec.messages.last(), 1122);
    EXPECT_TRUE(dialogs.isEmpty());
    page->RepeatVisitor_rspSlot(
        reply(pictures, {{"SnapedFaceInfo", QJsonArray{snap("a", kDay), snap("b", kDay), snap("c", kDay)}}}));
    EXPECT_EQ(dialogs, (QStringList{"KvExportFacePicDlg"}));

    page->onVideoBackupClicked();
    const Sent video = rec.last();
    ASSERT_EQ(video.step(), "Repeat_BackupVideoGetSnapedFacesById_VMS");
    EXPECT_EQ(video.data().value("UUIds").toArray().size(), 3);
    // Two of the three captures asked for are enough to open the video backup.
    page->RepeatVisitor_rspSlot(reply(video, {{"SnapedFaceInfo", QJsonArray{snap("a", kDay), snap("c", kDay)}}}));
    EXPECT_EQ(dialogs, (QStringList{"KvExportFacePicDlg", "KvBackupFaceRecordWidget"}));

    // An offline device: a message and nothing sent, for both buttons.
    http->m_connectStatus = 0;
    http->m_logined = false;
    const int sent = rec.sent.size();
    page->onBackupClicked();
    EXPECT_EQ(rec.messages.last(), 1720);
    // Cleared so that the second button has to show the message itself; last() would otherwise
    // still find the one from the first.
    rec.messages.clear();
    page->onVideoBackupClicked();
    EXPECT_EQ(rec.messages, (QList<int>{1720}));
    EXPECT_EQ(rec.sent.size(), sent);
    // The runner refers to local variables of this test, so it has to be removed before they go.
    kvwidgets::setDialogRunner(nullptr);
}

// The information window of a visitor tile: the key capture with its scene
// picture, the library face's ids copied in only for a matched visitor.
TEST_F(RepeatVisitorsPage, a_tiles_information_window_shows_its_capture_and_library_face)
{
    QList<QJsonObject> shown;
    QStringList titles;
    // Keeps a copy of the object the window would show, as the content is not looked at again
    // after this call.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        if (auto *info = qobject_cast<FaceItemInfo *>(d->contentWidget()))
            shown << info->object();
        titles << d->windowTitle();
        return 0;
    });
    choose(http.get());
    page->OnSearchClick();
    answer("Repeat_searchSnapedFaces_VMS", {{"Count", 2}});
    answer("Repeat_GetSnapedFeaturesId_VMS", {{"UUIds", QJsonArray{"a", "b"}}});
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{"a"}}, {"Counting", QJsonArray{1}}, {"Count", 1}});
    answer("Repeat_FilterSnapedFaces_VMS", {{"MatchedIds", QJsonArray{"b"}}, {"Counting", QJsonArray{1}}, {"Count", 1}});
    for (const Sent &d : rec.of("Repeat_GetSnapedFacesById_VMS")) {
        const QString u = d.data().value("UUIds").toArray().first().toString();
        page->RepeatVisitor_rspSlot(reply(d, {{"SnapedFaceInfo", QJsonArray{snap(u, kDay)}}}));
    }
    // Visitor a matches library face 77 and b matches none, which gives one visitor for each of
    // the two cases below.
    answer("Repeat_MatchAddedFaces_VMS", {{"FaceIds", QJsonArray{77, -1}}});
    answerPictures();
    answer("Repeat_GetAddedFacesById_VMS",
           {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 77}, {"GrpId", 4}, {"Name", "Ann"}}}}});

    const int waits = rec.waits;
    page->OnOpenInfoPageReq("a");
    const Sent asked = rec.last();
    ASSERT_EQ(asked.step(), "Repeat_GetSnapedFacesWithBackground_VMS");
    EXPECT_EQ(asked.data().value("WithBackgroud"), 1);
    EXPECT_EQ(asked.data().value("WithFaceImage"), 1);
    EXPECT_EQ(asked.data().value("UUIds"), (QJsonArray{"a"}));
    // The wait opens with the request and is closed by its reply, counted as one stop below.
    EXPECT_EQ(rec.waits, waits + 1);
    const int stops = rec.stops;
    QJsonObject capture = snap("a", kDay);
    capture.insert("Id", 5); // the capture's own id gives way to the library face's
    page->RepeatVisitor_rspSlot(reply(asked, {{"SnapedFaceInfo", QJsonArray{capture}}}));
    EXPECT_EQ(rec.stops, stops + 1);
    ASSERT_EQ(shown.size(), 1);
    // The library face's id 77 replaces the capture's own 5.
    EXPECT_EQ(shown.at(0).value("Id").toInt(), 77);
    EXPECT_EQ(shown.at(0).value("GrpId").toInt(), 4);
    EXPECT_EQ(shown.at(0).value("bRepeator"), true);
    EXPECT_EQ(shown.at(0).value("UUId"), "a");

    page->OnOpenInfoPageReq("b");
    page->RepeatVisitor_rspSlot(reply(rec.last(), {{"SnapedFaceInfo", QJsonArray{snap("b", kDay)}}}));
    ASSERT_EQ(shown.size(), 2);
    // For a stranger nothing is copied in, so neither key may be present, not even with a value of
    // 0.
    EXPECT_FALSE(shown.at(1).contains("Id"));
    EXPECT_FALSE(shown.at(1).contains("GrpId"));
    EXPECT_EQ(shown.at(1).value("bRepeator"), true);
    EXPECT_EQ(shown.at(1).value("SnapId"), snap("b", kDay).value("SnapId"));

    // An empty answer opens nothing.
    page->OnOpenInfoPageReq("b");
    page->RepeatVisitor_rspSlot(reply(rec.last(), {{"SnapedFaceInfo", QJsonArray()}}));
    EXPECT_EQ(shown.size(), 2);
    kvwidgets::setDialogRunner(nullptr);
}

namespace {

// The device tree's check boxes of repeat visitors (role 374), pressed and
// released with the mouse on a small tree: the root shows none.
TEST(RepeatVisitorsTree, a_press_on_a_check_box_turns_it_and_a_release_does_not)
{
    const int role = KvRepeatVisitorsDelegate::kRole;
    QStandardItemModel model;
    auto *root = new QStandardItem("Devices");
    // Text in place of a state tells the delegate to draw no check box for this item.
    root->setData("UnShowCheckBox", role);
    model.appendRow(root);
    const QList<int> states{Qt::Unchecked, Qt::PartiallyChecked, Qt::Checked};
    // The three states have the values 0, 1 and 2 in this order, so the row of a node equals its
    // starting state.
    for (int s : states) {
        auto *node = new QStandardItem(QStringLiteral("node %1").arg(s));
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        node->setData(s, role);
        root->appendRow(node);
    }
    // The root gets the same flags as the nodes, so only the text in its role sets it apart.
    root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    QTreeView view;
    // A view does not take ownership of its delegate. Both live on the stack here, and the model,
    // declared first, outlives them.
    KvRepeatVisitorsDelegate delegate;
    view.setItemDelegate(&delegate);
    view.setModel(&model);
    view.expandAll();
    view.resize(300, 200);
    view.show();
    // The view has to be laid out first, as the positions of the rows are needed for the clicks.
    QApplication::processEvents();
    // Finds the check box as the style places it. The style reserves room for one only when the
    // option says that the item has it, so the feature is set by hand.
    auto box = [&view](const QModelIndex &index) {
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        option.rect = view.visualRect(index);
        option.index = index;
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = Qt::Unchecked;
        option.text = index.data().toString();
        return view.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &view);
    };
    auto stateOf = [&](int row) { return model.index(row, 0, model.index(0, 0)).data(role).toInt(); };

    struct Case {
        int row;
        int after;
    };
    // Unchecked and partly checked both turn to checked, and checked turns to unchecked.
    for (const Case &c : {Case{0, Qt::Checked}, Case{1, Qt::Checked}, Case{2, Qt::Unchecked}}) {
        SCOPED_TRACE(c.row);
        const QModelIndex index = model.index(c.row, 0, model.index(0, 0));
        const QPoint at = box(index).center();
        // Qt's own delegate turns a check box on the release, this one on the press. A release on
        // its own therefore comes first and must change nothing.
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(stateOf(c.row), states.at(c.row)) << "a release changes nothing";
        QTest::mousePress(view.viewport(), Qt::RightButton, {}, at);
        EXPECT_EQ(stateOf(c.row), states.at(c.row)) << "a right press changes nothing";
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(stateOf(c.row), c.after);
        // The release that ends the click must not turn the box back.
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(stateOf(c.row), c.after);
    }
    // The root has no check box to press; its text stays.
    const QModelIndex top = model.index(0, 0);
    // box() computes the place where a check box would be, so the press lands there even though
    // the root has none.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, box(top).center());
    EXPECT_EQ(top.data(role).toString(), QStringLiteral("UnShowCheckBox"));
    // A key on a node goes to the view, not to the check box.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QStyleOptionViewItem option;
    // A disabled item would refuse the key anyway, so the option is marked as enabled to make the
    // result below mean something.
    option.state = QStyle::State_Enabled;
    const QModelIndex first = model.index(0, 0, top);
    // Returning false leaves the key unhandled. Qt's own delegate would turn a check box on the
    // space bar.
    EXPECT_FALSE(delegate.editorEvent(&key, &model, option, first));
    // Row 0 was turned to checked by the press in the loop above and has to stay so.
    EXPECT_EQ(stateOf(0), Qt::Checked);
}

} // namespace
