// The face search page offscreen, on a device tree of two face devices and a
// recording transport: form and modes, similarity, tree filter, device tabs
// following the checked channels, searches and their one-in-flight rule,
// page fetch and pager, sort order, tab closing, compare uploads and the
// comparison, hit details, full-size playback dialogs and the teardown.
#include "AiTestAids.h"
#include "FaceIdPageAids.h"
#include "KvSettingsInstall.h"
#include "TextFitAids.h"
#include "Widget_Playback_Fisheye.h"
#include "KvAppSettings.h"
#include "kvAttendanceFaceImageWidget.h"
#include "KvAttributesWidget.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "AlarmGrpWidget.h"
#include "KvCalendars.h"
#include "Model_ServiceLocator.h"
#include "FaceOperateObj.h"
#include <QListWidget>
#include "KvDateTimeEdit.h"
#include "KvXPComboBox.h"
#include "kvBaseLineEdit.h"
#include <QHBoxLayout>
#include "KvFaceImageWidget.h"
#include "KvFacePicWidget.h"
#include "kvpopupwidget.h"
#include "KvFacePlaybackWidget.h"
#include "KvSearchPicWidget.h"
#include "kvTreeModelProxy.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTreeView>

#include <cstring>
#include <functional>

using namespace faceidtest;
using namespace kvfacesearch;
using searchtest::RecordingTransport;

namespace {

// Fixed in UTC, so the instants built from it do not shift with the time zone of the machine that
// runs the tests.
const QDateTime kFirst(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC);

// Pages are locals of the test bodies, so they are destroyed before the fixture's members. That
// order matters: a page's teardown still sends its stop requests through `transport` and clears
// marks in `tree`. A page kept beyond its test would reach into members that are gone.
class FaceIdPageTest : public ::testing::Test {
protected:
    // The last notice is read without naming a page, so it outlives the page that raised it.
    // Clearing it here keeps a notice of an earlier test from satisfying a check in this one.
    void SetUp() override
    {
        pickertest::loadLanguage();
        pickertest::clearNotice();
    }
    // The parsers that tests install are lambdas holding references to their local lists, while
    // the hook itself is static. Left in place, it would be called by the next test's replies
    // after those lists are gone.
    void TearDown() override { KvFaceID::setReplyParser(nullptr); }

    // Builds and shows a page whose requests end in the fixture's recorder. The transport goes in
    // before anything can be sent, and the events are run so that visibility can be read at once.
    // Several pages may share the one recorder; their requests then stand in one list.
    std::unique_ptr<KvFaceID> makePage(bool face = true)
    {
        auto page = std::make_unique<KvFaceID>(face, nullptr);
        page->session().setTransport(transport.transport());
        page->resize(1280, 800);
        page->show();
        QApplication::processEvents();
        return page;
    }
    // Picks out one device's requests with exactly this message id, in the order they were sent.
    // The result is a copy, so it stays valid when a test clears `transport.sent`. The month
    // searches carry no message id and are found by passing QString().
    QList<searchtest::Sent> sentTo(DeviceIteminfo *d, const QString &msgId) const
    {
        QList<searchtest::Sent> out;
        for (const searchtest::Sent &s : transport.sent)
            if (s.dev == d && s.msgId() == msgId)
                out << s;
        return out;
    }
    // Hands the key straight to the widget, so the test needs no keyboard focus in an offscreen
    // window. The handler has finished when this returns.
    void pressReturn(QWidget *w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
    // The listing of `n` hits stored for a device and the page count shown.
    void listed(KvFaceID *page, DeviceIteminfo *d, int n)
    {
        QList<QJsonObject> list;
        for (int i = 0; i < n; ++i) {
            QJsonObject h = hit(i, kFirst);
            // A listing entry that carries its picture is shown without a request. Without this
            // removal the paging tests would find no fetches to count.
            h.remove(QStringLiteral("FaceImage"));
            list << h;
        }
        page->session().setListing(d, list);
        // No count reply travels in these tests, so the pager is set by hand. At 28 hits a page, n
        // = 30 gives "/2" and puts the pager on page 1.
        page->updatePageCountRsp(n);
    }

    // A page with tabs of both devices, one picture uploaded to both and
    // Gate's answer in (record "Id" 5).
    std::unique_ptr<KvFaceID> pageWithGateAnswered(const QString &msgId)
    {
        auto page = makePage();
        // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in
        // a function that returns one.
        EXPECT_TRUE(tree.check(101, true));
        EXPECT_TRUE(tree.check(201, true));
        QMap<kvFaceIdString, QJsonObject> pics;
        pics.insert(page->session().addLocalPicture(), QJsonObject{{"Image1", pickertest::picture(1)}});
        // The upload goes to both devices but only Gate is answered below, so the page is handed
        // over with one answer, Yard's, still owed. The message id decides what completion does:
        // the manual compare id starts a comparison, the plain add id does not.
        page->OnFillComparePicJson(pics, {tree.gate, tree.yard}, false, msgId);
        reply(tree.ops(tree.gate), msgId, {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 5}}}}});
        return page;
    }

    // Members are built in this order and destroyed in reverse, so the services stand before the
    // tree is built and outlast it.
    pickertest::FaceServices faceServices;
    TwoDeviceTree tree;
    // Its `shown` counter lets a test tell whether an action opened the wait: set it to 0 first,
    // read it afterwards.
    WaitCloser waits;
    RecordingTransport transport;
};

} // namespace

TEST_F(FaceIdPageTest, both_modes_open_with_their_own_controls)
{
    // One row per mode: the flags are the visibility of the face-only buttons and of the object
    // radios, `stackPage` is the index of the search panel shown.
    struct Case {
        bool face;
        bool attributesShown;
        bool manualCompareShown;
        int stackPage;
        bool radiosShown;
    };
    for (const Case c : {Case{true, true, true, 0, false}, Case{false, false, false, 1, true}}) {
        auto page = makePage(c.face);
        const KvFaceIDForm &f = page->form();
        EXPECT_EQ(f.m_pBtnAttributes->isVisible(), c.attributesShown) << c.face;
        EXPECT_EQ(f.m_pBtnMCompare->isVisible(), c.manualCompareShown) << c.face;
        EXPECT_EQ(f.stackedWidget->currentIndex(), c.stackPage);
        EXPECT_EQ(f.radioPD->isVisible(), c.radiosShown);
        // Checked in face mode too, where the radio is hidden: there it must also be unchecked, so
        // object mode alone opens with a type chosen.
        EXPECT_EQ(f.radioPD->isChecked(), !c.face);
        // No device has a tab yet, so nothing could be searched, added or deleted. The checks
        // below cover what is hidden at this stage: the pager, the details and the player.
        for (QPushButton *b : {f.m_pBtnSearch, f.m_pBtnSearchHV, f.m_pBtnAdd, f.m_btnpicgrps, f.m_pBtnDel})
            EXPECT_FALSE(b->isEnabled());
        // The widgets have different classes, so the element type has to be spelled out; a plain
        // braced list, as in the loop above, would not deduce one.
        for (QWidget *w : std::initializer_list<QWidget *>{f.m_pBtnFirst, f.m_pEditPage, f.m_pChkAllEx,
                                                            f.m_pInfoStacked, f.m_pVideo, f.m_pBtnChannels})
            EXPECT_FALSE(w->isVisible());
        // The manual compare test relies on this default: its request carries Similarity 70
        // without the slider being touched.
        EXPECT_EQ(f.m_pSliderSimilarity->value(), 70);
        EXPECT_EQ(f.m_pEditSimilarity->text(), "70");
        EXPECT_EQ(f.m_pSearchPic->objectName(), "ShowBtnSearchPicWidget");
        EXPECT_EQ(f.m_pSortComboBox->count(), 2);
        EXPECT_EQ(f.m_pDevBtnHBox->count(), 5); // the five fixed items
        // The tree filter follows the mode, so a page lists the devices that suit its own kind of
        // search.
        EXPECT_EQ(page->treeProxy()->getRexType(),
                  c.face ? kvTreeModelProxy::rexFaceDevices : kvTreeModelProxy::rexHumanVehicleDevices);
        // The period opened with is the whole current day, from 00:00:00 to 23:59:59, in both
        // modes.
        EXPECT_EQ(f.m_pDateStart->getDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        EXPECT_EQ(f.m_pDateEnd->getDateTime(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    }
}

// In English, in the editions that change the form (Tolva hides the
// attributes button and some object choices, Sorvik shows the end date
// alone with the period box), both modes show every text whole, the date
// fields among them.
TEST_F(FaceIdPageTest, the_page_shows_its_english_texts_whole_in_every_edition)
{
    // Declared before the loops so that it outlives the pages built in them. Without usable
    // settings the editions could not be told apart, hence the fatal check.
    kvtest::EditionSettings editions;
    ASSERT_TRUE(editions.isValid());
    aitest::EnglishThemeLook english;
    for (const char *edition : {"lumivest", "TOLVA", "SORVIK"}) {
        // The edition is chosen before the page is made, because the form takes its shape while it
        // is built. A page made earlier would keep the layout of the edition before.
        editions.select(edition);
        for (bool face : {true, false}) {
            SCOPED_TRACE(std::string(edition) + (face ? " face" : " objects"));
            auto page = makePage(face);
            // The helper returns the cut texts, so an empty string means that nothing is cut. The
            // same string is streamed into the failure message, which then names the offending
            // texts.
            EXPECT_EQ(textfit::cutTexts(*page), QString()) << textfit::cutTexts(*page).toStdString();
            EXPECT_EQ(textfit::cutFields(*page), QString()) << textfit::cutFields(*page).toStdString();
            // The file name carries edition and mode, so the six pictures of this test do not
            // overwrite each other.
            aitest::savePicture(page.get(), QStringLiteral("face_search_english_%1_%2")
                                                .arg(QString::fromLatin1(edition).toLower(), face ? "faces" : "objects"));
        }
    }
}

// Three ways in are covered: an emptied field, a moved slider and a typed number. A typed number
// reaches the slider on Return, so the test presses it before reading the slider.
TEST_F(FaceIdPageTest, similarity_field_and_slider_follow_each_other)
{
    auto page = makePage();
    const KvFaceIDForm &f = page->form();
    // An emptied field counts as 0 at once and is filled with "0" again, so the field does not
    // stay blank beside a slider that holds a value.
    f.m_pEditSimilarity->setText(QString());
    EXPECT_EQ(f.m_pSliderSimilarity->value(), 0);
    EXPECT_EQ(f.m_pEditSimilarity->text(), "0");
    f.m_pSliderSimilarity->setValue(42);
    EXPECT_EQ(f.m_pEditSimilarity->text(), "42");
    f.m_pEditSimilarity->setText("85");
    pressReturn(f.m_pEditSimilarity);
    EXPECT_EQ(f.m_pSliderSimilarity->value(), 85);
    // The field refuses what the rule does not allow.
    int pos = 0;
    // Each sample breaks the rule in its own way: 101 is above the top of 0 to 100, 1000 has a
    // digit too many, x is no digit. Invalid, unlike Intermediate, means that the keystroke itself
    // is refused.
    for (const char *bad : {"101", "1000", "x"}) {
        QString text = QLatin1String(bad);
        EXPECT_EQ(f.m_pEditSimilarity->validator()->validate(text, pos), QValidator::Invalid) << bad;
    }
}

TEST_F(FaceIdPageTest, tree_filter_matches_pattern_characters_literally_and_ignores_case)
{
    auto page = makePage();
    // The text would mean something else under other syntaxes: as a wildcard the star stands for
    // any run of characters, and as a regular expression the open bracket starts a set that does
    // not end. Typed by a user, both are plain characters of a name.
    page->form().m_FilterEdit->setText("GATE*[");
    const QRegExp used = page->treeProxy()->regExp();
    EXPECT_EQ(used.pattern(), "GATE*[");
    EXPECT_EQ(used.patternSyntax(), QRegExp::FixedString);
    EXPECT_EQ(used.caseSensitivity(), Qt::CaseInsensitive);
}

TEST_F(FaceIdPageTest, checked_channels_open_one_tab_per_device_and_enable_the_buttons)
{
    auto page = makePage();
    const KvFaceIDForm &f = page->form();
    // Channels 101 and 102 belong to Gate, 201 to Yard. The third check adds a second channel of a
    // device that already has its tab, so two tabs are expected and not three.
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    ASSERT_TRUE(tree.check(102, true));
    EXPECT_EQ(tabNames(page.get()), (QStringList{"Gate NVR", "Yard NVR"}));
    // The first tab opened stays selected while the second device is added, and the current device
    // follows the selected tab.
    EXPECT_EQ(selectedTab(page.get())->name(), "Gate NVR");
    EXPECT_EQ(page->currentDevice(), tree.gate);
    for (QPushButton *b : {f.m_pBtnSearch, f.m_pBtnAdd, f.m_btnpicgrps})
        EXPECT_TRUE(b->isEnabled());
    // The tab buttons share the layout with the five fixed items, so two tabs make 7. A tab left
    // behind by a rebuild would show up in this count.
    EXPECT_EQ(f.m_pDevBtnHBox->count(), 2 + 5);
    // Yard had one channel checked, so its tab goes with it. Gate has two and keeps its tab until
    // both are unchecked, as the next steps show.
    ASSERT_TRUE(tree.check(201, false));
    EXPECT_EQ(tabNames(page.get()), QStringList{"Gate NVR"});
    ASSERT_TRUE(tree.check(101, false));
    ASSERT_TRUE(tree.check(102, false));
    // With the last tab gone the page is back in its opening state: buttons disabled and pager
    // hidden.
    EXPECT_TRUE(page->devTabs().isEmpty());
    EXPECT_FALSE(f.m_pBtnSearch->isEnabled());
    EXPECT_FALSE(f.m_pBtnAdd->isEnabled());
    EXPECT_FALSE(f.m_pBtnFirst->isVisible());
}

TEST_F(FaceIdPageTest, search_sends_each_device_its_own_channels_and_groups)
{
    auto page = makePage();
    // Global channel ids turn into zero-based numbers within their device: 101 and 104 become 0
    // and 3 for Gate, 201 becomes 0 for Yard. Checking Yard in between shows that the channels are
    // sorted by device and not by order of checking.
    for (quint64 ch : {101, 201, 104})
        ASSERT_TRUE(tree.check(ch, true));
    // 4294967300 is 2^32 + 4. An id squeezed through 32 bits would arrive as 4; a JSON number,
    // held as a double, carries it exactly.
    page->filterGroupIds()[tree.yard] = {12, 4294967300LL};
    page->attributesWidget()->genderBoxes().at(1)->setChecked(true);
    page->form().m_pBtnSearch->click();
    const auto gate = sentTo(tree.gate, kMsgSearchFaces);
    const auto yard = sentTo(tree.yard, kMsgSearchFaces);
    ASSERT_EQ(gate.size(), 1);
    ASSERT_EQ(yard.size(), 1);
    EXPECT_EQ(gate[0].path, kPathFaceSearch);
    EXPECT_EQ(gate[0].data().value("Chn").toArray(), (QJsonArray{0, 3}));
    EXPECT_EQ(yard[0].data().value("Chn").toArray(), QJsonArray{0});
    // The filter groups are kept per device. Gate has no entry, so Yard's groups must not turn up
    // in its request.
    EXPECT_EQ(gate[0].data().value("AlarmGroup").toArray(), QJsonArray());
    EXPECT_EQ(yard[0].data().value("AlarmGroup").toArray(), (QJsonArray{12, 4294967300.0}));
    EXPECT_EQ(gate[0].data().value("Gender").toArray(), QJsonArray{1});
    // A plain search sends -1 and not the slider's 70; the slider's value belongs to the
    // comparison.
    EXPECT_EQ(gate[0].data().value("Similarity").toInt(), -1);
    // Latin digits also where the workstation's locale writes others.
    EXPECT_EQ(gate[0].data().value("StartTime").toString(),
              QLocale::c().toString(QDateTime(QDate::currentDate(), QTime(0, 0)), kTimeFormat));
    // Both marks tell a search from a comparison, which sets them to true and 1. `s_SearchType` is
    // static, shared by the request objects of all devices.
    EXPECT_FALSE(page->compareResult());
    EXPECT_EQ(FaceOperateObj::s_SearchType, 0);
}

TEST_F(FaceIdPageTest, search_refusals_send_nothing)
{
    auto page = makePage();
    // The button is disabled without a tab, and click() does nothing on a disabled button.
    // Enabling it by hand lets the click reach the handler's own check.
    page->form().m_pBtnSearch->setEnabled(true);
    page->form().m_pBtnSearch->click();
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(605));
    ASSERT_TRUE(tree.check(101, true));
    // Start equal to end is an empty period and is refused like a reversed one would have to be
    // noticed: with notice 473 and without a request.
    page->form().m_pDateEnd->setDateTime(page->form().m_pDateStart->getDateTime());
    page->form().m_pBtnSearch->click();
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(473));
    EXPECT_TRUE(transport.sent.isEmpty());
}

TEST_F(FaceIdPageTest, a_newer_search_leaves_only_after_the_older_is_answered_and_the_older_answer_is_dropped)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    QList<QJsonObject> parsed;
    // Replies that the page accepts end up in this list, so an answer that was dropped shows as a
    // missing entry.
    KvFaceID::setReplyParser([&](KvFaceID *, DeviceIteminfo *, const QJsonObject &data) { parsed << data; });
    page->form().m_pBtnSearch->click();
    // The second click finds the first search unanswered. It is held back, not sent and not lost,
    // so the recorder still shows one request.
    page->form().m_pBtnSearch->click();
    EXPECT_EQ(sentTo(tree.gate, kMsgSearchFaces).size(), 1);
    reply(tree.ops(tree.gate), kMsgSearchFaces, {{"Count", 3}});
    // The older answer does two things: it frees the device, so the held search leaves, and it is
    // itself discarded because a newer search has replaced it. Showing its 3 would put results of
    // outdated criteria on the page.
    EXPECT_EQ(sentTo(tree.gate, kMsgSearchFaces).size(), 2);
    EXPECT_TRUE(parsed.isEmpty()); // the older answer is not current
    // This answers the search that was held back. It is the current one, so its count of 5 is what
    // reaches the parser.
    reply(tree.ops(tree.gate), kMsgSearchFaces, {{"Count", 5}});
    ASSERT_EQ(parsed.size(), 1);
    EXPECT_EQ(parsed[0].value("Count").toInt(), 5);
    // A failure of the search in flight lets a waiting one leave too.
    page->form().m_pBtnSearch->click();
    // The running count is 2 after the first half. The first click sends the third search, this
    // one waits, and the failure releases it as the fourth. Without the release on failure the
    // device would stay blocked.
    page->form().m_pBtnSearch->click();
    EXPECT_EQ(sentTo(tree.gate, kMsgSearchFaces).size(), 3);
    emit tree.ops(tree.gate)->Req_Failed(kMsgType);
    EXPECT_EQ(sentTo(tree.gate, kMsgSearchFaces).size(), 4);
}

TEST_F(FaceIdPageTest, object_search_sends_the_type_codes_of_the_checked_classes)
{
    auto page = makePage(false);
    // The tests pass false here with an object page, so that the mark lands in the device list
    // that such a page reads.
    ASSERT_TRUE(tree.check(101, true, false));
    const KvFaceIDForm &f = page->form();
    struct Case {
        QRadioButton *radio;
        bool human, vehicle, nonMotor;
        QJsonArray types;
    };
    // With the vehicle box clear the first request holds two codes; the other two, with all boxes
    // set, hold three each. `radioPD` is checked when the page opens, so standing last makes each
    // setChecked(true) in the loop a real change of choice.
    const Case cases[] = {{f.radioIntrusion, true, false, true, {11, 13}},
                          {f.radioLCD, true, true, true, {5, 6, 9}},
                          {f.radioPD, true, true, true, {1, 2, 7}}};
    for (const Case &c : cases) {
        // Cleared for each case, so the check for exactly one request counts this case alone.
        transport.sent.clear();
        c.radio->setChecked(true);
        f.m_pChkHuman->setChecked(c.human);
        f.m_pChkVehicle->setChecked(c.vehicle);
        f.m_pChkNoVehicle->setChecked(c.nonMotor);
        page->OnHVSearchBtnClick();
        reply(tree.ops(tree.gate), kMsgSearchObjects); // frees the device for the next case
        const auto sent = sentTo(tree.gate, kMsgSearchObjects);
        ASSERT_EQ(sent.size(), 1) << c.radio->objectName().toStdString();
        EXPECT_EQ(sent[0].path, kPathObjectSearch);
        EXPECT_EQ(sent[0].data().value("Type").toArray(), c.types) << c.radio->objectName().toStdString();
    }
    // With no class checked there is no type code to ask for. The search is refused with a notice
    // instead of being sent with an empty list.
    f.m_pChkHuman->setChecked(false);
    f.m_pChkVehicle->setChecked(false);
    f.m_pChkNoVehicle->setChecked(false);
    transport.sent.clear();
    page->OnHVSearchBtnClick();
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(1305));
    EXPECT_TRUE(transport.sent.isEmpty());
}

TEST_F(FaceIdPageTest, page_two_of_thirty_newest_first_fetches_the_two_oldest_and_shows_them_newest_first)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    // Chosen while there is no listing, so the change has nothing to fetch again and the count of
    // two requests below belongs to the page turn.
    page->form().m_pSortComboBox->setCurrentIndex(kSortNewestFirst);
    listed(page.get(), tree.gate, 30);
    EXPECT_EQ(page->form().m_pLabPage->text(), "/2");
    page->form().m_pBtnNext->click();
    // Newest first, page 1 takes the 28 newest of 30, h29 down to h2. What remains for page 2 is
    // h1 and h0.
    EXPECT_EQ(page->faceCurPage(), 2);
    const auto fetched = sentTo(tree.gate, kMsgFacesById);
    ASSERT_EQ(fetched.size(), 2);
    // Each hit has a request of its own, and these go through the queue. They are asked for in
    // listing order, h0 then h1, whatever the order of display.
    EXPECT_TRUE(fetched[0].queued);
    EXPECT_EQ(fetched[0].data().value("UUIds").toArray(), QJsonArray{"h0"});
    EXPECT_EQ(fetched[1].data().value("UUIds").toArray(), QJsonArray{"h1"});
    // The pending counter holds one per request sent. The page is complete when it is back at 0,
    // so a request that left uncounted would complete it too early.
    EXPECT_EQ(page->session().m_faceByIdPending, 2);
    // The other half's picture handler fills the page; the grid shows it.
    page->session().m_faceResultMap[tree.gate].pageList = {hit(0, kFirst), hit(1, kFirst)};
    page->updatePicForPageRsp(tree.gate);
    // Reads the ids back from the tiles in the order the grid shows them. The stored page list
    // runs oldest first, so the reversal seen here is made at display time.
    const QStringList shown = pickertest::idsOf([&] {
        QList<QJsonObject> out;
        for (KvFaceImageWidget *t : page->form().m_pSearchPic->faceTiles())
            out << page->form().m_pSearchPic->recordOf(t);
        return out;
    }());
    EXPECT_EQ(shown, (QStringList{"h1", "h0"}));
}

TEST_F(FaceIdPageTest, pager_counts_pages_and_moves_only_where_it_can)
{
    auto page = makePage();
    const KvFaceIDForm &f = page->form();
    struct Case {
        int total;
        QString label;
        bool nextEnabled;
    };
    // The cases sit on the edges of a page of 28 hits: 0 still counts as one page, 28 fills one
    // exactly and 29 needs a second.
    for (const Case c : {Case{0, "/1", false}, Case{28, "/1", false}, Case{29, "/2", true}}) {
        page->updatePageCountRsp(c.total);
        EXPECT_EQ(f.m_pLabPage->text(), c.label) << c.total;
        EXPECT_EQ(f.m_pEditPage->text(), "1");
        EXPECT_EQ(f.m_pBtnNext->isEnabled(), c.nextEnabled) << c.total;
        EXPECT_EQ(f.m_pBtnLast->isEnabled(), c.nextEnabled) << c.total;
        EXPECT_FALSE(f.m_pBtnPrev->isEnabled());
    }
    ASSERT_TRUE(tree.check(101, true));
    // 60 hits make three pages of 28, 28 and 4. The marker text in the details below tells whether
    // a pager action cleared the panels.
    listed(page.get(), tree.gate, 60);
    f.m_pEditDevNameEx->setText("kept");
    // Previous on page 1: nothing fetched, nothing cleared.
    QMetaObject::invokeMethod(f.m_pBtnPrev, "clicked");
    // The handler is entered past the disabled button, once through the raised signal and once by
    // a direct call. It has to check by itself that there is a page before, as the button's state
    // does not protect it here.
    page->OnPageBtnClick();
    EXPECT_TRUE(sentTo(tree.gate, kMsgFacesById).isEmpty());
    // First on page 1 clears the panels and fetches page 1 again.
    f.m_pBtnFirst->setEnabled(true);
    // First is disabled on page 1, so it was enabled by hand for this click. Unlike Previous it is
    // carried out there and works as a reload: 28 requests and emptied details.
    f.m_pBtnFirst->click();
    EXPECT_EQ(sentTo(tree.gate, kMsgFacesById).size(), 28);
    EXPECT_TRUE(f.m_pEditDevNameEx->text().isEmpty());
    // A typed page out of range keeps the page and says so.
    f.m_pBtnNext->click();
    // Next has led to page 2 of 3, so 5 is out of range. The page number must stay 2, or a later
    // fetch would start beyond the listing.
    f.m_pEditPage->setText("5");
    pressReturn(f.m_pEditPage);
    EXPECT_EQ(page->faceCurPage(), 2);
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(192));
    // A typed page in range fetches it.
    transport.sent.clear();
    // Page 3 starts at entry 2 * 28 = 56. Of 60 hits four are left, h56 to h59, hence four
    // requests with h56 first.
    f.m_pEditPage->setText("3");
    pressReturn(f.m_pEditPage);
    EXPECT_EQ(page->faceCurPage(), 3);
    const auto fetched = sentTo(tree.gate, kMsgFacesById);
    ASSERT_EQ(fetched.size(), 4);
    EXPECT_EQ(fetched[0].data().value("UUIds").toArray(), QJsonArray{"h56"});
}

TEST_F(FaceIdPageTest, sort_change_refetches_the_shown_page_in_the_new_order)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    // 90 hits make four pages. Page 3 is a full one in either order, so the change of order is
    // seen in which hits are asked for and not in their number.
    listed(page.get(), tree.gate, 90);
    page->form().m_pEditPage->setText("3");
    pressReturn(page->form().m_pEditPage);
    transport.sent.clear();
    page->form().m_pSortComboBox->setCurrentIndex(kSortNewestFirst);
    // The order is also stored in the device's request object, so the page and the object must
    // agree on it.
    EXPECT_EQ(tree.ops(tree.gate)->m_nFaceSortIndex, kSortNewestFirst);
    const auto fetched = sentTo(tree.gate, kMsgFacesById);
    // Changing the order keeps page 3 and fetches it again. Counted from the end, the page ends
    // before entry 90 - 56 = 34 and starts at 34 - 28 = 6.
    ASSERT_EQ(fetched.size(), 28);
    // Newest first, start 56 counts from the end: entries 6..33.
    EXPECT_EQ(fetched[0].data().value("UUIds").toArray(), QJsonArray{"h6"});
}

TEST_F(FaceIdPageTest, closing_tabs_selects_the_neighbour_and_keeps_the_compare_device_records)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    QList<KvFaceDevBtn *> tabs = page->devTabs();
    // Fatal, because the steps below index this list and would read past its end.
    ASSERT_EQ(tabs.size(), 2);
    // The compare pictures were uploaded while Yard was current.
    emit tabs[1]->btnClicked();
    // The current device at the time of the upload becomes the device of the comparison. That
    // choice decides below whose records survive the closing of a tab.
    ASSERT_EQ(page->currentDevice(), tree.yard);
    QMap<kvFaceIdString, QJsonObject> pics;
    pics.insert(page->session().addLocalPicture(), QJsonObject{{"Image1", "x"}});
    page->OnFillComparePicJson(pics, {tree.gate, tree.yard}, false, kMsgAddCompare);
    reply(tree.ops(tree.gate), kMsgAddCompare, {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 1}}}}});
    reply(tree.ops(tree.yard), kMsgAddCompare, {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 2}}}}});
    // The key stands for one picture; the records below it are kept per device, here one of Gate
    // and one of Yard.
    const kvFaceIdString key = pics.firstKey();
    ASSERT_EQ(page->session().m_comparePicMap.value(key).size(), 2);
    // Closing the selected last tab selects the one before it.
    emit tabs[1]->closeTabReq();
    // The selection cannot stay on a tab that is gone, so it moves to the neighbour and the
    // current device moves with it. The two must not come apart, as searches and page fetches go
    // by the current device.
    EXPECT_EQ(tabNames(page.get()), QStringList{"Gate NVR"});
    EXPECT_EQ(selectedTab(page.get())->name(), "Gate NVR");
    EXPECT_EQ(page->currentDevice(), tree.gate);
    EXPECT_TRUE(page->session().m_comparePicMap.value(key).contains(tree.yard)); // the compare device
    // Closing the only tab: nothing selected, buttons off, pager hidden.
    emit page->devTabs()[0]->closeTabReq();
    // The tab was taken from a fresh list for this step: the earlier copy still holds the button
    // of the tab closed before.
    EXPECT_TRUE(page->devTabs().isEmpty());
    EXPECT_FALSE(page->form().m_pBtnSearch->isEnabled());
    EXPECT_FALSE(page->form().m_pBtnFirst->isVisible());
    EXPECT_TRUE(tree.model->faceDevList().isEmpty()); // the tree marks went too
}

TEST_F(FaceIdPageTest, closing_a_tab_that_is_not_selected_leaves_the_selection_and_details)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    // Set by hand as a marker. Closing the selected tab would concern these details; closing
    // another one must leave them as they are.
    page->form().m_pEditDevNameEx->setText("Gate NVR");
    emit page->devTabs()[1]->closeTabReq();
    EXPECT_EQ(selectedTab(page.get())->name(), "Gate NVR");
    EXPECT_EQ(page->form().m_pEditDevNameEx->text(), "Gate NVR");
    // The closed tab's device is no longer heard.
    QList<QJsonObject> parsed;
    // Installed after the tab was closed, so the list shows which devices the page still listens
    // to.
    KvFaceID::setReplyParser([&](KvFaceID *, DeviceIteminfo *, const QJsonObject &d) { parsed << d; });
    reply(tree.ops(tree.yard), "FaceID_getSnapedFaces_VMS");
    EXPECT_TRUE(parsed.isEmpty());
    // The counter-check: the same reply from the device that kept its tab does arrive, so the
    // empty list above is not due to the parser.
    reply(tree.ops(tree.gate), "FaceID_getSnapedFaces_VMS");
    EXPECT_EQ(parsed.size(), 1);
}

TEST_F(FaceIdPageTest, teardown_sends_one_stop_request_per_tab_device)
{
    for (bool face : {true, false}) {
        // The stop requests of the face round would otherwise still be in the recorder when the
        // object round counts its own.
        transport.sent.clear();
        auto page = makePage(face);
        ASSERT_TRUE(tree.check(101, true, face));
        ASSERT_TRUE(tree.check(201, true, face));
        // Seeded so that there is something to clear. The request object belongs to the device and
        // outlives the page, so pictures left in it would reach the next page.
        tree.ops(tree.gate)->m_lstComparePic = {QJsonObject{{"UIid", 1}}};
        // Runs the destructor while devices, tree and transport still stand; it needs them to send
        // the stops and to take back the tree marks.
        page.reset();
        for (DeviceIteminfo *d : {tree.gate, tree.yard}) {
            const auto stops = sentTo(d, "VMS");
            // One stop per device, however many channels it has checked. Both modes use the
            // message id "VMS" here and differ in path and message type.
            ASSERT_EQ(stops.size(), 1) << face;
            EXPECT_EQ(stops[0].path, face ? kPathFaceStop : kPathObjectStop);
            EXPECT_EQ(stops[0].request.value("msgType").toString(),
                      face ? "AI_stopSearchSnapedFaces" : "AI_stopSearchSnapedObjects");
            EXPECT_EQ(stops[0].data().value("Engine").toArray(), QJsonArray{0});
        }
        // Nothing of the page may stay behind in the shared objects, neither in the device's
        // picture list nor in the tree's marks of either mode.
        EXPECT_TRUE(tree.ops(tree.gate)->m_lstComparePic.isEmpty());
        EXPECT_TRUE(tree.model->faceDevList().isEmpty());
        EXPECT_TRUE(tree.model->hvDevList().isEmpty());
    }
}

TEST_F(FaceIdPageTest, uploads_are_answered_per_device_and_an_older_answer_fills_its_own_keys)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    QMap<kvFaceIdString, QJsonObject> first;
    first.insert(page->session().addLocalPicture(), QJsonObject{{"Image1", "a"}});
    page->OnFillComparePicJson(first, {tree.gate, tree.yard}, true, kMsgAddCompare);
    QMap<kvFaceIdString, QJsonObject> second;
    second.insert(page->session().addLocalPicture(), QJsonObject{{"Image1", "b"}});
    page->OnFillComparePicJson(second, {tree.gate, tree.yard}, true, kMsgAddCompare);
    // Uploads do not wait for each other as searches do: both leave at once. Answers then have to
    // be matched to the right upload, which the following steps check.
    EXPECT_EQ(sentTo(tree.gate, kMsgAddCompare).size(), 2);
    // Gate answers the older upload: its record goes to L:1, not to L:2.
    reply(tree.ops(tree.gate), kMsgAddCompare, {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 11}}}}});
    // A reference to the live map, so the checks read the state after the reply and not a copy.
    const auto &map = page->session().m_comparePicMap;
    EXPECT_EQ(map.value(first.firstKey()).value(tree.gate).value("Id").toInt(), 11);
    EXPECT_TRUE(map.value(second.firstKey()).value(tree.gate).isEmpty());
    // A picture that a device has just accepted comes up checked, so that it takes part in the
    // next comparison without a further click.
    EXPECT_TRUE(map.value(first.firstKey()).value(tree.gate).value("bSelOnUi").toBool());
    EXPECT_EQ(page->compareCurPage(), 1);
    EXPECT_EQ(page->form().m_pComparePic->findChildren<QWidget *>().isEmpty(), false);
}

TEST_F(FaceIdPageTest, a_device_not_reached_by_the_manual_compare_upload_is_not_awaited)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    // A request to a device in this list does not leave. The upload then expects one answer
    // instead of two; waiting for Yard would hold the comparison back for good.
    transport.refusing << tree.yard;
    page->session().m_faceResultMap[tree.gate].pageList = {hit(0, kFirst), hit(1, kFirst)};
    page->updatePicForPageRsp(tree.gate);
    page->form().m_pSearchPic->setAllPicChkStates(true);
    // Enabled by hand so that the click reaches the handler; the test is about the upload and not
    // about when the button becomes available.
    page->form().m_pBtnMCompare->setEnabled(true);
    page->form().m_pBtnMCompare->click();
    const auto uploads = sentTo(tree.gate, kMsgAddManualCompare);
    ASSERT_EQ(uploads.size(), 1);
    // The checked hits travel together in one request, with their pictures under "Image1" and in
    // the order of the hits.
    EXPECT_EQ(uploads[0].data().value("Count").toInt(), 2);
    EXPECT_EQ(uploads[0].data().value("FaceInfo").toArray().at(0).toObject().value("Image1").toString(),
              hit(0, kFirst).value("FaceImage").toString());
    // Gate's answer alone completes the upload, and the comparison runs with
    // the new pictures, checked.
    reply(tree.ops(tree.gate), kMsgAddManualCompare,
          {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 1}}, QJsonObject{{"Id", 2}}}}});
    // No click asks for this comparison: the last awaited answer of a manual compare upload starts
    // it.
    const auto compare = sentTo(tree.gate, kMsgCompareFaces);
    ASSERT_EQ(compare.size(), 1);
    const QJsonObject d = compare[0].data();
    // The key is written "count" in the comparison and "Count" in the upload. JSON keys are
    // case-sensitive, so the two must not be made alike.
    EXPECT_EQ(d.value("count").toInt(), 2);
    EXPECT_EQ(d.value("WithRecord").toInt(), 1);
    EXPECT_EQ(d.value("Similarity").toInt(), 70);
    EXPECT_EQ(d.value("FaceInfo").toArray().at(1).toObject().value("Id").toInt(), 2);
    // The attribute filter belongs to the plain search and is left out, while the group filter is
    // sent with both kinds of request.
    EXPECT_FALSE(d.contains("Gender"));
    EXPECT_TRUE(d.contains("AlarmGroup"));
    EXPECT_TRUE(page->compareResult());
    EXPECT_EQ(FaceOperateObj::s_SearchType, 1);
    EXPECT_EQ(page->session().m_comparePicIds.size(), 2);
}

TEST_F(FaceIdPageTest, comparison_sends_an_empty_object_for_a_picture_the_device_holds_no_record_of)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    // Stays without any record, so the request has a gap to fill at the first place.
    const kvFaceIdString a = page->session().addLocalPicture();
    const kvFaceIdString b = page->session().addLocalPicture();
    page->session().m_comparePicMap[b].insert(tree.gate, QJsonObject{{"Id", 7}});
    page->form().m_pSliderSimilarity->setValue(75);
    // The pictures are named by their keys written as text, and their order in this list is the
    // order in the request.
    page->OnCompareReq({a.toString(), b.toString()});
    const auto sent = sentTo(tree.gate, kMsgCompareFaces);
    ASSERT_EQ(sent.size(), 1);
    const QJsonArray faces = sent[0].data().value("FaceInfo").toArray();
    // The first picture keeps its place as an empty object and the second stays at index 1.
    // Leaving the gap out would shift the entries, and places in the request would no longer match
    // the list of pictures compared.
    EXPECT_EQ(faces, (QJsonArray{QJsonObject(), QJsonObject{{"Id", 7}}}));
    EXPECT_EQ(sent[0].data().value("Similarity").toInt(), 75);
    // The period of the comparison is read from the form when the request is built, and is written
    // in the C locale like that of a search.
    EXPECT_EQ(sent[0].data().value("EndTime").toString(),
              QLocale::c().toString(page->form().m_pDateEnd->getDateTime(), kTimeFormat));
}

TEST_F(FaceIdPageTest, a_compare_picture_is_found_by_the_md5_of_its_first_device_record)
{
    auto page = makePage();
    const kvFaceIdString a = page->session().addLocalPicture();
    const kvFaceIdString b = page->session().addLocalPicture();
    page->session().addLocalPicture(); // no device holds it yet
    page->session().m_comparePicMap[a].insert(tree.gate, QJsonObject{{"MD5", "aa11"}});
    // The first record in device order decides; a later one does not count.
    DeviceIteminfo *first = std::min(tree.gate, tree.yard);
    DeviceIteminfo *second = std::max(tree.gate, tree.yard);
    page->session().m_comparePicMap[b].insert(first, QJsonObject{{"MD5", "bb22"}});
    page->session().m_comparePicMap[b].insert(second, QJsonObject{{"MD5", "cc33"}});
    EXPECT_TRUE(page->IsHaveFace("aa11"));
    EXPECT_TRUE(page->IsHaveFace("bb22"));
    // "cc33" stands in the second record alone, so it must not be found: one record per picture
    // speaks for it.
    EXPECT_FALSE(page->IsHaveFace("cc33"));
    EXPECT_FALSE(page->IsHaveFace("AA11")) << "the text as it stands";
    // The third picture has no record and so no checksum. An empty search text must not match it,
    // or a face without a checksum would pass for one already present.
    EXPECT_FALSE(page->IsHaveFace(""));
    // A deleted picture gives up its checksum, so the same face can be added again.
    page->DelFaceByFaceIDStr({a.toString()});
    EXPECT_FALSE(page->IsHaveFace("aa11"));
}

TEST_F(FaceIdPageTest, compare_page_below_one_reads_page_one)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    // Three pictures fit on one page of twelve, so 1 is the one valid page number.
    for (int i = 0; i < 3; ++i)
        page->session().addLocalPicture();
    page->form().m_pLinePage_2->setText("-2");
    page->getPicReq();
    // The number is corrected in the field as well as in the page's state, so the field does not
    // show a page that is not the one displayed.
    EXPECT_EQ(page->form().m_pLinePage_2->text(), "1");
    EXPECT_EQ(page->compareCurPage(), 1);
}

TEST_F(FaceIdPageTest, a_click_on_a_hit_fills_the_details_and_the_player)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    QJsonObject h = hit(0, QDateTime(QDate(2024, 3, 1), QTime(10, 0, 5), Qt::UTC));
    // The times travel as seconds since the epoch in JSON numbers, hence the conversion to double.
    h.insert("EndTime", double(QDateTime(QDate(2024, 3, 1), QTime(10, 0, 20), Qt::UTC).toSecsSinceEpoch()));
    page->session().m_faceResultMap[tree.gate].pageList = {h};
    page->picClickRsp(QVariant("h0"));
    const KvFaceIDForm &f = page->form();
    // Playback starts 10 seconds before the hit and ends with it: 10:00:05 becomes 09:59:55, while
    // 10:00:20 stays as it is.
    EXPECT_EQ(page->playStartTime(), QDateTime(QDate(2024, 3, 1), QTime(9, 59, 55), Qt::UTC));
    EXPECT_EQ(page->playEndTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 0, 20), Qt::UTC));
    EXPECT_EQ(f.m_pEditStartEx->text(), KvDateTime::display(page->playStartTime(), KvDateTime::DisplayDateTimeFormat(0)));
    // Channel 0 of the device is shown with its name from the tree, followed by its number counted
    // from 1.
    EXPECT_EQ(f.m_pEditChEx->text(), "Gate 1(CH1)");
    EXPECT_EQ(f.m_pEditSimi->text(), "87.5%");
    EXPECT_EQ(f.m_pEditDevNameEx->text(), "Gate NVR");
    EXPECT_FALSE(f.m_pFacePicWidget->m_picData.isEmpty());
    EXPECT_EQ(page->currentPicJson().value("UUId").toString(), "h0");
    // A hit at 00:00:04 starts at midnight of its day.
    h.insert("StartTime", double(QDateTime(QDate(2024, 3, 1), QTime(0, 0, 4), Qt::UTC).toSecsSinceEpoch()));
    // A whole number is shown without decimals, "90%", while 87.5 above keeps the one it has.
    h.insert("Similarity", 90);
    page->session().m_faceResultMap[tree.gate].pageList = {h};
    page->picClickRsp(QVariant("h0"));
    // Ten seconds before 00:00:04 would be 23:59:54 of the day before. The start is held at
    // midnight, so the span stays within the day of the hit.
    EXPECT_EQ(page->playStartTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0, 0), Qt::UTC));
    EXPECT_EQ(f.m_pEditSimi->text(), "90%");
}

TEST_F(FaceIdPageTest, a_click_on_an_object_hit_shows_channel_number_and_kind)
{
    auto page = makePage(false);
    ASSERT_TRUE(tree.check(101, true, false));
    struct Case {
        int type;
        QString text;
    };
    // Three codes have a text of their own. Code 12 has none here, and the field then holds a
    // single blank, not the text left from the case before.
    for (const Case c : {Case{7, LoadStringFromID(2190)}, Case{8, LoadStringFromID(2196)},
                         Case{9, LoadStringFromID(2195)}, Case{12, " "}}) {
        QJsonObject h{{"UUId", 5}, {"Chn", 0}, {"SnapId", 31}, {"Type", c.type}, {"StartTime", 1.7e9},
                      {"EndTime", 1.7e9 + 5}, {"ObjectImage", pickertest::picture(1)}, {"Background", ""}};
        page->session().m_hvResultMap[tree.gate].pageList = {h};
        // Ids of objects are numbers where those of faces are texts such as "h0", so the id
        // travels as a QVariant and must match its record in either form.
        page->picClickRsp(QVariant(5));
        EXPECT_EQ(page->form().m_pEditType->text(), c.text) << c.type;
        // The object page shows the bare channel number without the name from the tree, unlike the
        // face page's "Gate 1(CH1)".
        EXPECT_EQ(page->form().m_pEditCh->text(), "CH1");
        EXPECT_EQ(page->form().m_pEditID->text(), "31");
        EXPECT_FALSE(page->form().m_pHVPicWidget->m_picData.isEmpty()); // the object picture stands in
    }
}

// The plan is computed by a static function from two times alone, so this needs no page and no
// fixture.
TEST(FaceIdPlaybackPlan, full_size_spans_are_widened_and_searched_within_their_days)
{
    const QDate day(2024, 3, 1);
    auto at = [&](int h, int m, int s) { return QDateTime(day, QTime(h, m, s)); };
    struct Case {
        QDateTime start, end;
        QDateTime wantStart, wantEnd, wantFrom, wantTo;
    };
    // A span under 10 seconds gets half of what is missing on each side, rounded up: 0 seconds
    // long gains 5 and 5, 1 second lacks 9 and also gains 5 and 5, 9 seconds lacks 1 and gains 1
    // and 1. From 10 seconds on it is left alone. The search then reaches 10 minutes beyond the
    // widened span and stops at the day's ends: 00:05:00 goes back to 00:00:00, 23:58:00 forward
    // to 23:59:59.
    const Case cases[] = {
        {at(12, 0, 0), at(12, 0, 0), at(11, 59, 55), at(12, 0, 5), at(11, 49, 55), at(12, 10, 5)},
        {at(12, 0, 0), at(12, 0, 1), at(11, 59, 55), at(12, 0, 6), at(11, 49, 55), at(12, 10, 6)},
        {at(12, 0, 0), at(12, 0, 9), at(11, 59, 59), at(12, 0, 10), at(11, 49, 59), at(12, 10, 10)},
        {at(12, 0, 0), at(12, 0, 10), at(12, 0, 0), at(12, 0, 10), at(11, 50, 0), at(12, 10, 10)},
        {at(0, 5, 0), at(0, 5, 30), at(0, 5, 0), at(0, 5, 30), at(0, 0, 0), at(0, 15, 30)},
        {at(23, 55, 0), at(23, 58, 0), at(23, 55, 0), at(23, 58, 0), at(23, 45, 0), at(23, 59, 59)},
    };
    for (const Case &c : cases) {
        const KvFaceID::FisheyePlan p = KvFaceID::fisheyePlan(c.start, c.end);
        EXPECT_EQ(p.start, c.wantStart) << c.start.toString().toStdString();
        EXPECT_EQ(p.end, c.wantEnd) << c.start.toString().toStdString();
        EXPECT_EQ(p.searchFrom, c.wantFrom) << c.start.toString().toStdString();
        EXPECT_EQ(p.searchTo, c.wantTo) << c.start.toString().toStdString();
    }
}

TEST_F(FaceIdPageTest, each_page_keeps_its_own_playback_dialog_and_a_missed_search_drops_the_window)
{
    auto pageA = makePage();
    auto pageB = makePage(false);
    // A playback window's outcome, as its record search reports it (a box's
    // toggled signal stands in for the window's signal).
    const int before = pageA->playDialogCount();
    // Starts checked, set without a signal, because setChecked(false) on a box already clear would
    // emit nothing. False reports that no recording was found, true that one was.
    auto *lost = new QCheckBox;
    {
        const QSignalBlocker quiet(lost);
        lost->setChecked(true);
    }
    // Queued, as the page connects the playback window's outcome.
    QObject::connect(lost, &QCheckBox::toggled, pageA.get(), &KvFaceID::openFisheyeVideo, Qt::QueuedConnection);
    // The queued slot runs from the event loop and not inside setChecked(), so the page is free to
    // dispose of the sender without pulling it away under its own signal.
    QPointer<QWidget> lostGuard(lost);
    lost->setChecked(false); // no recording: the window goes unseen
    QApplication::processEvents();
    // The slot takes one off the count for each outcome. The test calls it without opening a
    // window through the page first, so the count falls below its starting value: by one here, by
    // two at the end.
    EXPECT_EQ(pageA->playDialogCount(), before - 1);
    QApplication::processEvents();
    // Deferred deletions are not carried out by a processEvents() call outside a running event
    // loop, so they are asked for explicitly before the guard is read.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lostGuard.isNull());
    // Found: page A's dialog runs; page B going away meanwhile leaves it open.
    bool aliveAfterB = false;
    bool bHadNone = false;
    // Takes the place of the modal run, so the code inside it acts at the moment when page A's
    // dialog is open. The returned value is what the page sees as the dialog's result.
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        EXPECT_EQ(pageA->faceDialog(), frame);
        bHadNone = pageB->faceDialog() == nullptr;
        // Destroys the other page during the run. Were the dialog shared between pages, this
        // teardown would close page A's or clear its pointer, and the comparison on the next line
        // would fail.
        pageB.reset();
        aliveAfterB = pageA->faceDialog() == frame;
        return int(ResultCancelled);
    });
    auto *found = new QCheckBox;
    QObject::connect(found, &QCheckBox::toggled, pageA.get(), &KvFaceID::openFisheyeVideo, Qt::QueuedConnection);
    QPointer<QWidget> foundGuard(found);
    found->setChecked(true);
    QApplication::processEvents();
    // The runner refers to locals of this test, so it has to be taken out before they go.
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_TRUE(bHadNone);
    EXPECT_TRUE(aliveAfterB);
    // The page forgets its dialog when the run returns; a pointer kept here would dangle.
    EXPECT_EQ(pageA->faceDialog(), nullptr);
    EXPECT_EQ(pageA->playDialogCount(), before - 2);
    EXPECT_TRUE(foundGuard.isNull()); // closed with its dialog
}

// The page going away while its own playback dialog runs (the window it sits
// in is closed): its teardown closes the dialog, and the return of the run
// must not touch the page that is gone (a use after free otherwise). The page
// lives in storage the test keeps and fills, once it is gone, with the
// address of the dialog in every word: a page read after the run then finds
// its dialog still open and closes it again, which fails in a plain build as
// well as under the sanitizers.
TEST_F(FaceIdPageTest, a_page_destroyed_while_its_playback_dialog_runs_closes_it_and_nothing_touches_it_after)
{
    // The memory must stay valid after the page's destruction, so that it can be filled and read.
    // With an object from the heap the very check would read freed memory. The alignment is that
    // of the page, as placement new requires.
    alignas(KvFaceID) static unsigned char storage[sizeof(KvFaceID)];
    KvFaceID *held = new (storage) KvFaceID(true, nullptr);
    held->session().setTransport(transport.transport());
    held->resize(1280, 800);
    held->show();
    QApplication::processEvents();
    // Turns null when the object is destroyed, wherever that happens, and does not need to read
    // the page's memory for it.
    QPointer<KvFaceID> pageGuard(held);
    bool closedByTeardown = false;
    quintptr dialogWord = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        QPointer<Dialog_Base> frameGuard(frame);
        EXPECT_EQ(held->faceDialog(), frame);
        // An explicit destructor call ends the page but keeps its storage. From here on `held`
        // must not be used as a page, and there is no delete for it later.
        held->~KvFaceID();
        // Read right after the destructor: the dialog has to be gone by then, not merely marked
        // for a later deletion.
        closedByTeardown = frameGuard.isNull();
        // The address is kept as a number to compare with. The dialog behind it is not touched
        // again.
        dialogWord = quintptr(frame);
        // Whole words are written, so the loop stops where a full word no longer fits. The check
        // after the run steps through the storage in the same way.
        for (std::size_t at = 0; at + sizeof dialogWord <= sizeof storage; at += sizeof dialogWord)
            std::memcpy(storage + at, &dialogWord, sizeof dialogWord);
        // Returns into the function of the page that started the run. That function must find out
        // without its members that the page is gone.
        return int(ResultCancelled);
    });
    auto *found = new QCheckBox;
    QObject::connect(found, &QCheckBox::toggled, held, &KvFaceID::openFisheyeVideo, Qt::QueuedConnection);
    QPointer<QWidget> foundGuard(found);
    found->setChecked(true);
    QApplication::processEvents();
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_TRUE(pageGuard.isNull());
    EXPECT_TRUE(closedByTeardown);
    EXPECT_TRUE(foundGuard.isNull()); // the window went with its dialog
    // Tells a run that did not happen from one that left the storage untouched; without a run the
    // comparison below would say nothing.
    ASSERT_NE(dialogWord, quintptr(0)) << "the dialog never ran";
    bool untouched = true;
    // A single changed word is enough to fail. This catches a write into the gone page, for
    // instance the resetting of its dialog pointer, which a look at the guards would miss.
    for (std::size_t at = 0; at + sizeof dialogWord <= sizeof storage; at += sizeof dialogWord)
        untouched = untouched && std::memcmp(storage + at, &dialogWord, sizeof dialogWord) == 0;
    EXPECT_TRUE(untouched) << "the gone page was written into after its dialog's run";
}

// A hit on a channel the device tree does not list (channel 10 of a
// four-channel device) plays nothing full size, in either playback window:
// no window waits for a search, and none is counted.
TEST_F(FaceIdPageTest, a_hit_on_a_channel_the_tree_does_not_list_opens_no_playback_window)
{
    kvtest::EditionSettings editions;
    ASSERT_TRUE(editions.isValid());
    // The two editions lead to the two kinds of playback window, so both ways of opening one are
    // covered.
    for (const char *edition : {"lumivest", "TOLVA"}) {
        SCOPED_TRACE(edition);
        editions.select(edition);
        auto page = makePage();
        ASSERT_TRUE(tree.check(101, true));
        // The third argument is the zero-based channel, so 9 is channel 10, beyond Gate's four.
        page->session().m_faceResultMap[tree.gate].pageList = {hit(0, kFirst, 9)};
        page->picClickRsp(QVariant("h0"));
        // The tree has no name for this channel, so the number stands alone. The hit itself can
        // still be looked at; what is refused is its playback.
        EXPECT_EQ(page->form().m_pEditChEx->text(), "(CH10)");
        const int before = page->playDialogCount();
        // Counted after the page is shown and before the request. One of the two windows would be
        // found as a child of the page, the other as a further top-level window, hence both checks
        // below.
        const int popUps = QApplication::topLevelWidgets().size();
        page->OnFullScreenRsp();
        // The count matters beyond the display: raised without a window behind it, it would have
        // no outcome to lower it again.
        EXPECT_EQ(page->playDialogCount(), before);
        EXPECT_TRUE(page->findChildren<Widget_Playback_Fisheye *>().isEmpty());
        EXPECT_EQ(QApplication::topLevelWidgets().size(), popUps);
    }
}

TEST_F(FaceIdPageTest, result_page_picture_with_tabs_hits_and_details)
{
    aitest::EnglishThemeLook look;
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    listed(page.get(), tree.gate, 30);
    QList<QJsonObject> shown;
    // Spreads twelve hits over channels 0 to 3, so the picture shows the names of different
    // channels.
    for (int i = 0; i < 12; ++i)
        shown << hit(i, kFirst, i % 4);
    page->session().m_faceResultMap[tree.gate].pageList = shown;
    page->updatePicForPageRsp(tree.gate);
    // h3 lies on channel 3. The click brings up the details, which are hidden on a page just
    // opened; the check at the end rests on that.
    page->picClickRsp(QVariant("h3"));
    QApplication::processEvents();
    aitest::savePicture(page.get(), "face_search_page");
    auto hv = makePage(false);
    ASSERT_TRUE(tree.check(102, true, false));
    QApplication::processEvents();
    aitest::savePicture(hv.get(), "human_vehicle_search_page");
    EXPECT_TRUE(page->form().m_pInfoStacked->isVisible());
}

TEST_F(FaceIdPageTest, sorvik_face_page_searches_a_period_around_the_end_date)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // Read while a page is built. It is switched back as soon as both pages stand and before any
    // check, so no later test inherits it.
    settings->isSorvik = true;
    auto face = makePage();
    auto hv = makePage(false);
    settings->isSorvik = false;
    const KvFaceIDForm &f = face->form();
    EXPECT_FALSE(f.m_pDateStart->isVisible());
    EXPECT_FALSE(f.m_pLabStartTime->isVisible());
    EXPECT_TRUE(f.m_pDateEnd->isVisible());
    EXPECT_TRUE(f.comboBox_FaceType->isVisible());
    // Only the face page changes its form in this edition; the object page keeps both dates and
    // has no period box.
    EXPECT_TRUE(hv->form().m_pDateStart->isVisible());
    EXPECT_FALSE(hv->form().comboBox_FaceType->isVisible());
    // The week around Wednesday 2024-01-10.
    ASSERT_TRUE(tree.check(101, true));
    f.m_pDateEnd->setDate(QDate(2024, 1, 10));
    // The enumerator serves as the index of the box's entry, so the two have to keep the same
    // order.
    f.comboBox_FaceType->setCurrentIndex(KvFaceID::TimeTypeWeek);
    f.m_pBtnSearch->click();
    const auto sent = sentTo(tree.gate, kMsgSearchFaces);
    ASSERT_EQ(sent.size(), 1);
    // The week runs from Monday to Sunday around the chosen date: 10 January is a Wednesday, which
    // gives the 8th at 00:00:00 to the 14th at 23:59:59. The end date on the form is a day inside
    // the period and not its end.
    EXPECT_EQ(sent[0].data().value("StartTime").toString(), "2024-01-08 00:00:00");
    EXPECT_EQ(sent[0].data().value("EndTime").toString(), "2024-01-14 23:59:59");
}

TEST_F(FaceIdPageTest, attribute_popup_opens_right_of_its_button_centred_on_its_top_edge)
{
    auto page = makePage();
    QPushButton *button = page->form().m_pBtnAttributes;
    button->click();
    QWidget *popup = page->attributesWidget();
    EXPECT_TRUE(popup->isVisible());
    const QPoint at = button->mapToGlobal(QPoint(0, 0));
    // The popup's left edge meets the button's right edge, and its middle lies level with the
    // button's top. With a top at 300 and a popup 200 high it starts at 200 and reaches to 400.
    EXPECT_EQ(popup->pos(), QPoint(at.x() + button->width(), at.y() - popup->height() / 2));
    // The popup is placed in screen coordinates, so it would stay on the screen when the page is
    // hidden if the page did not close it too.
    page->hide();
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(FaceIdPageTest, check_all_box_follows_the_checked_hits_over_all_pages)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    listed(page.get(), tree.gate, 30);
    KvSearchPicWidget *grid = page->form().m_pSearchPic;
    QCheckBox *all = page->form().m_pChkAllEx;
    // Page 1 shows 28 hits; checking them one by one leaves the box partial.
    QList<QJsonObject> first;
    // Page 1 of the 30 hits holds the first 28, in the oldest-first order.
    for (int i = 0; i < 28; ++i)
        first << hit(i, kFirst);
    page->session().m_faceResultMap[tree.gate].pageList = first;
    page->updatePicForPageRsp(tree.gate);
    for (KvFaceImageWidget *t : grid->faceTiles())
        t->setChkState(true);
    // The box compares the checked ids with the whole listing and not with the tiles on show: 28
    // of 30 is partial, although every tile of this page is checked.
    EXPECT_EQ(page->checkedPicIds().size(), 28);
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    // Page 2 keeps the ids; its two hits complete the set.
    page->session().m_faceResultMap[tree.gate].pageList = {hit(28, kFirst), hit(29, kFirst)};
    page->updatePicForPageRsp(tree.gate);
    for (KvFaceImageWidget *t : grid->faceTiles())
        t->setChkState(true);
    // The 28 ids of page 1 were kept while their tiles were replaced. With the two of this page
    // they make 30 of 30.
    EXPECT_EQ(all->checkState(), Qt::Checked);
    for (KvFaceImageWidget *t : grid->faceTiles())
        t->setChkState(false);
    // Clearing the two tiles leaves the 28 of the other page, so the state is partial and not
    // unchecked.
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    // The box itself: all ids of the device, or none.
    all->click();
    // A click on the box takes in the ids of pages that are not on show as well, which is why it
    // works on the listing and not on the tiles.
    EXPECT_EQ(page->checkedPicIds().size(), 30);
    EXPECT_EQ(all->checkState(), Qt::Checked);
    all->click();
    EXPECT_TRUE(page->checkedPicIds().isEmpty());
    EXPECT_EQ(all->checkState(), Qt::Unchecked);
    // After the box was once partial, one click from unchecked still selects
    // all, and every tile of the shown page with it.
    all->click();
    // Once a QCheckBox has been set partially checked it becomes a three-state box, and a click
    // from unchecked then goes to partial first. The page has to undo that, or this click would
    // stop half way.
    EXPECT_EQ(page->checkedPicIds().size(), 30);
    EXPECT_EQ(all->checkState(), Qt::Checked);
    for (KvFaceImageWidget *t : grid->faceTiles())
        EXPECT_TRUE(t->isSel());
}

TEST_F(FaceIdPageTest, exports_of_checked_hits_are_refused_without_hits)
{
    auto page = makePage();
    // The slot is called directly on a page without tabs, so the refusal comes from the slot
    // itself.
    page->OnExportRecord();
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(1122));
    // Both exports refuse with the same notice. Without clearing it, the second check would pass
    // on the text of the first.
    pickertest::clearNotice();
    page->OnExportPictures();
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(1122));
}

TEST_F(FaceIdPageTest, compare_select_all_box_and_deleting_checked_pictures_send_nothing)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    QMap<kvFaceIdString, QJsonObject> pics;
    for (int i = 0; i < 3; ++i)
        pics.insert(page->session().addLocalPicture(), QJsonObject{{"Image1", pickertest::picture(i)}});
    page->OnFillComparePicJson(pics, {tree.gate}, false, kMsgAddCompare);
    // Three pictures were sent, so three records come back, matched to the pictures by their
    // order. One device alone is awaited, so the strip is filled at once.
    reply(tree.ops(tree.gate), kMsgAddCompare,
          {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 1}}, QJsonObject{{"Id", 2}}, QJsonObject{{"Id", 3}}}}});
    // The pointers stay valid as long as the strip is not laid out again, so they are not used
    // after the deletion below.
    const QList<kvAttendanceFaceImageWidget *> tiles = page->form().m_pComparePic->tiles();
    ASSERT_EQ(tiles.size(), 3);
    QCheckBox *all = page->form().m_pChkAll;
    QPushButton *del = page->form().m_pBtnDel;
    // Answered pictures come up checked; the box unchecks them all.
    EXPECT_EQ(all->checkState(), Qt::Checked);
    EXPECT_TRUE(del->isEnabled());
    // From fully checked one click clears all, and the delete button follows, since it needs at
    // least one checked picture.
    all->click();
    EXPECT_EQ(all->checkState(), Qt::Unchecked);
    EXPECT_FALSE(del->isEnabled());
    tiles[0]->setChkState(true);
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(del->isEnabled());
    tiles[1]->setChkState(true);
    tiles[2]->setChkState(true);
    EXPECT_EQ(all->checkState(), Qt::Checked);
    // The request object of the tab device marks its copies the same way.
    tiles[2]->setChkState(false);
    // Pictures one and two are checked at this point, the third is not, so the third is the one to
    // survive.
    transport.sent.clear();
    del->click();
    // Deleting takes the pictures off the page and sends no request to the device.
    EXPECT_TRUE(transport.sent.isEmpty());
    // The list of keys and the map of records must lose the same pictures; one kept in just one of
    // them would be counted without a tile or keep records nobody shows.
    EXPECT_EQ(page->session().m_comparePicIds, QList<kvFaceIdString>{pics.lastKey()});
    EXPECT_EQ(page->session().m_comparePicMap.keys(), QList<kvFaceIdString>{pics.lastKey()});
    EXPECT_EQ(page->form().m_pComparePic->tiles().size(), 1);
    // The one picture left is unchecked, so the box shows unchecked, not partial, and there is
    // nothing to delete.
    EXPECT_EQ(all->checkState(), Qt::Unchecked);
    EXPECT_FALSE(del->isEnabled());
}

// A compare picture shows in the strip once a device holds a record of it:
// the upload alone shows nothing, the first answer shows the answered
// pictures (with the picture as uploaded), and a picture the answer left
// out stays off the page, which then holds fewer than twelve.
TEST_F(FaceIdPageTest, the_strip_shows_only_the_pictures_a_device_holds)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    QMap<kvFaceIdString, QJsonObject> pics;
    for (int i = 0; i < 3; ++i)
        pics.insert(page->session().addLocalPicture(), QJsonObject{{"Image1", pickertest::picture(i)}});
    page->OnFillComparePicJson(pics, {tree.gate, tree.yard}, false, kMsgAddCompare);
    EXPECT_TRUE(page->form().m_pComparePic->tiles().isEmpty());
    // The strip's page count does not fall below one, so it reads "/1" even with no tile on show.
    EXPECT_EQ(page->form().m_pLabPage_3->text(), "/1");
    // Gate holds the first two; Yard has not answered.
    reply(tree.ops(tree.gate), kMsgAddCompare, {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 1}}, QJsonObject{{"Id", 2}}}}});
    // One of two awaited answers is in. The records are not put on show until the upload as a
    // whole is complete.
    EXPECT_TRUE(page->form().m_pComparePic->tiles().isEmpty()); // the upload waits for Yard
    reply(tree.ops(tree.yard), kMsgAddCompare, {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 7}}, QJsonObject{{"Id", 8}}}}});
    const QList<kvAttendanceFaceImageWidget *> tiles = page->form().m_pComparePic->tiles();
    // Both answers hold two records for three pictures. The third picture has no record on either
    // device, so it gets no tile.
    ASSERT_EQ(tiles.size(), 2);
    QStringList shown;
    page->form().m_pComparePic->getSelPicByStr(shown, false);
    EXPECT_EQ(shown, (QStringList{"L:1", "L:2"}));
    // The answers carried ids alone, so the picture shown has to come from the upload. The tile
    // keeps the decoded bytes, hence the base64 step.
    EXPECT_EQ(tiles.first()->m_pWidgetPic->m_picData, QByteArray::fromBase64(pickertest::picture(0).toLatin1()));
    QApplication::processEvents();
    aitest::savePicture(page.get(), QStringLiteral("face_search_compare_strip"));
    // The strip's row of tiles shows whole inside its scroll area.
    const QWidget *viewport = page->form().m_pComparePic->parentWidget();
    // mapTo() gives the tile's place within the scroll area. A tile that reaches below its edge
    // would be cut off, though its own size is right.
    for (kvAttendanceFaceImageWidget *t : tiles) {
        const QRect shownAt(t->mapTo(viewport, QPoint(0, 0)), t->size());
        EXPECT_TRUE(viewport->rect().contains(shownAt)) << shownAt.y() << "+" << shownAt.height();
    }
}

// The compare strip's pager over pictures the device holds: twelve a page;
// each button moves only where it can and sends nothing for pictures the
// page already holds records of.
TEST_F(FaceIdPageTest, the_compare_pager_moves_twelve_at_a_time_only_where_it_can)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    QMap<kvFaceIdString, QJsonObject> pics;
    QJsonArray answered;
    // Thirteen is the smallest number that needs a second page of twelve, with L:13 alone on it.
    for (int i = 0; i < 13; ++i) {
        pics.insert(page->session().addLocalPicture(), QJsonObject{{"Image1", pickertest::picture(i)}});
        answered.append(QJsonObject{{"Id", 100 + i}});
    }
    page->OnFillComparePicJson(pics, {tree.gate}, false, kMsgAddCompare);
    reply(tree.ops(tree.gate), kMsgAddCompare, {{"FaceInfo", answered}});
    const KvFaceIDForm &f = page->form();
    // Puts the pager's state into one string, so each step compares all of it at once: page, page
    // count, number of tiles, the four buttons as 0 or 1, and the first key. "1 /2 12 0011 L:1" is
    // page 1 of 2 with twelve tiles, first and previous off, next and last on.
    const auto state = [&] {
        QStringList keys;
        f.m_pComparePic->getSelPicByStr(keys, false);
        return QStringLiteral("%1 %2 %3 %4%5%6%7 %8")
            .arg(f.m_pLinePage_2->text(), f.m_pLabPage_3->text())
            .arg(keys.size())
            .arg(int(f.m_pBtnFirst_3->isEnabled()))
            .arg(int(f.m_pBtnPrev_3->isEnabled()))
            .arg(int(f.m_pBtnNext_3->isEnabled()))
            .arg(int(f.m_pBtnLast_3->isEnabled()))
            .arg(keys.isEmpty() ? QString() : keys.first());
    };
    // page, "/count", tiles, first/prev/next/last enabled, first key
    const struct {
        // The first row clicks nothing and checks the state the answer left. The second and fourth
        // click buttons that are disabled at that end, which must change nothing.
        const char *click;
        QString after;
    } steps[] = {{"none", "1 /2 12 0011 L:1"}, {"prev", "1 /2 12 0011 L:1"},  {"next", "2 /2 1 1100 L:13"},
                 {"next", "2 /2 1 1100 L:13"}, {"first", "1 /2 12 0011 L:1"}, {"last", "2 /2 1 1100 L:13"}};
    // Cleared after the upload, so that anything recorded later would come from the paging itself.
    transport.sent.clear();
    for (const auto &step : steps) {
        SCOPED_TRACE(step.click);
        const QString click = QLatin1String(step.click);
        if (click == "prev")
            f.m_pBtnPrev_3->click();
        else if (click == "next")
            f.m_pBtnNext_3->click();
        else if (click == "first")
            f.m_pBtnFirst_3->click();
        else if (click == "last")
            f.m_pBtnLast_3->click();
        EXPECT_EQ(state(), step.after);
    }
    EXPECT_TRUE(transport.sent.isEmpty());
}

// A compare picture the device reported as not uploaded offers the upload
// entry on a right press; the entry sends that one picture again to the
// current device alone, without the busy dialog.
TEST_F(FaceIdPageTest, a_picture_not_on_the_device_is_uploaded_again_from_its_menu)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    QMap<kvFaceIdString, QJsonObject> pics;
    // The "UIid" values return in the answer beside each record, together with the word on whether
    // the picture was taken over.
    pics.insert(page->session().addLocalPicture(), QJsonObject{{"Image1", pickertest::picture(1)}, {"UIid", 9}});
    pics.insert(page->session().addLocalPicture(), QJsonObject{{"Image1", pickertest::picture(2)}, {"UIid", 10}});
    page->OnFillComparePicJson(pics, {tree.gate}, false, kMsgAddCompare);
    reply(tree.ops(tree.gate), kMsgAddCompare,
          {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 5}, {"UIid", 9}, {"bUpload", true}},
                                   QJsonObject{{"Id", 6}, {"UIid", 10}, {"bUpload", false}}}}});
    // Both pictures get a tile, also the one reported as not uploaded: the device holds a record
    // of it, and the tile is where the new upload is offered.
    const QList<kvAttendanceFaceImageWidget *> tiles = page->form().m_pComparePic->tiles();
    ASSERT_EQ(tiles.size(), 2);
    KvComparePicWidget *strip = page->form().m_pComparePic;
    // The uploaded picture offers no menu.
    QTest::mousePress(tiles[0], Qt::RightButton, {}, QPoint(5, 5));
    // The press itself decides about the menu, which is read right after it without running
    // events. Picture one was uploaded, so there is nothing to offer.
    EXPECT_FALSE(strip->menu()->isVisible());
    QTest::mousePress(tiles[1], Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(strip->menu()->isVisible());
    strip->menu()->hide();
    transport.sent.clear();
    // The first upload may have counted here already, so the counter is set back before the entry
    // is triggered.
    waits.shown = 0;
    strip->uploadAction()->trigger();
    const auto again = sentTo(tree.gate, kMsgAddCompare);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].data().value("Count").toInt(), 1);
    // The request carries the record with Id 6, the pressed tile's, and leaves out the other
    // picture.
    EXPECT_EQ(again[0].data().value("FaceInfo").toArray().first().toObject().value("Id").toInt(), 6);
    // Yard has a tab too. The new upload goes to the current device and not to every tab, unlike
    // uploads that are given a list of devices.
    EXPECT_TRUE(sentTo(tree.yard, kMsgAddCompare).isEmpty());
    EXPECT_EQ(waits.shown, 0);
}

TEST_F(FaceIdPageTest, object_page_display_follows_the_selected_tab_and_skips_a_device_without_request_object)
{
    auto page = makePage(false);
    ASSERT_TRUE(tree.check(101, true, false));
    ASSERT_TRUE(tree.check(201, true, false));
    QJsonObject object{{"UUId", 1}, {"Chn", 0}, {"StartTime", 1.7e9}, {"ObjectImage", pickertest::picture(1)}};
    emit page->devTabs()[1]->btnClicked(); // the switch fetches (and so empties) the page
    // Filled after the tab switch, because the switch fetches and so empties the page list; filled
    // before, it would be gone.
    page->session().m_hvResultMap[tree.yard].pageList = {object};
    page->updateHVPicForPageRsp();
    EXPECT_EQ(page->currentDevice(), tree.yard);
    EXPECT_EQ(page->form().m_pSearchPic->faceTiles().size(), 1);
    // Without a request object the device still becomes current, the grid
    // is not refilled.
    delete tree.yard->m_faceOperate;
    // Set to null after the deletion, as the page tests the pointer before using it.
    tree.yard->m_faceOperate = nullptr;
    page->session().m_hvResultMap[tree.yard].pageList = {object, object};
    page->updateHVPicForPageRsp();
    EXPECT_EQ(page->currentDevice(), tree.yard);
    // The stored list now has two entries but the grid still has one tile: the display stopped
    // before refilling and did not clear the grid.
    EXPECT_EQ(page->form().m_pSearchPic->faceTiles().size(), 1);
    // A page start beyond the listing sends nothing.
    page->session().setListing(tree.gate, {object});
    transport.sent.clear();
    // The second argument is the index of the first entry and not a page number. With one entry
    // listed, a start at the page size lies beyond the end, and the call reports that it sent
    // nothing.
    EXPECT_FALSE(page->Get_HVPicInfo_By_Page(tree.gate, kResultsPerPage));
    EXPECT_TRUE(transport.sent.isEmpty());
}

TEST_F(FaceIdPageTest, closing_a_tab_during_a_manual_compare_upload_does_not_hold_the_comparison)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    QMap<kvFaceIdString, QJsonObject> pics;
    pics.insert(page->session().addLocalPicture(), QJsonObject{{"Image1", pickertest::picture(1)}});
    page->OnFillComparePicJson(pics, {tree.gate, tree.yard}, false, kMsgAddManualCompare);
    // One answer is owed by each device. The comparison starts when this number reaches 0, so a
    // device that can no longer be heard has to be taken out of it.
    ASSERT_EQ(page->session().awaitedUploadAnswers(), 2);
    emit page->devTabs()[1]->closeTabReq(); // Yard will never be heard again
    reply(tree.ops(tree.gate), kMsgAddManualCompare, {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 5}}}}});
    // Closing Yard's tab removed its share and Gate's answer the rest: 2, 1, 0. Had Yard stayed in
    // the number, the comparison would wait for an answer that nobody receives.
    EXPECT_EQ(page->session().awaitedUploadAnswers(), 0);
    const auto compare = sentTo(tree.gate, kMsgCompareFaces);
    ASSERT_EQ(compare.size(), 1);
    EXPECT_EQ(compare[0].data().value("FaceInfo").toArray().at(0).toObject().value("Id").toInt(), 5);
}

// The reply chain on the page: count → listing → page records → matched
// stored faces → grid, per device.
namespace {

// Builds the answer to a request by id, with the records complete and their pictures in them.
// Faces and objects differ here in the name of the array alone.
QJsonObject pageRecords(const QList<int> &hits, bool faces = true)
{
    QJsonArray info;
    for (int i : hits)
        info.append(hit(i, kFirst));
    return {{faces ? "SnapedFaceInfo" : "SnapedObjInfo", info}};
}

// Builds the answer to a listing request: n entries without pictures, so the page has to ask for
// them. The similarity 60 + i differs from entry to entry, which lets a test see whether it ended
// up on the right record.
QJsonObject chainListing(int n, bool faces = true)
{
    QJsonArray info;
    for (int i = 0; i < n; ++i) {
        QJsonObject h = hit(i, kFirst);
        h.remove(QStringLiteral("FaceImage"));
        h.insert(QStringLiteral("Similarity"), 60 + i);
        // One entry refers to a stored face, so a page that holds it needs a further request
        // before it can be shown. Tests that do not want that step remove "MatchedFaceId" again.
        if (i == 1) {
            h.insert(QStringLiteral("MatchedFaceId"), 501);
            h.insert(QStringLiteral("MatchedMD5"), "m");
        }
        info.append(h);
    }
    return {{faces ? "SnapedFaceInfo" : "SnapedObjInfo", info}};
}

} // namespace

TEST_F(FaceIdPageTest, the_chain_pages_the_selected_device_and_only_captions_the_other)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    ASSERT_EQ(selectedTab(page.get())->name(), "Gate NVR");
    page->form().m_pBtnSearch->click();
    reply(tree.ops(tree.gate), kMsgSearchFaces, {{"Count", 30}});
    reply(tree.ops(tree.yard), kMsgSearchFaces, {{"Count", 5}});
    // Both counts have arrived, 30 and then 5. The later one belongs to a tab that is not
    // selected, so it changes the caption of that tab and leaves the pager alone.
    EXPECT_EQ(page->form().m_pLabPage->text(), "/2"); // the yard's count is no page count
    QStringList captions;
    for (KvFaceDevBtn *b : page->devTabs())
        captions << b->caption();
    EXPECT_EQ(captions, (QStringList{"Gate NVR[30]", "Yard NVR[5]"}));
    ASSERT_EQ(sentTo(tree.gate, kMsgFaceListing).size(), 1);
    // The listing is asked for with the count just reported, so each step of the chain takes its
    // size from the answer before it.
    EXPECT_EQ(sentTo(tree.gate, kMsgFaceListing)[0].data().value("Count").toInt(), 30);
    reply(tree.ops(tree.yard), kMsgFaceListing, chainListing(5));
    EXPECT_TRUE(sentTo(tree.yard, kMsgFacesById).isEmpty()); // stored until its tab is chosen
    reply(tree.ops(tree.gate), kMsgFaceListing, chainListing(30));
    // The selected device goes on by itself with its first page, one request for each of 28 hits,
    // and each is answered on its own below.
    ASSERT_EQ(sentTo(tree.gate, kMsgFacesById).size(), 28);
    for (int i = 0; i < 28; ++i)
        reply(tree.ops(tree.gate), kMsgFacesById, pageRecords({i}));
    // Hit 1 is matched: the page waits for its stored face.
    EXPECT_TRUE(page->form().m_pSearchPic->faceTiles().isEmpty());
    // The records are complete at this point, yet the grid stays empty until the name and picture
    // of stored face 501 are known. Otherwise hit 1 would be shown without its match.
    const auto asked = sentTo(tree.gate, kMsgMatchedFaces);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].data().value("FacesId").toArray(), QJsonArray{501});
    reply(tree.ops(tree.gate), kMsgMatchedFaces,
          {{"FaceInfo", QJsonArray{QJsonObject{{"Name", "Ada"}, {"FaceImage", pickertest::picture(90)}}}}});
    QList<QJsonObject> shown;
    for (KvFaceImageWidget *t : page->form().m_pSearchPic->faceTiles())
        shown << page->form().m_pSearchPic->recordOf(t);
    ASSERT_EQ(shown.size(), 28);
    // The similarity is in the listing but not in what the test's by-id answers set, so it has to
    // be carried over by id: h7 must show 67.
    for (const QJsonObject &r : shown) // the listing's similarity reached the shown records
        EXPECT_EQ(r.value("Similarity").toInt(), 60 + r.value("UUId").toString().mid(1).toInt());
    QApplication::processEvents();
    aitest::savePicture(page.get(), QStringLiteral("face_search_results"));
    // Choosing the yard's tab asks for its first page.
    page->devTabs()[1]->btnClicked();
    // Yard's listing was stored when it came, so choosing the tab leads straight to the five page
    // requests without a new search.
    EXPECT_EQ(sentTo(tree.yard, kMsgFacesById).size(), 5);
    EXPECT_EQ(page->form().m_pLabPage->text(), "/1");
}

TEST_F(FaceIdPageTest, a_count_of_nothing_shows_the_notice_and_an_empty_grid)
{
    for (bool face : {true, false}) {
        transport.sent.clear();
        pickertest::clearNotice();
        auto page = makePage(face);
        ASSERT_TRUE(tree.check(101, true, face));
        QApplication::processEvents(); // the new tab shows
        const QString count = face ? kMsgSearchFaces : kMsgSearchObjects;
        const QString listingId = face ? kMsgFaceListing : kMsgObjectListing;
        reply(tree.ops(tree.gate), count, {{"Count", 0}});
        ASSERT_EQ(sentTo(tree.gate, listingId).size(), 1) << face;
        // A count of 0 does not end the chain early: the listing is still asked for, and its empty
        // answer is what brings the notice.
        EXPECT_EQ(sentTo(tree.gate, listingId)[0].data().value("Count").toInt(), 0);
        reply(tree.ops(tree.gate), listingId, {});
        EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(1201)) << face;
        EXPECT_TRUE(page->form().m_pSearchPic->faceTiles().isEmpty());
        // The caption shows the zero as a result, which sets a device searched without hits apart
        // from one not searched.
        EXPECT_EQ(selectedTab(page.get())->caption(), "Gate NVR[0]");
    }
}

TEST_F(FaceIdPageTest, a_page_whose_last_request_failed_is_not_shown)
{
    for (bool face : {true, false}) {
        transport.sent.clear();
        auto page = makePage(face);
        ASSERT_TRUE(tree.check(101, true, face));
        reply(tree.ops(tree.gate), face ? kMsgSearchFaces : kMsgSearchObjects, {{"Count", 3}});
        QJsonObject listing = chainListing(3, face);
        if (face) { // no stored-face lookup here
            // Qt's JSON values are copies, so the changed entry has to be put back into the array
            // and the array back into the listing.
            QJsonArray info = listing.value("SnapedFaceInfo").toArray();
            QJsonObject second = info[1].toObject();
            second.remove("MatchedFaceId");
            info[1] = second;
            listing.insert("SnapedFaceInfo", info);
        }
        reply(tree.ops(tree.gate), face ? kMsgFaceListing : kMsgObjectListing, listing);
        // Three requests are out. Two are answered below and the third fails, so the page ends
        // with one record missing.
        ASSERT_EQ(sentTo(tree.gate, face ? kMsgFacesById : kMsgObjectsById).size(), 3) << face;
        const QString byId = face ? kMsgFacesById : kMsgObjectsById;
        reply(tree.ops(tree.gate), byId, pageRecords({0}, face));
        // A repeat within the page costs nothing else of the reply.
        reply(tree.ops(tree.gate), byId, pageRecords({0, 2}, face));
        // The second answer repeated h0 beside h2. The repeat must not keep h2 from being taken,
        // nor count as the missing third answer.
        ASSERT_TRUE(page->form().m_pSearchPic->faceTiles().isEmpty()) << face;
        // The failure is counted like an answer, so the page is over. It is not shown, because it
        // would look complete with h1 missing.
        emit tree.ops(tree.gate)->Req_Failed(kMsgType);
        EXPECT_TRUE(page->form().m_pSearchPic->faceTiles().isEmpty()) << face;
        // Each mode uses one of the two counters and the other stays at 0, so the sum serves both
        // rounds.
        EXPECT_EQ(page->session().m_faceByIdPending + page->session().m_hvByIdPending, 0) << face;
    }
}

TEST_F(FaceIdPageTest, month_marks_are_asked_of_every_tab_device_and_mark_the_changed_calendar)
{
    auto page = makePage();
    // The signal is raised by hand in this test, so the month asked for does not depend on how the
    // calendar popup behaves.
    KvDateTimeEdit *start = page->form().m_pDateStart;
    start->setDate(QDate(2024, 3, 15));
    // No tabs: nothing is asked.
    emit start->monthChanged(QDate(2024, 3, 15));
    // The marks are asked of the devices that have a tab; without one the change of month ends
    // here.
    EXPECT_TRUE(sentTo(tree.gate, QString()).isEmpty());
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    emit start->monthChanged(QDate(2024, 3, 15));
    qint64 param = 0;
    for (DeviceIteminfo *d : {tree.gate, tree.yard}) {
        const auto asked = sentTo(d, QString());
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].path, kPathMonthSearch);
        EXPECT_EQ(asked[0].msgType, kMsgTypeFaceMonth);
        EXPECT_EQ(asked[0].request.value("data").toObject().value("start_date").toString(), "03/15/2024");
        // The context sent along is returned with the answer and tells which calendar it is for.
        // After the loop this holds the one from Yard's request, and the answers below are given
        // with it.
        param = asked[0].param;
    }
    // Entry 0 stands for day 1, so the marks fall on days 2 and 4. The 2 on day 4 shows that any
    // value other than 0 counts as a recording.
    const QJsonObject marks{{"data", QJsonObject{{"is_has_rec", QJsonArray{0, 1, 0, 2}}}}};
    // The other page's kind, a failure and a reply without context mark nothing.
    emit tree.gate->FaceMonthSearchReq(kMsgTypeObjectMonth, marks, 0, param);
    // The three refused answers carry the same marks as the good one and differ in one argument
    // each: the kind of page, the error code and the context.
    emit tree.gate->FaceMonthSearchReq(kMsgTypeFaceMonth, marks, 1, param);
    emit tree.gate->FaceMonthSearchReq(kMsgTypeFaceMonth, marks, 0, 0);
    // The calendar reports on its selected day, so each look first selects the day it asks about.
    auto marked = [&](int day) {
        start->GetCalendar()->setSelectDate(QDate(2024, 3, day));
        return start->curDateHasRecord();
    };
    // Days 2 and 4 are the ones the marks would set, so they are enough to show that no refused
    // answer got through.
    for (int day : {2, 4})
        EXPECT_FALSE(marked(day));
    emit tree.gate->FaceMonthSearchReq(kMsgTypeFaceMonth, marks, 0, param);
    EXPECT_EQ((QList<bool>{marked(1), marked(2), marked(3), marked(4)}), (QList<bool>{false, true, false, true}));
    // Without the Persian calendar no month before is asked.
    EXPECT_EQ(sentTo(tree.gate, QString()).size(), 1);
    // A new month clears the marks of the calendar that changed.
    emit start->monthChanged(QDate(2024, 3, 15));
    // Marks are kept by day number. Without clearing them, the days of the old month would stay
    // marked in the new one until an answer comes.
    EXPECT_FALSE(marked(2));
}

TEST_F(FaceIdPageTest, the_persian_calendar_also_asks_for_the_month_before_once)
{
    auto &language = KvAppSettings::instance()->function_customize_LanguageCurrent;
    // The setting is shared by the whole program. It is changed just while the page is built and
    // put back at once, so neither a failing check nor a later test sees the changed value.
    const uint saved = language.defaultValue();
    language.setDefaultValue(0x200000u);
    auto page = makePage(false);
    language.setDefaultValue(saved);
    ASSERT_TRUE(tree.check(101, true, false));
    emit page->form().m_pDateEnd->monthChanged(QDate(2024, 1, 15));
    auto asked = sentTo(tree.gate, QString());
    // At first one month alone is asked for. The second request depends on the first being
    // answered.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].request.value("data").toObject().value("search_type").toString(), "PVD");
    const QJsonObject marks{{"data", QJsonObject{{"is_has_rec", QJsonArray{1}}}}};
    emit tree.gate->FaceMonthSearchReq(kMsgTypeObjectMonth, marks, 0, asked[0].param);
    asked = sentTo(tree.gate, QString());
    // A month of the Persian calendar overlaps two Gregorian ones, so the month before is needed
    // as well. From January 2024 it crosses the year and asks for December 2023.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].request.value("data").toObject().value("start_date").toString(), "12/15/2023");
    // The context marks this as the second request of the pair. By that mark its answer is known
    // not to call for yet another month back.
    EXPECT_EQ(unpackMonthContext(asked[1].param).kind, 2);
    emit tree.gate->FaceMonthSearchReq(kMsgTypeObjectMonth, marks, 0, asked[1].param);
    // Without that distinction each answer would ask for the month before it, and the requests
    // would go on without end.
    EXPECT_EQ(sentTo(tree.gate, QString()).size(), 2);
}

TEST_F(FaceIdPageTest, a_failed_compare_add_counts_as_answered_and_the_comparison_runs_once)
{
    auto page = pageWithGateAnswered(kMsgAddManualCompare);
    EXPECT_TRUE(sentTo(tree.gate, kMsgCompareFaces).isEmpty()); // Yard still owes its answer
    emit tree.ops(tree.yard)->Req_Failed(kMsgType);
    // Yard's failure settles its share just as an answer would. Otherwise one unreachable device
    // would hold up the comparison of the others.
    EXPECT_EQ(page->session().awaitedUploadAnswers(), 0);
    EXPECT_EQ(sentTo(tree.gate, kMsgCompareFaces).size(), 1);
    EXPECT_EQ(page->form().m_pLabPage_3->text(), "/1"); // the strip is laid out
    // A later failure of the same device is no upload's any more.
    emit tree.ops(tree.yard)->Req_Failed(kMsgType);
    // The upload was settled by the first failure. Counting a second one would push the number of
    // awaited answers below 0 or start the comparison again.
    EXPECT_EQ(sentTo(tree.gate, kMsgCompareFaces).size(), 1);
}

TEST_F(FaceIdPageTest, a_deleted_device_leaves_with_its_results_and_compare_records)
{
    auto page = pageWithGateAnswered(kMsgAddCompare);
    listed(page.get(), tree.gate, 3);
    // Gate is the compare device, whose records stay when its tab is merely closed. A deleted
    // device is the stronger case: its records go too, since the pointer they are kept under would
    // no longer be valid.
    ASSERT_EQ(page->session().m_pCompareDev, tree.gate);
    page->delDevByIDSlot(kGateId);
    EXPECT_EQ(tabNames(page.get()), QStringList{"Yard NVR"});
    EXPECT_EQ(page->session().m_pCompareDev, nullptr);
    // Results, compare device and compare records are all kept by device pointer, so each of them
    // has to let go of it.
    EXPECT_FALSE(page->session().m_faceResultMap.contains(tree.gate));
    for (const auto &records : page->session().m_comparePicMap)
        EXPECT_FALSE(records.contains(tree.gate));
    // Its replies are no longer heard.
    QList<QJsonObject> parsed;
    // The reply comes from a request object that still exists in the test, so the empty list shows
    // that the page has disconnected from it.
    KvFaceID::setReplyParser([&](KvFaceID *, DeviceIteminfo *, const QJsonObject &d) { parsed << d; });
    reply(tree.ops(tree.gate), kMsgFaceListing);
    EXPECT_TRUE(parsed.isEmpty());
}

TEST_F(FaceIdPageTest, a_face_group_of_thirty_registers_thirty_pictures_and_fetches_twelve)
{
    // One round with Gate alone and one with Yard as well, because a second tab adds a step: the
    // faces found on Gate have to be sent to the other device too.
    for (int tabs : {1, 2}) {
        transport.sent.clear();
        auto page = makePage();
        ASSERT_TRUE(tree.check(101, true));
        if (tabs == 2)
            ASSERT_TRUE(tree.check(201, true));
        page->Get_AllFaceId_ByGrpId(tree.gate, {3, 4});
        const auto asked = sentTo(tree.gate, kMsgGroupFaceIds);
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].path, kPathAddedFaceIds);
        EXPECT_EQ(asked[0].data().value("GrpId").toArray(), (QJsonArray{3, 4}));
        QJsonArray ids;
        for (int i = 0; i < 30; ++i)
            ids.append(100 + i);
        reply(tree.ops(tree.gate), kMsgGroupFaceIds, {{"FaceIds", ids}});
        const QList<kvFaceIdString> &keys = page->session().m_comparePicIds;
        // All thirty ids become compare pictures at once, so the pager is right from the start,
        // while the records are fetched page by page. The keys are made of the letter G and the id
        // on the device.
        ASSERT_EQ(keys.size(), 30);
        EXPECT_EQ(keys.first().toString(), "G:100");
        EXPECT_EQ(keys.last().toString(), "G:129");
        const auto fetch = sentTo(tree.gate, kMsgGroupFacesById);
        ASSERT_EQ(fetch.size(), 1);
        // The first page of the strip holds twelve pictures, so twelve records are asked for and
        // the other eighteen wait until their page is shown.
        EXPECT_EQ(fetch[0].data().value("FacesId").toArray().size(), 12);
        EXPECT_EQ(fetch[0].data().value("WithFeature").toInt(), 0);
        QJsonArray records;
        for (int i = 0; i < 12; ++i)
            records.append(QJsonObject{{"Id", 100 + i}, {"Name", QStringLiteral("P%1").arg(i)},
                                       {"Image1", pickertest::picture(i)}});
        reply(tree.ops(tree.gate), kMsgGroupFacesById, {{"FaceInfo", records}});
        // Id 105 lies within the twelve fetched. Like uploaded pictures, records fetched from a
        // group come up checked.
        EXPECT_TRUE(page->session().m_comparePicMap.value(kvFaceIdString('G', 105)).value(tree.gate)
                        .value("bSelOnUi").toBool());
        // Alone, the strip is laid out at once; otherwise the faces go to the
        // other tab devices first.
        EXPECT_EQ(sentTo(tree.yard, kMsgAddCompare).size(), tabs == 2 ? 1 : 0) << tabs;
        // Gate is where the faces come from, so they are not sent back to it.
        EXPECT_TRUE(sentTo(tree.gate, kMsgAddCompare).isEmpty());
        // One answer is owed by each tab device other than Gate: 0 with one tab, 1 with two.
        EXPECT_EQ(page->session().awaitedUploadAnswers(), tabs - 1);
        if (tabs == 2) {
            EXPECT_EQ(sentTo(tree.yard, kMsgAddCompare)[0].data().value("Count").toInt(), 12);
            reply(tree.ops(tree.yard), kMsgAddCompare, {{"FaceInfo", records}});
            EXPECT_EQ(page->session().awaitedUploadAnswers(), 0);
            // The picture now has a record on both devices, since its id may differ from one
            // device to the other.
            EXPECT_EQ(page->session().m_comparePicMap.value(kvFaceIdString('G', 111)).size(), 2);
        }
        EXPECT_EQ(page->form().m_pLabPage_3->text(), "/3"); // 30 pictures, 12 a page
    }
}

// An answer comes while the wait is up, and the request that should follow
// it cannot leave: the wait ends with that answer.
TEST_F(FaceIdPageTest, an_answer_whose_next_request_cannot_leave_ends_the_wait)
{
    // The wait dialog is shared, so the test can look at its window from outside the page.
    QWidget *waitWindow = Model_ServiceLocator::getWaitingDialog()->window();
    // Runs `answer` inside the wait that `start` opens; whether the wait was
    // still up after it (then it is ended here).
    const auto stillWaiting = [&](KvFaceID *page, const std::function<void()> &start,
                                  const std::function<void()> &answer) {
        bool still = false;
        bool answered = false;
        // The page is the timer's context, so the callback would be dropped if the page went away
        // before it ran. The local variables it refers to live on until `start` has returned.
        QTimer::singleShot(0, page, [&] {
            answer();
            answered = true;
            still = waitWindow->isVisible();
        });
        start();
        // Shows that the timer fired before `start` returned. If the wait had not opened, `still`
        // would be false for the wrong reason.
        EXPECT_TRUE(answered);
        return still;
    };
    QJsonArray twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(100 + i);

    // The count of a search: the listing of the shown device cannot leave.
    {
        auto page = makePage();
        ASSERT_TRUE(tree.check(101, true));
        QApplication::processEvents();
        EXPECT_FALSE(stillWaiting(
            page.get(), [&] { page->form().m_pBtnSearch->click(); },
            [&] {
                // Set after the search has left, so the search goes out and just the listing that
                // should follow is refused. No later answer can end the wait then, so this one has
                // to.
                transport.refusing << tree.gate;
                reply(tree.ops(tree.gate), kMsgSearchFaces, {{"Count", 3}});
            }));
        EXPECT_EQ(sentTo(tree.gate, kMsgSearchFaces).size(), 1);
        // Lets requests through again, so the page's teardown and the next block find the
        // transport as it was.
        transport.refusing.clear();
    }
    // A face group's ids: the records of its first page cannot leave.
    {
        auto page = makePage();
        ASSERT_TRUE(tree.check(101, true));
        EXPECT_FALSE(stillWaiting(
            page.get(), [&] { page->Get_AllFaceId_ByGrpId(tree.gate, {3}); },
            [&] {
                // The same situation one step earlier in the compare strip: the ids have arrived,
                // and the request for the first twelve records cannot leave.
                transport.refusing << tree.gate;
                reply(tree.ops(tree.gate), kMsgGroupFaceIds, {{"FaceIds", twelve}});
            }));
        transport.refusing.clear();
    }
}

TEST_F(FaceIdPageTest, group_popups_list_check_and_act_on_the_current_devices_groups)
{
    auto page = makePage();
    // Without a current device there are no groups to show, so the button ends with a notice.
    page->OnBtnGroup(true);
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(621));
    ASSERT_TRUE(tree.check(101, true));
    QApplication::processEvents();
    // Groups not fetched yet: the list opens when the device's groups arrive.
    tree.gate->m_faceGroups.clear();
    // The click is remembered, not refused: with no groups stored, the list opens later when this
    // device's groups are reported.
    page->OnBtnGroup(true);
    EXPECT_FALSE(page->filterGroupPopup()->isVisible());
    tree.gate->m_faceGroups = {{1, QJsonObject{{"Id", 1}, {"Name", "Staff"}}},
                               {2, QJsonObject{{"Id", 2}, {"Name", "Visitors"}}},
                               {7, QJsonObject{{"Id", 7}, {"Name", "Stranger"}}}};
    // The report comes from an object shared by all devices, so the page has to compare the device
    // id. Yard's report must not open the list for Gate.
    emit Model_ServiceLocator::getFaceOperateObj()->updateFaceAlarmGrpReq(kYardId, true); // another device
    EXPECT_FALSE(page->filterGroupPopup()->isVisible());
    emit Model_ServiceLocator::getFaceOperateObj()->updateFaceAlarmGrpReq(kGateId, true);
    ASSERT_TRUE(page->filterGroupPopup()->isVisible());
    // Reads the entries as shown, so both popups can be compared by their texts.
    auto names = [](AlarmGrpWidget *w) {
        QStringList out;
        for (QListWidgetItem *i : w->getItems())
            out << i->text();
        return out;
    };
    EXPECT_TRUE(names(page->filterGroupPopup()).contains("Stranger"));
    aitest::savePicture(page->filterGroupPopup(), QStringLiteral("face_search_filter_groups"));
    // The first choice searches with the groups; the same groups in another
    // order do not search again.
    page->filterGroupPopup()->setCheckedItems({1, 2});
    // Hiding the popup is what takes over the choice; checking the entries alone sends nothing.
    page->filterGroupPopup()->hide();
    auto searches = sentTo(tree.gate, kMsgSearchFaces);
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].data().value("AlarmGroup").toArray(), (QJsonArray{1, 2}));
    page->form().m_btnfiltergrp->click();
    page->filterGroupPopup()->setCheckedItems({2, 1});
    page->filterGroupPopup()->hide();
    EXPECT_EQ(sentTo(tree.gate, kMsgSearchFaces).size(), 1);
    // The compare list leaves the strangers out; checked groups become
    // compare pictures of this device.
    page->form().m_btnpicgrps->click();
    // Picture groups and filter groups are two popups with lists of their own, filled from the
    // same groups of the device.
    ASSERT_TRUE(page->pictureGroupPopup()->isVisible());
    EXPECT_FALSE(names(page->pictureGroupPopup()).contains("Stranger"));
    page->pictureGroupPopup()->setCheckedItems({2});
    page->pictureGroupPopup()->hide();
    const auto asked = sentTo(tree.gate, kMsgGroupFaceIds);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].data().value("GrpId").toArray(), QJsonArray{2});
    // The device whose groups were chosen becomes the compare device, as the ids just asked for
    // are valid on it.
    EXPECT_EQ(page->session().m_pCompareDev, tree.gate);
    // A device without groups.
    tree.gate->m_faceGroups.clear();
    // Here the groups are known to be empty and not awaited, so the call answers with a notice
    // instead of opening an empty list.
    page->showCurGroup(false);
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(1186));
}

TEST_F(FaceIdPageTest, a_page_whose_entries_carry_their_pictures_is_shown_without_asking)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    QList<QJsonObject> list;
    for (int i = 0; i < 3; ++i)
        list << hit(i, kFirst); // with "FaceImage"
    page->session().setListing(tree.gate, list);
    // Start index 0 is the first page. The call returns true although nothing is sent, because the
    // page can be shown from the stored entries.
    ASSERT_TRUE(page->Get_PicInfo_By_Page(tree.gate, 0));
    EXPECT_TRUE(sentTo(tree.gate, kMsgFacesById).isEmpty());
    // Events are run before the tiles are counted, so a display that is put off to the event loop
    // is done by then.
    QApplication::processEvents();
    EXPECT_EQ(page->form().m_pSearchPic->faceTiles().size(), 3);
}

TEST_F(FaceIdPageTest, a_tab_left_on_page_three_returns_to_page_three)
{
    auto page = makePage();
    const KvFaceIDForm &f = page->form();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    listed(page.get(), tree.gate, 90);
    // Yard's single entry keeps its picture, so switching to Yard has something to show on its one
    // page.
    page->session().setListing(tree.yard, {hit(0, kFirst)});
    f.m_pEditPage->setText("3");
    pressReturn(f.m_pEditPage);
    ASSERT_EQ(page->faceCurPage(), 3);
    page->devTabs()[1]->btnClicked();
    EXPECT_EQ(page->currentDevice(), tree.yard);
    // The page number belongs to the tab: Yard opens on its own page 1 and does not take over
    // Gate's 3.
    EXPECT_EQ(f.m_pEditPage->text(), "1");
    transport.sent.clear();
    page->devTabs()[0]->btnClicked();
    const auto fetched = sentTo(tree.gate, kMsgFacesById);
    ASSERT_EQ(fetched.size(), 28);
    // Page 3 starts at 2 * 28 = 56 and is a full page, since 90 hits reach to h89.
    EXPECT_EQ(fetched[0].data().value("UUIds").toArray(), QJsonArray{"h56"});
    EXPECT_EQ(page->faceCurPage(), 3);
    EXPECT_EQ(f.m_pEditPage->text(), "3");
    // 90 hits at 28 a page make 3 full pages and one of 6. Count, number and buttons all have to
    // be set again for Gate, as the pager last showed Yard's single page.
    EXPECT_EQ(f.m_pLabPage->text(), "/4");
    EXPECT_TRUE(f.m_pBtnPrev->isEnabled());
    EXPECT_TRUE(f.m_pBtnFirst->isEnabled());
    EXPECT_TRUE(f.m_pBtnNext->isEnabled());
}

TEST_F(FaceIdPageTest, a_rebuild_with_a_new_first_device_shows_that_device_and_an_empty_one_none)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    ASSERT_EQ(page->currentDevice(), tree.gate);
    QList<QJsonObject> bare{hit(0, kFirst), hit(1, kFirst)};
    for (QJsonObject &h : bare)
        h.remove(QStringLiteral("FaceImage"));
    page->session().setListing(tree.yard, bare);
    transport.sent.clear();
    // The same two devices in the other order. The first in the list becomes the selected tab, so
    // the current device changes although none was added or removed.
    page->createDevBtn({tree.yard, tree.gate});
    EXPECT_EQ(tabNames(page.get()), (QStringList{"Yard NVR", "Gate NVR"}));
    EXPECT_EQ(selectedTab(page.get())->name(), "Yard NVR");
    EXPECT_EQ(page->currentDevice(), tree.yard);
    // The yard's results are asked for, as a click on its tab would.
    EXPECT_EQ(sentTo(tree.yard, kMsgFacesById).size(), 2);
    // The same first device again: no switch, nothing asked.
    transport.sent.clear();
    // Gate's tab goes but Yard was current before and stays so. Fetching again would empty a page
    // that is already right.
    page->createDevBtn({tree.yard});
    EXPECT_TRUE(sentTo(tree.yard, kMsgFacesById).isEmpty());
    page->createDevBtn({});
    // With no tab left the current device must be null, so that nothing later works on a device
    // that is no longer shown.
    EXPECT_EQ(page->currentDevice(), nullptr);
}

TEST_F(FaceIdPageTest, a_quick_compare_from_a_hits_menu_compares_that_hit_alone)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    page->session().m_faceResultMap[tree.gate].pageList = {hit(0, kFirst), hit(1, kFirst)};
    // No hit is checked after this, so the upload below cannot take its choice from the checked
    // ones.
    page->updatePicForPageRsp(tree.gate);
    KvSearchPicWidget *grid = page->form().m_pSearchPic;
    ASSERT_EQ(grid->faceTiles().size(), 2);
    KvFaceImageWidget *second = grid->faceTiles().at(1);
    // Local and screen position are given for the same point, as a real right click would carry
    // them. The event goes directly to the tile, which makes that tile the subject of the menu.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), second->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(second, &menuEvent);
    ASSERT_TRUE(grid->menu()->isVisible());
    grid->menu()->actions().first()->trigger();
    const auto uploads = sentTo(tree.gate, kMsgAddManualCompare);
    ASSERT_EQ(uploads.size(), 1);
    const QJsonObject d = uploads[0].data();
    // One picture is sent while two hits are on show, and it is the one of the tile under the
    // menu.
    EXPECT_EQ(d.value("Count").toInt(), 1);
    // The expected picture is read from the tile's own record, so the check holds whichever hit
    // the sort order puts second.
    EXPECT_EQ(d.value("FaceInfo").toArray().at(0).toObject().value("Image1").toString(),
              grid->recordOf(second).value("FaceImage").toString());
    reply(tree.ops(tree.gate), kMsgAddManualCompare, {{"FaceInfo", QJsonArray{QJsonObject{{"Id", 9}}}}});
    const auto compare = sentTo(tree.gate, kMsgCompareFaces);
    ASSERT_EQ(compare.size(), 1);
    // The comparison follows by itself, as after the button, and holds this one picture.
    EXPECT_EQ(compare[0].data().value("FaceInfo").toArray().size(), 1);
}

TEST_F(FaceIdPageTest, a_search_failing_on_one_device_while_another_fetches_a_page_holds_nothing_back)
{
    auto page = makePage();
    ASSERT_TRUE(tree.check(101, true));
    ASSERT_TRUE(tree.check(201, true));
    page->form().m_pBtnSearch->click();
    reply(tree.ops(tree.gate), kMsgSearchFaces, {{"Count", 3}});
    reply(tree.ops(tree.gate), kMsgFaceListing, chainListing(3));
    // Gate is in the middle of a page with three answers owed, while Yard's search is still
    // unanswered. Both report failures by the same signal, so the page has to go by the device to
    // tell them apart.
    ASSERT_EQ(page->session().m_faceByIdPending, 3);
    // Yard's search fails while Gate's page is out: Gate's page still owes
    // three answers, and Yard's next search leaves at once.
    emit tree.ops(tree.yard)->Req_Failed(kMsgType);
    // Taking Yard's failure off Gate's counter would end Gate's page one answer early, at 2, and
    // leave Yard's search marked as in flight.
    EXPECT_EQ(page->session().m_faceByIdPending, 3);
    EXPECT_FALSE(page->session().searchInFlight(tree.yard));
    transport.sent.clear();
    page->form().m_pBtnSearch->click();
    // Yard was freed by its failure, so its new search leaves with the click and is not held back.
    EXPECT_EQ(sentTo(tree.yard, kMsgSearchFaces).size(), 1);
    // A failure of the page's own device counts against its page.
    emit tree.ops(tree.gate)->Req_Failed(kMsgType);
    // The same signal from Gate does count against the page: 3 owed answers become 2.
    EXPECT_EQ(page->session().m_faceByIdPending, 2);
}
