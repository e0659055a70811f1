// The picture viewer (suffix test, stretching, dropping non-pictures, the
// chooser's folder) and the picture source question.
#include "LocalFilesFixture.h"
#include "KvTestSupport.h"
#include "KvClientStyleSheet.h"

#include "Dialog_Base.h"
#include "KvComboBox.h"
#include "Widget_Menu_OpenPicture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

using PictureViewer = LocalFilesFixture;

// Writes a picture whose left half has one colour and whose right half has another, creating the
// folder if needed. Returns the path, or an empty string when saving fails, which callers can
// assert on.
QString savePicture(const QString &path, QSize size, QColor left, QColor right)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(size, QImage::Format_RGB32);
    img.fill(left);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            img.setPixel(x, y, right.rgb());
    // The suffix jpg in any case selects JPG; every other suffix is written as PNG.
    const QString format = QFileInfo(path).suffix().toLower() == QLatin1String("jpg") ? QStringLiteral("JPG") : QStringLiteral("PNG");
    return img.save(path, format.toLatin1().constData()) ? path : QString();
}

TEST_F(PictureViewer, wide_picture_is_stretched_to_800_by_600)
{
    // The source is 16:9 and the target 4:3, so filling 800 by 600 is only possible by giving up
    // the proportions. Kept in proportion, it would be 800 by 450.
    const QString path = savePicture(m_capture + QStringLiteral("/v/wide.png"), {1600, 900}, Qt::red, Qt::blue);
    ASSERT_FALSE(path.isEmpty());
    Widget_Menu_OpenPicture viewer;
    viewer.openNewPicture(path);
    const QPixmap shown = viewer.pictureLabel()->pixmap(Qt::ReturnByValue);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(800, 600));
    const QImage img = shown.toImage();
    // The colours meet at 800 of 1600, which becomes 400 of 800. Testing the last red column in
    // the bottom row and the first blue one in the top row shows that the picture reaches both
    // edges without bars.
    EXPECT_EQ(QColor(img.pixel(399, 599)), QColor(Qt::red));
    EXPECT_EQ(QColor(img.pixel(400, 0)), QColor(Qt::blue));
    EXPECT_EQ(viewer.chooser()->currentDir(), m_capture + QStringLiteral("/v"));
    EXPECT_EQ(viewer.chooser()->count(), 1);
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer, kvtest::deadlineMs(5000)));
    EXPECT_TRUE(viewer.rect().contains(viewer.pictureLabel()->geometry()));
    viewer.grab().save(kvtest::pictureDir() + QStringLiteral("/localfiles_picture_viewer.png"));
}

// Framed as the file search opens it, in the client's style, the viewer's
// title bar names it.
TEST_F(PictureViewer, the_framed_viewer_shows_its_title_in_the_client_style)
{
    const QString path = savePicture(m_capture + QStringLiteral("/v/t.png"), {320, 240}, Qt::red, Qt::blue);
    ASSERT_FALSE(path.isEmpty());
    // Declared before the frame, so it is destroyed after it and the style object exists for as
    // long as the frame does.
    const kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    auto *viewer = new Widget_Menu_OpenPicture(nullptr, nullptr);
    viewer->openNewPicture(path);
    Dialog_Base frame(viewer, LoadStringFromID(Widget_Menu_OpenPicture::kMsgViewerTitle), nullptr, true, 0);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, kvtest::deadlineMs(5000)));
    QLabel *title = frame.getDialogTitle()->titleLabel();
    EXPECT_EQ(title->text(), LoadStringFromID(165));
    // Keeps the comparison above from passing merely because both texts are empty.
    EXPECT_FALSE(title->text().isEmpty());
    EXPECT_TRUE(title->isVisible());
    EXPECT_GE(title->width(), title->sizeHint().width());
    const QImage bar = frame.getDialogTitle()->grab().toImage();
    // A label can be visible and wide enough yet painted too dark to read, so the pixels are
    // checked as well. The label's rectangle is first mapped into the title bar, because the
    // grabbed image starts at the bar's corner.
    EXPECT_GT(kvtest::brightestGray(bar, QRect(title->mapTo(frame.getDialogTitle(), QPoint()), title->size())), 150);
    frame.grab().save(kvtest::pictureDir() + QStringLiteral("/localfiles_picture_viewer_framed.png"));
}

TEST_F(PictureViewer, suffixes_decide_what_is_shown)
{
    struct Case
    {
        const char *name;
        bool shown;
    };
    // Each file holds the same valid PNG data, so only the name can make the difference. Mixed
    // case such as c.Tiff is accepted, while a real picture named d.mp4 is refused.
    const Case cases[] = {{"a.JPG", true}, {"b.png", true}, {"c.Tiff", true}, {"noext", false}, {"d.mp4", false}};
    for (const Case &c : cases) {
        const QString path = m_capture + QStringLiteral("/s/") + QString::fromLatin1(c.name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::green);
        // The format is named explicitly because QImage would otherwise derive it from the suffix,
        // which noext lacks.
        ASSERT_TRUE(img.save(path, "PNG"));
        Widget_Menu_OpenPicture viewer;
        viewer.openNewPicture(path);
        EXPECT_EQ(!viewer.pictureLabel()->pixmap(Qt::ReturnByValue).isNull(), c.shown) << c.name;
        EXPECT_EQ(viewer.chooser()->count(), c.shown ? 1 : 0) << c.name;
    }
}

TEST_F(PictureViewer, a_non_picture_chosen_later_is_dropped_and_the_previous_one_returns)
{
    const QString pic = savePicture(m_capture + QStringLiteral("/v/a.png"), {100, 50}, Qt::red, Qt::red);
    const QString other = m_capture + QStringLiteral("/v/notes.txt");
    writeFile(other);
    Widget_Menu_OpenPicture viewer;
    viewer.openNewPicture(pic);
    // The operator picks a file that is not a picture in the chooser.
    KvFileComboBox::setFileChooser([&](QWidget *, const KvFileComboBox::Request &r) {
        EXPECT_EQ(r.filter, QStringLiteral("*.jpg *.png *.bmp *.tiff *.jpeg "));
        EXPECT_EQ(r.startDir, m_capture + QStringLiteral("/v"));
        return other;
    });
    QTest::mouseClick(viewer.chooser(), Qt::LeftButton);
    // The chooser is shared by all boxes, and the one set above refers to variables of this test,
    // so it has to be removed before they go.
    KvFileComboBox::setFileChooser(nullptr);
    // The rejected text file leaves no entry behind: the box has one item again, the earlier
    // picture, and the label still shows it.
    EXPECT_EQ(viewer.chooser()->count(), 1);
    EXPECT_EQ(viewer.chooser()->currentText(), pic);
    EXPECT_FALSE(viewer.pictureLabel()->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(PictureViewer, source_question_reports_the_chosen_button)
{
    QList<std::pair<QWidget *, bool>> tops;
    // Installed before the dialog is created, since the constructor already reports the new
    // top-level window.
    KvLocalFilesHooks::setTopWidgetSink([&](QWidget *w, bool add) { tops.append({w, add}); });
    for (int choice : {0, 1}) {
        // Lives outside the block because the dialog is gone by the time of the last check. Only
        // the address is compared then; it is never followed.
        QWidget *self = nullptr;
        {
            auto *content = new AddOptionDialog();
            self = content;
            ASSERT_EQ(tops.size(), 1);
            EXPECT_EQ(tops.first(), std::make_pair(self, true));
            Dialog_Base frame(content, QStringLiteral("source"), nullptr, false);
            // exec blocks, so the key press and the click are queued first and run once its event
            // loop starts.
            QTimer::singleShot(0, content, [content, choice] {
                // Escape does not end the question; only a button does.
                QTest::keyClick(content, Qt::Key_Escape);
                (choice == 0 ? content->localButton() : content->capturedButton())->click();
            });
            // exec returns 1 for either button; which one was pressed is found only in m_nType,
            // read while the frame still exists.
            EXPECT_EQ(frame.exec(), 1);
            EXPECT_EQ(content->m_nType, choice);
            if (choice == 0)
                frame.grab().save(kvtest::pictureDir() + QStringLiteral("/localfiles_source_question.png"));
        }
        // Leaving, it takes itself off the list of top-level windows.
        ASSERT_EQ(tops.size(), 2);
        EXPECT_EQ(tops.last(), std::make_pair(self, false));
        tops.clear();
    }
    KvLocalFilesHooks::setTopWidgetSink(nullptr);
}

} // namespace
