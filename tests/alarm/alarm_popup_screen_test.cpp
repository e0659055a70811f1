// The alarm pop-up screen: paging through a channel's alarms and on into the
// neighbouring channels (with the wrap at both ends and the 31st channel that
// has no row), what a stop keeps, the details pages, block-list hits, the
// snapshot that is written late, processing notes, the end of a channel and
// sound and talk across channel changes.
#include "AlarmPopupFixture.h"

#include "Dialog_Base.h"
#include "KvAlarmSchemes.h"
#include "KvAppSettings.h"
#include "KvAlarmProcess.h"
#include "KvClientSvgPushBtn.h"
#include "KvFacePicWidget.h"
#include "Widget_Menu_OpenPicture.h"
#include "alarm_tablemodel.h"

#include "KvClientStyleSheet.h"

#include <QBuffer>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <functional>

namespace alarmpopup {
namespace {

// Upper limit in milliseconds handed to kvtest::waitUntil, both for a snapshot that appears by the
// screen's retries and for the details box to get its final widths.
constexpr int kPictureWaitMs = 15000;

// An alarm added with auto-update off only fills the channel list. With it on, the alarm also
// brings its channel up and shows its newest item. The counter is one-based over the items of the
// shown channel, so "1/2" goes with items(a).at(0).
TEST_F(PopupScreenTest, a_channels_alarms_page_by_one_and_auto_update_follows_the_newest)
{
    makeChannels(2);
    makeScreen();
    kvChannelData *a = channels[0].get();
    kvChannelData *b = channels[1].get();
    add(a, 2);
    EXPECT_EQ(screen->form().m_pListWidget->count(), 1);
    EXPECT_EQ(shown(), nullptr); // auto-update off: nothing shown until asked
    screen->setChannelPreview(a);
    EXPECT_EQ(counter(), QStringLiteral("1/2"));
    EXPECT_EQ(screen->currentItem(), screen->items(a).at(0));
    screen->form().m_pBtnnext->click();
    EXPECT_EQ(counter(), QStringLiteral("2/2"));
    EXPECT_EQ(screen->currentItem(), screen->items(a).at(1));
    screen->form().m_pBtnPrev->click();
    EXPECT_EQ(counter(), QStringLiteral("1/2"));

    add(b); // a double click on a channel's row shows it
    QListWidget *list = screen->form().m_pListWidget;
    ASSERT_EQ(list->count(), 2);
    // The row is looked up by the channel's name, so the test does not depend on where the list
    // puts the second channel. This needs channel names that differ from each other.
    const int rowOfB = list->row(list->findItems(b->itemName(), Qt::MatchFixedString).value(0));
    screen->listdoubleClicked(list->model()->index(rowOfB, 0));
    EXPECT_EQ(shown(), b);
    EXPECT_EQ(currentRowText(), b->itemName());
    // An invalid index, which belongs to no row, must leave the shown channel as it is.
    screen->listdoubleClicked(QModelIndex());
    EXPECT_EQ(shown(), b);

    // From here the alarms choose the channel. The second alarm of b gives "2/2", and the third of
    // a switches back to a with "3/3", so the newest item comes up and not the first or the one
    // last looked at.
    screen->form().m_pChkAutoUpdata->setChecked(true);
    add(b);
    EXPECT_EQ(shown(), b);
    EXPECT_EQ(counter(), QStringLiteral("2/2"));
    add(a);
    EXPECT_EQ(shown(), a);
    EXPECT_EQ(counter(), QStringLiteral("3/3"));
    EXPECT_EQ(screen->currentItem(), screen->items(a).at(2));
    EXPECT_EQ(currentRowText(), a->itemName());
}

// Runs the same walk with auto-update off and on, because the setting decides where Next lands
// after the wrap. The first channel has two alarms: without auto-update it is entered at its first
// item ("1/2"), with auto-update at its last ("2/2").
TEST_F(PopupScreenTest, previous_and_next_wrap_around_the_channels)
{
    struct Case {
        bool autoUpdate;
        QString afterWrap; // counter after Next on the last item of the last channel
    };
    for (const Case &c : {Case{false, QStringLiteral("1/2")}, Case{true, QStringLiteral("2/2")}}) {
        channels.clear();
        makeChannels(3);
        makeScreen();
        // The neighbours are taken from mapOrder() and not from the order in which the channels
        // were made. Previous and Next move along this order, with order[0] as the first channel.
        const std::vector<kvChannelData *> order = mapOrder();
        add(order[0], 2);
        add(order[1], 1);
        add(order[2], 3);
        // The list shows the last channel on top, the first at the bottom.
        ASSERT_EQ(screen->form().m_pListWidget->count(), 3);
        EXPECT_EQ(screen->form().m_pListWidget->item(2)->text(), order[0]->itemName());

        screen->setChannelPreview(order[0]);
        // Auto-update is switched on only after the alarms are added and the first channel is
        // opened. Set earlier, every add would move the screen and the walk would not start at the
        // first item of order[0].
        screen->form().m_pChkAutoUpdata->setChecked(c.autoUpdate);
        screen->form().m_pBtnPrev->click(); // first item of the first channel: the last of the last
        EXPECT_EQ(shown(), order[2]);
        EXPECT_EQ(counter(), QStringLiteral("3/3"));
        EXPECT_EQ(currentRowText(), order[2]->itemName());
        // Passing to the last item does not count the first as seen.
        EXPECT_FALSE(screen->items(order[2]).at(0)->viewed);

        screen->form().m_pBtnnext->click(); // last item of the last channel: the bottom row
        EXPECT_EQ(shown(), order[0]) << c.autoUpdate;
        EXPECT_EQ(counter(), c.afterWrap);
        EXPECT_EQ(currentRowText(), order[0]->itemName());
        // The screen goes first, so that channels.clear() at the top of the next round releases
        // channels no screen is still showing.
        screen.reset();
    }
}

// One channel more than the list has rows for. Each channel holds a single alarm, so each click on
// Next leaves the channel and moves to the next one.
TEST_F(PopupScreenTest, thirty_one_channels_give_thirty_rows_and_next_walks_them_in_order)
{
    makeChannels(31);
    makeScreen();
    const std::vector<kvChannelData *> order = mapOrder();
    for (kvChannelData *c : order)
        add(c);
    QListWidget *list = screen->form().m_pListWidget;
    ASSERT_EQ(list->count(), AlarmVideoNewScreen::kMaxListRows);
    // The channel left without a row is the first in map order. Its alarms are still held, and it
    // can still be opened directly by setChannelPreview().
    EXPECT_TRUE(list->findItems(order[0]->itemName(), Qt::MatchFixedString).isEmpty());

    screen->setChannelPreview(order[0]);
    EXPECT_EQ(shown(), order[0]);
    EXPECT_EQ(list->currentRow(), -1); // shown without a row
    // The first step matters most: it starts from a channel that has no row, so the neighbour
    // cannot be derived from the current row, which is -1. The walk then covers order[1] to
    // order[30].
    for (int i = 1; i < 31; ++i) {
        screen->form().m_pBtnnext->click();
        ASSERT_EQ(shown(), order[size_t(i)]) << i;
        EXPECT_EQ(currentRowText(), order[size_t(i)]->itemName()) << i;
    }
    // The wrap goes by the rows of the list and not by the channel map, so order[0] is passed over
    // in both directions: Next from order[30] gives order[1], and Previous from order[1] gives
    // order[30].
    screen->form().m_pBtnnext->click(); // the bottom row holds the second channel
    EXPECT_EQ(shown(), order[1]);
    screen->form().m_pBtnPrev->click(); // the channel before has no row: the last channel
    EXPECT_EQ(shown(), order[30]);
    EXPECT_EQ(currentRowText(), order[30]->itemName());
}

// A stop drops the items that were viewed and keeps the others for the next opening. With the
// clear-all box checked it drops everything, viewed or not.
TEST_F(PopupScreenTest, a_stop_keeps_unseen_alarms_and_clear_all_drops_every_alarm)
{
    makeChannels(2);
    makeScreen();
    kvChannelData *a = channels[0].get();
    kvChannelData *b = channels[1].get();
    add(a, 3);
    screen->setChannelPreview(a);
    screen->form().m_pBtnnext->click(); // two of three seen
    QSignalSpy stopped(screen.get(), &AlarmVideoNewScreen::allPreviewStop);
    screen->form().m_pBtnExit->click();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(screen->currentItem(), nullptr);
    // Opening the channel viewed the first item and Next the second, so one of the three is left,
    // still marked as not viewed.
    ASSERT_EQ(screen->items(a).size(), 1);
    EXPECT_FALSE(screen->items(a).at(0)->viewed);
    screen->setChannelPreview(a); // the next opening shows what was left
    EXPECT_EQ(counter(), QStringLiteral("1/1"));

    add(b, 2);
    // At this point a has one viewed alarm and b two that were never shown. With the box checked
    // the stop must remove those of b as well, so no channel remains.
    screen->form().m_pChkClearAll->setChecked(true);
    screen->stopPreview();
    EXPECT_TRUE(screen->channels().isEmpty());
    EXPECT_EQ(screen->currentItem(), nullptr);
}

// Returns a picture of a single colour as Base64 text, the form in which the alarm's JSON carries
// its images. PNG is lossless, so a test can compare one pixel with the exact colour it passed in.
QString pngBase64(const QColor &colour)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes and does not own it, so bytes is declared first and
    // outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// Walks through the attribute values and the text each one gives. Sex 1 gives text 927 and 0 gives
// 926, while -1 and 4 give no text at all. Mask and glasses treat 0 and -1 alike, as texts 155 and
// 648; mask 1 and glasses 2 both give 1353.
TEST_F(PopupScreenTest, face_alarm_shows_its_attributes_and_an_unknown_sex_leaves_the_label_empty)
{
    makeChannels(1);
    makeScreen();
    kvChannelData *a = channels[0].get();
    screen->form().m_pChkAutoUpdata->setChecked(true);
    const AlarmVideoNewScreenForm &f = screen->form();
    struct Case {
        int sex;
        int mask;
        int glasses;
        int textSex; // 0: empty
        int textMask;
        int textGlasses;
    };
    // Each case follows a female face, so a label that kept its text shows.
    const Case cases[] = {{1, 0, -1, 927, 155, 648}, {0, 1, 0, 926, 1353, 155}, {-1, -1, 2, 0, 648, 1353},
                          {4, 0, 0, 0, 155, 155}};
    for (const Case &c : cases) {
        // Two alarms are added for each case. Auto-update shows each as it arrives, so the label
        // holds text 927 just before the case's own alarm replaces it. For sex -1 the label must
        // then be emptied; merely skipping the update would leave 927 standing.
        for (int sex : {1, c.sex}) {
            add(a, 1,
                QJsonObject{{"alarmType", "FaceInfo"}, {"Sex", sex}, {"MouthMask", c.mask}, {"GlassesType", c.glasses},
                            {"Age", 35}, {"Image1", pngBase64(Qt::darkCyan)}, {"Image2", pngBase64(Qt::darkYellow)}});
        }
        EXPECT_EQ(f.stackedWidget->currentIndex(), int(AlarmVideoNewScreen::FacePage));
        EXPECT_EQ(f.ageattr->text(), QStringLiteral("35"));
        EXPECT_EQ(f.genderattr->text(), c.textSex ? LoadStringFromID(c.textSex) : QString()) << c.sex;
        EXPECT_EQ(f.maskattr->text(), LoadStringFromID(c.textMask)) << c.mask;
        EXPECT_EQ(f.glassattr->text(), LoadStringFromID(c.textGlasses)) << c.glasses;
    }
    // Left the second picture ("Image2"), right the first.
    EXPECT_EQ(QImage::fromData(f.widget_3->m_picData).pixelColor(1, 1), QColor(Qt::darkYellow));
    EXPECT_EQ(QImage::fromData(f.widget_4->m_picData).pixelColor(1, 1), QColor(Qt::darkCyan));
    EXPECT_EQ(f.m_pLabDevName_2->text(), QStringLiteral("NVR"));
    EXPECT_EQ(f.m_pLabChName_2->text(), a->itemName());

    // A face without pictures gets the default picture on both sides.
    add(a, 1, QJsonObject{{"alarmType", "FaceInfo"}, {"Sex", 1}, {"Age", 35}});
    EXPECT_FALSE(QImage::fromData(f.widget_3->m_picData).isNull());
    // The alarm before this one had two different pictures, so equal bytes on both sides also show
    // that neither was carried over.
    EXPECT_EQ(f.widget_3->m_picData, f.widget_4->m_picData);

    // The channel now has nine alarms: two for each of the four cases and the one without
    // pictures. Two steps back lead from the ninth over the eighth (sex 4, empty label) to the
    // seventh (sex 1, mask 0, glasses 0), so the label has to be filled again after being empty.
    screen->form().m_pBtnPrev->click();
    screen->form().m_pBtnPrev->click(); // back to a female face without mask or glasses
    EXPECT_EQ(f.genderattr->text(), LoadStringFromID(927));
    alarmui::savePicture(screen.get(), QStringLiteral("alarm_popup_face"));
}

// A block-list hit jumps in front of the channel's alarms and is shown at once, although
// auto-update is off. It stays for its display time only, and when that ends the screen stops and
// asks for its dialog to be hidden.
TEST_F(PopupScreenTest, plate_block_list_hit_without_picture_hides_processing_and_expires)
{
    makeChannels(2);
    makeScreen();
    kvChannelData *a = channels[0].get();
    add(a);
    screen->setChannelPreview(a);
    add(a); // not seen yet
    // The hit is handed to the screen and not deleted here. The pointer must not be used after the
    // timeout below, because the stop removes viewed items and the hit is one of them.
    auto *hit = new BlackListInfo;
    hit->isBlacklist = true;
    hit->snapId = QStringLiteral("S-17");
    hit->owner = QStringLiteral("J. Doe");
    // Here the picture is raw PNG data, so the Base64 text is decoded first. The face alarm's JSON
    // takes the text itself.
    hit->image1 = QByteArray::fromBase64(pngBase64(Qt::gray).toLatin1());
    screen->addBlacklistItem(a, hit, 10);
    const AlarmVideoNewScreenForm &f = screen->form();
    EXPECT_EQ(screen->items(a).at(0), hit); // in front of the channel's alarms
    EXPECT_EQ(screen->currentItem(), hit);
    EXPECT_EQ(f.stackedWidget->currentIndex(), int(AlarmVideoNewScreen::PlatePage));
    EXPECT_EQ(f.m_pLabSnapId->text(), QStringLiteral("S-17"));
    EXPECT_EQ(f.Owner->text(), QStringLiteral("J. Doe"));
    EXPECT_TRUE(f.m_pRecordFrame->isHidden());
    EXPECT_TRUE(f.m_pChkAutoUpdata->isHidden());
    ASSERT_TRUE(screen->blacklistTimer()->isActive());
    // The display time is passed in seconds and the timer runs in milliseconds: 10 becomes 10000.
    EXPECT_EQ(screen->blacklistTimer()->interval(), 10000);

    QSignalSpy hide(screen.get(), &AlarmVideoNewScreen::sendDialogHide);
    // The timer's signal is raised by name, so the test runs the expiry at once and does not wait
    // ten seconds for it.
    QMetaObject::invokeMethod(screen->blacklistTimer(), "timeout"); // the display time is up
    EXPECT_EQ(hide.count(), 1);
    EXPECT_EQ(shown(), nullptr);
    // Before the timeout the channel held three items: the hit, the alarm opened first and the
    // alarm added after it. The first two were viewed and go with the stop.
    EXPECT_EQ(screen->items(a).size(), 1); // the hit was seen and went; the unseen alarm stays
}

// The edition's flag decides whether the audio column is shown. It is read while the screen is
// built, so it has to be set before makeScreen().
TEST_F(PopupScreenTest, the_pop_up_audio_edition_shows_the_audio_column)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    settings->alarmPopupAudio = true;
    makeChannels(1);
    makeScreen();
    // The settings are a shared instance, so the flag is taken back at once and cannot reach later
    // tests. The column staying visible below shows that the built screen no longer depends on it.
    settings->alarmPopupAudio = false;
    // isVisible() is true only when the window itself is shown, unlike the isHidden() checks,
    // which look at the widget's own state. Without this call the three isVisible() checks could
    // not hold.
    screen->show();
    kvChannelData *a = channels[0].get();
    screen->addAlarmItem(a, row(a), QJsonObject());
    screen->setChannelPreview(a);
    const AlarmVideoNewScreenForm &f = screen->form();
    EXPECT_FALSE(f.widget->isHidden());
    EXPECT_FALSE(f.line_4->isHidden());
    EXPECT_TRUE(f.m_pBtnVoice->isVisible());
    EXPECT_TRUE(f.m_pBtnMic->isVisible());
    EXPECT_TRUE(f.m_pSliderVolmeIn->isVisible());
    // The narrower details box still shows every value whole once laid out.
    const QList<const QLabel *> values = {f.m_pLabDevName, f.m_pLabChName, f.m_pLabType, f.m_pLabTime};
    // A value counts as whole when its label is at least as wide as its minimum size hint. The
    // check is repeated until it holds, since the layout may settle only after some events have
    // run.
    const auto whole = [&values] {
        for (const QLabel *value : values)
            if (value->width() < value->minimumSizeHint().width())
                return false;
        return true;
    };
    EXPECT_TRUE(kvtest::waitUntil(whole, kPictureWaitMs)) << f.m_pLabTime->width();
    alarmui::savePicture(screen.get(), QStringLiteral("alarm_popup_audio_column"));
    {
        const kvtest::ClientStyleSheet style;
        EXPECT_TRUE(style.ok());
        alarmui::savePicture(screen.get(), QStringLiteral("alarm_popup_audio_column_client_style"));
    }
}

TEST_F(PopupScreenTest, a_snapshot_written_after_the_alarm_was_shown_appears_by_the_retries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    makeChannels(1);
    makeScreen();
    screen->show();
    kvChannelData *a = channels[0].get();
    alarm_modelitem *r = row(a);
    // The path is set before any file exists there, as when an alarm arrives ahead of its picture.
    // The screen then has nothing to show and keeps its picture timer running.
    r->m_capturePath = dir.filePath(QStringLiteral("snap.png"));
    screen->addAlarmItem(a, r, QJsonObject());
    screen->setChannelPreview(a);
    const QLabel *pic = screen->form().m_pLabPic;
    // QLabel::pixmap() gives a null pointer when no pixmap was set, so both that and an empty
    // pixmap count as no picture.
    EXPECT_TRUE(!pic->pixmap() || pic->pixmap()->isNull());
    EXPECT_TRUE(screen->pictureTimer()->isActive());

    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // The file appears only now, and nothing tells the screen about it. The picture can come up
    // only through the timer's next attempts.
    ASSERT_TRUE(image.save(r->m_capturePath));
    ASSERT_TRUE(kvtest::waitUntil([&] { return pic->pixmap() && !pic->pixmap()->isNull(); }, kPictureWaitMs));
    EXPECT_EQ(pic->pixmap()->toImage().pixelColor(2, 2), QColor(Qt::darkGreen));
    alarmui::savePicture(screen.get(), QStringLiteral("alarm_popup_ordinary"));
    {
        const kvtest::ClientStyleSheet style;
        EXPECT_TRUE(style.ok());
        alarmui::savePicture(screen.get(), QStringLiteral("alarm_popup_ordinary_client_style"));
    }

    // Without a snapshot the label says so.
    alarm_modelitem *none = row(a, 1);
    screen->addAlarmItem(a, none, QJsonObject());
    // Auto-update is off, so adding the alarm did not show it; Next moves on from the first alarm
    // to this one.
    screen->form().m_pBtnnext->click();
    EXPECT_EQ(pic->text(), LoadStringFromID(1907));
}

TEST_F(PopupScreenTest, a_double_click_opens_the_snapshot_full_size_only_for_an_alarm_with_one)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    const QString path = dir.filePath(QStringLiteral("snap.png"));
    ASSERT_TRUE(image.save(path));
    makeChannels(1);
    makeScreen();
    kvChannelData *a = channels[0].get();
    // Both alarms point to the same existing file and differ only in m_captureRequested. The
    // viewer must therefore go by that flag and not by whether a file can be found at the path.
    for (bool snapshot : {false, true}) {
        alarm_modelitem *r = row(a);
        r->m_capturePath = path;
        r->m_captureRequested = snapshot;
        screen->addAlarmItem(a, r, QJsonObject());
    }
    screen->setChannelPreview(a);
    QLabel *pic = screen->form().m_pLabPic;
    QStringList opened; // what the modal viewer showed, closed as soon as it is up
    // The viewer is modal, so the double click does not return until the viewer is closed. The
    // zero timer is queued beforehand and fires inside the viewer's own event loop, where it notes
    // the title and picture and closes the window. Queued after the click, it would never get its
    // turn.
    auto doubleClick = [&] {
        QTimer::singleShot(0, [&] {
            if (auto *d = qobject_cast<Dialog_Base *>(QApplication::activeModalWidget())) {
                auto *viewer = qobject_cast<Widget_Menu_OpenPicture *>(d->contentWidget());
                opened << d->windowTitle() + QStringLiteral("|")
                              + (viewer && viewer->pictureLabel()->pixmap() ? QStringLiteral("picture") : QString());
                d->close();
            }
        });
        alarmui::mouse(pic, QEvent::MouseButtonDblClick, QPoint(5, 5));
        // When no viewer opens, the timer is still pending here. It runs now, finds no modal
        // window and notes nothing, so it cannot interfere with the next double click.
        QApplication::processEvents();
    };
    doubleClick(); // the first alarm has no snapshot
    EXPECT_TRUE(opened.isEmpty());
    screen->form().m_pBtnnext->click();
    doubleClick();
    EXPECT_EQ(opened, QStringList{LoadStringFromID(165) + QStringLiteral("|picture")});
}

TEST_F(PopupScreenTest, a_processing_note_goes_to_the_top_of_the_list_and_into_the_alarm_row)
{
    makeChannels(1);
    makeScreen();
    alarm_tablemodel engine;
    // The screen needs the engine to carry a submitted note into the alarm row, which is why the
    // same row is given to both the engine and the screen below.
    screen->setLinkage(&engine);
    kvChannelData *a = channels[0].get();
    auto *r = new alarm_modelitem(&device, AlarmCache{}, a);
    r->addProcessRecord({QStringLiteral("ops"), QStringLiteral("first look"), QStringLiteral("t0")});
    engine.addAlarmRow(r);
    screen->addAlarmItem(a, r, QJsonObject());
    screen->setChannelPreview(a);
    const AlarmVideoNewScreenForm &f = screen->form();
    // The alarm already has a processing record when it is shown, so the record page is in front
    // and lists that one entry.
    EXPECT_EQ(f.m_stackedWidget->currentIndex(), 1);
    EXPECT_EQ(f.m_pRecListWidget->count(), 1);

    // The button opens the note pop-up under itself, right-aligned with it
    // (give or take the frame the platform puts around a pop-up window).
    screen->show();
    QApplication::processEvents(); // the window takes its place
    QPushButton *process = f.m_pBtnProcess;
    process->click();
    ASSERT_TRUE(screen->processDialog()->isVisible());
    const QPoint corner = process->mapToGlobal(QPoint(process->width(), process->height()));
    const QRect note = screen->processDialog()->geometry();
    EXPECT_GT(note.top(), corner.y());
    EXPECT_GT(note.right(), corner.x());
    // corner.x() less the button's width is the button's left edge. Together with the check on the
    // right side, the pop-up must reach past the button on both sides.
    EXPECT_LT(note.left(), corner.x() - process->width());
    screen->processDialog()->hide();

    // The signal is emitted directly in place of typing and confirming a note. The new note must
    // come first in three places: the list on screen, the alarm row and the screen's current item.
    // The earlier record moves to second place, which makes two entries.
    emit screen->processDialog()->submitComments(QStringLiteral("gate closed"));
    ASSERT_EQ(f.m_pRecListWidget->count(), 2);
    EXPECT_EQ(f.m_pRecListWidget->recordAt(0)->noteView()->toPlainText(), QStringLiteral("gate closed"));
    ASSERT_EQ(r->m_processRecords.size(), 2);
    EXPECT_EQ(r->m_processRecords.first().note, QStringLiteral("gate closed"));
    EXPECT_EQ(screen->currentItem()->processRecords.first().note, QStringLiteral("gate closed"));
    // The rows are cleared while the device and the channel they were built on still exist.
    engine.clearList();
}

// longOutChannel() removes a channel with all its alarms, seen or not. What else happens depends
// on the channel: one that is not on screen leaves the preview alone, while the last one listed
// stops the screen and emits allPreviewStop once.
TEST_F(PopupScreenTest, the_end_of_a_channel_drops_its_row_and_the_end_of_the_only_one_stops_the_screen)
{
    makeChannels(2);
    makeScreen();
    kvChannelData *a = channels[0].get();
    kvChannelData *b = channels[1].get();
    add(a);
    add(b, 2);
    screen->setChannelPreview(a);
    QSignalSpy stopped(screen.get(), &AlarmVideoNewScreen::allPreviewStop);
    screen->longOutChannel(b); // not shown: its row goes, the screen goes on
    EXPECT_EQ(stopped.count(), 0);
    EXPECT_EQ(screen->form().m_pListWidget->count(), 1);
    EXPECT_EQ(screen->channels(), QList<kvChannelData *>{a});
    EXPECT_EQ(shown(), a);

    screen->longOutChannel(a); // the only listed channel, shown
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_TRUE(screen->channels().isEmpty());
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(screen->currentItem(), nullptr);
}

// Here the channel object is destroyed while it is on screen, without longOutChannel() being
// called. The screen has to drop its alarms, its row and the current item by itself, since any
// pointer left behind would refer to freed memory.
TEST_F(PopupScreenTest, a_channel_object_that_goes_away_takes_its_alarms_and_row_along)
{
    makeChannels(1);
    makeScreen();
    kvChannelData *kept = channels[0].get();
    auto gone = std::make_unique<kvChannelData>();
    gone->setID(399);
    gone->setTreeItemName(QStringLiteral("Gone"));
    add(kept);
    add(gone.get(), 2);
    screen->setChannelPreview(gone.get());
    QSignalSpy stopped(screen.get(), &AlarmVideoNewScreen::allPreviewStop);
    gone.reset(); // deleted without its processing ending first
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(screen->currentItem(), nullptr);
    EXPECT_EQ(screen->channels(), QList<kvChannelData *>{kept});
    ASSERT_EQ(screen->form().m_pListWidget->count(), 1);
    EXPECT_EQ(screen->form().m_pListWidget->item(0)->text(), kept->itemName());
    // The shown channel is gone and nothing is on screen, yet no stop is signalled as long as
    // another channel is listed.
    EXPECT_EQ(stopped.count(), 0); // one channel is left to show

    // The list is rebuilt from live channels only.
    kvChannelData yard;
    yard.setID(398);
    yard.setTreeItemName(QStringLiteral("Yard"));
    add(&yard);
    EXPECT_EQ(screen->form().m_pListWidget->count(), 2);
    // yard is a local object and ends before the screen does, so it is taken out of the screen
    // first.
    screen->longOutChannel(&yard);
    EXPECT_EQ(screen->channels(), QList<kvChannelData *>{kept});
}

// Every channel shown ends talk and sound: a further alarm of the channel on
// screen (auto-update brings it up again), the operator's pick of the same
// row, and another channel alike. Each toggle goes off once, and the
// buttons show it.
TEST_F(PopupScreenTest, talk_and_sound_end_at_every_alarm_shown_of_the_same_channel_or_another)
{
    makeChannels(2);
    makeScreen();
    kvChannelData *a = channels[0].get();
    kvChannelData *b = channels[1].get();
    screen->form().m_pChkAutoUpdata->setChecked(true);
    add(a);
    struct Case {
        const char *what;
        std::function<void()> show;
        kvChannelData *shownAfter;
    };
    // The cases run in this order on one screen and build on each other: the first two need a to
    // be on screen, and the last one moves to b.
    const Case cases[] = {
        {"a further alarm of the shown channel", [&] { add(a); }, a},
        {"the shown channel picked again", [&] { screen->setChannelPreview(a); }, a},
        {"an alarm of another channel", [&] { add(b); }, b},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The buttons toggle, so they are clicked only when the state is off. A click on a running
        // talk would end it, and the case would start from the wrong state.
        if (!screen->talking())
            screen->form().m_pBtnMic->click();
        if (!screen->soundOn())
            screen->form().m_pBtnVoice->click();
        ASSERT_TRUE(screen->talking());
        ASSERT_TRUE(screen->soundOn());
        EXPECT_EQ(screen->micPicture(), QStringLiteral("Alarm/AlarmmicOn"));
        EXPECT_EQ(screen->voicePicture(), QStringLiteral("Alarm/AlarmvoiceOn"));
        // Switching talk and sound on may leave entries of its own. Clearing the log here means
        // the comparison below sees only what showing the alarm caused.
        viewLog.calls.clear();

        c.show();
        EXPECT_EQ(shown(), c.shownAfter);
        EXPECT_FALSE(screen->talking());
        EXPECT_FALSE(screen->soundOn());
        EXPECT_EQ(screen->micPicture(), QStringLiteral("Alarm/AlarmmicOff"));
        EXPECT_EQ(screen->voicePicture(), QStringLiteral("Alarm/AlarmvoiceOff"));
        // The whole list is compared, so each toggle must go off exactly once and talk must end
        // before sound.
        EXPECT_EQ(viewLog.calls, (QStringList{QStringLiteral("talk off"), QStringLiteral("sound off")}));
    }
}

TEST_F(PopupScreenTest, form_texts_and_channel_list_colours)
{
    makeScreen();
    const AlarmVideoNewScreenForm &f = screen->form();
    EXPECT_EQ(f.m_pLabDevNameN->text(), LoadStringFromID(480) + QStringLiteral(" :"));
    EXPECT_EQ(f.labGender->text(), LoadStringFromID(1342) + QStringLiteral(" :"));
    EXPECT_EQ(f.m_pBtnExit->text(), LoadStringFromID(938));
    EXPECT_EQ(f.stackedWidget->currentIndex(), int(AlarmVideoNewScreen::PlatePage));
    EXPECT_TRUE(f.widget->isHidden()); // the audio column needs the edition's flag
    struct Case {
        AlarmVideoNewScreen::ListScheme scheme;
        const char *part;
    };
    const Case cases[] = {
        {AlarmVideoNewScreen::ListScheme::Default, "background:#ffffff; color:#0f4cb2;"},
        {AlarmVideoNewScreen::ListScheme::Quarn, "background:#ffffff; color:#16272f;"},
        {AlarmVideoNewScreen::ListScheme::Dark, "color:#dddddd; background:#282828;"},
        {AlarmVideoNewScreen::ListScheme::Graphite, "background:#1B2026; color:#ffffff;"},
        {AlarmVideoNewScreen::ListScheme::Orange, "QListWidget::Item:hover{background:#d3eefb;color:black; }"},
    };
    // Only a characteristic part of each style sheet is looked for, so other rules in it can
    // change without breaking this test.
    for (const Case &c : cases)
        EXPECT_TRUE(AlarmVideoNewScreen::listStyleSheet(c.scheme).contains(QLatin1String(c.part))) << c.part;
    EXPECT_EQ(f.m_pListWidget->styleSheet(), AlarmVideoNewScreen::listStyleSheet(AlarmVideoNewScreen::ListScheme::Default));

    // The channel list of a new screen takes the colours of the running edition.
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    struct EditionCase {
        bool KvAppSettings::*flag;
        AlarmVideoNewScreen::ListScheme scheme;
    };
    // Each entry pairs a settings flag, held as a pointer to member, with the list colours that a
    // screen built under it must use.
    const EditionCase editions[] = {{&KvAppSettings::isQuarn, AlarmVideoNewScreen::ListScheme::Quarn},
                                    {&KvAppSettings::isRuskel, AlarmVideoNewScreen::ListScheme::Violet},
                                    {&KvAppSettings::isKemro, AlarmVideoNewScreen::ListScheme::Graphite},
                                    {&KvAppSettings::darkSchemeEdition, AlarmVideoNewScreen::ListScheme::Dark},
                                    {&KvAppSettings::isOrange, AlarmVideoNewScreen::ListScheme::Orange},
                                    {&KvAppSettings::isMaroon, AlarmVideoNewScreen::ListScheme::Burgundy}};
    for (const EditionCase &c : editions) {
        // One flag at a time is set, and it is taken back after the check. A flag left on would
        // compete with the next edition, since only one scheme can win.
        settings->*c.flag = true;
        makeScreen();
        EXPECT_EQ(screen->form().m_pListWidget->styleSheet(), AlarmVideoNewScreen::listStyleSheet(c.scheme));
        settings->*c.flag = false;
    }
    // Quarn comes first when two editions hold.
    KvAlarmSchemes schemes;
    schemes.graphite = true;
    EXPECT_EQ(AlarmVideoNewScreen::listSchemeOf(true, schemes), AlarmVideoNewScreen::ListScheme::Quarn);
    EXPECT_EQ(AlarmVideoNewScreen::listSchemeOf(false, schemes), AlarmVideoNewScreen::ListScheme::Graphite);
}

} // namespace
} // namespace alarmpopup
