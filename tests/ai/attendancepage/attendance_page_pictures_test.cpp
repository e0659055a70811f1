// The persons of the face attendance page as pictures: chosen by face group
// (face ids, then twelve faces a page), paged, deleted with their rows, and
// picked one by one in the picture dialog (twenty a page, picks kept across
// pages, OK only with a ticked strip tile).
#include <QTimer>
#include <QElapsedTimer>
#include "kvWaitingDialog.h"
#include "httpObj.h"
#include "AttendancePeerAids.h"
#include "AlarmGrpWidget.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvFaceImageWidget.h"
#include "KvSearchPicWidget.h"
#include "SelAttendancePicDialog.h"
#include "kvAttendanceFaceImageWidget.h"
#include "kvPicSelwidget.h"

#include <QLabel>
#include <QListWidget>
#include <QListWidgetItem>
#include <QTest>

using namespace pagetest;

namespace {

QJsonArray addedFaces(int n)
{
    QJsonArray out;
    for (const QJsonObject &p : staff(n)) {
        QJsonObject face = p;
        face.remove(QStringLiteral("bSelOnUi"));
        out.append(face);
    }
    return out;
}

QList<qint64> askedIds(const Logged &r, const char *key)
{
    QList<qint64> out;
    for (const QJsonValue &v : r.data.value(QLatin1String(key)).toArray())
        out << v.toVariant().toLongLong();
    return out;
}

QList<qint64> idRange(int first, int last)
{
    QList<qint64> out;
    for (int n = first; n <= last; ++n)
        out << faceId(n);
    return out;
}

QList<qint64> tileIds(kvAttendanceCompareWidget *grid)
{
    QList<QJsonObject> records;
    grid->getSelPic(records, false);
    QList<qint64> out;
    for (const QJsonObject &r : records)
        out << r.value("Id").toVariant().toLongLong();
    return out;
}

class PicturesTest : public PagePeerTest {
protected:
    // The group pop-up opened, "Staff" ticked and the pop-up closed, as the operator does.
    void chooseStaffGroup()
    {
        page->openGroup();
        ASSERT_TRUE(page->m_groupPopup->isVisible());
        for (QListWidgetItem *item : page->m_groupPopup->getItems())
            if (item->text() == QLatin1String("Staff"))
                item->setCheckState(Qt::Checked);
        page->m_groupPopup->hide();
    }
};

TEST_F(PicturesTest, a_group_of_25_faces_is_shown_twelve_a_page)
{
    write({{"added", addedFaces(25)}});
    tickChannel();
    chooseStaffGroup();
    const QList<Logged> ids = requestsTo("/API/AI/AddedFaces/GetId");
    ASSERT_EQ(ids.size(), 1);
    EXPECT_EQ(askedIds(ids[0], "GrpId"), QList<qint64>{pickertest::kStaffGroup});
    EXPECT_EQ(page->m_pLabPage->text(), QStringLiteral("/3"));
    EXPECT_EQ(tileIds(page->m_pComparePic), idRange(0, 11));
    EXPECT_FALSE(busy());
    EXPECT_FALSE(page->m_pBtnFirst->isHidden());
    EXPECT_TRUE(page->m_pCheckAll->isEnabled());
    page->show();
    QApplication::processEvents();
    pagetest::savePicture(page.get(), QStringLiteral("attendance_page_pictures"));

    page->m_pBtnLast->click();
    ASSERT_TRUE(pickertest::waitFor([&] { return tileIds(page->m_pComparePic).size() == 1; }));
    const QList<Logged> faces = requestsTo("/API/AI/AddedFaces/GetById");
    EXPECT_EQ(askedIds(faces.last(), "FacesId"), QList<qint64>{faceId(24)});
    EXPECT_EQ(faces.last().data.value("WithImage").toInt(), 1);
    EXPECT_EQ(page->m_pLinePage->text(), QStringLiteral("3"));

    page->m_pBtnNext->click();
    QApplication::processEvents();
    EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetById").size(), faces.size()) << "next on the last page";

    page->m_pLinePage->setText(QStringLiteral("0"));
    QTest::keyClick(page.get(), Qt::Key_Return);
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(192));
    EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetById").size(), faces.size());
    page->m_pBtnFirst->click();
    ASSERT_TRUE(pickertest::waitFor([&] { return tileIds(page->m_pComparePic).size() == 12; }));
    EXPECT_EQ(tileIds(page->m_pComparePic), idRange(0, 11));
}

// The group's ids come back, but the device lost its web session meanwhile,
// so their first page cannot be asked for: the wait ends with the ids, not
// at its time-out.
TEST_F(PicturesTest, ids_whose_page_cannot_be_asked_for_end_the_wait)
{
    write({{"added", addedFaces(25)}});
    tickChannel();
    EXPECT_TRUE(waitEndsWithoutSession([&] { chooseStaffGroup(); }));
    EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetId").size(), 1);
    EXPECT_TRUE(requestsTo("/API/AI/AddedFaces/GetById").isEmpty());
}

TEST_F(PicturesTest, no_group_ticked_empties_the_panel_without_a_request)
{
    write({{"added", addedFaces(3)}});
    tickChannel();
    chooseStaffGroup();
    ASSERT_EQ(tileIds(page->m_pComparePic).size(), 3);
    page->openGroup();
    for (QListWidgetItem *item : page->m_groupPopup->getItems())
        item->setCheckState(Qt::Unchecked);
    page->m_groupPopup->hide();
    EXPECT_TRUE(tileIds(page->m_pComparePic).isEmpty());
    EXPECT_TRUE(page->m_pBtnFirst->isHidden());
    EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetId").size(), 1);
}

TEST_F(PicturesTest, deleting_a_ticked_picture_removes_its_row)
{
    write({{"faces", monthOfCaptures(3, days(kMonday, 2))}});
    prepare(3, days(kMonday, 2));
    page->m_pBtnSearch->click();
    ASSERT_EQ(model->rowCount(), 3);
    page->m_pComparePic->setAllPicChkStates(false);
    for (auto it = page->m_pComparePic->m_mapPicWidget.cbegin(); it != page->m_pComparePic->m_mapPicWidget.cend(); ++it)
        if (it.value().value("Id").toVariant().toLongLong() == faceId(1))
            it.key()->setChkState(true);
    ASSERT_TRUE(page->m_pBtnDeleteSel->isEnabled());
    page->m_pBtnDeleteSel->click();
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->faceIds, (QList<qint64>{faceId(0), faceId(2)}));
    EXPECT_FALSE(model->objects.contains(faceId(1)));
    EXPECT_EQ(tileIds(page->m_pComparePic), (QList<qint64>{faceId(0), faceId(2)}));
    EXPECT_TRUE(page->m_pBtnFirst->isHidden());
}

TEST_F(PicturesTest, leaving_the_page_with_the_pop_up_open_takes_its_ticks_and_a_shared_name_asks_for_both_groups)
{
    // A second group under the same name, with two faces of its own.
    constexpr qint64 kOtherStaff = (qint64(1) << 33) + 5;
    dev->m_faceGroups.insert(kOtherStaff, QJsonObject{{"Id", double(kOtherStaff)}, {"Name", "Staff"}});
    QJsonArray faces = addedFaces(3);
    faces.append(person(faceId(50), QStringLiteral("Other 1"), kOtherStaff));
    faces.append(person(faceId(51), QStringLiteral("Other 2"), kOtherStaff));
    write({{"added", faces}});
    tickChannel();
    page->show();
    page->openTimeConfig();
    page->openGroup();
    ASSERT_TRUE(page->m_groupPopup->isVisible());
    ASSERT_TRUE(page->m_faceOption->isVisible());
    QListWidgetItem *staffItem = nullptr;
    for (QListWidgetItem *item : page->m_groupPopup->getItems())
        if (!staffItem && item->text() == QLatin1String("Staff"))
            staffItem = item;
    ASSERT_NE(staffItem, nullptr);
    staffItem->setCheckState(Qt::Checked);

    page->hide(); // the operator turns to another page
    EXPECT_FALSE(page->m_groupPopup->isVisible());
    EXPECT_FALSE(page->m_faceOption->isVisible());
    const QList<Logged> ids = requestsTo("/API/AI/AddedFaces/GetId");
    ASSERT_EQ(ids.size(), 1) << "hiding the pop-up confirmed its ticks";
    EXPECT_EQ(askedIds(ids[0], "GrpId"), (QList<qint64>{pickertest::kStaffGroup, kOtherStaff}));
    ASSERT_TRUE(pickertest::waitFor([&] { return tileIds(page->m_pComparePic).size() == 5; }));
    EXPECT_EQ(tileIds(page->m_pComparePic), (QList<qint64>{faceId(0), faceId(1), faceId(2), faceId(50), faceId(51)}));

    // Deleting tiles leaves no group ticked for the next opening.
    page->m_pComparePic->setAllPicChkStates(false);
    page->m_pComparePic->m_mapPicWidget.firstKey()->setChkState(true);
    page->m_pBtnDeleteSel->click();
    EXPECT_EQ(tileIds(page->m_pComparePic).size(), 4);
    EXPECT_TRUE(page->m_pBtnFirst->isHidden());
    page->show();
    page->openGroup();
    for (QListWidgetItem *item : page->m_groupPopup->getItems())
        EXPECT_NE(item->checkState(), Qt::Checked) << item->text().toStdString();
    page->m_groupPopup->hide();
}

// ---- the picture dialog ----

class PickDialogTest : public PagePeerTest {
protected:
    std::unique_ptr<SelAttendancePicDialog> openDialog()
    {
        FaceOperateObj::s_EngineType = 1;
        return std::make_unique<SelAttendancePicDialog>(dev);
    }
    static QList<qint64> gridIds(SelAttendancePicDialog *d)
    {
        QList<qint64> out;
        for (KvFaceImageWidget *tile : d->m_pSearchPic->faceTiles())
            out << d->m_pSearchPic->recordOf(tile).value("Id").toVariant().toLongLong();
        return out;
    }
    static void check(SelAttendancePicDialog *d, qint64 id, bool on)
    {
        for (KvFaceImageWidget *tile : d->m_pSearchPic->faceTiles())
            if (d->m_pSearchPic->recordOf(tile).value("Id").toVariant().toLongLong() == id)
                tile->setChkState(on);
    }
};

// The group's ids come back, but the first page of faces cannot be asked
// for: the wait the dialog opened ends with the ids.
TEST_F(PickDialogTest, ids_whose_page_cannot_be_asked_for_end_the_wait)
{
    write({{"added", addedFaces(45)}});
    std::unique_ptr<SelAttendancePicDialog> d;
    EXPECT_TRUE(waitEndsWithoutSession([&] { d = openDialog(); }));
    EXPECT_TRUE(gridIds(d.get()).isEmpty());
    EXPECT_TRUE(requestsTo("/API/AI/AddedFaces/GetById").isEmpty());
}

TEST_F(PickDialogTest, forty_five_faces_come_twenty_a_page_and_picks_are_kept_across_pages)
{
    write({{"added", addedFaces(45)}});
    dev->m_faceGroups.insert(4, QJsonObject{{"Id", 4}, {"Name", "Blocked"}});
    dev->m_faceGroups.insert(11, QJsonObject{{"Id", 11}, {"Name", "Stranger"}});
    dev->m_faceGroups.insert(13, QJsonObject{{"Id", 13}, {"Name", "No send"}, {"Policy", 2}});
    dev->m_faceGroups.insert(14, QJsonObject{{"Id", 14}, {"Name", "stranger"}});
    auto d = openDialog();
    ASSERT_EQ(d->m_pListGrp->count(), 2);
    EXPECT_EQ(d->m_pListGrp->item(0)->text(), QStringLiteral("Staff"));
    EXPECT_EQ(d->m_pListGrp->item(1)->text(), QStringLiteral("stranger"));
    EXPECT_EQ(d->m_pLabPage->text(), QStringLiteral("/3"));
    EXPECT_EQ(gridIds(d.get()), idRange(0, 19));
    EXPECT_EQ(askedIds(requestsTo("/API/AI/AddedFaces/GetId").first(), "GrpId"), QList<qint64>{pickertest::kStaffGroup});
    EXPECT_FALSE(busy());

    check(d.get(), faceId(3), true);
    EXPECT_EQ(d->m_listSelId, QList<qint64>{faceId(3)});
    EXPECT_EQ(d->facePicWidget->tiles().size(), 1);
    EXPECT_EQ(d->m_pChkAll->checkState(), Qt::PartiallyChecked);

    d->m_pBtnNext->click();
    EXPECT_EQ(askedIds(requestsTo("/API/AI/AddedFaces/GetById").last(), "FacesId"), idRange(20, 39));
    EXPECT_EQ(gridIds(d.get()), idRange(20, 39));
    check(d.get(), faceId(25), true);
    d->m_pBtnFirst->click();
    EXPECT_EQ(gridIds(d.get()), idRange(0, 19));
    bool ticked = false;
    for (KvFaceImageWidget *tile : d->m_pSearchPic->faceTiles())
        if (d->m_pSearchPic->recordOf(tile).value("Id").toVariant().toLongLong() == faceId(3))
            ticked = tile->isSel();
    EXPECT_TRUE(ticked) << "the pick of page 1 comes up checked";
    EXPECT_EQ(d->m_listSelId, (QList<qint64>{faceId(3), faceId(25)}));
    EXPECT_EQ(d->facePicWidget->tiles().size(), 2);
    d->show();
    QApplication::processEvents();
    pagetest::savePicture(d.get(), QStringLiteral("attendance_pick_dialog"));

    const int asked = requestsTo("/API/AI/AddedFaces/GetById").size();
    d->m_pBtnPrev->click();
    d->m_pEditPage->setText(QStringLiteral("4"));
    QTest::keyClick(d.get(), Qt::Key_Return);
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(192));
    EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetById").size(), asked);

    check(d.get(), faceId(3), false);
    EXPECT_EQ(d->m_listSelId, QList<qint64>{faceId(25)});
    EXPECT_EQ(d->facePicWidget->tiles().size(), 1);
}

TEST_F(PickDialogTest, ok_needs_a_ticked_strip_tile_and_hands_back_only_those)
{
    write({{"added", addedFaces(5)}});
    auto d = openDialog();
    QList<int> results;
    QObject::connect(d.get(), &Widget_DialogBase::doneRequest, [&](ResultType r, QObject *) { results << int(r); });
    // OK hands the picks back and stores nothing: it does not read as the save buttons do.
    EXPECT_EQ(d->m_pBtnOK->text(), QStringLiteral("OK"));
    EXPECT_NE(d->m_pBtnOK->text(), LoadStringFromID(221));
    d->m_pBtnOK->click();
    EXPECT_TRUE(results.isEmpty());
    check(d.get(), faceId(1), true);
    check(d.get(), faceId(2), true);
    // The strip's cancel removes its ticked tiles; the picks come back with the next pick.
    EXPECT_EQ(d->m_pChkSelAll->checkState(), Qt::Checked);
    d->m_pBtnCancel->click();
    EXPECT_TRUE(d->facePicWidget->tiles().isEmpty());
    EXPECT_EQ(d->m_pChkSelAll->checkState(), Qt::Unchecked);
    d->m_pBtnOK->click();
    EXPECT_TRUE(results.isEmpty());
    check(d.get(), faceId(4), true);
    EXPECT_EQ(d->facePicWidget->tiles().size(), 3);
    d->m_pBtnOK->click();
    EXPECT_EQ(results, QList<int>{1});
    QList<QJsonObject> picked;
    d->getSelPic(picked);
    EXPECT_EQ(picked.size(), 3);
}

// The paging edges ask for nothing, an empty page field is refused like a
// number out of range, the page's select-all box picks every face of the page
// into the strip, and a reply meant for the attendance page leaves the dialog's
// tiles alone.
TEST_F(PickDialogTest, paging_edges_and_select_all_of_a_page)
{
    write({{"added", addedFaces(45)}});
    auto d = openDialog();
    ASSERT_EQ(d->m_pLabPage->text(), QStringLiteral("/3"));
    EXPECT_FALSE(d->m_pChkAll->isHidden());
    const int asked = requestsTo("/API/AI/AddedFaces/GetById").size();
    d->m_pBtnPrev->click();
    EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetById").size(), asked) << "previous on page 1";
    d->m_pEditPage->clear();
    pickertest::clearNotice();
    QTest::keyClick(d.get(), Qt::Key_Return);
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(192));
    EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetById").size(), asked);
    d->m_pBtnLast->click();
    EXPECT_EQ(d->m_pEditPage->text(), QStringLiteral("3"));
    EXPECT_EQ(askedIds(requestsTo("/API/AI/AddedFaces/GetById").last(), "FacesId"), idRange(40, 44));
    EXPECT_EQ(gridIds(d.get()), idRange(40, 44));
    const int onLast = requestsTo("/API/AI/AddedFaces/GetById").size();
    d->m_pBtnNext->click();
    EXPECT_EQ(requestsTo("/API/AI/AddedFaces/GetById").size(), onLast) << "next on the last page";

    d->m_pBtnFirst->click();
    ASSERT_EQ(gridIds(d.get()), idRange(0, 19));
    d->m_pChkAll->click();
    EXPECT_EQ(d->m_listSelId.size(), 20);
    EXPECT_EQ(d->facePicWidget->tiles().size(), 20);
    EXPECT_EQ(d->m_pChkAll->checkState(), Qt::Checked);
    EXPECT_EQ(d->m_pChkSelAll->checkState(), Qt::Checked);

    // A reply of the page's own search carries another "MsgId": not the dialog's.
    QJsonArray foreign;
    foreign.append(addedFaces(45).at(30));
    emit own->Attendance_Req(QJsonObject{
        {"data", QJsonObject{{"MsgId", "Attendance_GetAddedFacesById_VMS"}, {"FaceInfo", foreign}}}});
    EXPECT_EQ(gridIds(d.get()), idRange(0, 19));
}

// A group the device holds no face of: the failure notice, and the busy
// dialog does not stay up.
TEST_F(PickDialogTest, a_group_without_faces_shows_the_failure_notice)
{
    write({{"added", QJsonArray()}});
    auto d = openDialog();
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(1201));
    EXPECT_FALSE(busy());
    EXPECT_TRUE(gridIds(d.get()).isEmpty());
    EXPECT_TRUE(d->m_pChkAll->isHidden());
}

// The day box offers one to six days, each count apart from its word, then
// the week and the month.
TEST_F(PickDialogTest, the_day_box_writes_each_count_apart_from_its_word)
{
    write({{"added", QJsonArray()}});
    auto d = openDialog();
    QStringList shown;
    QList<int> days;
    for (int i = 0; i < d->m_pComDay->count(); ++i) {
        shown << d->m_pComDay->itemText(i);
        days << d->m_pComDay->itemData(i).toInt();
    }
    QStringList expected{QStringLiteral("1 ") + LoadStringFromID(909)};
    for (int n = 2; n <= 6; ++n)
        expected << QStringLiteral("%1 ").arg(n) + LoadStringFromID(910);
    expected << LoadStringFromID(911) << LoadStringFromID(912);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(days, (QList<int>{1, 2, 3, 4, 5, 6, 7, 30}));
}

TEST_F(PickDialogTest, the_page_shows_the_dialogs_picks_twelve_a_page)
{
    write({{"added", addedFaces(20)}});
    tickChannel();
    int runs = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        ++runs;
        auto *d = qobject_cast<SelAttendancePicDialog *>(frame->contentWidget());
        EXPECT_NE(d, nullptr);
        if (!d)
            return 0;
        EXPECT_EQ(FaceOperateObj::s_EngineType, 1);
        for (int n = 0; n < 13; ++n)
            check(d, faceId(n), true);
        return 1;
    });
    page->m_pComBoxGroup->setCurrentIndex(1);
    page->m_pBtnSelGroup->click();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(page->m_bGroupMode);
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    EXPECT_EQ(page->m_personPics.size(), 13);
    EXPECT_EQ(page->m_pLabPage->text(), QStringLiteral("/2"));
    EXPECT_EQ(tileIds(page->m_pComparePic), idRange(0, 11));
    page->m_pBtnNext->click();
    EXPECT_EQ(tileIds(page->m_pComparePic), QList<qint64>{faceId(12)});
}

// The dialog listens to the device's request object as it finds it: a device
// without one left the dialog waiting for replies that never came. The
// operator is told what the search of the same page says: not logged in.
TEST_F(PickDialogTest, a_device_that_never_logged_in_gets_no_dialog)
{
    tickChannel();
    dev->m_faceOperate = nullptr;
    int runs = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++runs;
        return 0;
    });
    page->m_pComBoxGroup->setCurrentIndex(1);
    page->m_pBtnSelGroup->click();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(pickertest::lastNotice(), LoadStringFromID(3308));
    EXPECT_EQ(FaceOperateObj::s_EngineType, 0);
    dev->m_faceOperate = own;
}

} // namespace

namespace {

// The pop-up's refresh asks the device for its groups; the answer refills
// the pop-up with the new groups, none ticked.
TEST_F(PicturesTest, refreshing_the_groups_refills_the_pop_up)
{
    write({{"groups", QJsonArray{QJsonObject{{"Id", 12}, {"Name", "Staff"}}, QJsonObject{{"Id", 15}, {"Name", "Guests"}}}},
           {"added", addedFaces(2)}});
    tickChannel();
    page->openGroup();
    ASSERT_EQ(page->m_groupPopup->getItems().size(), 2) << "the first item and Staff";
    emit page->m_groupPopup->updateGroup();
    ASSERT_TRUE(pickertest::waitFor([&] { return page->m_groupPopup->getItems().size() == 3; }));
    EXPECT_EQ(requestsTo("/API/AI/FDGroup/Get").size(), 1);
    EXPECT_TRUE(dev->m_faceGroups.contains(15));
    EXPECT_EQ(page->m_groupItems, page->m_groupPopup->getItems());
    for (QListWidgetItem *item : page->m_groupPopup->getItems())
        EXPECT_NE(item->checkState(), Qt::Checked) << item->text().toStdString();
    page->m_groupPopup->hide();
}

} // namespace
