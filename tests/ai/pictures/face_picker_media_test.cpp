// The face-picture dialog end to end over the media port: the device object
// holds a session logged in through the real wrapper and network SDK to the
// simulated device, whose alarm side answers the AI texts of the parameter
// channel from a catalogue file; a page of pictures is one request.
#include "FaceTreeMediaAids.h"
#include "kvChannelData.h"
#include "kvnet_peer_util.h"

#include <QLabel>

KV_WRAPPER_TEST_ENVIRONMENTS();

using namespace pickertest;

namespace {

using FacePickerMediaTest = FaceTreeMediaTest;

} // namespace

TEST_F(FacePickerMediaTest, a_page_of_snapped_faces_is_one_request_and_ok_returns_the_strip)
{
    const QDateTime first(QDate::currentDate(), QTime(7, 0, 0));
    QJsonObject content{{"faces", snappedFaces(57, first)}};
    // Every record comes twice in the page reply; each shows once.
    content.insert("knobs", QJsonObject{{"/API/AI/SnapedFaces/GetById", QJsonObject{{"duplicate", true}}}});
    writeJson(catalogue, content);
    const PickRun run = pick(recorder, [&](SelDevFacePicDialog *d, Dialog_Base *frame) {
        EXPECT_EQ(d->currentItem(), nullptr);
        ASSERT_TRUE(waitFor([&] { return d->form().m_pSearchPic->faceTiles().size() == 28; }));
        EXPECT_TRUE(d->currentItem()->isCapturedFacesEntry());
        const QList<QJsonObject> search = requestsOf("AI_searchSnapedFaces");
        ASSERT_EQ(search.size(), 1);
        EXPECT_EQ(search[0].value("MsgId").toString(), QStringLiteral("SelDevPicDialog_searchSnapedFaces_VMS"));
        EXPECT_EQ(search[0].value("Chn").toArray(), (QJsonArray{0, 1, 2, 3}));
        const QList<QJsonObject> pages = requestsOf("AI_getSnapedFacesById");
        ASSERT_EQ(pages.size(), 1);
        QJsonArray firstPage;
        for (int i = 0; i < 28; ++i)
            firstPage.append(uuid(i));
        EXPECT_EQ(pages[0].value("UUIds").toArray(), firstPage);
        EXPECT_EQ(gridIds(d).size(), 28);
        EXPECT_EQ(gridIds(d).last(), uuid(27));
        EXPECT_EQ(d->form().m_pLabPage->text(), QStringLiteral("/3"));
        EXPECT_EQ(pageButtons(d), (PageButtons{false, false, true, true}));
        checkTile(d, uuid(20), true);

        d->form().m_pBtnLast->click();
        EXPECT_EQ(gridIds(d), QStringList{uuid(56)});
        EXPECT_EQ(requestsOf("AI_getSnapedFacesById").size(), 2);
        EXPECT_EQ(requestsOf("AI_getSnapedFacesById").last().value("UUIds").toArray(), QJsonArray{uuid(56)});
        checkTile(d, uuid(56), true);
        EXPECT_EQ(stripIds(d), (QStringList{uuid(20), uuid(56)}));
        // The session's first events relayout the tree; the picture follows them.
        settle(300);
        savePicture(d, frame, QStringLiteral("face_picker_media_last_page"));
        d->form().m_pBtnOK->click();
    });
    ASSERT_TRUE(run.accepted);
    EXPECT_EQ(idsOf(run.picked), (QStringList{uuid(20), uuid(56)}));
    EXPECT_EQ(run.engineDuringRun, 1);
}
