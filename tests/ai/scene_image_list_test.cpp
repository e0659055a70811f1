// The advertising picture editor: thumbnail placement, mouse selection,
// delete and add requests with their limits, the preview, and the pictures
// added, listed and deleted through the window and the scenario store.
#include "AiSceneAids.h"

#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvFlowlayout.h"
#include "Model_ServiceLocator.h"
#include "kvSceneImageWidget.h"

#include <QBuffer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace scenetest;

namespace {

// Returns the picture file as base64 text, the form getImageMap takes. Callers that need a real
// file on disk, such as the round trip test, must decode it first.
QByteArray encoded(QSize size, const QColor &colour, const char *format = "PNG")
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    // The buffer writes into bytes through a pointer, so bytes has to be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes.toBase64();
}

// Holds one editor without a window or store around it, so requests are checked by the signals it
// emits. Both dialog runners are replaced per test, since a real dialog would block the run.
class ImageList : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        w = std::make_unique<kvSceneImageWidget>();
    }
    // The runners installed by the tests capture the fixture or locals of the test body. They are
    // dropped first so that no later dialog can call into objects that are gone.
    void TearDown() override
    {
        KvFileDialog::setDialogRunner(nullptr);
        kvwidgets::setDialogRunner(nullptr);
        w.reset();
        SceneTest::TearDown();
    }
    // Loads count pictures named p00.png, p01.png and so on. The two padded digits make the map's
    // key order equal the numeric order; without them p10 would sort before p2 and cell numbers
    // would no longer match names. A count of 0 loads an empty set.
    void fill(int count)
    {
        QMap<QString, QByteArray> m;
        for (int i = 0; i < count; ++i)
            m.insert(QStringLiteral("p%1.png").arg(i, 2, 10, QLatin1Char('0')), encoded({120, 90}, Qt::red));
        w->getImageMap(m);
        w->grab(); // renders the canvas, which records the cells
    }
    // Creates a file of exactly the given size in the test's directory. It holds only the letter
    // x, because the add check looks at the size and passes such content on. The file is closed,
    // and so fully written, when the function returns.
    QString file(const QString &name, qint64 bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(int(bytes), 'x'));
        return path;
    }
    // The file dialog accepts these files; counts its openings.
    void choose(const QStringList &paths)
    {
        // The list is captured by value because the runner is called after choose has returned.
        KvFileDialog::setDialogRunner([this, paths](KvMacFileDialog *d) {
            ++dialogs;
            QStringList quoted;
            // Several names are passed to selectFile as one string, each in quotes and separated
            // by spaces, which is how the file dialog's name field takes a multiple selection. The
            // bare names are resolved against the directory set just before, so all paths must
            // share the first one's folder, and the list must not be empty.
            for (const QString &p : paths)
                quoted << '"' + QFileInfo(p).fileName() + '"';
            d->setDirectory(QFileInfo(paths.first()).absolutePath());
            d->selectFile(quoted.join(' '));
            return int(QDialog::Accepted);
        });
    }
    // Gives the middle of cell i in the editor's own coordinates, ready for mouse events.
    QPoint centre(int i) const { return kvSceneImageWidget::cellRect(i).center(); }
    std::unique_ptr<kvSceneImageWidget> w;
    int dialogs = 0;
};

} // namespace

// A picture larger than the 200 x 150 cell is shrunk with its ratio kept, then centred; a smaller
// one is only centred. For 300 x 600 the height decides: 150 high gives 75 wide, and the left gap
// of 62.5 is truncated to 62.
TEST(SceneImagePlacement, pictures_are_fitted_into_their_cell)
{
    struct Case {
        QSize picture;
        QRect placed;
    };
    const Case cases[] = {
        {{640, 480}, {0, 0, 200, 150}},  // equal ratios: to width 200
        {{100, 300}, {75, 0, 50, 150}},  // tall: to height 150
        {{120, 90}, {40, 30, 120, 90}},  // small: unscaled, centred
        {{400, 100}, {0, 50, 200, 50}},  // wide
        {{200, 150}, {0, 0, 200, 150}},  // exactly the cell
        {{300, 600}, {62, 0, 75, 150}},  // both larger, height decides
        {{0, 0}, {}},                    // undecodable
    };
    for (const Case &c : cases)
        EXPECT_EQ(kvSceneImageWidget::placeInCell(c.picture), c.placed) << c.picture.width() << "x" << c.picture.height();
    EXPECT_EQ(kvSceneImageWidget::cellRect(0), QRect(30, 50, 200, 150));
    // The bottom right of a QRect is left + width - 1, so cell 15 starts at (690, 590). That is
    // three steps of 220 across and three of 180 down from cell 0, the last place in a grid of
    // four columns.
    EXPECT_EQ(kvSceneImageWidget::cellRect(15).bottomRight(), QPoint(889, 739));
}

TEST_F(ImageList, canvas_shows_thumbnails_in_name_order_and_frames_the_selection)
{
    // Listed out of order on purpose of the check: the map sorts by key, so a.jpg takes cell 0 and
    // b.png cell 1. The third value cannot be decoded and must not upset the other two.
    QMap<QString, QByteArray> m{{"b.png", encoded({120, 90}, Qt::blue)},
                                {"a.jpg", encoded({640, 480}, Qt::green, "JPG")},
                                {"c.bmp", QByteArray("not a picture")}};
    w->getImageMap(m);
    w->grab(); // the cells are known once the canvas was drawn
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, centre(1));
    const QImage shot = w->grab().toImage();
    ASSERT_TRUE(shot.save(kvtest::pictureDir() + "/scene_image_list.png"));
    const QRect a = kvSceneImageWidget::cellRect(0);
    const QRect b = kvSceneImageWidget::cellRect(1);
    // Only a lower bound is asked of the green, as JPG is lossy; the PNG below can be compared
    // exactly.
    EXPECT_GT(QColor(shot.pixel(a.center())).green(), 200); // a.jpg first, filling its cell
    // A 120 x 90 picture sits 40 right and 30 down in its cell, so five pixels further is inside
    // the thumbnail, while (20, 10) in the next check is still inside the cell but off the
    // picture.
    EXPECT_EQ(QColor(shot.pixel(b.x() + 40 + 5, b.y() + 30 + 5)), QColor(Qt::blue));
    EXPECT_NE(QColor(shot.pixel(b.x() + 20, b.y() + 10)), QColor(Qt::blue)); // outside the unscaled thumbnail
    // The frame is drawn just outside the cell, hence the pixel one to the left of it. The same
    // kind of spot beside cell 0 must not carry the frame colour.
    EXPECT_EQ(QColor(shot.pixel(b.x() - 1, b.center().y())), QColor(255, 85, 0)); // selection frame
    EXPECT_NE(QColor(shot.pixel(a.right() + 1, a.center().y())), QColor(255, 85, 0));
    EXPECT_EQ(w->selectedNames(), QStringList{"b.png"});
}

TEST_F(ImageList, mouse_selection)
{
    fill(6);
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, centre(2));
    EXPECT_EQ(w->selectedNames(), QStringList{"p02.png"});
    // Control toggles one cell and leaves the rest: the first such click adds p04, the next takes
    // p02 away again.
    QTest::mouseClick(w.get(), Qt::LeftButton, Qt::ControlModifier, centre(4));
    EXPECT_EQ(w->selectedNames(), (QStringList{"p02.png", "p04.png"}));
    QTest::mouseClick(w.get(), Qt::LeftButton, Qt::ControlModifier, centre(2));
    EXPECT_EQ(w->selectedNames(), QStringList{"p04.png"});
    // A drag selects every cell the rectangle meets.
    QTest::mousePress(w.get(), Qt::LeftButton, {}, centre(0));
    // The move event is built by hand so that it states the left button as held, which is what
    // makes the movement a drag.
    QMouseEvent move(QEvent::MouseMove, centre(5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.get(), &move);
    QTest::mouseRelease(w.get(), Qt::LeftButton, {}, centre(5));
    // With four columns, the centres of cells 0 and 5 span columns 0 and 1 of the first two rows.
    // That meets cells 0, 1, 4 and 5 but not 2 and 3.
    EXPECT_EQ(w->selectedNames(), (QStringList{"p00.png", "p01.png", "p04.png", "p05.png"}));
    QSignalSpy deleted(w.get(), &kvSceneImageWidget::deleteImage);
    // The whole selection goes out in one signal, with the names as its first argument.
    w->deleteButton()->click();
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toStringList(), (QStringList{"p00.png", "p01.png", "p04.png", "p05.png"}));
    // A new set clears the selection; an empty spot selects nothing.
    fill(3);
    EXPECT_TRUE(w->selectedNames().isEmpty());
    // The point lies left of the first column, which starts at x 30, and below the last row, which
    // ends at y 739. With nothing selected, the delete button must send no request, so the count
    // stays at 1.
    QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(5, 770));
    w->deleteButton()->click();
    EXPECT_EQ(deleted.count(), 1);
}

TEST_F(ImageList, double_click_previews_the_picture_under_the_mouse)
{
    fill(2);
    QStringList titles;
    QSize shown;
    // Stands in for running the preview dialog: it notes the title and the size of the picture
    // shown, then returns without waiting for a user.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        titles << d->getDialogTitle()->title();
        auto *label = qobject_cast<QLabel *>(d->contentWidget());
        if (label && label->pixmap())
            shown = label->pixmap()->size();
        return -1;
    });
    // A double click beside the cells must open no dialog, so the runner has recorded no title.
    QTest::mouseDClick(w.get(), Qt::LeftButton, {}, QPoint(5, 770));
    EXPECT_TRUE(titles.isEmpty());
    QTest::mouseDClick(w.get(), Qt::LeftButton, {}, centre(1));
    ASSERT_EQ(titles.size(), 1);
    // The height limits the scale: 500 / 90 gives a width of 666.7, truncated to 666. Filling the
    // width of 700 would need a height of 525.
    EXPECT_EQ(shown, QSize(666, 500)); // 120 x 90 fitted into 700 x 500
}

// At most 16 pictures and 2097152 bytes (2 MiB) per file are allowed. A full list is refused
// before the chooser opens; the other two refusals need the chosen files, so they come after it. A
// single file one byte too large rejects the whole selection, as the second case shows, and 14 + 2
// reaches the limit while 14 + 3 passes it.
TEST_F(ImageList, add_checks_count_and_size_before_asking)
{
    QSignalSpy adds(w.get(), &kvSceneImageWidget::addImages);
    struct Case {
        int existing;
        QList<qint64> sizes;
        bool dialog;
        int refusedText; // 0: asked to add
    };
    const Case cases[] = {
        {0, {2097152}, true, 0},
        {0, {10, 2097153}, true, 1541},
        {16, {10}, false, 1298},
        {15, {10}, true, 0},
        {14, {10, 10, 10}, true, 3676}, // a selection that would pass the limit
        {14, {10, 10}, true, 0},
    };
    // Runs on across the cases so that no file name is used twice.
    int n = 0;
    for (const Case &c : cases) {
        fill(c.existing);
        QStringList paths;
        for (qint64 s : c.sizes)
            paths << file(QStringLiteral("f%1_%2.png").arg(n++).arg(s), s);
        choose(paths);
        // The counters are shared by the cases and must start empty for each of them.
        dialogs = 0;
        messages.clear();
        adds.clear();
        w->addButton()->click();
        EXPECT_EQ(dialogs, c.dialog ? 1 : 0) << c.existing;
        if (c.refusedText) {
            EXPECT_EQ(messageTexts(), QStringList{aitest::T(c.refusedText)}) << c.existing;
            EXPECT_EQ(adds.count(), 0) << c.existing;
        } else {
            ASSERT_EQ(adds.count(), 1) << c.existing;
            EXPECT_EQ(adds.at(0).at(0).toStringList().size(), c.sizes.size());
            // The second argument is the editor itself, so the receiver knows which widget asked.
            EXPECT_EQ(adds.at(0).at(1).value<QWidget *>(), w.get());
        }
    }
}

// The chooser offers the three picture types in the details view, starts in
// the shared last-used folder and leaves it at the chosen files' folder.
TEST_F(ImageList, add_opens_the_chooser_in_the_last_folder_and_remembers_the_new_one)
{
    QTemporaryDir start;
    ASSERT_TRUE(start.isValid());
    const QString before = Model_ServiceLocator::s_bcurPath;
    // The shared folder is static and would leak into other tests. It is put back before the
    // checks, because a failing ASSERT leaves the function early.
    Model_ServiceLocator::s_bcurPath = start.path();
    const QString picked = file(QStringLiteral("new.png"), 10);
    // These start on values the checks below reject, so a runner that is not called cannot pass
    // unnoticed.
    QFileDialog::ViewMode view = QFileDialog::List;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QStringList filters;
    QString opened;
    bool delegated = false;
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        view = d->viewMode();
        mode = d->fileMode();
        filters = d->nameFilters();
        opened = d->directory().absolutePath();
        delegated = dynamic_cast<KvItemDelegate *>(d->itemDelegate()) != nullptr;
        // Moving to another folder than the one opened lets the check on the remembered folder
        // tell the two apart.
        d->setDirectory(QFileInfo(picked).absolutePath());
        d->selectFile(QFileInfo(picked).fileName());
        return int(QDialog::Accepted);
    });
    QSignalSpy adds(w.get(), &kvSceneImageWidget::addImages);
    w->addButton()->click();
    const QString after = Model_ServiceLocator::s_bcurPath;
    Model_ServiceLocator::s_bcurPath = before;
    EXPECT_EQ(view, QFileDialog::Detail);
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    EXPECT_EQ(filters, (QStringList{"*.png", "*.jpg", "*.bmp"}));
    EXPECT_EQ(opened, QDir(start.path()).absolutePath());
    EXPECT_TRUE(delegated);
    ASSERT_EQ(adds.count(), 1);
    EXPECT_EQ(after, QFileInfo(picked).absolutePath());
}

TEST_F(ImageList, destruction_tells_the_holder)
{
    QSignalSpy cleared(w.get(), &kvSceneImageWidget::clearWidget);
    // The signal is sent from within destruction; the spy is a separate object and keeps its count
    // after the editor has gone.
    w.reset();
    EXPECT_EQ(cleared.count(), 1);
}

// The editor opened from the setup page of a window talking to the store:
// the device's pictures arrive, a file is added and a picture deleted.
class ImageListRoundTrip : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The pictures must be in the stored scene before the peer starts and the window is made,
        // as the test expects to see them in its first listing.
        QJsonObject scene = defaultScene();
        scene.insert("images", QJsonObject{{"m.png", QString::fromLatin1(encoded({120, 90}, Qt::red))},
                                           {"z.png", QString::fromLatin1(encoded({50, 50}, Qt::blue))}});
        writeScene(scene);
        // The factory keeps a pointer to the real setup page so the test can press its buttons.
        // The page is created with p as its parent, and the fixture does not delete it.
        kvaiscene::env().makeSetup = [this](QWidget *p) { return real = new kvSceneSetup(p); };
        ASSERT_NO_FATAL_FAILURE(startPeer());
        addDevice(1, "scene");
        makeWindow();
    }
    void TearDown() override
    {
        KvFileDialog::setDialogRunner(nullptr);
        kvwidgets::setDialogRunner(nullptr);
        SceneTest::TearDown();
    }
    kvSceneSetup *real = nullptr;
};

TEST_F(ImageListRoundTrip, pictures_are_listed_added_and_deleted_on_the_device)
{
    const QString path = dir.filePath("a.png");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file on disk needs the raw picture bytes, so the base64 text is decoded. The
        // enclosing block closes the file before the chooser can pick it.
        f.write(QByteArray::fromBase64(encoded({80, 60}, Qt::green)));
    }
    choose(1);
    ASSERT_TRUE(wait([&] { return real->imageButton()->isEnabled(); }));
    // With the timer stopped, the changes in the lists below cannot come from its periodic poll.
    window->pollTimer()->stop();
    KvFileDialog::setDialogRunner([path](KvMacFileDialog *d) {
        d->setDirectory(QFileInfo(path).absolutePath());
        d->selectFile(QFileInfo(path).fileName());
        return int(QDialog::Accepted);
    });
    QStringList seen[3];
    // The scenario runs inside the dialog call, while the editor exists. ASSERT macros cannot be
    // used in a lambda that returns a value, so a failed wait returns early; the later lists then
    // stay empty and the checks after the click fail.
    kvwidgets::setDialogRunner([&](Dialog_Base *d) {
        auto *editor = qobject_cast<kvSceneImageWidget *>(d->contentWidget());
        if (!editor)
            return -1;
        auto names = [&] { return editor->images().keys(); };
        if (!wait([&] { return names().size() == 2; }))
            return -1;
        seen[0] = names();
        editor->addButton()->click();
        // Waiting for busy to clear as well makes sure the add has finished before the delete is
        // requested.
        if (!wait([&] { return names().size() == 3 && !busy; }))
            return -1;
        seen[1] = names();
        // The cells are recorded when the canvas is drawn, so it is drawn again after the list
        // grew. With a.png added in front, cell 1 is now m.png.
        editor->grab();
        QTest::mouseClick(editor, Qt::LeftButton, {}, kvSceneImageWidget::cellRect(1).center());
        editor->deleteButton()->click();
        if (!wait([&] { return names().size() == 2 && !busy; }))
            return -1;
        seen[2] = names();
        return -1;
    });
    real->imageButton()->click();
    EXPECT_EQ(seen[0], (QStringList{"m.png", "z.png"}));
    EXPECT_EQ(seen[1], (QStringList{"a.png", "m.png", "z.png"}));
    EXPECT_EQ(seen[2], (QStringList{"a.png", "z.png"}));
    EXPECT_EQ(countKind("AddImage"), 1);
    EXPECT_EQ(countKind("DeleteImage"), 1);
    EXPECT_EQ(window->imageWidget(), nullptr); // the editor went with its dialog
}
