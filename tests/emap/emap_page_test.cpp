// The e-map page over the registry's models on a real base.db: maps are
// created from a picture through the create dialog (the picture copied under
// a name of the client's making), renamed only once stored, opened in the
// picture editor and deleted after the confirmation.
#include "EmapTestSupport.h"
#include "EmapPageSupport.h"
#include "EmapFileDialogSupport.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEMapsModel.h"
#include "KvEditEmapWidget.h"
#include "KvEmapDialogs.h"
#include "KvEmapPage.h"
#include "KvEmapServices.h"
#include "KvEmapTreeModel.h"
#include "KvEmapTreeView.h"
#include "KvAppSettings.h"
#include "KvBaseToolBox.h"
#include "KvClientStyleSheet.h"
#include "KvEditWebEmapWidget.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "Model_ServiceLocator.h"
#include "KvToolTipClear.h"

#include <QDirIterator>
#include <QTest>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolTip>
#include <memory>

#include <sys/stat.h>

namespace {

class EmapPage : public emaptest::Fixture
{
protected:
    QString sourcePicture(const char *format, const QString &name)
    {
        QImage img(640, 480, QImage::Format_RGB32);
        img.fill(QColor(40, 120, 200));
        const QString path = dbs->dir() + QLatin1Char('/') + name;
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    // The registry's maps model and map tree, as the client sets them up.
    static void registryModels(KvEMapsModel **model, KvEmapTreeModel **tree)
    {
        emaptest::loadThemeAndTexts();
        *model = kvemap::installServices(nullptr);
        ASSERT_TRUE(*model);
        (*model)->getRootItemEmap();
        *tree = Model_ServiceLocator::getEmapTreemodel();
        ASSERT_TRUE(*tree);
    }
    // The registry's models, and a page over them shown at 1200 x 800.
    static std::unique_ptr<KvEmapPage> shownPage(KvEMapsModel **model, KvEmapTreeModel **tree)
    {
        registryModels(model, tree);
        if (!*model || !*tree)
            return nullptr;
        auto page = std::make_unique<KvEmapPage>();
        page->resize(1200, 800);
        page->show();
        return page;
    }
    QStringList emapFiles() const
    {
        return QDir(emapDir()).entryList(QDir::Files, QDir::Name);
    }
};

TEST_F(EmapPage, pictures_are_copied_under_generated_names_inside_the_emap_folder)
{
    const QString plan = sourcePicture("PNG", QStringLiteral("plan.png"));
    auto make = [&](const QString &name) -> std::unique_ptr<KvEmap> {
        KvCreateEmapWidget dialog;
        dialog.nameEdit()->setText(name);
        dialog.setPictureFile(plan);
        KvEmap *made = nullptr;
        QObject::connect(&dialog, &Widget_DialogBase::doneRequest,
                         [&made](ResultType r, QObject *o) { made = r == ResultAccepted ? qobject_cast<KvEmap *>(o) : nullptr; });
        dialog.onbtnOKRespond();
        return std::unique_ptr<KvEmap>(made);
    };
    const QString names[] = {"../x", "Lobby", "Lobby", "a/b\\c", "..\\..\\evil"};
    QSet<QString> paths;
    for (const QString &name : names) {
        std::unique_ptr<KvEmap> map = make(name);
        ASSERT_TRUE(map) << name.toStdString();
        EXPECT_EQ(map->getItemName(), name);
        EXPECT_EQ(QFileInfo(map->path).absolutePath(), QFileInfo(emapDir()).absoluteFilePath()) << name.toStdString();
        EXPECT_TRUE(QFileInfo::exists(map->path));
        EXPECT_TRUE(map->path.endsWith(".png"));
        paths.insert(map->path);
    }
    // Equal names no longer overwrite each other's picture.
    EXPECT_EQ(paths.size(), 5);
    EXPECT_EQ(emapFiles().size(), 5);
    // Nothing was written beside the folder.
    EXPECT_FALSE(QFileInfo::exists(dbs->dir() + "/x.png"));

    // Without a name or a picture the dialog stays open.
    KvCreateEmapWidget empty;
    bool done = false;
    QObject::connect(&empty, &Widget_DialogBase::doneRequest, [&done] { done = true; });
    empty.onbtnOKRespond();
    empty.nameEdit()->setText("n");
    empty.onbtnOKRespond();
    EXPECT_FALSE(done);
}

// The map's copy of its picture gets the mode of a new file of the
// operator's, 0666 less the umask, whatever mode the chosen file had.
TEST_F(EmapPage, a_pictures_copy_gets_the_mode_the_operators_umask_gives)
{
    const QString plan = sourcePicture("PNG", QStringLiteral("own.png"));
    struct Case {
        mode_t umask;
        mode_t source;
        mode_t copy;
    };
    const Case cases[] = {{022, 0600, 0644}, {002, 0600, 0664}, {077, 0644, 0600}, {022, 0444, 0644}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.umask);
        ASSERT_EQ(::chmod(QFile::encodeName(plan).constData(), c.source), 0);
        const mode_t before = ::umask(c.umask);
        KvCreateEmapWidget dialog;
        dialog.nameEdit()->setText(QStringLiteral("Lobby"));
        dialog.setPictureFile(plan);
        KvEmap *made = nullptr;
        QObject::connect(&dialog, &Widget_DialogBase::doneRequest,
                         [&made](ResultType r, QObject *o) { made = r == ResultAccepted ? qobject_cast<KvEmap *>(o) : nullptr; });
        dialog.onbtnOKRespond();
        ::umask(before);
        const std::unique_ptr<KvEmap> map(made);
        ASSERT_TRUE(map);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(map->path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.copy);
    }
}

// The create and modify dialogs as the operator sees them: each named
// control with its text, the sizes and sheets of the form, the folder
// button's picture and the preview filling its page.
TEST_F(EmapPage, the_map_dialogs_show_their_named_controls)
{
    emaptest::loadThemeAndTexts();
    ASSERT_FALSE(KvCreateEmapWidget::onlineMapsEnabled());
    KvCreateEmapWidget create;
    create.show();
    const struct {
        const char *name;
        int text;
    } labels[] = {{"m_labMapName", 2326}, {"m_labParMap", 2327}, {"m_labMapType", 2328}, {"m_labLocation", 2333}};
    for (const auto &l : labels) {
        auto *found = create.findChild<QLabel *>(QLatin1String(l.name));
        ASSERT_TRUE(found) << l.name;
        EXPECT_EQ(found->text(), LoadStringFromID(l.text)) << l.name;
    }
    EXPECT_EQ(create.pictureButton()->objectName(), "m_btnPicMap");
    EXPECT_EQ(create.pictureButton()->text(), LoadStringFromID(2331));
    EXPECT_TRUE(create.pictureButton()->isChecked());
    EXPECT_EQ(create.onlineButton()->objectName(), "m_btnBaiduMap");
    EXPECT_EQ(create.onlineButton()->text(), LoadStringFromID(2332));
    EXPECT_FALSE(create.onlineButton()->isVisible());
    for (const char *name : {"m_editMapName", "m_boxParMap", "m_editLocation"}) {
        auto *w = create.findChild<QWidget *>(QLatin1String(name));
        ASSERT_TRUE(w) << name;
        EXPECT_GE(w->width(), 230) << name;
    }
    EXPECT_EQ(create.width(), KvCreateEmapWidget::kDialogWidth);
    // The folder button shows its theme picture, 24 pixels square.
    QPushButton *folder = create.fileButton();
    EXPECT_EQ(folder->objectName(), "m_btnSel");
    EXPECT_TRUE(folder->isVisible());
    EXPECT_FALSE(folder->icon().pixmap(24, 24).isNull());
    EXPECT_EQ(folder->size(), QSize(24, 24));
    EXPECT_EQ(folder->styleSheet(),
              "QPushButton{background: #d6e2ec; border:0px;}QPushButton:hover{background-color:#f5f7f8;}");
    EXPECT_FALSE(create.searchButton()->isVisible());
    EXPECT_EQ(create.searchButton()->width(), 65);
    EXPECT_EQ(create.searchButton()->text(), LoadStringFromID(475));
    auto *stack = create.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->size(), QSize(415, 220));
    EXPECT_EQ(stack->currentWidget()->objectName(), "m_picWidget");
    EXPECT_EQ(create.preview()->objectName(), "m_picView");
    EXPECT_EQ(create.preview()->styleSheet(), "background-color: #F3F1EC");
    QStringList buttons;
    for (QPushButton *b : create.findChildren<QPushButton *>(QStringLiteral("tablebtn"))) {
        buttons << b->text();
        if (b != create.searchButton()) {
            EXPECT_GE(b->width(), 70) << b->text().toStdString();
            EXPECT_GE(b->height(), 35) << b->text().toStdString();
        }
    }
    EXPECT_EQ(buttons, (QStringList{LoadStringFromID(475), LoadStringFromID(715), LoadStringFromID(28)}));
    create.setPictureFile(sourcePicture("PNG", QStringLiteral("plan.png")));
    ASSERT_TRUE(create.preview()->pixmap());
    EXPECT_EQ(create.preview()->pixmap()->size(), QSize(415, 220));
    create.nameEdit()->setText(QStringLiteral("Ground floor"));
    QCoreApplication::processEvents();
    create.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_create_picture.png"));

    KvModifyEmapWidget modify;
    modify.show();
    for (const auto &l : {labels[0], labels[1]})
        EXPECT_EQ(modify.findChild<QLabel *>(QLatin1String(l.name))->text(), LoadStringFromID(l.text));
    for (QPushButton *b : modify.findChildren<QPushButton *>(QStringLiteral("tablebtn"))) {
        EXPECT_GE(b->width(), 70);
        EXPECT_GE(b->height(), 35);
    }
    EXPECT_GE(modify.nameEdit()->width(), 230);
    modify.nameEdit()->setText(QStringLiteral("Second floor"));
    QCoreApplication::processEvents();
    modify.grab().save(kvtest::pictureDir() + QStringLiteral("/emap_modify.png"));
}

// The file button asks for the picture with the client's file dialog, in the
// folder the client used last, for one existing image; the chosen picture
// fills the location and the preview, and its folder is remembered.
TEST_F(EmapPage, the_file_button_asks_for_the_picture_with_the_clients_dialog_in_the_last_folder)
{
    emaptest::loadThemeAndTexts();
    const QString start = dbs->dir() + QStringLiteral("/start");
    ASSERT_TRUE(QDir().mkpath(start));
    const QString plan = sourcePicture("PNG", QStringLiteral("plan.png"));
    const QString oldFolder = Model_ServiceLocator::s_bcurPath;
    Model_ServiceLocator::s_bcurPath = start;
    KvCreateEmapWidget create;
    create.show();
    {
        emaptest::FileDialogAnswers answers({{QString(), {}}, {plan, {}}});
        // Cancel leaves everything as it was.
        create.fileButton()->click();
        EXPECT_TRUE(create.locationEdit()->text().isEmpty());
        EXPECT_EQ(Model_ServiceLocator::s_bcurPath, start);
        create.fileButton()->click();
        ASSERT_EQ(answers.asked.size(), 2);
        for (const auto &a : answers.asked) {
            EXPECT_EQ(a.folder, QDir(start).absolutePath());
            EXPECT_EQ(a.filters, QStringList{"Images (*.bmp *.jpg *.jpeg *.png)"});
            EXPECT_EQ(a.fileMode, QFileDialog::ExistingFile);
            EXPECT_TRUE(a.widgetDialog);
            EXPECT_TRUE(a.listedWithMainWindow);
            EXPECT_EQ(a.parent, &create);
        }
    }
    EXPECT_EQ(create.locationEdit()->text(), plan);
    ASSERT_TRUE(create.preview()->pixmap());
    EXPECT_EQ(create.preview()->pixmap()->size(), create.preview()->size());
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, QFileInfo(plan).absolutePath());
    Model_ServiceLocator::s_bcurPath = oldFolder;
}

TEST_F(EmapPage, create_open_rename_and_delete_maps)
{
    KvEMapsModel *model = nullptr;
    KvEmapTreeModel *tree = nullptr;
    const std::unique_ptr<KvEmapPage> shown = shownPage(&model, &tree);
    ASSERT_TRUE(shown);
    KvEmapPage &page = *shown;
    // No maps: no editor shows.
    EXPECT_FALSE(page.pictureEditor()->isVisible());
    EXPECT_EQ(page.pictureEditor()->currentMap(), nullptr);

    const QString plan = sourcePicture("JPG", QStringLiteral("plan.jpg"));
    QString nextName = QStringLiteral("Ground floor");
    QString rename;
    bool confirm = true;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        if (auto *create = dialog->findChild<KvCreateEmapWidget *>()) {
            create->nameEdit()->setText(nextName);
            create->setPictureFile(plan);
            create->onbtnOKRespond();
        } else if (auto *modify = dialog->findChild<KvModifyEmapWidget *>()) {
            modify->nameEdit()->setText(rename);
            modify->onbtnOKRespond();
        } else if (auto *box = dialog->findChild<Widget_ConfirmBox *>()) {
            EXPECT_TRUE(box->messageLabel()->text().endsWith("[Second]")) << box->messageLabel()->text().toStdString();
            return int(confirm ? ResultConfirmed : ResultCancelled);
        }
        return dialog->result();
    });

    page.createButton()->click();
    ASSERT_EQ(model->toList().size(), 1);
    KvEmap *ground = model->toList().first();
    EXPECT_EQ(page.pictureEditor()->currentMap(), ground);
    EXPECT_TRUE(page.pictureEditor()->isVisible());
    EXPECT_EQ(page.stack()->currentIndex(), 0);
    EXPECT_EQ(page.getCurrentIndex(), tree->indexFromObject(ground));

    nextName = QStringLiteral("Second");
    page.createButton()->click();
    ASSERT_EQ(model->toList().size(), 2);
    KvEmap *second = model->toList().last();
    EXPECT_EQ(page.pictureEditor()->currentMap(), second);
    // The tree animates the opening of the first map: the picture waits for it.
    QTest::qWait(500);
    page.grab().save(kvtest::pictureDir() + "/emap_page.png");
    {
        // The page as the client shows it, under its style sheet.
        const kvtest::ClientStyleSheet style;
        ASSERT_TRUE(style.ok());
        page.grab().save(kvtest::pictureDir() + "/emap_page_client_style.png");
    }

    // A rename is stored; the name in memory follows the stored row.
    rename = QStringLiteral("Second floor");
    page.editButton()->click();
    EXPECT_EQ(second->getItemName(), "Second floor");
    EXPECT_EQ(base(QStringLiteral("SELECT Name FROM TEmap WHERE ID = %1").arg(second->getID())),
              QStringList{"Second floor"});
    second->setItemName("Second");

    // Not confirmed: nothing goes. Confirmed: the sibling shows next.
    confirm = false;
    page.deleteButton()->click();
    EXPECT_EQ(model->toList().size(), 2);
    confirm = true;
    page.deleteButton()->click();
    ASSERT_EQ(model->toList().size(), 1);
    EXPECT_EQ(page.pictureEditor()->currentMap(), ground);
    EXPECT_EQ(base("SELECT Name FROM TEmap"), QStringList{"Ground floor"});

    // The last map gone: no editor shows.
    ground->setItemName("Second");
    page.deleteButton()->click();
    EXPECT_TRUE(model->toList().isEmpty());
    EXPECT_FALSE(page.stack()->currentWidget()->isVisible());
    kvwidgets::setDialogRunner(nullptr);
}

// A file that is no picture (a text named .png, an empty file, a cut PNG)
// is refused at the picture field, and so is a picture too large for a map
// (judged by its header, before anything is decoded: 20000 x 20000 pixels
// would take 1.6 GB in every view of the map): the dialog stays open, no
// map is made and nothing is copied into the map folder; a real picture
// then goes through. Deleting a picture map removes the client's copy of its picture,
// and the question names a long map name whole in its box.
TEST_F(EmapPage, a_file_that_is_no_picture_makes_no_map_and_a_deleted_map_leaves_no_picture)
{
    KvEMapsModel *model = nullptr;
    KvEmapTreeModel *tree = nullptr;
    const std::unique_ptr<KvEmapPage> shown = shownPage(&model, &tree);
    ASSERT_TRUE(shown);
    KvEmapPage &page = *shown;
    const QString real = sourcePicture("PNG", QStringLiteral("plan.png"));
    const auto writeFile = [&](const QString &name, const QByteArray &bytes) {
        const QString path = dbs->dir() + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    QFile whole(real);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray png = whole.readAll();
    // A BMP header naming a size, without the pixels.
    const auto bmpHeader = [](qint32 width, qint32 height) {
        QByteArray bytes(54, '\0');
        const auto put32 = [&bytes](int at, quint32 v) {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char((v >> (8 * i)) & 0xff);
        };
        bytes[0] = 'B';
        bytes[1] = 'M';
        const quint32 pixels = quint32(qint64(width) * height * 3);
        put32(2, 54 + pixels);
        put32(10, 54);
        put32(14, 40);
        put32(18, quint32(width));
        put32(22, quint32(height));
        bytes[26] = 1;
        bytes[28] = 24;
        put32(34, pixels);
        return bytes;
    };
    // The real PNG with its header naming another size (its IHDR's CRC
    // made again), the pixels left as they are.
    const auto pngNaming = [&png](quint32 width, quint32 height) {
        QByteArray bytes = png;
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = char((width >> (24 - 8 * i)) & 0xff);
            bytes[20 + i] = char((height >> (24 - 8 * i)) & 0xff);
        }
        quint32 crc = 0xffffffffu;
        for (int at = 12; at < 29; ++at) {
            crc ^= quint8(bytes.at(at));
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xffffffffu;
        for (int i = 0; i < 4; ++i)
            bytes[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
        return bytes;
    };
    const QString notPicture = LoadStringFromID(KvCreateEmapWidget::kNotPictureText);
    struct Case {
        const char *what;
        QString path;
        QString told;
    };
    const QList<Case> refused{
        {"text named .png", writeFile(QStringLiteral("notes.png"), "a plan of the floor, in words\n"), notPicture},
        {"empty .jpg", writeFile(QStringLiteral("empty.jpg"), QByteArray()), notPicture},
        {"PNG cut after its header", writeFile(QStringLiteral("cut.png"), png.left(40)), notPicture},
        {"20000 x 20000", writeFile(QStringLiteral("huge.png"), pngNaming(20000, 20000)),
         KvCreateEmapWidget::tooLargeText(QSize(20000, 20000))},
        {"a side over 16384", writeFile(QStringLiteral("long.bmp"), bmpHeader(16385, 200)),
         KvCreateEmapWidget::tooLargeText(QSize(16385, 200))},
        {"over 64 million pixels", writeFile(QStringLiteral("wide.bmp"), bmpHeader(9000, 8000)),
         KvCreateEmapWidget::tooLargeText(QSize(9000, 8000))},
    };
    const QString longName = QStringLiteral("Warehouse") + QString(60, QLatin1Char('W')) + QStringLiteral("end");
    QString chosen;
    QString name = QStringLiteral("Lobby");
    bool stayedOpen = false;
    QString said;
    QString question;
    bool questionWhole = false;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        kvtest::clearToolTip();
        bool accepted = false;
        if (auto *create = dialog->findChild<KvCreateEmapWidget *>()) {
            QObject::connect(create, &Widget_DialogBase::doneRequest,
                             [&](ResultType r, QObject *) { accepted = r == ResultAccepted; });
            create->nameEdit()->setText(name);
            create->setPictureFile(chosen);
            create->onbtnOKRespond();
            stayedOpen = !accepted;
            said = QToolTip::isVisible() ? QToolTip::text() : QString();
        } else if (auto *box = dialog->findChild<Widget_ConfirmBox *>()) {
            dialog->show();
            QCoreApplication::processEvents();
            QLabel *label = box->messageLabel();
            question = label->text();
            // Every letter of the text lies inside the label.
            const QRect needed = label->fontMetrics().boundingRect(label->contentsRect(), Qt::TextWordWrap | Qt::AlignCenter,
                                                                   label->text());
            questionWhole = label->contentsRect().contains(needed) && label->heightForWidth(label->width()) <= label->height();
            kvtest::savePicture(dialog->grab().toImage(), QStringLiteral("emap_delete_long_name.png"));
            return int(ResultConfirmed);
        }
        return dialog->result();
    });
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        chosen = c.path;
        page.createButton()->click();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(said, c.told);
        EXPECT_TRUE(model->toList().isEmpty());
        EXPECT_TRUE(emapFiles().isEmpty());
    }
    chosen = real;
    name = longName;
    page.createButton()->click();
    EXPECT_FALSE(stayedOpen);
    ASSERT_EQ(model->toList().size(), 1);
    const QString copy = model->toList().first()->path;
    ASSERT_TRUE(QFileInfo::exists(copy));
    ASSERT_EQ(emapFiles().size(), 1);

    page.deleteButton()->click();
    EXPECT_TRUE(model->toList().isEmpty());
    EXPECT_TRUE(questionWhole) << question.toStdString();
    // The name shows whole: its letters less the break opportunities.
    EXPECT_TRUE(QString(question).remove(QChar(0x200B)).contains(longName)) << question.toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(emapFiles().isEmpty());
    // The chosen picture itself is never touched.
    EXPECT_TRUE(QFileInfo::exists(real));
    kvwidgets::setDialogRunner(nullptr);
}

// A map name of spaces is no name: the create and the rename dialogs stay
// open with the name asked for at the field, no blank entry is listed or
// stored, a renamed map keeps its name, and a real name then goes through.
TEST_F(EmapPage, a_map_name_of_spaces_is_refused_at_the_field_and_the_name_kept)
{
    emaptest::loadThemeAndTexts();
    KvEMapsModel *model = nullptr;
    KvEmapTreeModel *tree = nullptr;
    const std::unique_ptr<KvEmapPage> shown = shownPage(&model, &tree);
    ASSERT_TRUE(shown);
    KvEmapPage &page = *shown;
    const QString plan = sourcePicture("PNG", QStringLiteral("plan.png"));
    QString typed;
    bool stayedOpen = false;
    QString said;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        kvtest::clearToolTip();
        bool accepted = false;
        const auto done = [&](ResultType r, QObject *) { accepted = r == ResultAccepted; };
        if (auto *create = dialog->findChild<KvCreateEmapWidget *>()) {
            QObject::connect(create, &Widget_DialogBase::doneRequest, done);
            create->nameEdit()->setText(typed);
            create->setPictureFile(plan);
            create->onbtnOKRespond();
        } else if (auto *modify = dialog->findChild<KvModifyEmapWidget *>()) {
            QObject::connect(modify, &Widget_DialogBase::doneRequest, done);
            modify->nameEdit()->setText(typed);
            modify->onbtnOKRespond();
        } else if (dialog->findChild<Widget_ConfirmBox *>()) {
            return int(ResultConfirmed);
        }
        stayedOpen = !accepted;
        said = QToolTip::isVisible() ? QToolTip::text() : QString();
        return dialog->result();
    });
    const QString asked = LoadStringFromID(KvCreateEmapWidget::kNameMissingText);
    for (const char *blank : {"   ", "\t", ""}) {
        SCOPED_TRACE(std::string("create '") + blank + "'");
        typed = QLatin1String(blank);
        page.createButton()->click();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(said, asked);
        EXPECT_TRUE(model->toList().isEmpty());
        EXPECT_TRUE(base(QStringLiteral("SELECT Name FROM TEmap")).isEmpty());
    }
    typed = QStringLiteral("Lobby");
    page.createButton()->click();
    EXPECT_FALSE(stayedOpen);
    ASSERT_EQ(model->toList().size(), 1);
    KvEmap *lobby = model->toList().first();

    for (const char *blank : {"  ", ""}) {
        SCOPED_TRACE(std::string("rename '") + blank + "'");
        typed = QLatin1String(blank);
        page.editButton()->click();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(said, asked);
        EXPECT_EQ(lobby->getItemName(), "Lobby");
        EXPECT_EQ(base(QStringLiteral("SELECT Name FROM TEmap")), QStringList{"Lobby"});
    }
    typed = QStringLiteral("Main hall");
    page.editButton()->click();
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(lobby->getItemName(), "Main hall");
    EXPECT_EQ(base(QStringLiteral("SELECT Name FROM TEmap")), QStringList{"Main hall"});
    // The page's registry outlives the test: it leaves no map behind.
    page.deleteButton()->click();
    EXPECT_TRUE(model->toList().isEmpty());
    kvwidgets::setDialogRunner(nullptr);
}

TEST_F(EmapPage, online_maps_stay_unshown_without_a_provider_and_the_grey_edition_looks_grey)
{
    KvEMapsModel *model = nullptr;
    KvEmapTreeModel *tree = nullptr;
    ASSERT_NO_FATAL_FAILURE(registryModels(&model, &tree));
    // No provider is set up here: online maps are not offered.
    ASSERT_FALSE(KvCreateEmapWidget::onlineMapsEnabled());
    KvEmap *hall = map(QStringLiteral("Hall"));
    hall->path = sourcePicture("PNG", QStringLiteral("hall.png"));
    ASSERT_TRUE(tree->updateTree(hall, KvEmapTreeModel::TREE_ADD, false, nullptr));
    KvEmap *street = map(QStringLiteral("Street"), 0, KvEmap::OnlineMapFirst);
    ASSERT_TRUE(tree->updateTree(street, KvEmapTreeModel::TREE_ADD, false, nullptr));

    const struct {
        const char *edition;
        bool grey;
    } rows[] = {{"NORMAL", false}, {"PIRREL", true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.edition);
        KvAppSettings::instance()->InitCampany(QString::fromLatin1(row.edition), QStringLiteral("1.0.0"), false, false);
        KvEmapPage page;
        page.resize(1200, 800);
        page.show();
        auto *toolBox = page.findChild<KvBaseToolBox *>();
        ASSERT_TRUE(toolBox);
        EXPECT_EQ(toolBox->styleSheet(), row.grey ? QStringLiteral(".QFrame{background-color:#777777;}") : QString());
        // Every e-map tree is grey (the map tree is the tool box's first
        // section and takes the section's sheet, grey in that edition too).
        KvEmapTreeView popup(nullptr);
        for (KvEmapTreeView *view : {page.deviceTree(), &popup})
            EXPECT_EQ(view->styleSheet(), row.grey ? QStringLiteral("background-color:#777777;") : QString());
        EXPECT_EQ(page.mapTree()->styleSheet().contains(QLatin1String("#777777")), row.grey);
        // The first map opens at start; the online one is listed but never shown.
        EXPECT_EQ(page.pictureEditor()->currentMap(), hall);
        EXPECT_TRUE(page.pictureEditor()->isVisible());
        page.mapTree()->clicked(tree->indexFromObject(street));
        EXPECT_EQ(page.stack()->currentIndex(), 0);
        EXPECT_TRUE(page.pictureEditor()->isVisible());
        EXPECT_EQ(page.pictureEditor()->currentMap(), hall);
        EXPECT_EQ(page.findChild<KvEditWebEmapWidget *>(), nullptr);
        EXPECT_EQ(page.getCurrentIndex(), tree->indexFromObject(hall));
        if (row.grey) {
            QTest::qWait(300);
            page.grab().save(kvtest::pictureDir() + "/emap_page_grey_edition.png");
        }
    }
    KvAppSettings::instance()->InitCampany(QStringLiteral("NORMAL"), QStringLiteral("1.0.0"), false, false);
}

} // namespace
