// The picture tile: click signals by id, date titles, eliding that follows the
// width, face-group colours, the kind-6 menu and the bottom buttons that act
// as a click followed by a request to the grid.
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvFacePicWidget.h"
#include "KvFaceImageWidget.h"
#include "KvSearchPicWidget.h"
#include "PictureTestAids.h"
#include "ResFun.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>

using pictest::PictureTest;

namespace {

QColor titleColour(KvFaceImageWidget &tile)
{
    const QImage img = tile.m_pFrameTitle->grab().toImage();
    // The title frame's margin, clear of its label and check box.
    return img.pixelColor(1, img.height() / 2);
}

} // namespace

TEST_F(PictureTest, tile_click_signals_follow_the_id)
{
    struct Case {
        const char *name;
        QVariant id;
        bool clickSent;
    };
    const Case cases[] = {
        {"never set", QVariant(), true},
        {"number 0", QVariant(0), false},
        {"text 0", QVariant(QStringLiteral("0")), false},
        {"uuid", QVariant(QStringLiteral("a-17")), true},
        {"number 5", QVariant(5), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KvFaceImageWidget tile(pictest::png(Qt::red), 1);
        tile.id = c.id;
        tile.show();
        QSignalSpy clicks(&tile, &KvFaceImageWidget::picIsClick);
        QSignalSpy released(&tile, &KvFaceImageWidget::LeftbtnClicked);
        QSignalSpy doubles(&tile, &KvFaceImageWidget::DoubleClicked);
        const QPoint at = tile.m_pWidgetPic->geometry().center();
        QTest::mousePress(&tile, Qt::LeftButton, {}, at);
        // A second press while pressed is reported but does not restart the press.
        QTest::mousePress(&tile, Qt::LeftButton, {}, at);
        EXPECT_TRUE(tile.property("pressed").toBool());
        QTest::mouseRelease(&tile, Qt::LeftButton, {}, at);
        EXPECT_FALSE(tile.property("pressed").toBool());
        EXPECT_EQ(released.size(), 1);
        EXPECT_EQ(clicks.size(), c.clickSent ? 2 : 0);
        if (c.clickSent) {
            EXPECT_EQ(clicks.first().at(0).value<QVariant>(), c.id);
        }
        QTest::mouseDClick(&tile, Qt::LeftButton, {}, at);
        ASSERT_EQ(doubles.size(), 1);
        EXPECT_EQ(doubles.first().at(0).value<QVariant>(), c.id);
        // The press alone never ticks the tile.
        EXPECT_FALSE(tile.isSel());
    }
}

TEST_F(PictureTest, tile_titles_show_dates_in_the_user_format_and_elide_to_their_width)
{
    KvFaceImageWidget tile(pictest::png(Qt::blue), 3);
    tile.setFixedWidth(135);
    tile.show();
    const QDateTime moment(QDate(2024, 5, 10), QTime(13, 4, 5));
    tile.setTitleText(QStringLiteral("2024-05-10 13:04:05"));
    const QString shown = KvDateTime::display(moment, KvDateTime::DisplayDateTimeFormat(KvDate::FULL_DATE));
    EXPECT_EQ(tile.getTitleText(), shown);

    tile.setTitleText(QStringLiteral("2024-05-10 not a time"));
    EXPECT_EQ(tile.getTitleText(), QStringLiteral("2024-05-10 not a time"));
    // A day the calendar lacks stays the text it was.
    tile.setTitleText(QStringLiteral("2024-02-30 13:04:05"));
    EXPECT_EQ(tile.getTitleText(), QStringLiteral("2024-02-30 13:04:05"));

    const QString longName = QStringLiteral("A rather long person name that cannot fit");
    tile.setLabText(longName);
    EXPECT_TRUE(tile.m_pLabTime->text().endsWith(QChar(0x2026))) << tile.m_pLabTime->text().toStdString();
    EXPECT_EQ(tile.m_pLabTime->toolTip(), longName);
    EXPECT_EQ(tile.getTitleText(), longName);
    EXPECT_EQ(tile.getName(), longName);
    aitest::savePicture(&tile, QStringLiteral("picture_tile_elided"));

    // Widening gives the full title back and drops the tool tip.
    tile.setFixedWidth(700);
    QCoreApplication::processEvents();
    EXPECT_EQ(tile.m_pLabTime->text(), longName);
    EXPECT_TRUE(tile.m_pLabTime->toolTip().isEmpty());
    EXPECT_EQ(tile.getTitleText(), longName);
    // Narrow again: shortened anew from the full text, not from what was shown.
    tile.setFixedWidth(135);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tile.m_pLabTime->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(tile.getTitleText(), longName);

    // The channel line elides the same way.
    tile.setChNameText(longName);
    EXPECT_EQ(tile.m_pLabCh->toolTip(), longName);
}

TEST_F(PictureTest, tile_face_group_colours_and_upload_mark)
{
    struct Case {
        int group;
        const char *value;
        QColor colour;
    };
    const Case cases[] = {
        {-1, "noGroup", QColor(0xd5, 0xe6, 0xef)},
        {3, "block", QColor(0xe4, 0x33, 0x33)},
        {7, "allow", QColor(0x33, 0xe4, 0x33)},
        {0, "allow", QColor(0x33, 0xe4, 0x33)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group);
        KvFaceImageWidget tile(pictest::png(Qt::gray), 2);
        tile.show();
        EXPECT_EQ(tile.m_pFrameTitle->property("FaceGroup").toString(), QStringLiteral("NoGroup"));
        tile.setFaceGroupID(c.group);
        EXPECT_EQ(tile.m_pFrameTitle->property("FaceGroup").toString(), QLatin1String(c.value));
        EXPECT_EQ(titleColour(tile), c.colour);
        if (c.group == 3)
            aitest::savePicture(&tile, QStringLiteral("picture_tile_block_group"));
    }
    // Only kind 0 shows a picture that did not reach the device.
    for (int kind : {0, 1, 2, 6, 7}) {
        SCOPED_TRACE(kind);
        KvFaceImageWidget tile(pictest::png(Qt::gray), kind);
        tile.show();
        tile.setUploadSuccess(false);
        EXPECT_EQ(tile.property("upload").toBool(), kind != 0);
        if (kind == 0) {
            EXPECT_EQ(titleColour(tile), QColor(0xe4, 0x33, 0x33));
        }
    }
}

TEST_F(PictureTest, kind_six_menu_offers_move_and_delete_except_on_the_placeholder)
{
    KvFaceImageWidget tile(pictest::png(Qt::green), 6);
    tile.show();
    EXPECT_FALSE(tile.m_pFrameBottom->isVisible());
    const QList<QAction *> actions = tile.menu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions.at(0)->text(), aitest::T(1419));
    EXPECT_EQ(actions.at(0)->data().toInt(), 1);
    EXPECT_EQ(actions.at(1)->text(), aitest::T(54));
    EXPECT_EQ(actions.at(1)->data().toInt(), 2);
    QTest::mouseClick(&tile, Qt::RightButton, {}, tile.rect().center());
    EXPECT_TRUE(tile.menu()->isVisible());

    QSignalSpy deletes(&tile, &KvFaceImageWidget::setFaceInfoDelete);
    QSignalSpy moves(&tile, &KvFaceImageWidget::setFaceInfoMoveTo);
    tile.deleteAction()->trigger();
    EXPECT_TRUE(deletes.isEmpty()); // queued
    ASSERT_TRUE(pictest::waitFor([&] { return deletes.size() == 1; }));
    EXPECT_TRUE(moves.isEmpty());
    tile.hide();
    EXPECT_FALSE(tile.menu()->isVisible());

    // The theme's placeholder picture gets no menu; another kind gets none either.
    QByteArray placeholder;
    {
        QBuffer buffer(&placeholder);
        buffer.open(QIODevice::WriteOnly);
        QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("emap/AddMap"))).save(&buffer, "png");
    }
    for (const auto &[bytes, kind] : {std::pair<QByteArray, int>{placeholder, 6}, {pictest::png(Qt::green), 2}}) {
        KvFaceImageWidget other(bytes, kind);
        other.show();
        QTest::mouseClick(&other, Qt::RightButton, {}, other.rect().center());
        EXPECT_FALSE(other.menu()->isVisible()) << kind;
    }
}

TEST_F(PictureTest, bottom_buttons_depend_on_the_grid_and_report_to_it)
{
    struct Case {
        const char *gridName;
        int kind;
        bool flag;
        bool inGrid;
        bool info;
        bool playback;
    };
    const Case cases[] = {
        {"ShowBtnSearchPicWidget", 1, false, true, true, true},
        {"ShowInfoBtnSearchPicWidget", 1, false, true, true, false},
        {"ShowPlaybackBtnSearchPicWidget", 1, false, true, false, true},
        {"showbtnsearchpicwidget", 1, false, true, false, false},
        {"ShowBtnSearchPicWidget", 1, false, false, false, false},
        {"", 4, false, true, true, true},
        {"", 4, false, false, false, false},
        {"", 7, true, true, true, true},
        {"", 7, false, true, false, false},
        {"", 7, true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.gridName << " kind " << c.kind << " in grid " << c.inGrid);
        KvSearchPicWidget grid;
        QWidget plain;
        grid.setObjectName(QLatin1String(c.gridName));
        plain.setObjectName(QLatin1String(c.gridName));
        auto *tile = new KvFaceImageWidget(pictest::png(Qt::cyan), c.kind, c.inGrid ? static_cast<QWidget *>(&grid)
                                                                                    : &plain, false, c.flag);
        EXPECT_EQ(tile->m_BtnFaceInfo->isVisibleTo(tile), c.info);
        EXPECT_EQ(tile->m_BtnPlayBack->isVisibleTo(tile), c.playback);
        EXPECT_EQ(tile->m_pBtnInfo->isVisibleTo(tile), false);
    }

    // The information button is a click on the tile followed by the request.
    KvSearchPicWidget grid;
    grid.setObjectName(QStringLiteral("ShowBtnSearchPicWidget"));
    auto *tile = new KvFaceImageWidget(pictest::png(Qt::cyan), 1, &grid);
    tile->id = QStringLiteral("snap-9");
    grid.show();
    tile->show();
    // Asking again connects nothing a second time.
    tile->ShowBottomInfoBtn();
    QSignalSpy info(&grid, &KvSearchPicWidget::FaceIdShowInfoSig);
    QSignalSpy playback(&grid, &KvSearchPicWidget::FaceIdShowPlaybackSig);
    QSignalSpy clicks(tile, &KvFaceImageWidget::picIsClick);
    QSignalSpy released(tile, &KvFaceImageWidget::LeftbtnClicked);
    QTest::mouseClick(tile->m_BtnFaceInfo, Qt::LeftButton);
    EXPECT_TRUE(info.isEmpty()); // posted: after the click handler returned
    ASSERT_TRUE(pictest::waitFor([&] { return info.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(info.size(), 1);
    EXPECT_EQ(info.first().at(0).value<QVariant>(), QVariant(QStringLiteral("snap-9")));
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(released.size(), 1);
    EXPECT_TRUE(playback.isEmpty());
    QTest::mouseClick(tile->m_BtnPlayBack, Qt::LeftButton);
    ASSERT_TRUE(pictest::waitFor([&] { return playback.size() == 1; }));
    EXPECT_EQ(info.size(), 1);
    // A plain click afterwards asks for nothing more.
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->m_pWidgetPic->geometry().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(info.size(), 1);
    EXPECT_EQ(playback.size(), 1);
}

TEST_F(PictureTest, tile_check_box_reports_state_and_edit_button_opens_info)
{
    KvFaceImageWidget tile(pictest::png(Qt::yellow), 1, nullptr, true);
    tile.id = 42;
    tile.show();
    EXPECT_TRUE(tile.m_pBtnInfo->isVisible());
    EXPECT_EQ(tile.m_pBtnInfo->toolTip(), aitest::T(919));
    QSignalSpy states(&tile, &KvFaceImageWidget::sendChkStatus);
    QSignalSpy current(&tile, &KvFaceImageWidget::SendCurPicStatus);
    QSignalSpy opened(&tile, &KvFaceImageWidget::OpenInfo);
    tile.setChkState(true);
    tile.setChkState(true); // no change, no report
    tile.setChkState(false);
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states.at(0).at(0).toInt(), 2);
    EXPECT_EQ(states.at(1).at(0).toInt(), 0);
    ASSERT_EQ(current.size(), 2);
    EXPECT_EQ(current.at(0).at(0).value<KvFaceImageWidget *>(), &tile);
    QTest::mouseClick(tile.m_pBtnInfo, Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().at(0).value<QVariant>(), QVariant(42));
    tile.setChkVisible(false);
    EXPECT_FALSE(tile.m_pChkSel->isVisible());
}
