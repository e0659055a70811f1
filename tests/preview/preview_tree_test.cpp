// The live view's device tree and the page's reactions to it: click kinds,
// the row buttons, the reordering rules of the custom groups, the device
// menu, the automatic opening after login and leaving and re-entering the
// page with its windows.
#include "PreviewTreeFixture.h"
#include "KvTestSupport.h"

#include "KvAppSettings.h"
#include "KvCertTrustBox.h"
#include "KvDeviceHooks.h"
#include "KvDialogRunner.h"
#include "Dialog_Base.h"
#include "KvNetworkSerial.h"
#include "KvPreviewDrag.h"
#include "KvWidgetAction.h"
#include "httpObj.h"
#include "PreviewMap.h"
#include "kvLineEdit.h"
#include "kvpopupwidget.h"

#include <QDrag>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest/QTest>
#include "KvClock.h"
#include "KvToolTipClear.h"

#include <functional>
#include <thread>

using namespace pvtest;

namespace {

QString saveTreePicture(QWidget *w, const QString &name)
{
    const QString path = kvtest::pictureDir() + "/" + name;
    w->grab().save(path);
    return path;
}

class Tree : public TreePage {
protected:
    // Right-clicks node's row, which opens the device menu where the row has one.
    void openMenuAt(kvItemData *node)
    {
        PreviewTree *t = treeView();
        const auto *proxy = static_cast<QSortFilterProxyModel *>(t->model());
        const QPoint at = t->visualRect(proxy->mapFromSource(idx(node))).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, t->viewport()->mapToGlobal(at));
        QApplication::sendEvent(t->viewport(), &e);
    }

    // Whether a right click on node's row showed the menu; it is hidden again
    // so that the next click starts from a closed menu.
    bool rightClick(kvItemData *node)
    {
        openMenuAt(node);
        PreviewTree *t = treeView();
        const bool shown = t->menu()->isVisible();
        t->menu()->hide();
        return shown;
    }
};

TEST_F(Tree, group_click_kinds_reach_the_page_as_the_table_says)
{
    enum Effect { Opens, Nothing, Action, Talk, UsbPassword, Playback, ShowAll, ShowOnline };
    struct Row {
        int kind;
        quint64 group;
        Effect effect;
    };
    const Row rows[] = {
        {0, 10, Opens},   {0, 20, Opens},   {2, 10, Talk},    {3, 10, UsbPassword}, {4, 10, Nothing},
        {5, 10, Playback}, {7, 10, Action}, {8, 10, Nothing}, {9, 10, Nothing},    {10, 10, Action},
        {11, 10, Action}, {13, 10, ShowAll}, {14, 10, ShowOnline}, {15, 10, Action}, {16, 10, Action},
        {17, 10, Action}, {18, 10, Nothing}, {-1, 10, Nothing},
        {2, 20, Nothing}, {3, 20, Nothing}, {7, 20, Nothing}, {11, 20, Nothing}, {12, 20, Nothing},
    };
    // The USB switch asks for the device password first: cancelled here.
    int passwordAsks = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++passwordAsks;
        return -1;
    });
    KvPreview &p = makePage();
    PreviewTree *t = treeView();
    ASSERT_NE(t, nullptr);
    for (const Row &r : rows) {
        SCOPED_TRACE(QStringLiteral("kind %1 group %2").arg(r.kind).arg(r.group).toStdString());
        QSignalSpy actions(&p, &KvPreview::deviceActionRequest);
        QSignalSpy playbacks(&p, &KvPreview::playbackRequest);
        const size_t talksBefore = FakeSdk::instance().callsOf("kv_start_talk_to_device").size();
        passwordAsks = 0;
        grp(r.group)->channelsShown = r.effect != ShowAll;
        emit t->clickGroup(grp(r.group), r.kind);
        settleWorker();
        EXPECT_EQ(!shownChannels().isEmpty(), r.effect == Opens);
        const bool action = r.effect == Action || r.effect == Talk || r.effect == UsbPassword;
        EXPECT_EQ(actions.count(), action ? 1 : 0);
        if (action) {
            EXPECT_EQ(actions.at(0).at(0).toInt(), r.kind);
            EXPECT_EQ(actions.at(0).at(1).value<DeviceIteminfo *>(), dev(1));
        }
        // Talk with the device starts a talk session of that device.
        EXPECT_EQ(FakeSdk::instance().callsOf("kv_start_talk_to_device").size() - talksBefore,
                  r.effect == Talk ? 1u : 0u);
        EXPECT_EQ(KvPreview::s_bOpenDevTalk, r.effect == Talk);
        if (r.effect == Talk) {
            EXPECT_EQ(KvPreview::s_devTalkDeviceId, dev(1)->deviceId());
            p.closeCHTalk();
        }
        EXPECT_EQ(passwordAsks, r.effect == UsbPassword ? 1 : 0);
        EXPECT_EQ(playbacks.count(), r.effect == Playback ? 1 : 0);
        if (r.effect == ShowAll)
            EXPECT_TRUE(grp(r.group)->channelsShown);
        if (r.effect == ShowOnline)
            EXPECT_FALSE(grp(r.group)->channelsShown);
        p.grid()->stopAllPreview();
        settleWorker();
    }
    kvwidgets::setDialogRunner(nullptr);
}

TEST_F(Tree, open_all_of_a_custom_group_and_close_all_stops_its_windows_in_every_grid)
{
    KvPreview &p = makePage();
    p.clickGroupRes(grp(20), PreviewTree::OpenAll);
    settleWorker();
    EXPECT_EQ(shownChannels(), (QList<quint64>{301, 302}));
    EXPECT_EQ(playing(), 2);
    // The same channel in a second page's grid stops too.
    KvPreview other;
    other.grid()->openChannel(ch(301));
    settleWorker();
    ASSERT_EQ(PreviewMap::getPreviewVideo(ch(301)).size(), 2);
    p.clickGroupRes(grp(20), PreviewTree::CloseAll);
    settleWorker();
    EXPECT_EQ(playing(), 0);
    EXPECT_TRUE(PreviewMap::getPreviewVideo(ch(301)).isEmpty());
    // Closing a device group leaves the custom group's channels of other devices.
    p.clickGroupRes(grp(20), PreviewTree::OpenAll);
    settleWorker();
    p.clickGroupRes(grp(11), PreviewTree::CloseAll);
    settleWorker();
    EXPECT_EQ(playing(), 2);
    p.grid()->stopAllPreview();
    settleWorker();
}

TEST_F(Tree, channel_clicks_select_or_open_and_a_second_double_click_restores)
{
    KvPreview &p = makePage();
    p.show();
    PreviewTree *t = treeView();
    // Kind 8 on a channel no window shows selects nothing.
    emit t->clickChannel(ch(101), PreviewTree::Select);
    EXPECT_EQ(p.grid()->selectedVideo(), nullptr);
    emit t->clickChannel(ch(101), PreviewTree::Open);
    settleWorker();
    ASSERT_EQ(shownChannels(), QList<quint64>{101});
    EXPECT_EQ(playing(), 1);
    EXPECT_FALSE(p.grid()->isMaximized());
    // Double click on the playing channel enlarges, a second one restores;
    // it is never opened twice.
    emit t->clickChannel(ch(101), PreviewTree::Open);
    EXPECT_TRUE(p.grid()->isMaximized());
    emit t->clickChannel(ch(101), PreviewTree::Open);
    EXPECT_FALSE(p.grid()->isMaximized());
    EXPECT_EQ(shownChannels(), QList<quint64>{101});
    p.grid()->setSelectedVideo(nullptr);
    emit t->clickChannel(ch(101), PreviewTree::Select);
    ASSERT_NE(p.grid()->selectedVideo(), nullptr);
    EXPECT_EQ(p.grid()->selectedVideo()->channel(), ch(101));
    // Other kinds on a channel do nothing.
    for (int kind : {0, 1, 6, 12})
        emit t->clickChannel(ch(102), kind);
    settleWorker();
    EXPECT_EQ(shownChannels(), QList<quint64>{101});
    p.grid()->stopAllPreview();
    settleWorker();
}

TEST_F(Tree, channel_shown_only_in_another_grid_is_selected_there_and_opened_here_on_double_click)
{
    KvPreview &p = makePage();
    KvPreview other;
    other.grid()->openChannel(ch(102));
    settleWorker();
    other.grid()->setSelectedVideo(nullptr);
    p.syncCurrentVideo(ch(102));
    EXPECT_EQ(p.grid()->selectedVideo(), nullptr);
    ASSERT_NE(other.grid()->selectedVideo(), nullptr);
    EXPECT_EQ(other.grid()->selectedVideo()->channel(), ch(102));
    p.OnTreeItemDbClick(ch(102));
    settleWorker();
    EXPECT_EQ(shownChannels(), QList<quint64>{102});
    other.grid()->stopAllPreview();
    p.grid()->stopAllPreview();
    settleWorker();
}

TEST_F(Tree, double_click_during_a_cruise_warns_and_opens_nothing)
{
    KvPreview &p = makePage();
    KvPreviewTestAccess::setCruise(p, true);
    clearMessage();
    p.OnTreeItemDbClick(ch(101));
    settleWorker();
    EXPECT_TRUE(shownChannels().isEmpty());
    EXPECT_EQ(lastMessage(), LoadStringFromID(1195));
    KvPreviewTestAccess::setCruise(p, false);
}

TEST_F(Tree, playback_of_an_onvif_camera_is_refused_with_a_message)
{
    KvPreview &p = makePage();
    dev(2)->m_factoryType = 3;
    ASSERT_EQ(dev(2)->getfactoryType(), 3);
    QSignalSpy playbacks(&p, &KvPreview::playbackRequest);
    clearMessage();
    p.clickGroupRes(grp(11), PreviewTree::Playback);
    EXPECT_EQ(playbacks.count(), 0);
    EXPECT_EQ(lastMessage(), LoadStringFromID(2583));
}

// The reordering rules of the custom groups, source onto target.
TEST_F(Tree, drop_rules_of_the_custom_groups)
{
    struct Row {
        quint64 source;
        bool sourceIsChannel;
        quint64 target;
        bool targetIsChannel;
        bool allowed;
        const char *why;
    };
    const Row rows[] = {
        {20, false, 20, false, false, "a group onto itself"},
        {21, false, 22, false, false, "a group onto its own descendant"},
        {301, true, 21, false, false, "a channel onto a group that holds sub-groups"},
        {21, false, 20, false, false, "a group onto a group that holds channels"},
        {20, false, 21, false, false, "a group beside a child group of the same name"},
        {22, false, 21, false, false, "a group onto its own parent"},
        {22, false, 2, false, false, "a group onto the root that has a group of its name"},
        {301, true, 20, false, true, "a channel onto its own custom group"},
        {302, true, 301, true, true, "a custom channel onto a custom channel"},
        {10, false, 21, false, false, "a device group into the custom groups"},
        {101, true, 20, false, false, "a device channel into a custom group"},
        {301, true, 101, true, false, "a custom channel onto a device channel"},
        {21, false, 20, false, false, "a group with children onto a channel group"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.why);
        kvItemData *s = r.sourceIsChannel ? static_cast<kvItemData *>(ch(r.source)) : grp(r.source);
        kvItemData *d = r.targetIsChannel ? static_cast<kvItemData *>(ch(r.target)) : grp(r.target);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(PreviewTree::dropRule(model, idx(s), idx(d)), r.allowed);
    }
}

TEST_F(Tree, a_drop_that_did_not_start_in_this_tree_is_ignored)
{
    makePage();
    page->show();
    PreviewTree *t = treeView();
    t->expandAll();
    QSignalSpy moves(t, &PreviewTree::dragInModReq);
    const QModelIndex target = static_cast<QSortFilterProxyModel *>(t->model())->mapFromSource(idx(grp(20)));
    const QPoint at = t->visualRect(target).center();
    QTest::mousePress(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    auto *data = new QMimeData;
    writeIndexToMimeData(data, QString::fromLatin1(kvdrag::kGroupTreeFormat), idx(ch(301)));
    QDragMoveEvent move(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t->viewport(), &move);
    EXPECT_FALSE(t->dropAllowed());
    QDropEvent drop(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t->viewport(), &drop);
    EXPECT_EQ(moves.count(), 0);
    EXPECT_FALSE(model->data(idx(grp(20)), kvTree::LiveDropTargetRole).isValid());
    delete data;
}

TEST_F(Tree, dragging_a_channel_writes_this_process_payload_of_the_node)
{
    makePage();
    page->show();
    PreviewTree *t = treeView();
    t->expandAll();
    QList<kvdrag::Payload> seen;
    PreviewTree::setDragRunner([&](QDrag *drag) {
        seen << kvdrag::readPayload(drag->mimeData(), QString::fromLatin1(kvdrag::kGroupTreeFormat));
    });
    const auto *proxy = static_cast<QSortFilterProxyModel *>(t->model());
    const QPoint at = t->visualRect(proxy->mapFromSource(idx(ch(102)))).center();
    QTest::mousePress(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent move(QEvent::MouseMove, at + QPoint(QApplication::startDragDistance() + 2, 0), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(t->viewport(), &move);
    PreviewTree::setDragRunner(nullptr);
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].valid);
    EXPECT_EQ(seen[0].kind, int(kvTree::Channel));
    EXPECT_EQ(kvdrag::readPayload(nullptr, QString()).valid, false);
}

TEST_F(Tree, row_buttons_hover_state_and_the_kinds_they_send)
{
    makePage();
    page->show();
    PreviewTree *t = treeView();
    t->expandAll();
    const auto *proxy = static_cast<QSortFilterProxyModel *>(t->model());
    QSignalSpy groups(t, &PreviewTree::clickGroup);
    struct Row {
        quint64 group;
        bool online;
        int login;   // role 393
        bool sync;   // role 389
    };
    dev(2)->m_connectStatus = 0;
    tree.online.remove(2);
    grp(11)->setStatus(1);
    const Row rows[] = {{10, true, 0, false}, {11, false, 1, false}, {20, true, -1, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.group);
        const QModelIndex view = proxy->mapFromSource(idx(grp(r.group)));
        const QRect row = t->visualRect(view);
        QMouseEvent hover(QEvent::MouseMove, row.center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &hover);
        EXPECT_EQ(model->data(idx(grp(r.group)), kvTree::ListHoverIntRole).toInt(), r.login);
        EXPECT_FALSE(model->data(idx(grp(r.group)), kvTree::ListHoverFirstRole).toBool());
        groups.clear();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->rightSquare(row).center());
        ASSERT_GE(groups.count(), 1);
        EXPECT_EQ(groups.at(0).at(1).toInt(), int(PreviewTree::SyncNames));
        groups.clear();
        QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, t->leftSquare(row).center());
        ASSERT_GE(groups.count(), 1);
        EXPECT_EQ(groups.at(0).at(1).toInt(), int(PreviewTree::LoginLogout));
    }
    // A channel row shows the rename button.
    const QModelIndex chView = proxy->mapFromSource(idx(ch(101)));
    QMouseEvent hover(QEvent::MouseMove, t->visualRect(chView).center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(t->viewport(), &hover);
    EXPECT_TRUE(model->data(idx(ch(101)), kvTree::ListHoverFirstRole).toBool());
    EXPECT_EQ(model->data(idx(ch(101)), kvTree::ListHoverIntRole).toInt(), -1);
    saveTreePicture(page.get(), "preview_tree_page.png");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(t, &leave);
    EXPECT_FALSE(model->data(idx(ch(101)), kvTree::ListHoverFirstRole).toBool());
}

// The rename editor of a channel row takes no more than the device keeps:
// the device's letter count, and for a device of the line reached over its
// media port the bytes of its name record (39, or 127 for the long name the
// device flags), so 24 letters 名 (72 bytes) are not taken whole by a
// short record. Each limit that does not take a letter says so at the field.
TEST_F(Tree, the_rename_editor_takes_no_more_than_the_device_s_record_and_letter_count_and_says_so)
{
    makePage();
    page->show();
    PreviewTree *t = treeView();
    t->expandAll();
    const auto *proxy = static_cast<QSortFilterProxyModel *>(t->model());
    const QString name = QStringLiteral("\u540d");
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    const int letters = model->data(idx(ch(101)), kvTree::NameLimitRole).toInt();
    ASSERT_EQ(letters, 24);
    struct Case {
        const char *what;
        int protocol;       // 2: the media port, 0: HTTP
        int flag;           // NewNameFlag of the channel in the device's last answer
        QString typed;
        QString kept;
        QString told;
    };
    // The case that says nothing comes first: no tip is shown before it.
    const Case cases[] = {
        {"short record, 39 bytes", 2, 0, name.repeated(13), name.repeated(13), QString()},
        {"short record, 3-byte letters", 2, 0, name.repeated(24), name.repeated(13), LoadStringFromID(4400).arg(39)},
        {"short record, 38 bytes and one more letter", 2, 0, QStringLiteral("aa") + name.repeated(13),
         QStringLiteral("aa") + name.repeated(12), LoadStringFromID(4400).arg(39)},
        {"short record, 4-byte letters", 2, 0, QStringLiteral("aaa") + smile.repeated(10),
         QStringLiteral("aaa") + smile.repeated(9), LoadStringFromID(4400).arg(39)},
        {"long record", 2, 165, name.repeated(25), name.repeated(24), LoadStringFromID(4550).arg(24)},
        {"over HTTP", 0, 0, name.repeated(25), name.repeated(24), LoadStringFromID(4550).arg(24)},
        {"ASCII letters", 2, 0, QString(25, QLatin1Char('a')), QString(24, QLatin1Char('a')),
         LoadStringFromID(4550).arg(24)},
    };
    DeviceIteminfo *device = dev(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        device->m_realProtocol = c.protocol;
        device->m_chNameDoc = QJsonDocument(QJsonArray{QJsonObject{{"NewNameFlag", c.flag}, {"ChnName", "A1"}}});
        const QModelIndex view = proxy->mapFromSource(idx(ch(101)));
        t->openPersistentEditor(view);
        auto *edit = qobject_cast<kvLineEdit *>(t->indexWidget(view));
        ASSERT_NE(edit, nullptr);
        edit->clear();
        kvtest::clearToolTip();
        edit->insert(c.typed); // as typed or pasted
        EXPECT_EQ(edit->text(), c.kept);
        if (c.told.isEmpty())
            EXPECT_FALSE(QToolTip::isVisible());
        else
            EXPECT_TRUE(kvtest::waitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == c.told; }, 5000))
                << QToolTip::text().toStdString();
        t->closePersistentEditor(view);
        kvtest::clearToolTip();
    }
}

// The hovered row is painted as the delegate without buttons paints it (the
// cruise task dialog's), and the buttons are drawn over it: a long name runs
// on under them.
TEST_F(Tree, a_hovered_row_is_painted_whole_and_its_buttons_over_it)
{
    makePage();
    page->show();
    PreviewTree *t = treeView();
    t->expandAll();
    const auto *proxy = static_cast<QSortFilterProxyModel *>(t->model());
    QPalette red = t->palette();
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText, QPalette::WindowText})
        red.setColor(role, Qt::red);
    t->setPalette(red);
    // Names that fit the row beside their icon, not beside the buttons too
    // (they end within the last square).
    const auto nameFor = [t, proxy, this](kvItemData *node) {
        const QRect row = t->visualRect(proxy->mapFromSource(idx(node)));
        QString name = QStringLiteral("M");
        while (t->fontMetrics().horizontalAdvance(name + QLatin1Char('M')) < t->viewport()->width() - row.left() - 12)
            name += QLatin1Char('M');
        return name;
    };
    grp(10)->setTreeItemName(nameFor(grp(10)));
    ch(101)->setTreeItemName(nameFor(ch(101)));
    t->viewport()->update();
    struct Row {
        kvItemData *node;
        int squares; // buttons the row shows: rename 1, log in or out with its neighbour 2
    };
    const Row rows[] = {{grp(10), 2}, {ch(101), 1}};
    for (const Row &r : rows) {
        const QModelIndex view = proxy->mapFromSource(idx(r.node));
        const QRect row = t->visualRect(view);
        QMouseEvent hover(QEvent::MouseMove, row.center(), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(t->viewport(), &hover);
        const QImage shot = t->viewport()->grab().toImage();
        QAbstractItemDelegate *withButtons = t->itemDelegate();
        KvPreviewModelDelege plain(false);
        t->setItemDelegate(&plain);
        const QImage plainShot = t->viewport()->grab().toImage();
        t->setItemDelegate(withButtons);
        // The squares reach past a short row; only the row's own part counts.
        const QRect buttons =
            (r.squares == 2 ? t->leftSquare(row).united(t->rightSquare(row)) : t->rightSquare(row)).intersected(row);
        const QRect text(row.left(), row.top(), buttons.left() - row.left(), row.height());
        const auto reds = [](const QImage &img, const QRect &area) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    n += c.red() > 200 && c.green() < 60 && c.blue() < 60;
                }
            return n;
        };
        EXPECT_GT(reds(shot, text), 0) << "the name is drawn, row " << r.squares;
        EXPECT_EQ(shot.copy(text), plainShot.copy(text)) << "painted as without buttons, row " << r.squares;
        EXPECT_GT(reds(plainShot, buttons), 0) << "the name runs on where the buttons go, row " << r.squares;
    }
    saveTreePicture(page.get(), "preview_tree_hover_long_name.png");
}

TEST_F(Tree, device_menu_opens_only_for_an_online_group_and_never_during_a_cruise)
{
    KvPreview &p = makePage();
    p.show();
    PreviewTree *t = treeView();
    t->expandAll();
    const auto *proxy = static_cast<QSortFilterProxyModel *>(t->model());
    grp(11)->setStatus(1);
    EXPECT_FALSE(rightClick(ch(101)));
    EXPECT_FALSE(rightClick(grp(11)));
    EXPECT_TRUE(rightClick(grp(10)));
    EXPECT_TRUE(t->menuAction(PreviewTree::Playback)->isVisible());
    EXPECT_FALSE(t->menuAction(PreviewTree::DevInfo)->isVisible());
    EXPECT_FALSE(t->menuAction(PreviewTree::SyncNames)->isVisible());
    EXPECT_TRUE(rightClick(grp(20)));
    EXPECT_FALSE(t->menuAction(PreviewTree::Playback)->isVisible());
    KvPreviewTestAccess::setCruise(p, true);
    clearMessage();
    EXPECT_FALSE(rightClick(grp(10)));
    EXPECT_EQ(lastMessage(), LoadStringFromID(1195));
    KvPreviewTestAccess::setCruise(p, false);
    // A menu entry sends its kind with the clicked row.
    QSignalSpy groups(t, &PreviewTree::clickGroup);
    t->setCurrentIndex(proxy->mapFromSource(idx(grp(10))));
    t->menuAction(PreviewTree::OpenAll)->trigger();
    ASSERT_EQ(groups.count(), 1);
    EXPECT_EQ(groups.at(0).at(0).value<kvGroupData *>(), grp(10));
    EXPECT_EQ(groups.at(0).at(1).toInt(), int(PreviewTree::OpenAll));
    settleWorker();
    EXPECT_EQ(shownChannels().size(), 4);
    p.grid()->stopAllPreview();
    settleWorker();
}

// A recorder's own windows: the menu shows those the device hooks offer for
// the group's device, and an entry opens its window on that device.
TEST_F(Tree, a_recorder_menu_offers_its_windows_and_opens_them_on_the_recorder)
{
    struct WindowHooks : KvDeviceHooks {
        DeviceIteminfo *offered = nullptr;
        QList<QPair<DeviceIteminfo *, int>> opened;
        bool offersWindow(DeviceIteminfo *device, DeviceWindow window) override
        {
            return device == offered && window != SerialCommandWindow;
        }
        void openWindow(DeviceIteminfo *device, DeviceWindow window) override { opened << qMakePair(device, int(window)); }
    } hooks;
    KvDeviceHooks *saved = DeviceIteminfo::hooks();
    DeviceIteminfo::setHooks(&hooks);
    hooks.offered = dev(1);
    KvPreview &p = makePage();
    p.show();
    PreviewTree *t = treeView();
    t->expandAll();
    const auto *proxy = static_cast<QSortFilterProxyModel *>(t->model());
    ASSERT_TRUE(rightClick(grp(10)));
    EXPECT_TRUE(t->menuAction(PreviewTree::AiSetup)->isVisible());
    EXPECT_TRUE(t->menuAction(PreviewTree::AiAlarm)->isVisible());
    EXPECT_FALSE(t->menuAction(PreviewTree::SerialCommands)->isVisible());
    EXPECT_EQ(t->menuAction(PreviewTree::AiSetup)->text(), LoadStringFromID(3281));
    ASSERT_TRUE(rightClick(grp(11)));
    EXPECT_FALSE(t->menuAction(PreviewTree::AiSetup)->isVisible());
    EXPECT_FALSE(t->menuAction(PreviewTree::AiAlarm)->isVisible());

    ASSERT_TRUE(rightClick(grp(10)));
    t->setCurrentIndex(proxy->mapFromSource(idx(grp(10))));
    t->menuAction(PreviewTree::AiAlarm)->trigger();
    t->menuAction(PreviewTree::AiSetup)->trigger();
    EXPECT_EQ(hooks.opened, (QList<QPair<DeviceIteminfo *, int>>{qMakePair(dev(1), int(KvDeviceHooks::AiAlarmWindow)),
                                                                  qMakePair(dev(1), int(KvDeviceHooks::AiSetupWindow))}));
    DeviceIteminfo::setHooks(saved);
}

// The device role of tests/devsim/http_peers.py, started with the given
// arguments; prints its port first and logs every request.
class DevicePeer {
public:
    explicit DevicePeer(const QStringList &args) : m_log(m_dir.filePath(QStringLiteral("requests.log")))
    {
        m_proc.start(kvtest::systemPython(), QStringList{kvtest::sourceDir() + "/devsim/http_peers.py", "device",
                                                         "--log", m_log} + args);
        if (m_proc.waitForReadyRead(kvtest::deadlineMs(5000)))
            m_port = quint16(m_proc.readLine().trimmed().toUInt());
    }
    ~DevicePeer()
    {
        m_proc.kill();
        m_proc.waitForFinished(kvtest::deadlineMs(5000));
    }
    quint16 port() const { return m_port; }
    int requests(const QString &path) const
    {
        QFile f(m_log);
        int n = 0;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n'))
                n += QJsonDocument::fromJson(line).object().value(QStringLiteral("path")).toString().section(
                         QLatin1Char('?'), 0, 0) == path
                         ? 1
                         : 0;
        return n;
    }

private:
    QTemporaryDir m_dir;
    QString m_log;
    QProcess m_proc;
    quint16 m_port = 0;
};

// The USB entry of the device menu follows what the device reports on its
// HTTP interface; an answer that refuses or lacks the value reads as off,
// whatever was read before, and an unanswered query keeps the last value read.
// The menu's entries act when clicked.
TEST_F(Tree, device_menu_reads_the_usb_state_from_the_device_and_its_entries_act_when_clicked)
{
    const bool edition = PreviewTree::s_mobileDevEdition;
    PreviewTree::s_mobileDevEdition = true;
    QNetworkAccessManager manager;
    QNetworkAccessManager *saved = kvhttp::sharedManager();
    kvhttp::setSharedManager(&manager);
    KvPreview &p = makePage();
    p.show();
    PreviewTree *t = treeView();
    t->expandAll();
    const auto *proxy = static_cast<QSortFilterProxyModel *>(t->model());
    DeviceIteminfo *nvr = dev(1);
    nvr->m_factoryType = 0;
    nvr->m_paramWrap->m_LoginRsp.insert(QStringLiteral("support_set_mobiledev"), true);
    KvWidgetAction *usb = t->menuAction(PreviewTree::MobileDev);
    auto rightClick = [&] { openMenuAt(grp(10)); };
    struct Case {
        const char *name;
        QStringList args;
        bool answered; // a reply reaches the device
        bool on;       // the state the entry shows afterwards
    };
    for (const Case &c : {Case{"on", {"--mobile-dev", "1"}, true, true},
                          Case{"refused reads off", {"--answer", "failed"}, true, false},
                          Case{"on again", {"--mobile-dev", "1"}, true, true},
                          Case{"without the value reads off", {"--mobile-dev", "none"}, true, false},
                          Case{"on once more", {"--mobile-dev", "1"}, true, true},
                          Case{"off", {"--mobile-dev", "0"}, true, false},
                          Case{"silent keeps off", {"--answer", "silent"}, false, false}}) {
        SCOPED_TRACE(c.name);
        DevicePeer peer(c.args);
        ASSERT_NE(peer.port(), 0);
        nvr->m_address = QStringLiteral("127.0.0.1");
        nvr->m_port = peer.port();
        nvr->m_realProtocol = 0;
        nvr->m_realIp = QStringLiteral("127.0.0.1");
        nvr->m_realPort = peer.port();
        nvr->m_cookie = QStringLiteral("session=5f2c1e9d");
        nvr->m_token = QStringLiteral("tok-81af");
        delete nvr->m_networkSerial;
        delete nvr->m_httpObj;
        nvr->m_httpObj = new httpObj(nvr, nvr);
        nvr->m_networkSerial = new KvNetworkSerial(nvr);
        QObject::connect(nvr->m_httpObj, &httpObj::HttpResp, nvr, &DeviceIteminfo::recHttpResp);
        QSignalSpy replies(nvr, &DeviceIteminfo::SendGetMobiledevInfo);
        rightClick();
        ASSERT_TRUE(t->menu()->isVisible());
        EXPECT_TRUE(usb->isVisible());
        EXPECT_TRUE(usb->isEnabled());
        const QString path = QStringLiteral("/API/Maintenance/MobileDevInfo/Get");
        ASSERT_TRUE(kvtest::waitUntil([&] { return peer.requests(path) == 1; }, 5000));
        if (c.answered) {
            ASSERT_TRUE(kvtest::waitUntil([&] { return replies.count() == 1; }, 5000));
        }
        EXPECT_EQ(t->mobileDevEnabled(), c.on);
        EXPECT_EQ(usb->text(), LoadStringFromID(c.on ? 1148 : 1147));
        t->menu()->hide();
        nvr->m_networkSerial->clearReqs(248, QString());
    }
    // A click on an entry's row triggers it: open all sends kind 0 for the group.
    QSignalSpy groups(t, &PreviewTree::clickGroup);
    t->setCurrentIndex(proxy->mapFromSource(idx(grp(10))));
    rightClick();
    ASSERT_TRUE(t->menu()->isVisible());
    QLabel *openAll = t->menuAction(PreviewTree::OpenAll)->actionWidget()->label();
    QTest::mouseMove(openAll, openAll->rect().center());
    QTest::mouseClick(openAll, Qt::LeftButton, Qt::NoModifier, openAll->rect().center());
    EXPECT_FALSE(t->menu()->isVisible());
    ASSERT_EQ(groups.count(), 1);
    EXPECT_EQ(groups.at(0).at(0).value<kvGroupData *>(), grp(10));
    EXPECT_EQ(groups.at(0).at(1).toInt(), int(PreviewTree::OpenAll));
    settleWorker();
    p.grid()->stopAllPreview();
    settleWorker();
    delete nvr->m_networkSerial;
    nvr->m_networkSerial = nullptr;
    delete nvr->m_httpObj;
    nvr->m_httpObj = nullptr;
    kvhttp::setSharedManager(saved);
    PreviewTree::s_mobileDevEdition = edition;
}

// A device logged in over the media port is asked for its USB state through
// its session; the answer comes on the session's thread and sets the entry.
TEST_F(Tree, device_menu_asks_a_media_port_device_for_its_usb_state_through_the_session)
{
    // The edition is chosen by its edition string.
    KvAppSettings *settings = KvAppSettings::instance();
    const QString company = settings->company;
    settings->company = QStringLiteral("MOBILEDEVICE");
    KvPreview &p = makePage();
    p.show();
    PreviewTree *t = treeView();
    t->expandAll();
    const auto *proxy = static_cast<QSortFilterProxyModel *>(t->model());
    DeviceIteminfo *nvr = dev(1);
    nvr->m_factoryType = 0;
    nvr->m_realProtocol = 2;
    KvWidgetAction *usb = t->menuAction(PreviewTree::MobileDev);
    for (const char *state : {"1", "0"}) {
        SCOPED_TRACE(state);
        QByteArray asked;
        std::thread answer;
        FakeSdk::instance().script("kv_start_async_query_json", [&](FakeCall &call) -> std::intptr_t {
            auto *q = static_cast<async_query_json_param *>(call.pointers.at(1));
            asked = QByteArray(q->json, int(q->json_length));
            const QByteArray reply =
                QByteArrayLiteral("{\"msgType\":\"getMobileDevInfo\",\"data\":{\"MobileDevEnable\":\"") + state +
                QByteArrayLiteral("\"}}");
            answer = std::thread([cb = q->callback, user = q->user, reply] { cb(reply.constData(), reply.size(), user); });
            return 7;
        });
        const QPoint at = t->visualRect(proxy->mapFromSource(idx(grp(10)))).center();
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, t->viewport()->mapToGlobal(at));
        QApplication::sendEvent(t->viewport(), &e);
        ASSERT_TRUE(t->menu()->isVisible());
        EXPECT_TRUE(usb->isVisible());
        ASSERT_TRUE(answer.joinable()) << "the session was not asked";
        answer.join();
        EXPECT_EQ(QJsonDocument::fromJson(asked).object().value("msgType"), QJsonValue("getMobileDevInfo"));
        const bool on = state[0] == '1';
        ASSERT_TRUE(kvtest::waitUntil([&] { return usb->isEnabled(); }, 5000));
        EXPECT_EQ(t->mobileDevEnabled(), on);
        EXPECT_EQ(usb->text(), LoadStringFromID(on ? 1148 : 1147));
        // The entry switches the function the other way round: the page
        // sends what the tree has just read, turned round.
        QByteArray sent;
        FakeSdk::instance().script("kv_start_async_set_json", [&](FakeCall &call) -> std::intptr_t {
            auto *q = static_cast<async_set_json_param *>(call.pointers.at(1));
            sent = QByteArray(q->json, int(q->json_length));
            return 8;
        });
        kvwidgets::setDialogRunner([](Dialog_Base *) { return 1; }); // the password matched
        t->setCurrentIndex(proxy->mapFromSource(idx(grp(10))));
        usb->trigger();
        kvwidgets::setDialogRunner(nullptr);
        const QJsonObject set = QJsonDocument::fromJson(sent).object();
        EXPECT_EQ(set.value("msgType"), QJsonValue("setMobileDevInfo"));
        EXPECT_EQ(set.value("data").toObject().value("MobileDevEnable"), QJsonValue(on ? "0" : "1"));
        t->menu()->hide();
    }
    settings->company = company;
}

TEST_F(Tree, automatic_opening_while_hidden_makes_exactly_ten_calls_until_a_reset)
{
    kv::setTimeScale(100);
    KvPreview &p = makePage();
    p.hide();
    p.AutoOpenPreview(true, nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(KvPreview::s_nAutoOpenAttempts, KvPreview::kAutoOpenAttempts, kvtest::deadlineMs(5000));
    // No further retry is pending: a few more intervals change nothing.
    QTest::qWait(5 * kv::scaledMs(KvPreview::kAutoOpenRetryMs));
    EXPECT_EQ(KvPreview::s_nAutoOpenAttempts, KvPreview::kAutoOpenAttempts);
    EXPECT_FALSE(KvPreview::s_bAutoOpenDone);
    p.show();
    p.AutoOpenPreview(false, nullptr);
    settleWorker();
    EXPECT_TRUE(shownChannels().isEmpty());
    // A reset with the page shown opens the first online auto-open device.
    dev(1)->m_previewStatus = false;
    p.AutoOpenPreview(true, nullptr);
    settleWorker();
    EXPECT_TRUE(KvPreview::s_bAutoOpenDone);
    EXPECT_EQ(shownChannels(), (QList<quint64>{201, 202}));
    EXPECT_EQ(KvPreview::s_nAutoOpenAttempts, 1);
    // Done: a call without reset does nothing; a given device is opened
    // when its flag is set.
    p.grid()->stopAllPreview();
    settleWorker();
    p.AutoOpenPreview(false, dev(2));
    EXPECT_TRUE(shownChannels().isEmpty());
    p.AutoOpenPreview(true, dev(1));
    settleWorker();
    EXPECT_TRUE(shownChannels().isEmpty());
    p.AutoOpenPreview(true, dev(2));
    settleWorker();
    EXPECT_EQ(shownChannels(), (QList<quint64>{201, 202}));
    p.grid()->stopAllPreview();
    settleWorker();
    kv::setTimeScale(1);
}

TEST_F(Tree, automatic_opening_waits_for_an_online_device_while_the_page_is_shown)
{
    kv::setTimeScale(100);
    KvPreview &p = makePage();
    p.show();
    for (auto &d : tree.devs)
        d.second->m_connectStatus = 0;
    p.AutoOpenPreview(true, nullptr);
    EXPECT_EQ(KvPreview::s_nAutoOpenAttempts, 1);
    dev(2)->m_connectStatus = 1;
    dev(1)->m_previewStatus = false;
    QTRY_VERIFY_WITH_TIMEOUT(KvPreview::s_bAutoOpenDone, kvtest::deadlineMs(5000));
    settleWorker();
    EXPECT_EQ(shownChannels(), (QList<quint64>{201, 202}));
    p.grid()->stopAllPreview();
    settleWorker();
    kv::setTimeScale(1);
}

TEST_F(Tree, leaving_pauses_seventy_windows_and_entering_restarts_them_and_repauses_other_pages)
{
    DeviceIteminfo *big = tree.addLineDevice(5, 50, QStringLiteral("big"), 70);
    QList<kvChannelData *> chs;
    for (int i = 0; i < 70; ++i)
        chs << addChannel(big, quint64(i));
    KvPreview &p = makePage();
    p.show();
    p.switchScreenLayout(p.layoutIndexForCount(128));
    p.grid()->openChannels(chs, -1, false);
    settleWorker();
    ASSERT_EQ(playing(), 70);
    p.openOrClosePreviewForPageChange(true);
    settleWorker();
    EXPECT_EQ(playing(), 0);
    // Paused, not stopped: every window keeps its channel.
    EXPECT_EQ(shownChannels().size(), 70);
    for (kvChannelData *c : chs)
        EXPECT_EQ(c->getPreviewStatus(), 2);
    p.openOrClosePreviewForPageChange(false);
    settleWorker();
    EXPECT_EQ(playing(), 70);
    // Away again; meanwhile the grid shows 64 windows a page: coming back
    // restarts the 64 of the current page only.
    p.openOrClosePreviewForPageChange(true);
    settleWorker();
    p.switchScreenLayout(p.layoutIndexForCount(64));
    settleWorker();
    p.openOrClosePreviewForPageChange(false);
    settleWorker();
    EXPECT_EQ(playing(), 64);
    for (int i = 64; i < 70; ++i)
        EXPECT_FALSE(p.grid()->windows()[i]->video()->isPlaying()) << i;
    p.grid()->stopAllPreview();
    settleWorker();
}

// A device that logs in again starts every live window of its channels
// again through the tree, also those on pages of the grid not shown: left
// stopped, such a window stayed black when its page was shown, as showing a
// page restarts only the windows whose channel is still marked playing.
TEST_F(Tree, a_device_logging_in_again_restarts_its_windows_on_pages_not_shown)
{
    kvpvInstallTreeHooks();
    struct Uninstall {
        ~Uninstall() { kvTreeEnv::setPreviewHooks(nullptr, nullptr); }
    } uninstall;
    const QList<kvChannelData *> chs{ch(101), ch(102), ch(103), ch(104)};
    KvPreview &p = makePage();
    p.show();
    p.switchScreenLayout(p.layoutIndexForCount(64));
    p.grid()->openChannels(chs, -1, false);
    settleWorker();
    p.switchScreenLayout(p.layoutIndexForCount(1)); // windows 2 to 4 on pages not shown
    settleWorker();
    ASSERT_EQ(playing(), 4);
    PreviewVideoFrame *away = p.grid()->windows()[1];
    ASSERT_FALSE(away->isVisible());
    // The device is lost, its windows stop; then it logs in again and the
    // tree reads its channel table as after a login.
    tree.online.remove(1);
    model->updateChStates(dev(1), -1, false, 0);
    settleWorker();
    ASSERT_EQ(playing(), 0);
    const size_t startsBefore = starts().size();
    tree.online << 1;
    for (int no = 0; no < 4; ++no)
        tree.chStates[(quint64(1) << 8) | quint64(no)] = 2;
    model->updateChStates(dev(1), -1, true, 0);
    model->openPreviewForChLogin(dev(1));
    settleWorker();
    EXPECT_EQ(starts().size(), startsBefore + 4);
    EXPECT_EQ(playing(), 4);
    p.grid()->turnToPage(1);
    settleWorker();
    EXPECT_TRUE(away->isVisible());
    EXPECT_TRUE(away->video()->isPlaying());
    EXPECT_EQ(ch(102)->getPreviewStatus(), 2);
    p.grid()->stopAllPreview();
    settleWorker();
}

// Four channels of one device opened into the grid: all on the page shown,
// or one window a page (the other three opened onto pages of the grid not
// shown, where they wait paused until their page is turned to).
enum class Layout { AllShown, OnePerPage };

void openFour(KvPreview &p, const QList<kvChannelData *> &chs, Layout layout)
{
    if (layout == Layout::OnePerPage)
        p.switchScreenLayout(p.layoutIndexForCount(1));
    p.grid()->openChannels(chs, -1, false);
    Preview::settleWorker();
}

// Each page of the grid turned to in turn shows a window that plays, the
// cells hold the four channels in their order, and every start from the
// `from`th on, the page turns' too, went to `session`.
void expectEveryPagePlays(KvPreview &p, const std::function<std::vector<Start>()> &startsNow, size_t from,
                          void *session, const QList<quint64> &channels)
{
    KvVideoScreen *grid = p.grid();
    const int pages = grid->screenPageCount();
    for (int page = 0; page < pages; ++page) {
        SCOPED_TRACE(page);
        grid->turnToPage(page);
        Preview::settleWorker();
        for (PreviewVideoFrame *f : grid->windows())
            if (f->isVisible() && f->channel())
                EXPECT_TRUE(f->video()->isPlaying()) << f->channel()->getID();
    }
    QList<quint64> shown;
    for (PreviewVideoFrame *f : grid->windows()) {
        if (f->channel())
            shown << f->channel()->getID();
        if (f->video()->isPlaying())
            EXPECT_NE(f->video()->sessionHandle(), nullptr);
    }
    EXPECT_EQ(shown, channels);
    const std::vector<Start> since = startsNow();
    EXPECT_GT(since.size(), from);
    for (size_t i = from; i < since.size(); ++i)
        EXPECT_EQ(since[i].device, session) << "start " << i << " went to another session";
}

// The session of a device whose windows are paused on a hidden page ends
// under them (the device ends it and the client logs in again, an edit of
// the device, a new login): every one of them keeps its channel, the ones
// the page showed as well as those waiting on other pages of the grid, and
// plays on the new session when the page shows again, logged in by then or
// once it is; the others when their page of the grid is turned to. No
// window of the hidden page starts meanwhile, and none starts when the page
// shows before the new session is logged in (still connecting, or the
// device's new address does not answer): its channels stay off line and
// shown (3) meanwhile, as the tree reads them after the logout and the new
// session's first reports. A new login that is refused keeps them so until
// the operator's next edit logs the device in. A logout for good and a
// device removed leave the cells empty. A device lost and found again keeps
// its session: its windows play once it is back, before or after the page
// shows again.
TEST_F(Tree, windows_paused_on_a_hidden_page_resume_on_their_devices_new_session)
{
    DeviceSessions sessions(tree, model);
    DeviceIteminfo *d = dev(1);
    const QList<quint64> ids{101, 102, 103, 104};
    const QList<kvChannelData *> chs{ch(101), ch(102), ch(103), ch(104)};
    // The device on a session of its own login, as after a start.
    d->ResetLoginCurDev();
    sessions.loggedIn(d);
    ASSERT_TRUE(d->isLoggedIn());
    enum class After { EndedLoggedIn, EndedLoggingIn, NewLogin, NewLoginRefused, LoggedOut, LostBackHidden,
                       LostBackShown, Removed, NewLoginConnecting, CannotConnect };
    for (const Layout layout : {Layout::AllShown, Layout::OnePerPage})
        for (const After after : {After::EndedLoggedIn, After::EndedLoggingIn, After::NewLogin, After::NewLoginRefused,
                                  After::LoggedOut, After::LostBackHidden, After::LostBackShown,
                                  After::NewLoginConnecting, After::CannotConnect, After::Removed}) {
            // The device's channels go with a removal: once, last.
            if (after == After::Removed && layout != Layout::OnePerPage)
                continue;
            SCOPED_TRACE(QStringLiteral("layout %1, case %2").arg(int(layout)).arg(int(after)).toStdString());
            KvPreview &p = makePage();
            p.show();
            openFour(p, chs, layout);
            ASSERT_EQ(shownChannels(), ids);
            ASSERT_EQ(playing(), layout == Layout::AllShown ? 4 : 1);
            p.openOrClosePreviewForPageChange(true);
            settleWorker();
            ASSERT_EQ(playing(), 0);
            const int loginsBefore = sessions.logins();
            switch (after) {
            case After::EndedLoggedIn:
            case After::EndedLoggingIn:
            case After::NewLoginRefused:
                // The device refuses the logged-in session: one new login.
                sessions.report("user or password error");
                break;
            case After::NewLogin:
            case After::NewLoginConnecting:
            case After::CannotConnect:
                // Edit Device and Save.
                d->ResetLoginCurDev();
                settleWorker();
                // The media port's new session says it connects, then that
                // the address does not answer.
                if (after != After::NewLogin)
                    sessions.report("connecting");
                if (after == After::CannotConnect)
                    sessions.report("connect fail");
                break;
            case After::LoggedOut:
            case After::Removed:
                d->logout(false, true, true, true);
                settleWorker();
                break;
            case After::LostBackHidden:
            case After::LostBackShown:
                for (int i = 0; i < 3; ++i)
                    sessions.report("close");
                ASSERT_FALSE(d->isLoggedIn());
                break;
            }
            const bool replaced =
                after == After::EndedLoggedIn || after == After::EndedLoggingIn || after == After::NewLogin ||
                after == After::NewLoginRefused || after == After::NewLoginConnecting ||
                after == After::CannotConnect;
            EXPECT_EQ(sessions.logins(), loginsBefore + (replaced ? 1 : 0));
            if (after == After::LoggedOut || after == After::Removed) {
                EXPECT_TRUE(shownChannels().isEmpty()) << "a logout empties the cells";
                for (kvChannelData *c : chs)
                    EXPECT_EQ(c->getPreviewStatus(), 0) << c->getID();
            } else {
                EXPECT_EQ(shownChannels(), ids) << "the windows keep their channels";
                for (kvChannelData *c : chs)
                    EXPECT_EQ(c->getPreviewStatus(), 3) << c->getID() << " off line, its window waiting";
            }
            if (after == After::NewLoginRefused) {
                sessions.report("user or password error");
                EXPECT_EQ(shownChannels(), ids) << "a refused new login keeps the layout";
                for (kvChannelData *c : chs)
                    EXPECT_EQ(c->getPreviewStatus(), 3) << c->getID() << " off line, its window waiting";
            }
            if (after == After::Removed) {
                QList<quint64> removed;
                model->delChnByDevID(1, removed);
                for (quint64 id : ids)
                    ASSERT_TRUE(removed.contains(id)) << id;
            }
            if (after == After::EndedLoggedIn || after == After::NewLogin || after == After::LostBackHidden) {
                sessions.loggedIn(d);
                EXPECT_EQ(playing(), 0) << "the new session starts no window of the hidden page";
            }
            const size_t startsBefore = starts().size();
            p.openOrClosePreviewForPageChange(false);
            settleWorker();
            switch (after) {
            case After::EndedLoggedIn:
            case After::NewLogin:
            case After::LostBackHidden:
                EXPECT_EQ(playing(), 1 + (layout == Layout::AllShown ? 3 : 0)) << "the page's shown cells play";
                expectEveryPagePlays(p, [this] { return starts(); }, startsBefore, sessions.lastSession(), ids);
                break;
            case After::EndedLoggingIn:
            case After::LostBackShown:
            case After::NewLoginConnecting:
            case After::CannotConnect:
                // Shown again, started once the device is logged in.
                EXPECT_EQ(shownChannels(), ids);
                EXPECT_EQ(playing(), 0);
                EXPECT_EQ(starts().size(), startsBefore) << "no start before the device is logged in";
                for (kvChannelData *c : chs)
                    EXPECT_EQ(c->getPreviewStatus(), 3) << c->getID();
                sessions.loggedIn(d);
                expectEveryPagePlays(p, [this] { return starts(); }, startsBefore, sessions.lastSession(), ids);
                break;
            case After::NewLoginRefused:
                // Shown again, nothing starts on no session; the operator's
                // next edit of the device logs it in and every page plays.
                EXPECT_EQ(shownChannels(), ids);
                EXPECT_EQ(playing(), 0);
                EXPECT_EQ(starts().size(), startsBefore);
                for (kvChannelData *c : chs)
                    EXPECT_EQ(c->getPreviewStatus(), 3) << c->getID();
                d->ResetLoginCurDev();
                settleWorker();
                sessions.loggedIn(d);
                expectEveryPagePlays(p, [this] { return starts(); }, startsBefore, sessions.lastSession(), ids);
                break;
            case After::LoggedOut:
            case After::Removed:
                EXPECT_TRUE(shownChannels().isEmpty());
                EXPECT_EQ(starts().size(), startsBefore);
                break;
            }
            p.grid()->stopAllPreview();
            settleWorker();
            if (after == After::Removed)
                return;
            sessions.logBackIn(d);
            ASSERT_TRUE(d->isLoggedIn());
        }
}

// A replaced session under a live page that stays shown (Device Management
// in a sub window beside it, the new login after the device ended the
// session): the device's windows keep their channels and play again on the
// new session once it is logged in, the ones of the page shown and those on
// other pages of the grid; until then their channels are off line and shown
// (3), also while the new session connects or its address does not answer,
// as on a hidden page, and after a new login that is refused, until the
// operator's next edit logs the device in. An operator's logout from the
// tree empties the cells.
TEST_F(Tree, windows_of_a_shown_page_play_on_their_devices_new_session)
{
    DeviceSessions sessions(tree, model);
    DeviceIteminfo *d = dev(1);
    const QList<quint64> ids{101, 102, 103, 104};
    const QList<kvChannelData *> chs{ch(101), ch(102), ch(103), ch(104)};
    d->ResetLoginCurDev();
    sessions.loggedIn(d);
    ASSERT_TRUE(d->isLoggedIn());
    enum class Replaced { EndedByDevice, NewLogin, NewLoginRefused, LoggedOutFromTree, CannotConnect };
    for (const Layout layout : {Layout::AllShown, Layout::OnePerPage})
        for (const Replaced how : {Replaced::EndedByDevice, Replaced::NewLogin, Replaced::NewLoginRefused,
                                   Replaced::LoggedOutFromTree, Replaced::CannotConnect}) {
            SCOPED_TRACE(QStringLiteral("layout %1, case %2").arg(int(layout)).arg(int(how)).toStdString());
            KvPreview &p = makePage();
            p.show();
            openFour(p, chs, layout);
            ASSERT_EQ(shownChannels(), ids);
            const void *oldSession = sessions.lastSession();
            switch (how) {
            case Replaced::EndedByDevice:
            case Replaced::NewLoginRefused:
                sessions.report("user or password error");
                break;
            case Replaced::NewLogin:
            case Replaced::CannotConnect:
                // Edit Device and Save; the media port's new session says it
                // connects, then that the address does not answer.
                d->ResetLoginCurDev();
                settleWorker();
                if (how == Replaced::CannotConnect) {
                    sessions.report("connecting");
                    sessions.report("connect fail");
                }
                break;
            case Replaced::LoggedOutFromTree:
                ASSERT_EQ(grp(10)->getStatus(), 0);
                p.clickGroupRes(grp(10), PreviewTree::LoginLogout);
                settleWorker();
                break;
            }
            EXPECT_EQ(playing(), 0) << "nothing plays on the ended session";
            if (how == Replaced::LoggedOutFromTree) {
                EXPECT_TRUE(shownChannels().isEmpty()) << "the operator's logout empties the cells";
                for (kvChannelData *c : chs)
                    EXPECT_EQ(c->getPreviewStatus(), 0) << c->getID();
            } else {
                EXPECT_NE(sessions.lastSession(), oldSession) << "a new login was made";
                EXPECT_EQ(shownChannels(), ids) << "the windows keep their channels for the new session";
                for (kvChannelData *c : chs)
                    EXPECT_EQ(c->getPreviewStatus(), 3) << c->getID() << " off line, its window waiting";
            }
            const size_t startsBefore = starts().size();
            if (how == Replaced::NewLoginRefused) {
                sessions.report("user or password error");
                EXPECT_EQ(shownChannels(), ids) << "a refused new login keeps the layout";
                for (kvChannelData *c : chs)
                    EXPECT_EQ(c->getPreviewStatus(), 3) << c->getID();
                EXPECT_EQ(starts().size(), startsBefore);
                // The operator's next edit brings the session they play on.
                d->ResetLoginCurDev();
                settleWorker();
            }
            if (how != Replaced::LoggedOutFromTree) {
                sessions.loggedIn(d);
                EXPECT_GE(playing(), 1);
                expectEveryPagePlays(p, [this] { return starts(); }, startsBefore, sessions.lastSession(), ids);
            }
            if (how == Replaced::LoggedOutFromTree)
                EXPECT_EQ(starts().size(), startsBefore);
            p.grid()->stopAllPreview();
            settleWorker();
            sessions.logBackIn(d);
            ASSERT_TRUE(d->isLoggedIn());
        }
}

// Past 64 windows showing a channel the grid streams the windows of its
// current page only. A device that gets a new session under a page that
// stays shown (it ended its session and the client logged in again) starts
// its windows of the grid's current page at once; those on other pages wait,
// marked playing, and start when their page is turned to. Up to 64 windows
// every window of the device plays on the new session at once.
TEST_F(Tree, past_sixty_four_windows_a_new_session_starts_only_the_current_page)
{
    DeviceSessions sessions(tree, model);
    DeviceIteminfo *d = dev(1);
    d->ResetLoginCurDev();
    sessions.loggedIn(d);
    ASSERT_TRUE(d->isLoggedIn());
    // Another device's channels fill the cells between the device's first
    // two channels and its last two.
    DeviceIteminfo *other = tree.addLineDevice(5, 50, QStringLiteral("other"), 66);
    QList<kvChannelData *> fill;
    for (int i = 0; i < 66; ++i)
        fill << addChannel(other, quint64(i));
    struct Case {
        int cells;
        bool offPageWaits;
    };
    for (const Case c : {Case{64, false}, Case{65, true}, Case{70, true}}) {
        SCOPED_TRACE(c.cells);
        KvPreview &p = makePage();
        p.show();
        p.switchScreenLayout(p.layoutIndexForCount(16));
        QList<kvChannelData *> open{ch(101), ch(102)};
        open += fill.mid(0, c.cells - 4);
        open << ch(103) << ch(104);
        p.grid()->openChannels(open, -1, false);
        settleWorker();
        ASSERT_EQ(shownChannels().size(), c.cells);
        const QList<PreviewVideoFrame *> cells = p.grid()->windows();
        const QList<PreviewVideoFrame *> shown{cells[0], cells[1]};
        const QList<PreviewVideoFrame *> offPage{cells[c.cells - 2], cells[c.cells - 1]};
        for (PreviewVideoFrame *f : offPage)
            ASSERT_FALSE(p.grid()->isVideoAtCurPage(f));
        sessions.report("user or password error");
        EXPECT_EQ(shownChannels().size(), c.cells) << "the windows keep their channels";
        void *const session = sessions.lastSession();
        auto startsOnSession = [&] {
            int n = 0;
            for (const Start &s : starts())
                n += s.device == session ? 1 : 0;
            return n;
        };
        sessions.loggedIn(d);
        for (PreviewVideoFrame *f : shown)
            EXPECT_TRUE(f->video()->isPlaying()) << f->channel()->getID();
        for (PreviewVideoFrame *f : offPage) {
            EXPECT_EQ(f->video()->isPlaying(), !c.offPageWaits) << f->channel()->getID();
            EXPECT_EQ(f->channel()->getPreviewStatus(), 2) << f->channel()->getID();
        }
        EXPECT_EQ(startsOnSession(), c.offPageWaits ? 2 : 4);
        // Its page turned to, a waiting window plays on the new session.
        for (PreviewVideoFrame *f : offPage) {
            p.grid()->turnToPage(int(cells.indexOf(f)) / 16);
            settleWorker();
            EXPECT_TRUE(f->isVisible());
            EXPECT_TRUE(f->video()->isPlaying()) << f->channel()->getID();
        }
        EXPECT_EQ(startsOnSession(), 4);
        p.grid()->stopAllPreview();
        settleWorker();
        sessions.logBackIn(d);
        ASSERT_TRUE(d->isLoggedIn());
    }
}

// A new certificate the device shows while its windows play, under its
// logged-in session or to the new login of an edit, refuses the device until
// the operator has reviewed it from the login message: meanwhile every
// window keeps its channel, off line and shown (3), and none starts, on a
// page that stays shown or one left for Device Management and shown again.
// Trusted, the device logs in again and the windows play on that session
// (a page left, once it shows again); declined or the review closed, they
// are emptied and the channels are off line (0).
TEST_F(Tree, windows_wait_for_the_review_of_a_new_certificate_and_play_once_it_is_trusted)
{
    DeviceSessions sessions(tree, model);
    // As the program's start-up does: the message service, the review behind
    // the login message.
    Model_MsgHelper messages;
    Model_MsgHelper *const before = Model_MsgHelper::instance();
    Model_MsgHelper::setInstance(&messages);
    KvCertTrustBox::install();
    struct Uninstall {
        Model_MsgHelper *messages;
        ~Uninstall()
        {
            kvwidgets::setDialogRunner(nullptr);
            DeviceIteminfo::setCertificateReviewer(nullptr);
            Model_MsgHelper::setInstance(messages);
        }
    } uninstall{before};
    DeviceIteminfo *d = dev(1);
    const QList<quint64> ids{101, 102, 103, 104};
    const QList<kvChannelData *> chs{ch(101), ch(102), ch(103), ch(104)};
    d->ResetLoginCurDev();
    sessions.loggedIn(d);
    ASSERT_TRUE(d->isLoggedIn());
    enum class Answer { Trust, Decline, Close };
    int round = 0;
    for (const bool away : {false, true})
        for (const bool afterEdit : {false, true})
            for (const Answer answer : {Answer::Trust, Answer::Decline, Answer::Close})
                for (const Layout layout : {Layout::AllShown, Layout::OnePerPage}) {
                    SCOPED_TRACE(testing::Message() << (away ? "page left" : "page shown") << ", "
                                                    << (afterEdit ? "after an edit" : "logged in") << ", answer "
                                                    << int(answer) << ", layout " << int(layout));
                    KvPreview &p = makePage();
                    p.show();
                    openFour(p, chs, layout);
                    ASSERT_EQ(shownChannels(), ids);
                    if (away) {
                        p.openOrClosePreviewForPageChange(true);
                        settleWorker();
                    }
                    if (afterEdit) {
                        d->ResetLoginCurDev();
                        settleWorker();
                    }
                    const int loginsBefore = sessions.logins();
                    // The device's new certificate, another each round.
                    const QByteArray fingerprint = QByteArray::number(0xab00 + ++round, 16);
                    sessions.reportJson(R"({"status":"certificate changed","http_body":"{\"device_key\":\"10.0.0.1:443\",)"
                                        R"(\"fingerprint\":\")" + fingerprint + R"(\"}"})");
                    ASSERT_EQ(d->m_connectStatus, 20);
                    EXPECT_EQ(sessions.logins(), loginsBefore) << "no login before the review";
                    EXPECT_EQ(playing(), 0);
                    EXPECT_EQ(shownChannels(), ids) << "the windows wait for the review";
                    for (kvChannelData *c : chs)
                        EXPECT_EQ(c->getPreviewStatus(), 3) << c->getID();
                    size_t startsBefore = starts().size();
                    if (away) {
                        // Back on the page before the review: nothing starts.
                        p.openOrClosePreviewForPageChange(false);
                        settleWorker();
                        EXPECT_EQ(starts().size(), startsBefore);
                        EXPECT_EQ(shownChannels(), ids);
                        for (kvChannelData *c : chs)
                            EXPECT_EQ(c->getPreviewStatus(), 3) << c->getID();
                        // And away again for the review on Device Management.
                        p.openOrClosePreviewForPageChange(true);
                        settleWorker();
                    }
                    // The operator opens the review from the login message.
                    Widget_Popup *popup = messages.popup();
                    ASSERT_NE(popup, nullptr);
                    ASSERT_TRUE(popup->hasAction());
                    int asked = 0;
                    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
                        auto *box = qobject_cast<KvCertTrustBox *>(dialog->contentWidget());
                        if (!box)
                            return int(ResultCancelled);
                        ++asked;
                        dialog->show();
                        QCoreApplication::processEvents();
                        dialog->setResult(int(ResultCancelled) - 1); // no answer yet
                        switch (answer) {
                        case Answer::Trust: box->trustButton()->click(); break;
                        case Answer::Decline: box->refuseButton()->click(); break;
                        case Answer::Close: dialog->getDialogTitle()->closeButton()->click(); break;
                        }
                        return dialog->result();
                    });
                    startsBefore = starts().size();
                    emit popup->textLabel()->linkActivated(QStringLiteral("action"));
                    settleWorker();
                    EXPECT_EQ(asked, 1);
                    if (answer == Answer::Trust) {
                        EXPECT_EQ(sessions.logins(), loginsBefore + 1) << "a trust logs in again";
                        EXPECT_EQ(shownChannels(), ids);
                        sessions.loggedIn(d);
                        if (away) {
                            EXPECT_EQ(playing(), 0) << "the page left starts nothing";
                            p.openOrClosePreviewForPageChange(false);
                            settleWorker();
                        }
                        EXPECT_GE(playing(), 1);
                        expectEveryPagePlays(p, [this] { return starts(); }, startsBefore, sessions.lastSession(), ids);
                    } else {
                        EXPECT_EQ(sessions.logins(), loginsBefore) << "the device stays refused";
                        EXPECT_EQ(d->m_connectStatus, 20);
                        EXPECT_TRUE(shownChannels().isEmpty()) << "a decline empties the cells";
                        for (kvChannelData *c : chs)
                            EXPECT_EQ(c->getPreviewStatus(), 0) << c->getID();
                        if (away) {
                            p.openOrClosePreviewForPageChange(false);
                            settleWorker();
                        }
                        EXPECT_EQ(starts().size(), startsBefore);
                        EXPECT_TRUE(shownChannels().isEmpty());
                    }
                    p.grid()->stopAllPreview();
                    settleWorker();
                    sessions.logBackIn(d);
                    ASSERT_TRUE(d->isLoggedIn());
                }
}

// The face services of the device hooks, recording what the page asks.
class FaceQueries : public KvDeviceHooks {
public:
    void getGroupInfo(DeviceIteminfo *d, const QString &msgId, int command) override
    {
        calls << QStringLiteral("%1 %2 %3").arg(d->m_name, msgId).arg(command);
    }
    void getLicensePlateGroup(DeviceIteminfo *d, const QString &msgId, int command) override
    {
        calls << QStringLiteral("%1 %2 %3").arg(d->m_name, msgId).arg(command);
    }
    QStringList calls;
};

TEST_F(Tree, entering_the_page_asks_every_device_for_its_face_and_plate_groups)
{
    FaceQueries face;
    KvDeviceHooks *saved = DeviceIteminfo::hooks();
    DeviceIteminfo::setHooks(&face);
    KvPreview &p = makePage();
    p.show();
    p.openOrClosePreviewForPageChange(true);
    EXPECT_TRUE(face.calls.isEmpty()) << "leaving asks nothing";
    p.openOrClosePreviewForPageChange(false);
    QStringList expected;
    for (DeviceIteminfo *d : tree.devices())
        expected << QStringLiteral("%1 FDGroup_getInitGroupConfig_VMS 123").arg(d->m_name)
                 << QStringLiteral("%1 PlateGroup_getInitGroupConfig_VMS 223").arg(d->m_name);
    EXPECT_EQ(expected.size(), 4);
    EXPECT_EQ(face.calls, expected);
    DeviceIteminfo::setHooks(saved);
}

TEST_F(Tree, page_tree_shows_the_registry_model_and_answers_the_device_page_by_name)
{
    kvCustomTreeWidget::setDefaultSourceModel(nullptr);
    KvPreview &p = makePage();
    p.show();
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(treeView()->model());
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->sourceModel(), model);
    EXPECT_GT(proxy->rowCount(), 0);
    // The device management page and the main window call it by name.
    ASSERT_TRUE(QMetaObject::invokeMethod(&p, "AutoOpenPreview", Q_ARG(bool, true), Q_ARG(DeviceIteminfo *, dev(2))));
    settleWorker();
    EXPECT_EQ(shownChannels(), (QList<quint64>{201, 202}));
    p.grid()->stopAllPreview();
    settleWorker();
}

} // namespace
