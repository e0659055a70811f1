// The plate database page against the plate store and capture store of the
// device role: paging, the page box, the detail panel, work lists from a CSV
// file and from picked captures, Import ALL and Delete while importing.
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvFileDialog.h"
#include "KvFlowlayout.h"
#include "KvLPCsv.h"
#include "KvLPRequests.h"
#include "KvLPTableModel.h"
#include "KvLpdPicDialog.h"
#include "KvShownMessage.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "PlateSearchAids.h"
#include "kvBaseLineEdit.h"
#include "kvAlarmOutWidget.h"
#include "kvLPwidget.h"
#include "kvModifyLPInfoWidget.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>

using namespace platesearch;

namespace {

class PlateDbPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadLanguage();
        qRegisterMetaType<QJsonObject>();
        kv::setTimeScale(kTimeScale);
        ASSERT_TRUE(dir.isValid());
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        peer = std::make_unique<Peer>(dir.path(), QStringLiteral("page"));
        ASSERT_GT(peer->port, 0);
        dev = std::make_unique<DeviceIteminfo>();
        aitest::openHttpSession(dev.get(), peer->port);
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        KvFileDialog::setDialogRunner(nullptr);
        page.reset();
        dev.reset();
        peer.reset();
        tree.reset();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        kv::setTimeScale(1);
    }
    void store(int plates, const QJsonArray &caps = {})
    {
        QJsonArray all;
        for (int i = 0; i < plates; ++i)
            all.append(QJsonObject{{"Id", QStringLiteral("PG%1").arg(i, 3, 10, QLatin1Char('0'))},
                                   {"GrpId", 4},
                                   {"Owner", QStringLiteral("Owner %1").arg(i)}});
        // A new generation makes the device read its plates again.
        writeJson(peer->catalogue,
                  {{"plate_db", QJsonObject{{"plates", all}, {"generation", ++generation}}}, {"captures", caps}});
    }
    void open(int mode = 0, const QString &csv = QString(), const QStringList &plates = {},
              DeviceIteminfo *on = nullptr)
    {
        page = std::make_unique<kvLPwidget>(on ? on : dev.get(), 4, QMap<int, QString>{{5, "Guests"}}, csv, mode,
                                            plates);
        page->resize(1131, 648);
        page->show();
    }

    // Framed dialogs: the edit dialog goes to `edit`, the alarm channel
    // selector ticks `channel` (none when negative) and confirms.
    static void onEdit(const std::function<int(kvModifyLPInfoWidget *)> &edit, int channel = -1)
    {
        kvwidgets::setDialogRunner([edit, channel](Dialog_Base *frame) {
            if (auto *chooser = qobject_cast<kvAlarmOutWidget *>(frame->contentWidget())) {
                if (channel >= 0)
                    chooser->itemBoxes().at(channel)->setChecked(true);
                return int(ResultConfirmed);
            }
            auto *editor = qobject_cast<kvModifyLPInfoWidget *>(frame->contentWidget());
            return editor ? edit(editor) : int(ResultCancelled);
        });
    }

    // The text of the label a form puts before field: the grid's first column
    // in the field's row, or the item just before it in a box.
    static QString labelOf(QWidget *field)
    {
        std::function<QLabel *(QLayout *)> find = [&](QLayout *layout) -> QLabel * {
            if (!layout)
                return nullptr;
            const int at = layout->indexOf(field);
            if (at >= 0) {
                QLayoutItem *before = nullptr;
                if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
                    int row = 0, column = 0, rows = 0, columns = 0;
                    grid->getItemPosition(at, &row, &column, &rows, &columns);
                    before = grid->itemAtPosition(row, 0);
                } else if (at > 0) {
                    before = layout->itemAt(at - 1);
                }
                return before ? qobject_cast<QLabel *>(before->widget()) : nullptr;
            }
            for (int i = 0; i < layout->count(); ++i)
                if (QLabel *l = find(layout->itemAt(i)->layout()))
                    return l;
            return nullptr;
        };
        QLabel *l = find(field->parentWidget()->layout());
        return l ? l->text() : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<Peer> peer;
    std::unique_ptr<DeviceIteminfo> dev;
    std::unique_ptr<kvLPwidget> page;
    std::unique_ptr<PlateTree> tree;
    int generation = 0;
};

} // namespace

TEST_F(PlateDbPageTest, pages_clear_ticks_and_the_page_box_takes_only_pages_that_exist)
{
    store(19);
    open();
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 18; }));
    EXPECT_EQ(page->form().total->text(), "/2");
    EXPECT_EQ(page->form().details.first()->text(), "PG000");
    page->model()->setData(page->model()->index(2, 0), 2, Qt::CheckStateRole);
    EXPECT_TRUE(page->form().remove->isEnabled());
    savePicture(page.get(), "plate_database_page");
    // The whole page of 18 rows shows without scrolling.
    const QRect last = page->form().table->visualRect(page->model()->index(17, 2));
    EXPECT_LE(last.bottom(), page->form().table->viewport()->height()) << last.bottom();
    page->form().next->click();
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 1; }));
    EXPECT_FALSE(page->form().remove->isEnabled());
    EXPECT_EQ(page->model()->analyseDataChange(), 0);
    const int asked = peer->requests("/API/AI/AddedPlates/GetById").size();
    for (const char *typed : {"0", "3"}) {
        page->form().pageEdit->setText(QString::fromLatin1(typed));
        QTest::keyClick(page.get(), Qt::Key_Return);
    }
    page->form().next->click(); // already last
    EXPECT_EQ(peer->requests("/API/AI/AddedPlates/GetById").size(), asked);
    page->form().pageEdit->setText("1");
    QTest::keyClick(page.get(), Qt::Key_Enter);
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 18; }));
    page->ToggleItemShow(page->model()->index(3, 2));
    EXPECT_EQ(page->form().details.at(4)->text(), "Owner 3");
}

TEST_F(PlateDbPageTest, csv_work_list_imports_all_and_holds_delete_while_it_runs)
{
    store(0);
    const QString csv = dir.filePath("list.csv");
    QJsonArray plates;
    for (int i = 0; i < 20; ++i)
        plates.append(QJsonObject{{"Id", QStringLiteral("CSV%1").arg(i)}, {"Owner", "A, B"}});
    ASSERT_EQ(kvlpcsv::writeFile(csv, {"Plate"}, plates), kvwritefolder::WholeFile::Saved);
    open(KvLPTableModel::CsvMode, csv);
    EXPECT_EQ(page->model()->wholeList().size(), 20);
    EXPECT_EQ(page->form().total->text(), "/2");
    EXPECT_FALSE(page->form().moveTo->isVisible());
    EXPECT_TRUE(page->form().importAll->isVisible());
    page->model()->setData(page->model()->index(0, 0), 2, Qt::CheckStateRole);
    page->form().importAll->click();
    EXPECT_TRUE(page->requests()->importing());
    for (const _LICENSEPLATEINFO *r : page->model()->wholeList())
        EXPECT_EQ(r->nImportStatus, 1);
    EXPECT_FALSE(page->form().remove->isEnabled());
    page->DeleteSelLPInfo();
    EXPECT_EQ(page->model()->wholeList().size(), 20);
    ASSERT_TRUE(waitFor([&] { return !page->requests()->importing(); }));
    for (const _LICENSEPLATEINFO *r : page->model()->wholeList())
        EXPECT_EQ(r->nImportStatus, 3);
    EXPECT_TRUE(page->form().remove->isEnabled());
    page->DeleteSelLPInfo();
    EXPECT_EQ(page->model()->wholeList().size(), 19);
    savePicture(page.get(), "plate_database_csv_list");
}

TEST_F(PlateDbPageTest, closing_the_csv_list_reloads_and_raises_the_opener)
{
    store(2);
    open();
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 2; }));
    const QString csv = dir.filePath("in.csv");
    ASSERT_EQ(kvlpcsv::writeFile(csv, {"Plate"}, QJsonArray{QJsonObject{{"Id", "NEWCSV"}}}),
              kvwritefolder::WholeFile::Saved);
    KvFileDialog::setDialogRunner([&csv](KvMacFileDialog *d) {
        d->selectFile(csv);
        return int(QDialog::Accepted);
    });
    QStringList listed;
    kvwidgets::setDialogRunner([&listed](Dialog_Base *frame) {
        if (auto *list = qobject_cast<kvLPwidget *>(frame->contentWidget()))
            for (const _LICENSEPLATEINFO *r : list->model()->wholeList())
                listed << r->strPlate;
        return int(ResultCancelled);
    });
    QSignalSpy raised(page.get(), &kvLPwidget::raiselpwidget);
    const int loads = peer->requests("/API/AI/AddedPlates/GetId").size();
    page->form().csvImport->click();
    EXPECT_EQ(listed, QStringList{"NEWCSV"});
    EXPECT_EQ(raised.size(), 1);
    ASSERT_TRUE(waitFor([&] { return peer->requests("/API/AI/AddedPlates/GetId").size() == loads + 1; }));
}

TEST_F(PlateDbPageTest, captures_picked_become_a_capture_work_list)
{
    store(0, captures(3));
    // The picker lists the channels the device tree holds for the device.
    tree = std::make_unique<PlateTree>();
    aitest::openHttpSession(tree->a, peer->port);
    open(KvLPTableModel::DeviceMode, QString(), {}, tree->a);
    QStringList listed;
    kvwidgets::setDialogRunner([&listed](Dialog_Base *frame) {
        if (auto *picker = qobject_cast<KvLpdPicDialog *>(frame->contentWidget())) {
            picker->form().search->click();
            if (!waitFor([&] { return picker->form().tiles->plateTiles().size() == 3 && picker->outstanding() == 0; }))
                return int(ResultCancelled);
            picker->form().tiles->plateTiles().at(0)->setChkState(true);
            picker->form().tiles->plateTiles().at(2)->setChkState(true);
            picker->form().ok->click();
            return int(ResultAccepted);
        }
        if (auto *list = qobject_cast<kvLPwidget *>(frame->contentWidget()))
            for (const _LICENSEPLATEINFO *r : list->model()->wholeList())
                listed << r->strPlate + QLatin1Char('/') + kvplate::colorName(r->nColor);
        return int(ResultCancelled);
    });
    page->form().capImport->click();
    EXPECT_EQ(listed, (QStringList{"KV1000/Blue", "KV1002/Blue"}));
}

TEST_F(PlateDbPageTest, a_failed_batch_gives_delete_back_and_the_next_import_starts_afresh)
{
    store(0);
    const QString csv = dir.filePath("failing.csv");
    QJsonArray plates;
    for (int i = 0; i < 3; ++i)
        plates.append(QJsonObject{{"Id", QStringLiteral("FAIL%1").arg(i)}});
    ASSERT_EQ(kvlpcsv::writeFile(csv, {"Plate"}, plates), kvwritefolder::WholeFile::Saved);
    writeJson(peer->catalogue, {{"plate_db", QJsonObject{{"plates", QJsonArray()}}},
                                {"plate_db_knobs", QJsonObject{{"/API/AI/Plates/Add", QJsonObject{{"status", 500}}}}}});
    open(KvLPTableModel::CsvMode, csv);
    ASSERT_EQ(page->model()->wholeList().size(), 3);
    page->model()->setData(page->model()->index(0, 0), 2, Qt::CheckStateRole);
    page->model()->setData(page->model()->index(1, 0), 2, Qt::CheckStateRole);
    page->form().import->click();
    EXPECT_TRUE(page->requests()->batchInFlight());
    EXPECT_FALSE(page->form().remove->isEnabled());
    EXPECT_FALSE(page->form().table->isEnabled());

    // The refused batch: the controls come back, and Delete with them.
    ASSERT_TRUE(waitFor([&] { return !page->requests()->batchInFlight(); }));
    EXPECT_TRUE(page->form().table->isEnabled());
    EXPECT_TRUE(page->form().remove->isEnabled());
    page->model()->setData(page->model()->index(0, 0), 0, Qt::CheckStateRole);
    page->model()->setData(page->model()->index(0, 0), 2, Qt::CheckStateRole);
    EXPECT_TRUE(page->form().remove->isEnabled());
    page->form().remove->click();
    ASSERT_EQ(page->model()->wholeList().size(), 1);
    EXPECT_EQ(page->model()->wholeList().first()->strPlate, "FAIL2");

    // The device takes plates again: the next Import runs to its end.
    writeJson(peer->catalogue, {{"plate_db", QJsonObject{{"plates", QJsonArray()}}}});
    page->model()->setData(page->model()->index(0, 0), 2, Qt::CheckStateRole);
    page->form().import->click();
    ASSERT_TRUE(waitFor([&] { return !page->requests()->importing(); }));
    EXPECT_EQ(page->model()->wholeList().first()->nImportStatus, 3);
    EXPECT_EQ(peer->requests("/API/AI/Plates/Add").last().data.value("PlateIds").toArray(), QJsonArray{"FAIL2"});
}

TEST_F(PlateDbPageTest, a_page_answer_during_an_edit_leaves_the_new_rows_alone_and_sends_the_edit)
{
    store(19);
    open();
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 18; }));
    // The next page is asked for; its answer comes while the edit dialog of
    // a row of this page is open, and replaces (frees) this page's rows.
    page->form().next->click();
    bool replaced = false;
    onEdit([&](kvModifyLPInfoWidget *editor) {
        replaced = waitFor([&] { return page->model()->rowCount() == 1; });
        editor->ownerEdit()->setText(QStringLiteral("Edited owner"));
        editor->saveButton()->click();
        return int(ResultAccepted);
    });
    page->ModifyLPInfo(17);
    ASSERT_TRUE(replaced);
    ASSERT_EQ(page->model()->rowCount(), 1);
    EXPECT_EQ(page->model()->getInitInfo(0)->strPlate, "PG018");
    EXPECT_EQ(page->model()->getInitInfo(0)->strOwner, "Owner 18");
    ASSERT_TRUE(waitFor([&] { return peer->requests("/API/AI/Plates/Modify").size() == 1; }));
    EXPECT_EQ(peer->requests("/API/AI/Plates/Modify").first().data.value("PlateIds").toArray(), QJsonArray{"PG017"});

    // The device keeps the edit under the plate it was made for.
    ASSERT_TRUE(waitFor([&] { return page->requests()->currentPage() == 2 && page->model()->rowCount() == 1; }));
    page->form().first->click();
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 18; }));
    EXPECT_EQ(page->model()->getInitInfo(17)->strPlate, "PG017");
    EXPECT_EQ(page->model()->getInitInfo(17)->strOwner, "Edited owner");
}

TEST_F(PlateDbPageTest, an_edit_shows_in_its_row_and_exit_keeps_only_what_the_selector_wrote)
{
    store(2);
    KvDeviceRecord stored = dev->stored();
    stored.m_channelNum = 8;
    dev->setStored(stored);
    open();
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 2; }));
    QSignalSpy changed(page->model(), &QAbstractItemModel::dataChanged);
    onEdit(
        [](kvModifyLPInfoWidget *editor) {
            editor->alarmButton()->click();
            editor->ownerEdit()->setText(QStringLiteral("Not saved"));
            editor->exitButton()->click();
            return int(ResultCancelled);
        },
        2);
    page->ModifyLPInfo(1);
    EXPECT_EQ(page->model()->getInitInfo(1)->strOwner, "Owner 1");
    EXPECT_EQ(page->model()->getInitInfo(1)->EnableChnAlarm, QJsonArray{4});
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.first().at(0).toModelIndex().row(), 1);
    EXPECT_TRUE(peer->requests("/API/AI/Plates/Modify").isEmpty());

    onEdit([](kvModifyLPInfoWidget *editor) {
        editor->ownerEdit()->setText(QStringLiteral("Shown at once"));
        editor->saveButton()->click();
        return int(ResultAccepted);
    });
    page->ModifyLPInfo(1);
    // The row shows the edit before the device answers.
    EXPECT_EQ(page->model()->getInitInfo(1)->strOwner, "Shown at once");
    ASSERT_TRUE(waitFor([&] { return peer->requests("/API/AI/Plates/Modify").size() == 1; }));
}

// An edit that changed the number removes the old number first; when the
// device refuses that, the edit failed and the plate stays as it was, so the
// message says so rather than that a delete failed.
TEST_F(PlateDbPageTest, a_refused_removal_of_the_old_number_says_the_number_was_not_changed)
{
    store(2);
    open();
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 2; }));
    Model_MsgHelper helper;
    Model_MsgHelper::setInstance(&helper);
    store(0); // the device no longer holds the plate the page shows
    onEdit([](kvModifyLPInfoWidget *editor) {
        editor->plateEdit()->setText(QStringLiteral("NEW1"));
        editor->saveButton()->click();
        return int(ResultAccepted);
    });
    page->ModifyLPInfo(0);
    QString shown;
    const bool any = waitFor([&] { return !(shown = kvtest::takeShownMessage(helper)).isEmpty(); });
    Model_MsgHelper::setInstance(nullptr);
    ASSERT_TRUE(any);
    EXPECT_EQ(shown, LoadStringFromID(4020));
    EXPECT_NE(shown, LoadStringFromID(2420));
    EXPECT_EQ(peer->requests("/API/AI/Plates/Remove").size(), 1);
    EXPECT_TRUE(peer->requests("/API/AI/Plates/Add").isEmpty());
}

TEST_F(PlateDbPageTest, a_plate_added_on_the_page_comes_back_from_the_device_into_the_same_fields)
{
    store(0);
    KvDeviceRecord stored = dev->stored();
    stored.m_channelNum = 16;
    dev->setStored(stored);
    open();
    ASSERT_TRUE(waitFor([&] { return peer->requests("/API/AI/AddedPlates/GetId").size() == 1; }));
    onEdit(
        [](kvModifyLPInfoWidget *editor) {
            QTest::keyClicks(editor->plateEdit(), QStringLiteral("rt1"));
            editor->colorBox()->setCurrentIndex(3);
            editor->genderBox()->setCurrentIndex(1);
            // The owner's address goes to "Domicile", the job to "Job".
            EXPECT_EQ(labelOf(editor->addressEdit()), LoadStringFromID(4371));
            EXPECT_EQ(labelOf(editor->jobEdit()), LoadStringFromID(4372));
            editor->addressEdit()->setText(QStringLiteral("North Street"));
            editor->jobEdit()->setText(QStringLiteral("teacher"));
            aitest::savePicture(editor->window(), QStringLiteral("plate_db_edit_address_and_job"));
            editor->alarmButton()->click();
            editor->saveButton()->click();
            return int(ResultAccepted);
        },
        8);
    page->form().import->click();
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 1; }));
    const _LICENSEPLATEINFO *back = page->model()->getInitInfo(0);
    EXPECT_EQ(back->strPlate, "RT1");
    EXPECT_EQ(back->nColor, 3);
    EXPECT_EQ(back->nSex, 1);
    EXPECT_EQ(back->strDomicile, "North Street");
    EXPECT_EQ(back->strJob, "teacher");
    EXPECT_EQ(back->EnableChnAlarm, (QJsonArray{0, 1}));
    EXPECT_EQ(back->VoicePromptsTm, kvplate::templateTimes());
    EXPECT_EQ(back->VoicePromptsChn, kvplate::templateChannels());
    EXPECT_EQ(back->VoicePromptsSel, kvplate::templateOutputs());
    EXPECT_EQ(page->form().details.at(1)->text(), "Black");
    EXPECT_EQ(page->form().details.at(5)->text(), "Female");
    EXPECT_EQ(page->form().details.at(8)->text(), "North Street");
    EXPECT_EQ(page->form().details.at(9)->text(), "teacher");
    // Each text stands under the label that names it, in the detail panel, in
    // the table's column titles and so in the export header.
    EXPECT_EQ(labelOf(page->form().details.at(8)), LoadStringFromID(4371));
    EXPECT_EQ(labelOf(page->form().details.at(9)), LoadStringFromID(4372));
    QStringList titles;
    for (int c = 0; c < page->model()->columnCount(); ++c) {
        const QString cell = page->model()->index(0, c).data().toString();
        if (cell == QLatin1String("North Street") || cell == QLatin1String("teacher"))
            titles << page->model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(titles, (QStringList{LoadStringFromID(4371), LoadStringFromID(4372)}));
    platesearch::savePicture(page.get(), QStringLiteral("plate_db_detail_address_and_job"));

    // Opened again, the texts stand in the fields they were typed into.
    QStringList shown;
    QStringList ticked;
    kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
        if (auto *chooser = qobject_cast<kvAlarmOutWidget *>(frame->contentWidget())) {
            for (QCheckBox *b : chooser->itemBoxes())
                if (b->isChecked())
                    ticked << b->text();
            return int(ResultCancelled);
        }
        auto *editor = qobject_cast<kvModifyLPInfoWidget *>(frame->contentWidget());
        if (!editor)
            return int(ResultCancelled);
        shown << editor->plateEdit()->text() << editor->addressEdit()->text() << editor->jobEdit()->text()
              << QString::number(editor->colorBox()->currentIndex())
              << QString::number(editor->genderBox()->currentIndex());
        editor->alarmButton()->click();
        editor->exitButton()->click();
        return int(ResultCancelled);
    });
    page->ModifyLPInfo(0);
    EXPECT_EQ(shown, (QStringList{"RT1", "North Street", "teacher", "3", "1"}));
    EXPECT_EQ(ticked, QStringList{dev->getBoardChName(8)});
}

// Export asks for the file in a save dialog in detail view with the client's
// item delegate, opening in the folder last used; a name typed without a
// suffix gets the filter's ".csv", and only the checked plates are written.
TEST_F(PlateDbPageTest, export_asks_in_a_detail_view_save_dialog_and_adds_the_csv_suffix)
{
    store(3);
    open();
    ASSERT_TRUE(waitFor([&] { return page->model()->rowCount() == 3; }));
    page->model()->setData(page->model()->index(0, 0), 2, Qt::CheckStateRole);
    page->model()->setData(page->model()->index(2, 0), 2, Qt::CheckStateRole);
    const QString folder = dir.filePath("out");
    ASSERT_TRUE(QDir().mkpath(folder));
    Model_ServiceLocator::s_bcurPath = folder;
    QFileDialog::ViewMode view = QFileDialog::List;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
    QStringList filters;
    QString startedIn;
    bool clientDelegate = false;
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        view = d->viewMode();
        accept = d->acceptMode();
        filters = d->nameFilters();
        startedIn = d->directory().absolutePath();
        clientDelegate = dynamic_cast<KvItemDelegate *>(d->itemDelegate()) != nullptr;
        d->selectFile(QDir(folder).filePath("plates"));
        return int(QDialog::Accepted);
    });
    page->form().exportCsv->click();
    EXPECT_EQ(view, QFileDialog::Detail);
    EXPECT_EQ(accept, QFileDialog::AcceptSave);
    EXPECT_EQ(filters, QStringList{"*.csv"});
    EXPECT_EQ(startedIn, QDir(folder).absolutePath());
    EXPECT_TRUE(clientDelegate);
    const QString written = QDir(folder).filePath("plates.csv");
    ASSERT_TRUE(waitFor([&] { return QFileInfo(written).size() > 0; }));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4); // header, two plates, the empty text after the last line feed
    // The header has the fields of a plate line, no comma after its last title.
    EXPECT_FALSE(lines.at(0).endsWith(','));
    EXPECT_EQ(lines.at(0).count(','), lines.at(1).count(','));
    EXPECT_TRUE(lines.at(1).startsWith("PG000,"));
    EXPECT_TRUE(lines.at(2).startsWith("PG002,"));
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, QDir(folder).absolutePath());
}
