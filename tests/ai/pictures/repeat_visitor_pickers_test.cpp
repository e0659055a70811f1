// The add-visitor-to-group dialog content (shown texts, the stranger groups,
// OK and Cancel through a modal frame) and the extra face tile of a visitor.
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvFacePicWidget.h"
#include "KvRepeatVisitorsAddGroupDialog.h"
#include "KvRepeatVisitorsFaceImage.h"
#include "KvXPComboBox.h"
#include "PictureTestAids.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using pictest::PictureTest;

TEST_F(PictureTest, add_visitor_dialog_lists_groups_by_id_and_tells_ok_from_cancel)
{
    DeviceIteminfo dev;
    for (const auto &g : QList<QPair<qint64, QString>>{{7, "Stranger"}, {2, "Staff"}, {4, "Visitors"}, {1, "Staff"}})
        dev.m_faceGroups.insert(g.first, QJsonObject{{"Id", g.first}, {"Name", g.second}});
    {
        KvRepeatVisitorsAddGroupDialog w(&dev);
        QStringList shown;
        for (int i = 0; i < w.groupBox()->count(); ++i)
            shown << w.groupBox()->itemText(i);
        EXPECT_EQ(shown, (QStringList{"[G1]Staff", "[G2]Staff"}));
        EXPECT_EQ(w.groupBox()->currentIndex(), 0);
        EXPECT_EQ(w.okButton()->text(), aitest::T(715));
    }
    DeviceIteminfo empty;
    struct Run {
        const char *name;
        DeviceIteminfo *device;
        int pick;
        bool ok;
        int result;
        qint64 group;
    };
    const Run runs[] = {
        {"second of equal names", &dev, 1, true, 1, 2},
        {"cancel", &dev, 1, false, -1, 0},
        {"empty list", &empty, -1, true, 1, 0},
    };
    for (const Run &r : runs) {
        SCOPED_TRACE(r.name);
        auto *content = new KvRepeatVisitorsAddGroupDialog(r.device);
        Dialog_Base frame(content, aitest::T(3307), nullptr, false, 0);
        kvwidgets::setDialogRunner([&](Dialog_Base *d) {
            aitest::whenRunning([&] {
                if (r.pick >= 0)
                    content->groupBox()->setCurrentIndex(r.pick);
                QTest::mouseClick(r.ok ? content->okButton() : content->cancelButton(), Qt::LeftButton);
            });
            return d->exec();
        });
        // Both buttons end the frame with 1.
        EXPECT_EQ(kvwidgets::runDialog(&frame), 1);
        kvwidgets::setDialogRunner(nullptr);
        EXPECT_EQ(content->m_nResult, r.result);
        EXPECT_EQ(content->m_nGroupId, r.group);
    }
}

TEST_F(PictureTest, visitor_face_tile_reports_clicks_and_delete_requests)
{
    struct Case {
        const char *name;
        bool clickEnabled;
        int id;
        QByteArray picture;
    };
    const Case cases[] = {
        {"picture tile", false, 12, pictest::png(Qt::magenta)},
        {"add tile", true, -1, pictest::png(Qt::white)},
        {"bytes that do not decode", true, 5, QByteArray("not a picture")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KvRepeatVisitorsFaceImage tile(c.picture);
        tile.m_clickEnabled = c.clickEnabled;
        tile.m_picId = c.id;
        tile.show();
        EXPECT_EQ(tile.m_FacePic->m_picData, c.picture);
        QSignalSpy clicks(&tile, &KvRepeatVisitorsFaceImage::RepeatPicIsClick);
        QSignalSpy deletes(&tile, &KvRepeatVisitorsFaceImage::DelPicReq);
        const QPoint at = tile.m_FacePic->geometry().center();
        QTest::mousePress(&tile, Qt::RightButton, {}, at);
        QTest::mousePress(&tile, Qt::MiddleButton, {}, at);
        EXPECT_FALSE(tile.property("pressed").toBool());
        EXPECT_TRUE(clicks.isEmpty());
        QTest::mousePress(&tile, Qt::LeftButton, {}, at);
        QTest::mousePress(&tile, Qt::LeftButton, {}, at); // before the release: nothing more
        EXPECT_TRUE(tile.property("pressed").toBool());
        ASSERT_EQ(clicks.size(), c.clickEnabled ? 1 : 0);
        if (c.clickEnabled) {
            EXPECT_EQ(clicks.first().at(0).toInt(), c.id);
        }
        QTest::mouseRelease(&tile, Qt::LeftButton, {}, at);
        EXPECT_FALSE(tile.property("pressed").toBool());
        QTest::mouseClick(tile.m_pBtnDel, Qt::LeftButton);
        ASSERT_EQ(deletes.size(), 1);
        EXPECT_EQ(deletes.first().at(0).value<KvRepeatVisitorsFaceImage *>(), &tile);
        tile.ShowBtn(false);
        EXPECT_FALSE(tile.m_pBtnDel->isVisible());
        tile.setSelectRes(true);
        EXPECT_TRUE(tile.property("selected").toBool());
        if (c.id == 12)
            aitest::savePicture(&tile, QStringLiteral("visitor_face_tile"));
    }
}
