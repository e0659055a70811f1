// The search form over a real tree model: the request it builds from tree
// clicks and choices, its refusals, copy preparation and opening a result.
#include "views_fixture.h"
#include "KvTestSupport.h"

#include "KvAppSettings.h"
#include "KvDateTimeEdit.h"
#include "KvFileDialog.h"
#include "KvLocalFilesHooks.h"
#include "KvPictureView.h"
#include "KvXPComboBox.h"
#include "Widget_FileSearch.h"
#include "Widget_FileSearch_Paging.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Collects the messages the form would show in m_shown, so a refusal can be checked by its text
// without a dialog blocking the test.
class SearchForm : public ViewsFixture
{
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        KvLocalFilesHooks::setMessageSink([this](const QString &text, bool, int) { m_shown << text; });
    }
    // The hooks are static and outlive each test, while their functions refer to the fixture or to
    // locals of a test. All of them are cleared here, even when a check stopped the test early,
    // and before the base class takes its own objects down.
    void TearDown() override
    {
        KvLocalFilesHooks::setMessageSink(nullptr);
        KvFileDialog::setDialogRunner(nullptr);
        Widget_FileSearch_Video::setVideoOpener(nullptr);
        ViewsFixture::TearDown();
    }

    // Presses the search button and returns the requests sent during that click. An empty list
    // means the form refused. The connection is dropped again because its function refers to the
    // local list, which a later click would otherwise write to after it is gone.
    QList<KvFileSearch> search(Widget_FileSearch &form)
    {
        QList<KvFileSearch> sent;
        auto c = QObject::connect(&form, &Widget_FileSearch::searchFileRequest,
                                  [&](KvFileSearch r) { sent.append(r); });
        form.searchButton()->click();
        QObject::disconnect(c);
        return sent;
    }

    // Hands the form the model index of a node directly, so no tree widget is needed.
    void click(Widget_FileSearch &form, kvItemData *node) { form.doTreeItemClicked(m_model->getModelIndex(node)); }

    QStringList m_shown;
};

TEST_F(SearchForm, file_types_offered_by_kind)
{
    Widget_FileSearch_Picture pictures;
    Widget_FileSearch_Video videos;
    const auto data = [](KvXPComboBox *box) {
        QList<int> out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemData(i).toInt();
        return out;
    };
    // The stored values are compared, not the positions. Pictures have no type 2, so their third
    // entry holds 3, while for videos position and value agree.
    EXPECT_EQ(data(pictures.fileTypeBox()), QList<int>({0, 1, 3}));
    EXPECT_EQ(data(videos.fileTypeBox()), QList<int>({0, 1, 2, 3}));
    EXPECT_EQ(data(pictures.searchInBox()), QList<int>({0, 1}));
    // The preset period is the whole current day, down to its last second.
    EXPECT_EQ(pictures.startEdit()->getDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    EXPECT_EQ(pictures.endEdit()->getDateTime(), QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
}

TEST_F(SearchForm, requests_follow_tree_clicks_and_choices)
{
    Widget_FileSearch_Video form;
    form.resize(900, 600);
    form.show();
    // Nothing clicked yet: the tree selection is missing.
    EXPECT_TRUE(search(form).isEmpty());
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_EQ(m_shown.last(), LoadStringFromID(474));

    click(form, m_lobby);
    EXPECT_EQ(form.deviceLabel()->text(), QStringLiteral("Lobby NVR"));
    QList<KvFileSearch> sent = search(form);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].selectType, 0);
    EXPECT_EQ(sent[0].searchWidget, 1);
    // A click on a device asks for all of its channels; the click on Door further down narrows
    // this to channel 100 alone.
    EXPECT_EQ(sent[0].channels(), QList<quint64>({100, 101}));
    EXPECT_EQ(sent[0].beginTime.hour, 0);
    EXPECT_EQ(sent[0].endTime.hour, 23);
    EXPECT_EQ(sent[0].endTime.second, 59);
    EXPECT_EQ(sent[0].alarmTypeMask[0], 0u);

    click(form, m_door);
    EXPECT_EQ(form.channelLabel()->text(), QStringLiteral("Door"));
    form.fileTypeBox()->setCurrentIndex(2); // downloads
    sent = search(form);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].channels(), QList<quint64>({100}));
    EXPECT_EQ(sent[0].fileType, 2);
    EXPECT_EQ(form.lastFileType, 2);

    // A device without channels is not refused like a missing selection: the request still goes
    // out, with a channel count of 0.
    click(form, m_empty);
    sent = search(form);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].channelCount, 0u);

    // Deleted devices: no click needed, no channel listed.
    QSignalSpy deleted(&form, &Widget_FileSearch::searchDelItemRequest);
    // Changing this choice announces itself at once and sets searchDelItem. The next search then
    // sends selectType 1 and no channels, whatever was clicked in the tree before.
    form.searchInBox()->setCurrentIndex(1);
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_TRUE(deleted.first().first().toBool());
    EXPECT_TRUE(form.searchDelItem);
    sent = search(form);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].selectType, 1);
    EXPECT_EQ(sent[0].channelCount, 0u);

    // Start not before end.
    m_shown.clear();
    // Equal times are refused too, so the start has to be strictly earlier than the end. The
    // search for deleted devices is still chosen, so a missing tree selection cannot be the reason
    // for the refusal.
    form.endEdit()->setDateTime(form.startEdit()->getDateTime());
    EXPECT_TRUE(search(form).isEmpty());
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_EQ(m_shown.first(), LoadStringFromID(473));
    // Texts are not cut off.
    for (QLineEdit *edit : {static_cast<QLineEdit *>(form.startEdit()), static_cast<QLineEdit *>(form.endEdit())})
        EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text())) << edit->text().toStdString();
    EXPECT_GE(form.searchInBox()->width(),
              form.searchInBox()->fontMetrics().horizontalAdvance(form.searchInBox()->currentText()) + 40);
    form.grab().save(kvtest::pictureDir() + QStringLiteral("/localfiles_search_form.png"));
}

TEST_F(SearchForm, results_pages_and_empty_result)
{
    Widget_FileSearch_Picture form;
    form.resize(900, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kvtest::deadlineMs(5000)));
    form.updatePicureView({});
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_EQ(m_shown.first(), LoadStringFromID(623));
    QStringList files;
    // A form of 900 by 700 has room for at most 4 by 4 cells, so 40 files always need more than
    // one page.
    for (int i = 0; i < 40; ++i)
        files << QStringLiteral("/none/%1_0_D_C_20240305100000_0.jpg").arg(i);
    form.updatePicureView(files);
    const int pages = form.pictureView()->pageCount();
    ASSERT_GE(pages, 2);
    // Value 2 in the box is page 1 in the view, which shows that the bar's request reaches the
    // view.
    form.paging()->spinBox()->setValue(2);
    EXPECT_EQ(form.pictureView()->curPage(), 1);
    // The view drops files and moves to its last page: the bar follows.
    form.pictureView()->removePictures(files.mid(0, files.size() - 1));
    EXPECT_EQ(form.pictureView()->curPage(), 0);
    EXPECT_EQ(form.paging()->spinBox()->value(), 1);
}

TEST_F(SearchForm, copy_preparation_checks_one_destination_and_accepts_several)
{
    Widget_FileSearch_Picture form;
    form.resize(900, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kvtest::deadlineMs(5000)));
    QTemporaryDir pics;
    const QString a = pics.path() + QStringLiteral("/a.jpg");
    const QString b = pics.path() + QStringLiteral("/b.jpg");
    form.updatePicureView({a, b});
    QStringList filters;
    QString startDir;
    QString answer;
    // Takes the place of the file dialog: it notes the filters and the start folder, then picks
    // the answer or cancels when the answer is empty. The answer is held by reference, so each
    // step below sets it just before copying.
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        filters = d->nameFilters();
        startDir = d->directory().absolutePath();
        if (answer.isEmpty())
            return int(QDialog::Rejected);
        d->selectFile(answer);
        return int(QDialog::Accepted);
    });
    // The point (100, 70) lies in cell 0, which starts at (9, 9); the later click at (290, 70)
    // lies in cell 1, which starts at x 204.
    QTest::mouseClick(form.pictureView(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 70));
    ASSERT_EQ(form.pictureView()->getSelectedFiles(), QStringList({a}));

    answer = QStringLiteral("/tmp/out.mp4");
    // With one file selected the destination's suffix must be one of the offered picture types.
    // For mp4 the form shows a message and leaves the list empty, so there is nothing to copy.
    form.copySelectFile();
    EXPECT_TRUE(form.getSelectFiles().isEmpty());
    ASSERT_EQ(m_shown.size(), 1);
    EXPECT_EQ(m_shown.first(), LoadStringFromID(111));
    EXPECT_EQ(filters, QStringList({QStringLiteral("*.png"), QStringLiteral("*.bmp"), QStringLiteral("*.jpg"),
                                    QStringLiteral("*.tiff")}));
    EXPECT_EQ(startDir, QDir(pics.path()).absolutePath());

    answer = QStringLiteral("/tmp/out.png");
    form.copySelectFile();
    // The list holds the sources first and the destination last. A jpg may be given a png name.
    EXPECT_EQ(form.getSelectFiles(), QStringList({a, answer}));

    // Cancelling also clears the list of the previous successful call, so an old destination
    // cannot be used again by mistake.
    answer.clear();
    form.copySelectFile();
    EXPECT_TRUE(form.getSelectFiles().isEmpty());

    QTest::mouseClick(form.pictureView(), Qt::LeftButton, Qt::ControlModifier, QPoint(290, 70));
    answer = QStringLiteral("/tmp/any.name");
    form.copySelectFile();
    // With two files selected the suffix is not checked and any.name is accepted. The destination
    // is still the last entry, after both sources.
    EXPECT_EQ(form.getSelectFiles(), QStringList({a, b, answer}));

    Widget_FileSearch_Video videos;
    videos.resize(900, 600);
    videos.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&videos, kvtest::deadlineMs(5000)));
    videos.updatePicureView({QStringLiteral("/vids/a.rf")});
    QTest::mouseClick(videos.pictureView(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 70));
    // This setting belongs to the whole application, so it is switched on for this one copy and
    // switched off before the checks; a failing check cannot leave it on for other tests.
    KvAppSettings::instance()->isMirad = true;
    answer = QStringLiteral("/tmp/out.mp4");
    videos.copySelectFile();
    KvAppSettings::instance()->isMirad = false;
    EXPECT_EQ(filters.first(), QStringLiteral("*.lf"));
    EXPECT_EQ(videos.getSelectFiles(), QStringList({QStringLiteral("/vids/a.rf"), answer}));
}

TEST_F(SearchForm, double_click_opens_the_video_in_the_player)
{
    Widget_FileSearch_Video form;
    form.resize(900, 600);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, kvtest::deadlineMs(5000)));
    form.updatePicureView({QStringLiteral("/vids/a.rf")});
    QTest::qWait(20);
    // A recording without a thumbnail shows the cover with the play mark.
    const QImage shot = form.pictureView()->grab().toImage();
    shot.save(kvtest::pictureDir() + QStringLiteral("/localfiles_video_results.png"));
    // The point is 3 pixels inside the corner of cell 0, where the cover's dark background shows
    // and the play mark does not reach.
    EXPECT_EQ(QColor(shot.pixel(12, 12)), QColor(0x16, 0x18, 0x1b));
    // No player window yet: nothing happens.
    QTest::mouseDClick(form.pictureView(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 70));
    QStringList opened;
    Widget_FileSearch_Video::setVideoOpener([&](const QString &p) { opened << p; });
    QTest::mouseDClick(form.pictureView(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 70));
    // A single entry shows that the double click made before the opener was set was dropped, not
    // kept for later.
    EXPECT_EQ(opened, QStringList({QStringLiteral("/vids/a.rf")}));
}

} // namespace
