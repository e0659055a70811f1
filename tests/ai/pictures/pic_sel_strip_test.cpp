// The picture selection strip: duplicates skipped, numbering that counts
// entries, head-picture titles and picture keys, removal by id or snapshot
// id, checked records by number, highlight and the arrow buttons.
#include "FaceOperateObj.h"
#include "KvFaceImageWidget.h"
#include "KvFacePicWidget.h"
#include "PictureTestAids.h"
#include "KvThemeResources.h"
#include "kvPicSelwidget.h"

#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using pictest::PictureTest;

namespace {

QJsonObject face(int id, const QColor &colour = Qt::red)
{
    return QJsonObject{{"Id", id}, {"SnapId", 100 + id}, {"Image1", pictest::base64(colour)}};
}

QStringList titles(const kvPicSelwidget &s)
{
    QStringList out;
    for (KvFaceImageWidget *t : s.tiles())
        out << t->getTitleText();
    return out;
}

QList<int> idsOf(const QList<QJsonObject> &recs)
{
    QList<int> out;
    for (const QJsonObject &r : recs)
        out << r.value("Id").toInt();
    return out;
}

} // namespace

TEST_F(PictureTest, selection_strip_adds_checked_tiles_once_and_numbers_by_entries)
{
    kvPicSelwidget strip;
    QSignalSpy changed(&strip, &kvPicSelwidget::CurPicSel);
    strip.AddPicWidget({face(1), face(2), face(1)}, false);
    EXPECT_EQ(titles(strip), (QStringList{"1", "2"}));
    strip.AddPicWidget({face(2), face(3)}, false);
    EXPECT_EQ(titles(strip), (QStringList{"1", "2", "3"}));
    for (KvFaceImageWidget *t : strip.tiles()) {
        EXPECT_TRUE(t->isSel());
        EXPECT_EQ(t->size(), QSize(135, 150));
        EXPECT_EQ(t->kind(), 0);
    }
    // Without the flag, checks are not reported.
    strip.tiles().first()->setChkState(false);
    EXPECT_TRUE(changed.isEmpty());

    // Removing tile 1 leaves numbers alone; the next tile counts entries.
    strip.delSelPic(face(1));
    strip.AddPicWidget({face(4)}, false);
    EXPECT_EQ(titles(strip), (QStringList{"2", "3", "3"}));
    QList<QJsonObject> picked{face(99)};
    strip.getSelPic(picked);
    EXPECT_EQ(idsOf(picked), (QList<int>{2, 3, 4}));

    // The flag empties the strip first and reports checks.
    strip.AddPicWidget({face(2), face(3)}, true);
    EXPECT_EQ(titles(strip), (QStringList{"1", "2"}));
    strip.tiles().first()->setChkState(false);
    EXPECT_EQ(changed.size(), 1);
    strip.selPic(false);
    strip.getSelPic(picked);
    EXPECT_TRUE(picked.isEmpty());

    // Picture key: the face picture only when asked for.
    QJsonObject both = face(7, Qt::green);
    both.insert("FaceImage", pictest::base64(Qt::blue));
    QJsonObject asked = both;
    asked.insert("bFaceImage", true);
    strip.AddPicWidget({both, asked}, true);
    EXPECT_EQ(strip.tiles().at(0)->m_pWidgetPic->m_picData, pictest::png(Qt::green));
    EXPECT_EQ(strip.tiles().at(1)->m_pWidgetPic->m_picData, pictest::png(Qt::blue));
    strip.show();
    aitest::savePicture(&strip, QStringLiteral("selection_strip"));
}

TEST_F(PictureTest, selection_strip_head_pictures_titles_ids_and_toggles)
{
    kvPicSelwidget strip;
    QJsonObject ann = face(5, Qt::green);
    ann.insert("Name", "Ann");
    QJsonObject noName{{"Id", "x6"}, {"FaceImage", pictest::base64(Qt::blue)}};
    FaceOperateObj::s_EngineType = 1;
    strip.AddHeadPicByMore({noName, face(4), ann});
    FaceOperateObj::s_EngineType = 0;
    EXPECT_EQ(titles(strip), (QStringList{"1", "2", "3Ann"}));
    EXPECT_EQ(strip.tiles().at(0)->m_pWidgetPic->m_picData, pictest::png(Qt::blue));
    EXPECT_EQ(strip.tiles().at(0)->kind(), 2);
    EXPECT_EQ(strip.tiles().at(0)->id, QVariant("x6"));
    EXPECT_EQ(strip.tiles().at(2)->id, QVariant(5.0));

    QSignalSpy sel(&strip, &kvPicSelwidget::HeadPicSelReq);
    QSignalSpy clicked(&strip, &kvPicSelwidget::HeadPicClickReq);
    strip.setChkStatus(QVariant("nobody"));
    EXPECT_TRUE(sel.isEmpty());
    strip.setChkStatus(QVariant("x6"));
    EXPECT_FALSE(strip.tiles().at(0)->isSel());
    ASSERT_EQ(sel.size(), 1);
    EXPECT_EQ(sel.first().at(0).toInt(), 0);
    strip.show();
    KvFaceImageWidget *third = strip.tiles().at(2);
    QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.first().at(0).value<QVariant>(), QVariant(5.0));
    EXPECT_TRUE(third->selectRes);
    QTest::mouseClick(third, Qt::LeftButton, {}, third->rect().center());
    EXPECT_TRUE(third->selectRes);

    // One at a time: the second of several, nothing for none, no repeats.
    kvPicSelwidget single;
    single.AddHeadPicBySingle({});
    EXPECT_TRUE(single.tiles().isEmpty());
    single.AddHeadPicBySingle({face(1), face(2), face(3)});
    single.AddHeadPicBySingle({face(2)});
    single.AddHeadPicBySingle({ann});
    EXPECT_EQ(titles(single), (QStringList{"1", "2Ann"}));
    EXPECT_EQ(single.tiles().first()->id, QVariant(2.0));
    QSignalSpy singleSel(&single, &kvPicSelwidget::HeadPicSelReq);
    single.tiles().first()->setChkState(false);
    ASSERT_EQ(singleSel.size(), 1);
    EXPECT_EQ(singleSel.first().at(0).toInt(), 0);
}

TEST_F(PictureTest, selection_strip_removes_by_id_or_snapshot_id_and_walks_with_arrows)
{
    kvPicSelwidget strip;
    QJsonObject noId{{"SnapId", 300}, {"Image1", pictest::base64(Qt::gray)}};
    strip.AddPicWidget({face(1), face(2), noId}, true);
    // With an "Id", "SnapId" is never looked at.
    strip.delPicById(QJsonObject{{"Id", 9}, {"SnapId", 102}});
    EXPECT_EQ(strip.tiles().size(), 3);
    strip.delPicById(QJsonObject{{"Id", 2}});
    EXPECT_EQ(titles(strip), (QStringList{"1", "3"}));
    strip.delPicById(QJsonObject{{"SnapId", 300}});
    EXPECT_EQ(titles(strip), QStringList{"1"});
    EXPECT_EQ(strip.list()->count(), 1);

    strip.AddPicWidget({face(1), face(2), face(3)}, true);
    strip.tiles().at(1)->setChkState(false);
    strip.delSelPic();
    EXPECT_EQ(titles(strip), QStringList{"2"});
    EXPECT_EQ(strip.m_faceTiles.size(), 1);

    strip.AddPicWidget({face(1), face(2), face(3)}, true);
    QListWidget *list = strip.list();
    list->setCurrentRow(-1);
    strip.on_btn_forward_clicked();
    EXPECT_EQ(list->currentRow(), -1);
    strip.on_btn_backward_clicked();
    EXPECT_EQ(list->currentRow(), 0);
    strip.on_btn_backward_clicked();
    strip.on_btn_backward_clicked();
    strip.on_btn_backward_clicked();
    EXPECT_EQ(list->currentRow(), 2);
    strip.on_btn_forward_clicked();
    EXPECT_EQ(list->currentRow(), 1);
    strip.setBtn(true);
    EXPECT_FALSE(strip.forwardButton()->isEnabled());
    EXPECT_FALSE(strip.backwardButton()->isEnabled());
}

TEST_F(PictureTest, selection_strip_arrows_show_one_arrow_each)
{
    kvInitThemeResources();
    kvPicSelwidget strip;
    for (QToolButton *b : {strip.forwardButton(), strip.backwardButton()}) {
        ASSERT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
        // The picture holds the button's four looks side by side; the icon is
        // one of them, as tall as it is wide, not all four squeezed.
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            const QSize shown = b->icon().actualSize(b->iconSize(), mode);
            EXPECT_EQ(shown.width(), shown.height()) << b->objectName().toStdString() << " " << mode;
        }
    }
    strip.resize(300, 130);
    strip.show();
    QApplication::processEvents();
    strip.grab().save(kvtest::pictureDir() + QStringLiteral("/selection_strip_arrows.png"));
}
