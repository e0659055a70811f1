// The device management page: tab sets by edition, the device table tab
// (column widths, sort refusals, deletion questions, literal filter, the
// deletion of checked devices down to base.db), the row delegate, the start
// choice and the closing screen.
#include "ControlsFixture.h"
#include "CustomGroupWidget.h"
#include "Widget_Device_Online.h"
#include "DbTestSupport.h"
#include "Dialog_Base.h"
#include "EquipmentModelAids.h"
#include "KvClock.h"
#include "KvCloseFlash.h"
#include "KvCustomHeaderView.h"
#include "KvDialogRunner.h"
#include "KvAppSettings.h"
#include "KvEquipmentDelegate.h"
#include "KvEquipmentTable.h"
#include "KvEquipmentmanagement.h"
#include "KvThemeResources.h"
#include "ResFun.h"
#include "QBarcode.h"
#include "StoredDevices.h"
#include "Widget_DialogBase.h"
#include "devBase.h"
#include "kvCustomTreeWidget.h"
#include "kvBaseLineEdit.h"
#include "kvDevTreeView.h"
#include "kvTreeModelProxy.h"
#include "kvWaitingDialog.h"
#include "kvChannelData.h"
#include "kvDevTableModel.h"
#include "kvDevTableView.h"
#include "kvDevThread.h"
#include "kvDevWrap.h"
#include "kvWizardWidget.h"
#include "widget_device_group.h"
#include "widget_device_table.h"

#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QStyle>
#include <QTest>
#include <QGlyphRun>
#include <QTextLayout>
#include <QSemaphore>
#include <QToolTip>

namespace {

// The model tests' fixture with the English texts and the theme.
class PageTest : public EquipmentModelTest {
protected:
    // Routes each dialog through a runner that records its question, title and content class
    // instead of showing it, then returns answer. The runner reads answer through this at the
    // moment a dialog opens, so a test can refuse one click and confirm the next.
    void SetUp() override
    {
        EquipmentModelTest::SetUp();
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        // QSignalSpy can only record and hand back an argument whose type the meta-type system
        // knows; the wizard test reads ResultType values out of its spy and depends on this
        // registration.
        qRegisterMetaType<ResultType>("ResultType");
        kvwidgets::setDialogRunner([this](Dialog_Base *dialog) {
            QWidget *content = dialog->contentWidget();
            // Only confirm boxes add to questions, while titles and contents grow with every
            // dialog. The same index in questions and titles therefore means the same dialog only
            // as long as no other kind of dialog was opened.
            if (auto *box = qobject_cast<Widget_ConfirmBox *>(content))
                questions << box->messageLabel()->text();
            titles << dialog->getDialogTitle()->title();
            contents << content->metaObject()->className();
            return answer;
        });
    }
    void TearDown() override
    {
        // The runner holds a pointer to this fixture, so it has to go before the fixture does; a
        // dialog opened later would otherwise write into a destroyed object.
        kvwidgets::setDialogRunner(nullptr);
        // save() sets the style sheet on the whole application. Without this reset the next test
        // would measure its widgets under the theme's sheet.
        qApp->setStyleSheet(QString());
        EquipmentModelTest::TearDown();
    }
    // Shows the widget under the theme's style sheet, writes its picture to the picture directory
    // and returns the image for pixel checks. Two effects outlast the call: the widget stays
    // visible, and the style sheet stays on the application until TearDown. Sizes read after a
    // call may differ from sizes read before it.
    static QImage save(QWidget &w, const char *name)
    {
        QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
        if (qss.open(QIODevice::ReadOnly))
            qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
        w.show();
        // Lets the layout and polish requests queued by show() and the new style sheet run before
        // the widget is grabbed.
        QCoreApplication::processEvents();
        const QImage img = w.grab().toImage();
        img.save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        return img;
    }
    QStringList questions;
    QStringList titles;
    QStringList contents;
    // Refusal is the default, so a test that does not set this confirms nothing by accident.
    int answer = ResultCancelled;
};

// Returns the captions in tab order, so comparing the list checks the order and the number of tabs
// as well as their texts.
QStringList tabCaptions(const KvEquipmentmanagement &page)
{
    QStringList captions;
    for (int i = 0; i < page.tabWidget->count(); ++i)
        captions << page.tabWidget->tabText(i);
    return captions;
}

} // namespace

// ---- the page ------------------------------------------------------------------------------

TEST_F(PageTest, tab_sets_follow_the_edition)
{
    // One edition name with the string ids of the tab captions expected for it, from left to
    // right.
    struct Case {
        const char *edition;
        QList<int> captions;
    };
    // OTHER is a name with no tab of its own: it gets the NORMAL set without 1721. VEXLOR also
    // lacks 560, and TRAVEK has 2830 in its place.
    const QList<Case> cases{{"NORMAL", {558, 559, 560, 1721}},
                            {"TRAVEK", {558, 559, 2830}},
                            {"VEXLOR", {558, 559}},
                            {"OTHER", {558, 559, 560}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edition);
        // The edition has to be in the settings before the page is built. Each case makes a new
        // page instead of changing the edition under an existing one.
        settings()->company = QString::fromLatin1(c.edition);
        KvEquipmentmanagement page(nullptr, model.get());
        QStringList expected;
        for (int id : c.captions)
            expected << LoadStringFromID(id);
        EXPECT_EQ(tabCaptions(page), expected);
        EXPECT_EQ(page.tabWidget->currentIndex(), 0);
        // The QByteArray on the right makes this a comparison of characters; two plain char
        // pointers would compare addresses. Only the edition with tab 2830 is expected to have a
        // health widget.
        EXPECT_EQ(page.deviceHealth() != nullptr, c.edition == QByteArray("TRAVEK"));
        EXPECT_EQ(page.objectName(), QStringLiteral("KvEquipmentmanagement"));
    }
}

// TRAVEK has no group tab, yet groups() still returns a widget. The test checks that this hidden
// widget passes on the refresh request that the device table sends.
TEST_F(PageTest, hidden_group_tab_still_gets_the_refresh_request_and_tab_contents_come_from_creators)
{
    settings()->company = QStringLiteral("TRAVEK");
    QWidget *made = nullptr;
    // Creators are static and shared by all pages. This one writes to the local variable made
    // through a reference, so it must not remain installed after the test.
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::HealthTab, [&made](QWidget *parent) {
        made = new QLabel(QStringLiteral("health"), parent);
        return made;
    });
    KvEquipmentmanagement page(nullptr, model.get());
    // Cleared as soon as the page exists, so a page built later cannot call a lambda whose
    // captured variable is gone. The page keeps the widget it was given.
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::HealthTab, nullptr);
    EXPECT_EQ(page.deviceHealth(), made);
    EXPECT_FALSE(page.groups()->isVisibleTo(&page));
    QSignalSpy refresh(page.groups(), &widget_device_group::updatachnTable);
    // The signal is emitted by hand with an invalid index; exactly one refresh must come out, so a
    // connection made twice would fail here as well.
    emit page.deviceTable()->UpdataChannelTable(QModelIndex());
    EXPECT_EQ(refresh.size(), 1);
}

TEST_F(PageTest, open_live_view_only_in_tolva_and_the_wizard_opens_its_tab)
{
    int opened = 0;
    // The opener is static like the tab creators and counts through a reference to opened. It is
    // removed at the end of the test, after the inner block has destroyed the page.
    KvEquipmentmanagement::setLiveViewOpener([&opened](DeviceIteminfo *) { ++opened; });
    {
        KvEquipmentmanagement page(nullptr, model.get());
        page.OpenMainview(nullptr);
        EXPECT_EQ(opened, 0);
        page.OpenWizard(true);
        EXPECT_EQ(page.tabWidget->currentWidget(), page.onlineDevices());
        // No add dialog yet: the device table stays current and nothing opens.
        page.OpenWizard(false);
        EXPECT_EQ(page.tabWidget->currentWidget(), page.deviceTable());
        // The flag is changed on the living page, so OpenMainview has to read it at the time of
        // the call. It is set back at once to leave the shared settings as the other tests expect
        // them.
        settings()->isTolva = true;
        page.OpenMainview(nullptr);
        settings()->isTolva = false;
        // The count covers both calls: the first, outside Tolva, added nothing, and the second
        // added one.
        EXPECT_EQ(opened, 1);
        page.resize(1600, 600);
        save(page, "device_management_page");
    }
    KvEquipmentmanagement::setLiveViewOpener(nullptr);
}

// Every table of the page at the main window's smallest and at a common
// size: each title lies wholly inside its section.
class PageTables : public PageTest, public ::testing::WithParamInterface<QSize> {};

// Walks through all tabs and measures each visible horizontal header: its sections together must
// fit the view, and each section must fit its own title. Runs once for each window size.
TEST_P(PageTables, titles_lie_inside_their_sections)
{
    const QSize size = GetParam();
    const QString name = QStringLiteral("Simulated recorder");
    addDevice(1, name);
    // Two channels of the device in the group tab's table.
    std::vector<std::unique_ptr<kvChannelData>> channels;
    QList<kvChannelData *> shown;
    for (int i = 1; i <= 2; ++i) {
        channels.push_back(std::make_unique<kvChannelData>());
        channels.back()->setGroupName(name);
        channels.back()->setDevName(name);
        channels.back()->setTreeItemName(QStringLiteral("Camera %1").arg(i));
        shown << channels.back().get();
    }
    // Of the editions tested above, NORMAL has the largest tab set, so all the tables come up in
    // one run.
    settings()->company = QStringLiteral("NORMAL");
    // The tabs the client makes (main.cpp installs the same).
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab,
                                         [](QWidget *parent) { return new Widget_Device_Online(parent); });
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::CustomGroupTab,
                                         [](QWidget *parent) { return new CustomGroupWidget(parent); });
    KvEquipmentmanagement page(nullptr, model.get());
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::OnlineTab, nullptr);
    KvEquipmentmanagement::setTabCreator(KvEquipmentmanagement::CustomGroupTab, nullptr);
    page.resize(size);
    kvDevTableModel::getDevTableModel()->updataChannelInfo(shown);
    // Counts the headers measured over all tabs. Without the check of the total, a tab whose table
    // was not found would pass with nothing measured.
    int tables = 0;
    for (int tab = 0; tab < page.tabWidget->count(); ++tab) {
        page.tabWidget->setCurrentIndex(tab);
        const QString caption = page.tabWidget->tabText(tab);
        SCOPED_TRACE(caption.toStdString());
        page.show();
        QCoreApplication::processEvents(); // widths that follow the shown rows and the laid-out width
        // The picture is taken before measuring because save() applies the style sheet; the widths
        // below are thus those of the styled page, including the header's margins and font.
        save(page, QStringLiteral("device_management_%1_%2x%3")
                       .arg(tab)
                       .arg(size.width())
                       .arg(size.height())
                       .toLatin1()
                       .constData());
        int headers = 0;
        // The search is recursive and also returns vertical headers and headers of hidden tables.
        // Those are skipped, and so is a header without a model, which has no titles to ask for.
        for (QHeaderView *header : page.tabWidget->currentWidget()->findChildren<QHeaderView *>()) {
            if (header->orientation() != Qt::Horizontal || !header->isVisible() || !header->model())
                continue;
            ++headers;
            // Every column lies in the view: none is off its right edge. The
            // online devices' given widths reach past a 1280-pixel window's
            // table, which then scrolls.
            const bool online = header->parentWidget()->objectName() == QLatin1String("OnlineTableView");
            if (!online || size.width() > 1280)
                EXPECT_LE(header->length(), header->width()) << header->parentWidget()->objectName().toStdString();
            // The header is passed to the style so that a style sheet on it can change the margin;
            // a fixed number would not follow the theme.
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                const QString title = header->model()->headerData(i, Qt::Horizontal).toString();
                // A hidden section reports size 0 and would fail the width check, and an empty
                // title needs no room.
                if (header->isSectionHidden(i) || title.isEmpty())
                    continue;
                // The sort arrow takes room only in the section that carries it. For a 60 pixel
                // title, a margin of 4 and a mark of 16, that section needs 60 + 8 + 16 = 84
                // pixels, and any other section 68.
                const int arrow = header->isSortIndicatorShown() && header->sortIndicatorSection() == i
                                      ? header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header)
                                      : 0;
                EXPECT_GE(header->sectionSize(i), header->fontMetrics().horizontalAdvance(title) + 2 * margin + arrow)
                    << title.toStdString();
            }
        }
        tables += headers;
    }
    // The device list, the online devices and the group tab's channels.
    EXPECT_EQ(tables, 3);
    // The device list's name column keeps its 100 pixels whatever the names
    // (the operator widens it); the group tab's group and device names keep
    // their columns' 120 pixels.
    EXPECT_EQ(page.deviceTable()->tableView->columnWidth(KvEquipmentModel::ColName), 100);
    CheckBoxTableView *groupTable = page.groups()->m_chTableView;
    for (int column : {1, 2})
        EXPECT_EQ(groupTable->columnWidth(column), 120) << column;
    // The model is shared and outlives this test, while the channels end here. Emptying it now
    // keeps it from holding dangling pointers.
    kvDevTableModel::getDevTableModel()->updataChannelInfo({});
}

INSTANTIATE_TEST_SUITE_P(Sizes, PageTables, ::testing::Values(QSize(1280, 800), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize> &i) {
                             // Test names may hold only letters, digits and underscores, so the
                             // size is joined with an x, for example 1280x800.
                             return std::to_string(i.param.width()) + "x" + std::to_string(i.param.height());
                         });

// ---- the device table tab -------------------------------------------------------------------

TEST_F(PageTest, column_widths_follow_the_table_width)
{
    addDevices(3);
    widget_device_table tab(nullptr, model.get());
    tab.show();
    tab.resize(1522, 400); // margins of 11 on both sides: a table 1500 wide
    QCoreApplication::processEvents();
    // The expected widths below are computed from exactly 1500 pixels. If the layout gives another
    // table width, the test stops here instead of reporting every column as wrong.
    ASSERT_EQ(tab.tableView->width(), 1500);
    QHeaderView *header = tab.tableView->horizontalHeader();
    // (1500 - 150) / 11 = 122 for every column without a width of its own.
    const QList<int> fixed{20, 30, 100, 122, 122, 122, 150, 122, 122, 122, 122, 122};
    // The division is a whole-number one: 1350 / 11 is 122.7 and is cut to 122. The list ends at
    // column 11; the stretched last section takes what is left, so no fixed width is expected for
    // it.
    for (int column = 0; column < fixed.size(); ++column)
        if (column != 8) // hidden outside the Tolva edition
            EXPECT_EQ(header->sectionSize(column), fixed.at(column)) << column;
    EXPECT_TRUE(tab.tableView->isColumnHidden(8));
    EXPECT_TRUE(header->stretchLastSection());
}

// Device names come from devices and operators anywhere: the device list
// draws each script with its own glyphs, never the box of a missing one. The
// font the list draws with must map every character of the name to a glyph
// (glyph 0 is the box); and in the list the name's cell differs from one
// whose characters no font has (drawn as boxes, the check's reference).
TEST_F(PageTest, names_in_other_scripts_are_drawn_with_their_glyphs_in_the_device_list)
{
    struct Name {
        const char *script;
        const char *text;
    };
    // The names are written as escaped UTF-8 bytes, so the encoding in which the compiler reads
    // the source cannot change them. They are turned into strings with fromUtf8 wherever they are
    // used.
    const QList<Name> names{{"japanese", "\xe5\x90\x8d\xe5\x89\x8d"},
                            {"chinese", "\xe5\x89\x8d\xe9\x97\xa8\xe6\x91\x84\xe5\x83\x8f\xe6\x9c\xba"},
                            {"korean", "\xec\xa0\x95\xeb\xac\xb8"},
                            {"arabic", "\xd9\x83\xd8\xa7\xd9\x85\xd9\x8a\xd8\xb1\xd8\xa7"},
                            {"thai", "\xe0\xb8\x81\xe0\xb8\xa5\xe0\xb9\x89\xe0\xb8\xad\xe0\xb8\x87"},
                            {"hebrew", "\xd7\xa9\xd7\xa2\xd7\xa8"},
                            {"cyrillic", "\xd0\x92\xd1\x85\xd0\xbe\xd0\xb4"},
                            {"devanagari", "\xe0\xa4\xa6\xe0\xa5\x8d\xe0\xa4\xb5\xe0\xa4\xbe\xe0\xa4\xb0"}};
    // Two unassigned code points: every font lacks them.
    const QString missing = QStringLiteral("\u0378\u0378");
    // Each device needs an id of its own: the eight names take 1 to 8 and the reference takes 9.
    qlonglong id = 1;
    for (const Name &n : names)
        addDevice(id++, QString::fromUtf8(n.text));
    addDevice(id++, missing);
    widget_device_table tab(nullptr, model.get());
    tab.resize(1280, 420);
    // All the crops below are cut from this one picture with rectangles asked from the view
    // afterwards. Nothing may resize, scroll or sort the table in between, or the rectangles would
    // no longer match the picture.
    const QImage shot = save(tab, "device_list_other_scripts");
    QTableView *view = tab.tableView;
    // Cells as the view shows them (through its sorting model).
    const auto cellOf = [&](const QString &name) {
        QAbstractItemModel *shown = view->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            const QModelIndex index = shown->index(row, KvEquipmentModel::ColName);
            if (index.data().toString() == name)
                return index;
        }
        return QModelIndex();
    };
    // Lays the text out as Qt would draw it, including the fallback to other fonts, and counts the
    // glyphs with index 0. A font of the cell's own is merged with the view's: what the role's
    // font sets wins, the rest comes from the view.
    const auto missingGlyphs = [&](const QModelIndex &index) {
        QFont font = view->font();
        const QVariant role = index.data(Qt::FontRole);
        if (role.canConvert<QFont>())
            font = role.value<QFont>().resolve(font);
        QTextLayout layout(index.data().toString(), font);
        layout.beginLayout();
        // A layout without a line has no glyph runs. The count would then be 0 for every name and
        // the check would prove nothing.
        layout.createLine();
        layout.endLayout();
        int count = 0;
        // Each run belongs to one font, so a text that falls back to several fonts yields several
        // runs, and all of them have to be counted.
        for (const QGlyphRun &run : layout.glyphRuns())
            for (quint32 glyph : run.glyphIndexes())
                count += glyph == 0 ? 1 : 0;
        return count;
    };
    const auto crop = [&](const QModelIndex &index) {
        // visualRect is relative to the viewport, while the picture shows the whole tab. The shift
        // by the viewport's position in the tab accounts for the header and everything else above
        // and beside the cells.
        const QRect cell = view->visualRect(index).translated(view->viewport()->mapTo(&tab, QPoint(0, 0)));
        return shot.copy(cell).convertToFormat(QImage::Format_RGB32);
    };
    const QModelIndex reference = cellOf(missing);
    ASSERT_TRUE(reference.isValid());
    // A cell outside the visible area has an empty rectangle, and its crop would hold no pixels to
    // compare with.
    ASSERT_FALSE(view->visualRect(reference).isEmpty());
    // Proves the measuring method on the reference first: both of its characters must count as
    // missing, otherwise a count of 0 for the real names would mean nothing.
    ASSERT_EQ(missingGlyphs(reference), 2) << "the reference is not drawn as boxes";
    for (const Name &n : names) {
        SCOPED_TRACE(n.script);
        const QModelIndex index = cellOf(QString::fromUtf8(n.text));
        ASSERT_TRUE(index.isValid());
        EXPECT_EQ(missingGlyphs(index), 0) << "no installed font draws this script";
        // Only names of the reference's length, two characters, are compared as pictures; a longer
        // name would differ from two boxes even if it were drawn as boxes itself. The glyph count
        // above covers names of every length.
        if (QString::fromUtf8(n.text).size() == missing.size())
            EXPECT_NE(crop(index), crop(reference)) << "the name is drawn as the boxes of missing glyphs";
    }
}

TEST_F(PageTest, header_clicks_sort_only_the_sortable_columns)
{
    addDevice(1, QStringLiteral("b"));
    addDevice(2, QStringLiteral("a"));
    widget_device_table tab(nullptr, model.get());
    tab.resize(1400, 400);
    tab.show();
    QCoreApplication::processEvents();
    QHeaderView *header = tab.tableView->horizontalHeader();
    // Clicks 4 pixels inside the section's right edge, halfway down the header. The position is
    // asked again on each call, so the helper works wherever the section lies at that time.
    auto clickSection = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) - 4;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    };
    // Nothing stored: a refused column hides the indicator.
    clickSection(11);
    // -1 stands for no sort column: the refused click must not leave column 11 behind as the
    // stored choice.
    EXPECT_EQ(model->getCurrentSortColumn(), -1);
    EXPECT_FALSE(header->isSortIndicatorShown());
    clickSection(2);
    EXPECT_EQ(model->getCurrentSortColumn(), 2);
    // Device "a" was added second, so seeing it in the first row shows that the rows were really
    // sorted and that the first click sorts ascending.
    EXPECT_EQ(tab.proxy()->index(0, 2).data().toString(), QStringLiteral("a"));
    const Qt::SortOrder order = model->getCurrentSortOrder();
    // A clickable QHeaderView moves its indicator to the clicked section by itself. After a
    // refusal the column, the order and the indicator must all be those of column 2 again, or the
    // arrow would point at a column the rows are not sorted by.
    for (int refused : {1, 11, 12}) {
        clickSection(refused);
        EXPECT_EQ(model->getCurrentSortColumn(), 2) << refused;
        EXPECT_EQ(model->getCurrentSortOrder(), order) << refused;
        EXPECT_EQ(header->sortIndicatorSection(), 2) << refused;
    }
    // Column 1 counts in the shown order.
    EXPECT_EQ(tab.proxy()->index(0, 1).data().toInt(), 1);
}

TEST_F(PageTest, filter_text_is_literal_and_case_blind)
{
    addDevice(1, QStringLiteral("Cam.1"));
    addDevice(2, QStringLiteral("cam11"));
    addDevice(3, QStringLiteral("gate*"));
    widget_device_table tab(nullptr, model.get());
    // Read as a regular expression, the dot would also match "cam11" and two rows would remain.
    // One row shows that the dot is literal, and that it is found despite the capitals.
    tab.m_FilterEdit->setText(QStringLiteral("CAM.1"));
    // The filter acts in the equipment model itself, so its own row count shrinks, and
    // getDeviceByRow below counts among the rows that are left.
    EXPECT_EQ(model->rowCount(), 1);
    // As a wildcard this would match all three names; taken literally, only "gate*" contains it.
    tab.m_FilterEdit->setText(QStringLiteral("*"));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->getDeviceByRow(0)->m_name, QStringLiteral("gate*"));
    tab.m_FilterEdit->clear();
    EXPECT_EQ(model->rowCount(), 3);
}

// The devices stand in rows 0, 1 and 2 as plain, face page open, and live view running. Each
// deletion request must ask the question for the strongest use of its device, and the refusal must
// leave all three in place.
TEST_F(PageTest, deletion_asks_594_595_or_596_and_a_refusal_keeps_the_device)
{
    DeviceIteminfo *plain = addDevice(1);
    DeviceIteminfo *face = addDevice(2);
    DeviceIteminfo *live = addDevice(3);
    face->m_facePageOpen = true;
    live->m_facePageOpen = true; // live view wins over the face page
    // The preview needs a connection, and login is what provides m_conn here; the assertion after
    // it keeps a failed login from becoming a null access.
    live->login(false, true, QString());
    ASSERT_NE(live->m_conn, nullptr);
    QObject receiver;
    _Stream_Params_ stream;
    stream.json = "{\"channel\":1}";
    stream.receiver = &receiver;
    void *preview = live->m_conn->startPreview(stream);
    ASSERT_NE(preview, nullptr);
    widget_device_table tab(nullptr, model.get());
    QSignalSpy closed(live, &DeviceIteminfo::DevLogout);
    // The slot is called by name with a null device, so the row alone has to identify the device.
    // Everything runs in one thread, so each call has asked its question by the time the next one
    // starts.
    for (int row = 0; row < 3; ++row)
        QMetaObject::invokeMethod(&tab, "deleteInfo", Q_ARG(int, row), Q_ARG(DeviceIteminfo *, nullptr));
    // The third device has both its face page open and a live preview, yet only 594 is asked: one
    // question for each device, not one for each reason.
    EXPECT_EQ(questions, (QStringList{LoadStringFromID(596), LoadStringFromID(595), LoadStringFromID(594)}));
    EXPECT_EQ(titles.value(0), LoadStringFromID(590));
    EXPECT_EQ(model->rowCount(), 3);
    EXPECT_TRUE(closed.isEmpty());
    // Stopped while the receiver is still alive, because the stream parameters hold only a pointer
    // to that local object.
    live->m_conn->stopPreview(preview);
    Q_UNUSED(plain)
}

// Follows one batch from the check boxes to the database: an empty selection, a refused question,
// and a confirmed one after which only the unchecked device is left in the model and in base.db.
TEST_F(PageTest, checked_devices_leave_base_db_after_the_batch_question)
{
    // The databases must exist before any device is stored or loaded, and they have to outlive the
    // deletion that writes to them.
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    for (const char *name : {"a", "b", "c"})
        ASSERT_TRUE(kvtest::storeDevice(QString::fromLatin1(name)));
    ASSERT_TRUE(kvtest::loadStoredDevices(*model));
    widget_device_table tab(nullptr, model.get());
    tab.resize(1200, 400);
    tab.show();
    QCoreApplication::processEvents();

    // Nothing checked: the button does nothing, not even ask.
    tab.m_pdeleteDevice->click();
    EXPECT_TRUE(questions.isEmpty());
    // Rows 0 and 2 checked through the table's check boxes.
    for (int row : {0, 2}) {
        const QRect cell = tab.tableView->visualRect(tab.proxy()->index(row, 0));
        QStyleOptionViewItem option;
        option.initFrom(tab.tableView);
        option.rect = cell;
        option.widget = tab.tableView;
        // Without this feature flag the style reserves no place for a check box and returns no
        // usable rectangle for it.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = tab.tableView->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option,
                                                                 tab.tableView);
        QTest::mousePress(tab.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        QTest::mouseRelease(tab.tableView->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }
    ASSERT_EQ(model->getSelectDevice().size(), 2);
    // Two of three devices are checked, so the box in the header must show the state between none
    // and all.
    EXPECT_EQ(tab.headerView()->getCheckStatus(0), int(Qt::PartiallyChecked));
    save(tab, "device_table_checked");

    answer = ResultCancelled;
    tab.m_pdeleteDevice->click();
    EXPECT_EQ(questions.value(0), LoadStringFromID(596));
    EXPECT_EQ(model->rowCount(), 3);
    // Yes: the waiting dialog runs until base.db answers.
    answer = ResultConfirmed;
    tab.m_pdeleteDevice->click();
    // The click returns only after the waiting dialog has ended, so the model and the database can
    // be read at once: rows 0 and 2, "a" and "c", are gone.
    EXPECT_EQ(model->rowCount(), 1);
    const QStringList names = kvtest::storedDeviceNames();
    EXPECT_EQ(names, QStringList{"b"});
    // A timer still running here would mean that the wait ended without being closed properly, and
    // it could fire into a later use of this shared dialog.
    EXPECT_FALSE(Model_ServiceLocator::getWaitingDialog()->timeoutTimer().isActive());
    tab.close();
    for (DeviceIteminfo *device : model->devices())
        device->logout(false, false, false, true);
}

// ---- the row delegate -----------------------------------------------------------------------

namespace {

// Mouse events of the delegate's handlers on a cell.
QMouseEvent mouse(QEvent::Type type, const QPoint &pos)
{
    return QMouseEvent(type, pos, pos, Qt::LeftButton, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                       Qt::NoModifier);
}

} // namespace

// The edition without the Edit button: its place stays empty and a click
// there edits nothing.
TEST_F(PageTest, the_edition_without_edit_button_ignores_a_click_on_its_place)
{
    KvAppSettings *settings = KvAppSettings::instance();
    ASSERT_NE(settings, nullptr);
    // Remembered because the loop below changes the edition in the shared settings; the last line
    // of the test puts it back.
    const QString company = settings->company;
    addDevice(1, QStringLiteral("alpha"));
    widget_device_table tab(nullptr, model.get());
    tab.resize(1400, 300);
    tab.show();
    QCoreApplication::processEvents();
    KvEquipmentDelegate *delegate = tab.delegate();
    QSignalSpy edit(delegate, &KvEquipmentDelegate::ModifyInfo);
    const QModelIndex cell = tab.proxy()->index(0, 12);
    QStyleOptionViewItem option;
    option.rect = tab.tableView->visualRect(cell);
    const int count = KvEquipmentDelegate::operationsOf(cell).size();
    // The centre of place 0, where the other editions draw Edit. It is computed once, before the
    // edition changes, so both passes click exactly the same point.
    const QPoint editAt = KvEquipmentDelegate::operationRect(option.rect, 0, count).center();
    // The edition without the button comes first, so that the spy must still be empty after its
    // pass. The NORMAL pass then proves that the point does hit a button; without it a wrong
    // position would look like success.
    for (const char *edition : {"NODEVICEEDIT", "NORMAL"}) {
        SCOPED_TRACE(edition);
        settings->company = QString::fromLatin1(edition);
        QMouseEvent press = mouse(QEvent::MouseButtonPress, editAt);
        delegate->OperateEvent(&press, option, cell);
        QMouseEvent release = mouse(QEvent::MouseButtonRelease, editAt);
        delegate->OperateEvent(&release, option, cell);
        if (QByteArray(edition) == "NODEVICEEDIT") {
            EXPECT_TRUE(edit.isEmpty());
            tab.tableView->viewport()->update();
            save(tab, "device_table_no_edit_button");
        }
    }
    EXPECT_EQ(edit.size(), 1) << "the other editions edit";
    settings->company = company;
}

// Uses two devices whose shown order is the reverse of their source order, so that a signal
// carrying the shown row instead of the source row is noticed.
TEST_F(PageTest, delegate_buttons_carry_the_source_row_and_follow_the_device_state)
{
    DeviceIteminfo *offline = addDevice(1, QStringLiteral("zeta"));
    DeviceIteminfo *online = addDevice(2, QStringLiteral("alpha"));
    // The state is written straight into the fields, with no login, so the buttons depend only on
    // what is set here.
    online->m_logined = true;
    online->m_realProtocol = 0;
    online->m_upgradeInfoState = 1;
    online->m_recover_password_show = true;
    online->m_p2pIdChecked = true;
    offline->m_upgradeInfoState = 2;
    widget_device_table tab(nullptr, model.get());
    tab.resize(1400, 300);
    tab.show();
    tab.proxy()->sort(2, Qt::AscendingOrder); // "alpha" (source row 1) is shown first
    QCoreApplication::processEvents();
    KvEquipmentDelegate *delegate = tab.delegate();

    const QModelIndex first = tab.proxy()->index(0, 12);
    EXPECT_EQ(KvEquipmentDelegate::operationsOf(first), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    const QModelIndex second = tab.proxy()->index(1, 12);
    // The list holds operation numbers in the order of their places. This row lacks 4 and 6, so
    // its fifth place, index 4, holds operation 5. operationRect takes the place and the number of
    // places, not the operation number.
    EXPECT_EQ(KvEquipmentDelegate::operationsOf(second), (QList<int>{0, 1, 2, 3, 5}));

    QSignalSpy edit(delegate, &KvEquipmentDelegate::ModifyInfo);
    QSignalSpy login(delegate, &KvEquipmentDelegate::LoginOrOutDev);
    QSignalSpy settingsSpy(delegate, &KvEquipmentDelegate::RemoteInfo);
    QSignalSpy upgrade(delegate, &KvEquipmentDelegate::upgradeDev);
    QSignalSpy p2p(delegate, &KvEquipmentDelegate::getP2PID);
    QStyleOptionViewItem option;
    option.rect = tab.tableView->visualRect(first);
    const QRect editRect = KvEquipmentDelegate::operationRect(option.rect, 0, 7);
    QMouseEvent press = mouse(QEvent::MouseButtonPress, editRect.center());
    // The press must report false, so the view goes on handling it as usual, for example to select
    // the row.
    EXPECT_FALSE(delegate->OperateEvent(&press, option, first));
    QMouseEvent release = mouse(QEvent::MouseButtonRelease, editRect.center());
    delegate->OperateEvent(&release, option, first);
    ASSERT_EQ(edit.size(), 1);
    // "alpha" is in shown row 0 but in source row 1. A slot that used the shown row would edit
    // "zeta".
    EXPECT_EQ(edit.at(0).at(0).toInt(), 1); // the source row of "alpha"
    // A release beside every button emits nothing.
    QMouseEvent outside = mouse(QEvent::MouseButtonRelease, QPoint(option.rect.left() + 1, option.rect.top() + 1));
    delegate->OperateEvent(&outside, option, first);
    EXPECT_EQ(edit.size(), 1);

    // The logged-out row: Settings and Upgrade are inert, Login/Logout says false.
    option.rect = tab.tableView->visualRect(second);
    // Place 1 is Settings and place 4 is Upgrade in this row of five. Only releases are sent from
    // here on; the Login check below shows that a release alone is enough to fire a button.
    for (int i : {1, 4}) {
        QMouseEvent up = mouse(QEvent::MouseButtonRelease, KvEquipmentDelegate::operationRect(option.rect, i, 5).center());
        delegate->OperateEvent(&up, option, second);
    }
    EXPECT_TRUE(settingsSpy.isEmpty());
    EXPECT_TRUE(upgrade.isEmpty());
    QMouseEvent loginUp = mouse(QEvent::MouseButtonRelease, KvEquipmentDelegate::operationRect(option.rect, 2, 5).center());
    delegate->OperateEvent(&loginUp, option, second);
    ASSERT_EQ(login.size(), 1);
    // The logged-out device "zeta" is in shown row 1 and source row 0; the signal carries the
    // source row and the device's login state, here false.
    EXPECT_EQ(login.at(0), (QList<QVariant>{0, false}));

    // P2P button of the row that has an id.
    const QModelIndex p2pCell = tab.proxy()->index(0, 11);
    option.rect = tab.tableView->visualRect(p2pCell);
    QMouseEvent p2pUp = mouse(QEvent::MouseButtonRelease, KvEquipmentDelegate::centredSquare(option.rect).center());
    delegate->P2PIDEvent(&p2pUp, option, p2pCell);
    ASSERT_EQ(p2p.size(), 1);
    EXPECT_EQ(p2p.at(0).at(0).toInt(), 1);
    // The view also hands a typed key on the current cell to the delegate
    // (edit triggers, keyboard search): the button columns leave it to the view.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    EXPECT_FALSE(delegate->P2PIDEvent(&key, option, p2pCell));
    option.rect = tab.tableView->visualRect(first);
    EXPECT_FALSE(delegate->OperateEvent(&key, option, first));
    EXPECT_EQ(edit.size(), 1);
    save(tab, "device_table_rows");

    // While an upgrade runs every button is inert.
    online->m_upgradeState = 1;
    online->m_upgradeProgress = 40;
    option.rect = tab.tableView->visualRect(first);
    QMouseEvent again = mouse(QEvent::MouseButtonRelease, editRect.center());
    delegate->OperateEvent(&again, option, first);
    EXPECT_EQ(edit.size(), 1);
    tab.tableView->viewport()->update();
    save(tab, "device_table_upgrading");
}

// Moves one device through its states and checks the text for each. The fields keep their values
// from step to step, so the later steps also show which state wins over another.
TEST_F(PageTest, status_tool_tips_name_the_lock_and_the_first_password)
{
    DeviceIteminfo *d = addDevice(1);
    d->m_connectStatus = 12;
    d->m_loginLimitCount = QStringLiteral("3");
    d->m_lockSeconds = QStringLiteral("25");
    const QModelIndex cell = model->index(0, 7);
    // Both values go into one arg() call, which fills the two places together; the number of tries
    // comes first and the seconds second.
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(1192).arg(QStringLiteral("3"), QStringLiteral("25")));
    d->m_connectStatus = 1;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(68));
    // 42 stands for a status without a text of its own and falls back to 1006. It is set again
    // further down to show that the later states replace this fallback.
    d->m_connectStatus = 42;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(1006));
    // Off line because its host name did not resolve: the cause, with the name.
    d->m_address = QStringLiteral("gate.cameras.test");
    d->m_connectStatus = 7;
    // The status stays 7 for the next three checks and only the result of the name lookup changes.
    // NotKnown and NoAnswer name the host in their texts, while Held gives the plain text 64.
    d->m_nameLookup = DeviceIteminfo::NameLookup::NotKnown;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(4745).arg(d->m_address));
    d->m_nameLookup = DeviceIteminfo::NameLookup::NoAnswer;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(4746).arg(d->m_address));
    d->m_nameLookup = DeviceIteminfo::NameLookup::Held;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(64));
    d->m_connectStatus = 42;
    // The status is still 42, which alone gives 1006; a pending first login takes precedence over
    // it.
    d->m_firstLoginPending = true;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(1693));
    d->m_firstLoginPending = false;
    d->m_upgradeState = 1;
    // With upgrade state 1, kind 19 has its own text and kind 0 another. In state 2 below the same
    // kind 19 leads to a different text, so state and kind have to be read together.
    d->m_upgradeKind = 19;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(2373));
    d->m_upgradeKind = 0;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(2374));
    d->m_upgradeState = 2;
    d->m_upgradeKind = 3;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(2378));
    d->m_upgradeKind = 20;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(2394));
    d->m_upgradeKind = 18;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(2393));
    // An unlisted kind gets the same text as kind 18, so a number the delegate does not know still
    // produces a message.
    d->m_upgradeKind = 77;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(2393));
    // A finished upload whose device restarts is no error: it has a text of its own.
    d->m_upgradeKind = 19;
    EXPECT_EQ(KvEquipmentDelegate::statusToolTip(cell), LoadStringFromID(4090));
    // Guards the check above: if the two ids shared one text, a restart would read like a failure
    // although the right id was used.
    EXPECT_NE(LoadStringFromID(4090), LoadStringFromID(2393));
}

// ---- start choice and closing screen ---------------------------------------------------------

TEST_F(PageTest, wizard_buttons_end_with_1_and_0)
{
    kvWizardWidget wizard;
    QSignalSpy done(&wizard, &Widget_DialogBase::doneRequest);
    wizard.m_pAutobtn->click();
    wizard.m_pManualbtn->click();
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultType(1));
    EXPECT_EQ(done.at(1).at(0).value<ResultType>(), ResultType(0));
    // A style sheet can pick a widget by its object name, so renaming the button may change its
    // look without any error.
    EXPECT_EQ(wizard.m_pAutobtn->objectName(), QStringLiteral("tablebtn"));
    wizard.resize(520, 220);
    save(wizard, "start_wizard");
}

TEST_F(PageTest, closing_screen_leaves_at_the_first_poll_after_3_s)
{
    kv::ManualClock clock;
    // The clock is replaced for the whole program, so time stands still unless the test advances
    // it. It must be set back to nullptr before the local clock object is gone.
    kv::setClock(&clock);
    Model_ServiceLocator::GetDevThread()->stopWork();
    // The device thread is a worker that the closing screen waits for. It has to be down before
    // the polls begin, otherwise the measured time would include its shutdown.
    ASSERT_TRUE(kvtest::waitUntil([] { return !Model_ServiceLocator::GetDevThread()->isDevThreadRun(); }, 5000));
    KvCloseFlash flash;
    QSignalSpy closed(&flash, &KvCloseFlash::closeMain);
    flash.showCloseFlash();
    save(flash, "close_flash");
    qint64 closedAt = -1;
    // The limit of 20 polls ends the loop even if the screen does not close; closedAt then stays
    // -1 and the comparison below fails instead of the test hanging.
    for (int poll = 1; poll <= 20 && closedAt < 0; ++poll) {
        clock.advanceMs(KvCloseFlash::kPollMs);
        flash.checkThreadexit();
        if (!closed.isEmpty())
            closedAt = clock.monotonicMs();
    }
    // The wait must be longer than 3000 ms, not equal to it. With polls 200 ms apart, the one at
    // 3000 is refused and the next one, at 3200, closes the screen.
    EXPECT_EQ(closedAt, 3200); // 3000 exactly is not enough
    EXPECT_FALSE(flash.isVisible());
    kv::setClock(nullptr);
}

TEST_F(PageTest, closing_screen_gives_up_on_a_worker_that_never_stops)
{
    kv::ManualClock clock;
    kv::setClock(&clock);
    bool stuck = true;
    // Probes are static and apply to every closing screen. This one reads the local variable stuck
    // through a reference, so the probes are cleared before the test returns.
    KvCloseFlash::addWorkerProbe(QStringLiteral("local record worker"), [&stuck] { return stuck; });
    KvCloseFlash flash([] { return QStringList{}; });
    QSignalSpy closed(&flash, &KvCloseFlash::closeMain);
    // The function passed to the constructor returns no names, yet the registered probe is still
    // asked and its worker listed.
    EXPECT_TRUE(flash.busyWorkers().contains(QStringLiteral("local record worker")));
    clock.advanceMs(10000);
    flash.checkThreadexit();
    // At 10000 ms the 3 second minimum is long past, so it is the busy worker alone that keeps the
    // screen open.
    EXPECT_TRUE(closed.isEmpty());
    // Past the bound the screen closes anyway: a worker that never stops
    // would otherwise keep the client from ever quitting.
    clock.advanceMs(KvCloseFlash::kMaximumMs - 10000);
    flash.checkThreadexit();
    EXPECT_EQ(closed.size(), 1);
    // A worker that stops earlier lets the screen go at the next poll.
    KvCloseFlash second;
    QSignalSpy secondClosed(&second, &KvCloseFlash::closeMain);
    clock.advanceMs(10000);
    second.checkThreadexit();
    EXPECT_TRUE(secondClosed.isEmpty());
    stuck = false;
    clock.advanceMs(KvCloseFlash::kPollMs);
    second.checkThreadexit();
    EXPECT_EQ(secondClosed.size(), 1);
    KvCloseFlash::clearWorkerProbes();
    kv::setClock(nullptr);
}

TEST_F(PageTest, group_search_is_literal_and_case_blind_and_the_tree_takes_no_drops)
{
    widget_device_group groups;
    // The text holds a dot and brackets, which a regular expression would read as "any character"
    // and a set. The proxy must keep them unchanged and use fixed-string matching.
    groups.m_SearchOrg->setText(QStringLiteral("Cam.[1]"));
    const QRegExp pattern = groups.proxy()->regExp();
    EXPECT_EQ(pattern.pattern(), QStringLiteral("Cam.[1]"));
    EXPECT_EQ(pattern.patternSyntax(), QRegExp::FixedString);
    EXPECT_EQ(pattern.caseSensitivity(), Qt::CaseInsensitive);
    groups.m_SearchOrg->clear(); // the clear button re-runs the search at once
    EXPECT_TRUE(groups.proxy()->regExp().pattern().isEmpty());
    EXPECT_FALSE(groups.m_pTreeView->acceptDrops());
    EXPECT_FALSE(groups.m_pTreeView->dragEnabled());
    EXPECT_EQ(groups.proxy()->getRexType(), kvTreeModelProxy::rexDeviceGroups);
    // The check column is shown with the others; the first four columns take
    // 60 (fixed), 120, 120 and 180 pixels.
    for (int column = 0; column <= 7; ++column)
        EXPECT_FALSE(groups.m_chTableView->isColumnHidden(column)) << column;
    QHeaderView *header = groups.m_chTableView->getHeaderView();
    ASSERT_NE(header, nullptr);
    // Columns 0 to 3 are measured below, so the header needs at least four sections; the assertion
    // keeps a missing column from showing up as a wrong width.
    ASSERT_GT(header->count(), 3);
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::Fixed);
    const QList<int> widths{60, 120, 120, 180};
    for (int column = 0; column < widths.size(); ++column)
        EXPECT_EQ(header->sectionSize(column), widths.at(column)) << column;
}

// Deletes two checked devices while a task is still running on one of them. The idle one goes at
// once; the busy one is set aside and must go, from the model and from base.db, once its task has
// completed.
TEST_F(PageTest, deletion_set_aside_while_a_task_runs_is_retried_when_the_task_completes)
{
    dbtest::Databases dbs;
    ASSERT_TRUE(dbs.ok());
    for (const char *name : {"busy", "idle", "kept"})
        ASSERT_TRUE(kvtest::storeDevice(QString::fromLatin1(name)));
    ASSERT_TRUE(kvtest::loadStoredDevices(*model));
    DeviceIteminfo *busy = model->getDeviceByRow(0);
    busy->login(false, true, QString());
    ASSERT_NE(busy->m_conn, nullptr);
    QSemaphore entered;
    QSemaphore release;
    // Replaces the SDK call with one that reports its arrival through entered and then blocks on
    // release. This keeps the task running for exactly as long as the test needs, without relying
    // on timing.
    FakeSdk::instance().script("kv_set_param", [&](FakeCall &) {
        entered.release();
        release.acquire();
        return std::intptr_t(0);
    });
    QObject taskReceiver;
    kvDevWrap::getDevWrap()->postSetMsgToDev(0, busy->m_conn->m_devHandle, 7, QStringLiteral("{}"),
                                             QStringLiteral("{}"), &taskReceiver);
    // Waits until the worker is inside the call. If the deletion started earlier, it might find no
    // running task and delete both devices at once.
    ASSERT_TRUE(entered.tryAcquire(1, 5000));

    widget_device_table tab(nullptr, model.get());
    // Checks the devices through the model's check role, without mouse events; "busy" is in row 0
    // and "idle" in row 1, and "kept" stays unchecked.
    model->setData(model->index(0, 0), true, Qt::CheckStateRole);
    model->setData(model->index(1, 0), true, Qt::CheckStateRole);
    answer = ResultConfirmed;
    kv::setTimeScale(100); // the waiting dialog stays up to its bound while a deletion is set aside
    tab.m_pdeleteDevice->click();
    // Set back at once, because the scale is global and would also shorten or stretch the waits
    // that follow.
    kv::setTimeScale(1);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_FALSE(model->isNoExistExecuTaskDev());
    // The device set aside must still be in base.db as well, so that the model and the stored list
    // agree while the task runs.
    EXPECT_EQ(kvtest::storedDeviceNames(), (QStringList{"busy", "kept"}));

    release.release();
    void *handle = busy->m_conn->m_devHandle;
    // The blocked call ends in the worker thread, so the end of the task has to be awaited; a
    // signal sent earlier would find the device still busy.
    ASSERT_TRUE(kvtest::waitUntil([&] { return !kvDevWrap::getDevWrap()->isExecutingTask(handle); }, 5000));
    // What the device worker emits on the model when a task completes.
    emit model->CompleteQueryDevInfo();
    // The row is gone as soon as the signal returns, while the record in base.db may follow a
    // little later; that is why the database is polled below and the model is not.
    EXPECT_EQ(model->rowCount(), 1);
    EXPECT_TRUE(model->isNoExistExecuTaskDev());
    ASSERT_TRUE(kvtest::waitUntil([] { return kvtest::storedDeviceNames() == QStringList{"kept"}; }, 5000));
    // The retry belongs to a deletion that was already confirmed, so the waiting dialog must not
    // be left on the screen.
    EXPECT_FALSE(Model_ServiceLocator::getWaitingDialog()->window()->isVisible());
    busy->logout(false, false, false, true);
    Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
}

TEST_F(PageTest, p2p_button_shows_the_id_cut_to_40_and_encodes_the_full_qr_text)
{
    DeviceIteminfo *device = addDevice(1);
    // 50 characters, ten more than the field shows, so that a cut text and a full one can be told
    // apart.
    device->m_p2pId = QString(50, QLatin1Char('A'));
    device->m_p2pIdChecked = true;
    device->m_qrCode = QStringLiteral("https://p2p.example/") + device->m_p2pId;
    widget_device_table tab(nullptr, model.get());
    QString shown;
    QString encoded;
    // Replaces the fixture's runner for this test, because the QR widget has to be read while its
    // dialog is open. TearDown removes whichever runner is installed, so nothing needs to be put
    // back here.
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        titles << dialog->getDialogTitle()->title();
        if (auto *qr = qobject_cast<Widget_QBarcode *>(dialog->contentWidget())) {
            shown = qr->m_pP2PShowEdit->text();
            encoded = qr->m_pQBarcode->text();
            save(*dialog, "p2p_qr_dialog");
        }
        return int(ResultCancelled);
    });
    // Emits the delegate's signal directly with source row 0, which tests the tab's reaction
    // without a click on the button.
    emit tab.delegate()->getP2PID(0);
    EXPECT_EQ(titles, QStringList{LoadStringFromID(589)});
    EXPECT_EQ(shown, QString(40, QLatin1Char('A')));
    // The cut is for display only. The code must hold the whole text with all 50 characters, or
    // scanning it would give an id that no longer names the device.
    EXPECT_EQ(encoded, device->m_qrCode);
}
