// The related-camera model and its delegate, the associate-cameras dialog on
// the device tree, the related-camera table and the alarm audio page, on
// Qt's offscreen platform with the real caches and tables behind them.
#include "SpeakerFixture.h"

#include "KvAlarmConfigDelege.h"
#include "KvAppSettings.h"
#include "KvComboBox.h"
#include "KvClientSvgPushBtn.h"
#include "KvDialogRunner.h"
#include "KvEquipmentHeadView.h"
#include "KvTreeView.h"
#include "KvXPComboBox.h"
#include "Dialog_Base.h"
#include "ResFun.h"
#include "associatedDevAdd.h"
#include "kvAlarmSpkAudioConfig.h"
#include "kvAlarmSpkTableView.h"
#include "kvDevTreeView.h"
#include "kvItemData.h"
#include "kvTreeModelProxy.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>

namespace {

using spktest::SpeakerTest;

QString savePicture(QWidget *w, const QString &name)
{
    w->show();
    QApplication::processEvents();
    QDir().mkpath(kvtest::pictureDir());
    const QString path = kvtest::pictureDir() + QLatin1Char('/') + name + QStringLiteral(".png");
    w->grab().save(path);
    return path;
}

void mouse(QWidget *w, QEvent::Type type, const QPoint &at)
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void click(QWidget *w, const QPoint &at)
{
    mouse(w, QEvent::MouseMove, at);
    mouse(w, QEvent::MouseButtonPress, at);
    mouse(w, QEvent::MouseButtonRelease, at);
}

// The centre of an item's check indicator in a view.
QPoint checkIndicator(QAbstractItemView *view, const QModelIndex &index)
{
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.rect = view->visualRect(index);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    option.widget = view;
    option.text = index.data().toString();
    return view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view).center();
}

class SpeakerViews : public SpeakerTest {
protected:
    void SetUp() override
    {
        SpeakerTest::SetUp();
        startCaches();
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        SpeakerTest::TearDown();
    }
    QList<quint64> ids(const QList<kvChannelData *> &channels)
    {
        QList<quint64> out;
        for (kvChannelData *c : channels)
            out << c->getID();
        return out;
    }
    QList<quint64> rowIds() { return ids(relationModel->getRelationChannel()); }
    // The proxy index of the tree item with this display text.
    static QModelIndex find(QAbstractItemView *view, const QString &text)
    {
        const QModelIndexList hits = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        return hits.isEmpty() ? QModelIndex() : hits.first();
    }
    void relate(quint64 speaker, const QList<quint64> &channels)
    {
        QList<kvChannelData *> list;
        for (quint64 id : channels)
            list << channel(id);
        QString message;
        ASSERT_TRUE(kvSpeakerRelation::setRelationChannel(device(speaker), list, message));
    }
};

// ---- model ----

TEST_F(SpeakerViews, the_header_box_follows_the_ticks_and_rows_keep_64_bit_ids_in_order)
{
    QSignalSpy header(relationModel.get(), &KvIpcRelationModel::checkStateToHeaderView);
    relationModel->setRelationChannel({});
    EXPECT_EQ(header.takeLast().at(0).toInt(), 0);
    relationModel->setRelationChannel({channel(spktest::kWideChannel), channel(201), channel(101), channel(201)});
    // 2^32 + 201 and 201 are two rows; the repeated 201 is one.
    EXPECT_EQ(rowIds(), (QList<quint64>{101, 201, spktest::kWideChannel}));
    EXPECT_EQ(relationModel->index(1, 3).data().toString(), QStringLiteral("Cam-B ch1"));
    EXPECT_EQ(relationModel->index(2, 3).data().toString(), QStringLiteral("Cam-B ch2"));
    EXPECT_EQ(relationModel->index(2, 2).data().toString(), QStringLiteral("Cam-B"));
    EXPECT_EQ(relationModel->index(2, 1).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(header.takeLast().at(0).toInt(), 0);
    for (int r = 0; r < 3; ++r)
        relationModel->setData(relationModel->index(r, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(header.takeLast().at(0).toInt(), 2);
    relationModel->setData(relationModel->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(header.takeLast().at(0).toInt(), 1);

    // Ticks of rows that stay survive an update; new rows come unticked.
    relationModel->updateRelationChannel({channel(102), channel(spktest::kWideChannel), channel(101)});
    EXPECT_EQ(rowIds(), (QList<quint64>{101, 102, spktest::kWideChannel}));
    EXPECT_EQ(relationModel->index(0, 0).data(Qt::CheckStateRole).toInt(), 2);
    EXPECT_EQ(relationModel->index(1, 0).data(Qt::CheckStateRole).toInt(), 0);
    EXPECT_EQ(relationModel->index(2, 0).data(Qt::CheckStateRole).toInt(), 2);
    EXPECT_EQ(header.takeLast().at(0).toInt(), 1);
    relationModel->deteteSelectedChannel();
    EXPECT_EQ(rowIds(), QList<quint64>{102});
    EXPECT_EQ(header.takeLast().at(0).toInt(), 0);

    // Select all ticks every row and does not answer the header itself.
    header.clear();
    relationModel->setCheckStatus(2);
    EXPECT_EQ(relationModel->index(0, 0).data(Qt::CheckStateRole).toInt(), 2);
    EXPECT_TRUE(header.isEmpty());
    EXPECT_EQ(relationModel->flags(relationModel->index(0, 0)), Qt::ItemFlags(49));
    EXPECT_EQ(relationModel->flags(relationModel->index(0, 2)), Qt::ItemFlags(33));
    EXPECT_EQ(relationModel->headerData(1, Qt::Horizontal).toString(), LoadStringFromID(154));
    EXPECT_FALSE(relationModel->headerData(4, Qt::Horizontal).isValid());
}

// ---- table ----

TEST_F(SpeakerViews, the_table_shows_adds_deletes_and_saves_a_speakers_cameras)
{
    relate(9, {201, 101});
    relate(8, {102});
    kvAlarmSpkTableView view;
    view.resize(779, 396);
    EXPECT_FALSE(view.addButton()->isEnabled());
    view.setCurIpSpeaker(device(9));
    EXPECT_EQ(rowIds(), (QList<quint64>{101, 201}));
    EXPECT_TRUE(view.addButton()->isEnabled());
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(209));
    EXPECT_EQ(view.headerView()->state(), 0);
    // Ticking by hand through the delegate checks the header box.
    view.show();
    QApplication::processEvents();
    for (int r = 0; r < 2; ++r) {
        const QModelIndex index = relationModel->index(r, 0);
        click(view.table()->viewport(), checkIndicator(view.table(), index));
    }
    EXPECT_EQ(relationModel->index(0, 0).data(Qt::CheckStateRole).toInt(), 2);
    EXPECT_EQ(view.headerView()->state(), 2);

    // The dialog confirms without ">>": the rows stay, their ticks too.
    kvwidgets::setDialogRunner([](Dialog_Base *) { return 0; });
    view.addBtnClickSlot();
    EXPECT_EQ(rowIds(), (QList<quint64>{101, 201}));
    EXPECT_EQ(relationModel->index(1, 0).data(Qt::CheckStateRole).toInt(), 2);
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(2274));
    // Closed by its title bar: nothing changes.
    spktest::clearMessage();
    kvwidgets::setDialogRunner([](Dialog_Base *dialog) {
        auto *content = qobject_cast<associatedDevAdd *>(dialog->contentWidget());
        content->exportChannels();
        return -1;
    });
    view.addBtnClickSlot();
    EXPECT_TRUE(spktest::lastMessage().isEmpty());

    relationModel->setData(relationModel->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_EQ(view.headerView()->state(), 1);
    view.deleteBtnClickSlot();
    EXPECT_EQ(rowIds(), QList<quint64>{101});
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(1307));
    EXPECT_EQ(view.headerView()->state(), 0);
    savePicture(&view, QStringLiteral("speaker_related_cameras"));

    view.saveChange();
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(1017));
    EXPECT_EQ(relationRows(), (QStringList{"9|101", "8|102"}));
    // A channel in broadcast stays and is named.
    log.busy = {101};
    relationModel->setRelationChannel({});
    view.saveChange();
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(2873).arg(QStringLiteral("NVR-A ch1(NVR-A) ")));
    EXPECT_EQ(view.table()->columnWidth(2), (779 - 98) / 2);

    view.setCurIpSpeaker(nullptr);
    EXPECT_EQ(relationModel->rowCount(), 0);
    EXPECT_FALSE(view.deleteButton()->isEnabled());
}

// ---- dialog ----

class SpeakerDialog : public SpeakerViews {
protected:
    void open(quint64 speaker)
    {
        const QList<kvChannelData *> related = kvSpeakerRelation::getRelationChannel(device(speaker));
        for (kvChannelData *c : related)
            c->setSpeakerBound(false);
        dialog = std::make_unique<associatedDevAdd>(related);
        dialog->show();
        QApplication::processEvents();
    }
    void tick(const QString &text)
    {
        const QModelIndex index = find(dialog->sourceTree(), text);
        ASSERT_TRUE(index.isValid()) << text.toStdString();
        click(dialog->sourceTree()->viewport(), checkIndicator(dialog->sourceTree(), index));
    }
    QStringList chosenTexts()
    {
        QStringList out;
        QAbstractItemModel *m = dialog->chosenTree()->model();
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int r = 0; r < m->rowCount(parent); ++r) {
                const QModelIndex i = m->index(r, 0, parent);
                out << i.data().toString();
                walk(i);
            }
        };
        walk(QModelIndex());
        return out;
    }
    std::unique_ptr<associatedDevAdd> dialog;
};

TEST_F(SpeakerDialog, opens_empty_and_confirming_without_export_returns_the_old_choice)
{
    open(9);
    EXPECT_TRUE(dialog->getSelectedChannel().isEmpty());
    EXPECT_FALSE(chosenTexts().contains(QStringLiteral("NVR-A ch1")));
    tick(QStringLiteral("NVR-A ch1"));
    EXPECT_EQ(dialog->pendingChanges(), 1);
    EXPECT_TRUE(dialog->getSelectedChannel().isEmpty());
    QSignalSpy done(dialog.get(), &Widget_DialogBase::doneRequest);
    dialog->confirmButton()->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.first().at(0).toInt(), 0);
    EXPECT_TRUE(dialog->getSelectedChannel().isEmpty());
}

TEST_F(SpeakerDialog, export_takes_a_ticked_groups_online_free_channels_and_refuses_another_speakers)
{
    relate(8, {201});
    relate(9, {101});
    open(9);
    EXPECT_EQ(ids(dialog->getSelectedChannel()), QList<quint64>{101});
    EXPECT_TRUE(chosenTexts().contains(QStringLiteral("NVR-A ch1")));
    spktest::clearMessage();
    tick(QStringLiteral("Cam-B ch1"));
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(2857).arg(QStringLiteral("Speaker-2")));
    EXPECT_EQ(dialog->pendingChanges(), 0);
    tick(QStringLiteral("Cam-B"));
    // The channel of the other speaker stays unticked, and the group is whole:
    // its one free online channel is ticked.
    EXPECT_EQ(find(dialog->sourceTree(), QStringLiteral("Cam-B ch1")).data(kvTree::AlarmSpeakerRole).toInt(), 0);
    EXPECT_EQ(find(dialog->sourceTree(), QStringLiteral("Cam-B ch2")).data(kvTree::AlarmSpeakerRole).toInt(), 2);
    EXPECT_EQ(find(dialog->sourceTree(), QStringLiteral("Cam-B")).data(kvTree::AlarmSpeakerRole).toInt(), 2);
    // Unticked and ticked again through the free channel alone, the group is
    // recomputed whole again.
    tick(QStringLiteral("Cam-B ch2"));
    EXPECT_EQ(find(dialog->sourceTree(), QStringLiteral("Cam-B")).data(kvTree::AlarmSpeakerRole).toInt(), 0);
    tick(QStringLiteral("Cam-B ch2"));
    EXPECT_EQ(find(dialog->sourceTree(), QStringLiteral("Cam-B")).data(kvTree::AlarmSpeakerRole).toInt(), 2);
    dialog->exportButton()->click();
    EXPECT_EQ(ids(dialog->getSelectedChannel()), (QList<quint64>{101, spktest::kWideChannel}));
    EXPECT_TRUE(chosenTexts().contains(QStringLiteral("Cam-B ch2")));
    EXPECT_FALSE(chosenTexts().contains(QStringLiteral("Cam-B ch1")));
    EXPECT_FALSE(chosenTexts().contains(QStringLiteral("Far ch1"))) << "offline channels are not offered";
    savePicture(dialog.get(), QStringLiteral("speaker_associate_cameras"));

    // The remove button of the group row clears its channels from the choice.
    const QModelIndex group = find(dialog->chosenTree(), QStringLiteral("Cam-B"));
    ASSERT_TRUE(group.isValid());
    const QRect row = dialog->chosenTree()->visualRect(group);
    const QRect slot = kvDevTreeView::hoverButtonRect(row, 0, 30, 30, 3, 2, 30);
    // The press and release reach the delegate as the view hands them on.
    QStyleOptionViewItem option;
    option.rect = row;
    QAbstractItemDelegate *delegate = dialog->chosenTree()->itemDelegate();
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(slot.center()), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        EXPECT_FALSE(delegate->editorEvent(&e, dialog->chosenTree()->model(), option, group));
    }
    EXPECT_EQ(ids(dialog->getSelectedChannel()), QList<quint64>{101});
    EXPECT_FALSE(chosenTexts().contains(QStringLiteral("Cam-B ch2")));
}

TEST_F(SpeakerDialog, offline_related_channels_stay_chosen_and_the_top_rows_slot_clears_the_whole_choice)
{
    relate(9, {501, 101});
    open(9);
    EXPECT_EQ(ids(dialog->getSelectedChannel()), (QList<quint64>{101, 501}));
    EXPECT_TRUE(chosenTexts().contains(QStringLiteral("Far ch1")));
    EXPECT_FALSE(find(dialog->sourceTree(), QStringLiteral("Far ch1")).isValid());

    const QModelIndex top = find(dialog->chosenTree(), QStringLiteral("Devices"));
    ASSERT_TRUE(top.isValid());
    QStyleOptionViewItem option;
    option.rect = dialog->chosenTree()->visualRect(top);
    const QPoint slot0 = kvDevTreeView::hoverButtonRect(option.rect, 0, 30, 30, 3, 2, 30).center();
    QAbstractItemDelegate *delegate = dialog->chosenTree()->itemDelegate();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(slot0), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        delegate->editorEvent(&e, dialog->chosenTree()->model(), option, top);
    }
    EXPECT_TRUE(dialog->getSelectedChannel().isEmpty());
}

// The operator points at a chosen channel and clicks its remove button: the
// click travels through the chosen tree's view to its delegate.
TEST_F(SpeakerDialog, a_click_on_a_chosen_channels_remove_button_takes_it_out)
{
    relate(9, {101});
    open(9);
    dialog->resize(640, 490);
    QApplication::processEvents();
    ASSERT_TRUE(chosenTexts().contains(QStringLiteral("NVR-A ch1")));
    QTreeView *chosen = dialog->chosenTree();
    const QModelIndex item = find(chosen, QStringLiteral("NVR-A ch1"));
    ASSERT_TRUE(item.isValid());
    const QRect row = chosen->visualRect(item);
    const QPoint at = kvDevTreeView::hoverButtonRect(row, 0, 30, 30, 3, 2, 30).center();
    ASSERT_TRUE(chosen->viewport()->rect().contains(at));
    EXPECT_EQ(find(dialog->sourceTree(), QStringLiteral("NVR-A ch1")).data(kvTree::AlarmSpeakerRole).toInt(), 2);
    QSignalSpy updated(chosen->itemDelegate(), SIGNAL(UpDateSpeakerView()));
    // The pointer comes over the row with no button held, then clicks.
    QMouseEvent over(QEvent::MouseMove, QPointF(at), chosen->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chosen->viewport(), &over);
    chosen->viewport()->repaint();
    savePicture(chosen, QStringLiteral("speaker_chosen_remove_button"));
    // The button under the pointer shows the hover state of the sliced delete
    // picture (its second 20-pixel slice), not a plain push button.
    {
        const QImage strip =
            QPixmap(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/delete"), true)).toImage();
        ASSERT_EQ(strip.size(), QSize(80, 20));
        const QColor behind = chosen->viewport()->palette().color(QPalette::Base);
        auto mean = [](const QImage &image, const QRect &area, const QColor &under) {
            double r = 0, g = 0, b = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor c = QColor::fromRgba(image.pixel(x, y));
                    const double a = c.alphaF();
                    r += c.red() * a + under.red() * (1 - a);
                    g += c.green() * a + under.green() * (1 - a);
                    b += c.blue() * a + under.blue() * (1 - a);
                }
            const double n = double(area.width()) * area.height();
            return QColor(int(r / n), int(g / n), int(b / n));
        };
        const QColor wanted = mean(strip, QRect(20, 0, 20, 20), behind);
        const QRect slot = kvDevTreeView::hoverButtonRect(row, 0, 30, 30, 3, 2, 30).adjusted(2, 2, -2, -2);
        const QColor shown = mean(chosen->viewport()->grab().toImage(), slot, behind);
        EXPECT_LT(std::abs(shown.red() - wanted.red()) + std::abs(shown.green() - wanted.green()) +
                      std::abs(shown.blue() - wanted.blue()),
                  60)
            << "shown " << shown.name().toStdString() << " wanted " << wanted.name().toStdString();
    }
    mouse(chosen->viewport(), QEvent::MouseButtonPress, at);
    mouse(chosen->viewport(), QEvent::MouseButtonRelease, at);
    EXPECT_EQ(updated.size(), 1);
    EXPECT_TRUE(dialog->getSelectedChannel().isEmpty());
    EXPECT_FALSE(chosenTexts().contains(QStringLiteral("NVR-A ch1")));
    const QModelIndex left = find(dialog->sourceTree(), QStringLiteral("NVR-A ch1"));
    ASSERT_TRUE(left.isValid());
    EXPECT_EQ(left.data(kvTree::AlarmSpeakerRole).toInt(), 0) << "its box on the left is cleared";
}

TEST_F(SpeakerDialog, a_removed_but_unsaved_channel_is_refused_naming_the_speaker_itself)
{
    relate(9, {101});
    dialog = std::make_unique<associatedDevAdd>(QList<kvChannelData *>{});
    dialog->show();
    QApplication::processEvents();
    spktest::clearMessage();
    tick(QStringLiteral("NVR-A ch1"));
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(2857).arg(QStringLiteral("Speaker-1")));
}

// ---- alarm audio page ----

class SpeakerAudioPage : public SpeakerViews {
protected:
    void SetUp() override
    {
        SpeakerViews::SetUp();
        page = std::make_unique<kvAlarmSpkAudioConfig>();
        page->resize(900, 720);
    }
    void TearDown() override
    {
        page.reset();
        SpeakerViews::TearDown();
    }
    QListWidget *list(int row) { return qobject_cast<QListWidget *>(page->alarmTypeBox(row)->view()); }
    void setText(int row, const QString &text)
    {
        page->audioTypeBox(row)->setCurrentText(LoadStringFromID(2809));
        page->textEdit(row)->setText(text);
    }
    std::unique_ptr<kvAlarmSpkAudioConfig> page;
};

TEST_F(SpeakerAudioPage, each_edition_offers_its_alarm_types_in_order)
{
    using E = kvAlarmSpkAudioConfig::Editions;
    auto numbers = [](const E &e) {
        QList<int> out;
        for (const auto &t : kvAlarmSpkAudioConfig::alarmTypes(e))
            out << t.first;
        return out;
    };
    const QList<int> plain = {0, 1, 2, 8, 17, 14, 5, 6, 7, 10, 11, 12, 23, 19, 20, 21, 22, 9, 43, 44, 45, 18, 46, 47};
    EXPECT_EQ(numbers(E{}), plain);
    EXPECT_EQ(numbers(E{false, true, false}), (QList<int>{0, 8, 42, 17, 5, 6, 7, 10, 11, 12, 18, 16}));
    EXPECT_EQ(numbers(E{false, false, true}), (QList<int>{0, 1, 2, 8, 17, 18}));
    QList<int> quarn = plain;
    quarn.insert(quarn.indexOf(18) + 1, 39);
    quarn.insert(quarn.indexOf(18) + 1, 38);
    quarn.insert(quarn.indexOf(18) + 1, 37);
    quarn.insert(quarn.indexOf(18) + 1, 36);
    EXPECT_EQ(numbers(E{true, false, false}), quarn);
    EXPECT_EQ(kvAlarmSpkAudioConfig::alarmTypes(E{}).first().second,
              LoadStringFromID(751) + QStringLiteral(" -- ") + LoadStringFromID(2059));
    // The page lists the empty item and the names, each with its tool tip.
    ASSERT_EQ(list(1)->count(), 25);
    for (int i = 0; i < list(1)->count(); ++i)
        EXPECT_EQ(list(1)->item(i)->toolTip(), list(1)->item(i)->text());
}

TEST_F(SpeakerAudioPage, a_type_chosen_in_one_row_is_hidden_in_the_others_only)
{
    const QString motion = list(1)->item(1)->text();
    page->alarmTypeBox(1)->setCurrentText(motion);
    EXPECT_FALSE(list(1)->isRowHidden(1));
    for (int row = 2; row <= 10; ++row)
        EXPECT_TRUE(list(row)->isRowHidden(1)) << row;
    EXPECT_FALSE(list(2)->isRowHidden(0));
    EXPECT_FALSE(list(2)->isRowHidden(2));
    page->alarmTypeBox(1)->setCurrentText(QString());
    for (int row = 1; row <= 10; ++row)
        EXPECT_FALSE(list(row)->isRowHidden(1)) << row;
}

TEST_F(SpeakerAudioPage, shows_saves_and_reloads_a_speakers_rows)
{
    QList<speakerAlarmConfig> rows = kvSpeakerAlarmConfig::getSpeakerAlarmConfig(device(9));
    rows[0].AlarmType = 8;
    rows[0].Type = 2;
    rows[0].Path = QStringLiteral("Someone is at the gate");
    rows[0].PlayCount = 3;
    rows[1].AlarmType = 42; // offered in another edition only
    rows[2].AlarmType = 8;  // stored twice
    rows[2].Path = QStringLiteral("/sounds/pir.wav");
    ASSERT_TRUE(kvSpeakerAlarmConfig::updateSpeakerAlarmConfig(device(9), rows));

    // Nothing happens without a speaker, except the refresh message.
    page->saveChange();
    EXPECT_TRUE(spktest::lastMessage().isEmpty());
    page->refreshWidget();
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(209));

    page->setCurIpSpeaker(device(9));
    const QString pir = page->alarmName(8);
    EXPECT_EQ(page->alarmTypeBox(1)->currentText(), pir);
    EXPECT_EQ(page->audioTypeBox(1)->currentText(), LoadStringFromID(2809));
    EXPECT_TRUE(page->fileBox(1)->isHidden());
    EXPECT_FALSE(page->textEdit(1)->isHidden());
    EXPECT_EQ(page->textEdit(1)->text(), rows[0].Path);
    EXPECT_EQ(page->countBox(1)->value(), 3);
    EXPECT_TRUE(page->alarmTypeBox(2)->currentText().isEmpty());
    EXPECT_EQ(page->fileBox(3)->currentText(), rows[2].Path);
    // The doubled type stays visible in both of its rows and hidden elsewhere.
    const int item = list(1)->findItems(pir, Qt::MatchExactly).first() ? list(1)->row(list(1)->findItems(pir, Qt::MatchExactly).first()) : -1;
    EXPECT_FALSE(list(1)->isRowHidden(item));
    EXPECT_FALSE(list(3)->isRowHidden(item));
    EXPECT_TRUE(list(4)->isRowHidden(item));
    savePicture(page.get(), QStringLiteral("speaker_alarm_audio"));

    // The play count takes 1 to 99 and texts stop at 256 characters.
    page->countBox(4)->setValue(500);
    EXPECT_EQ(page->countBox(4)->value(), 99);
    page->textEdit(4)->setText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(page->textEdit(4)->text().size(), 256);
    page->countBox(4)->setValue(2);

    page->saveChange();
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(1017));
    const QStringList stored = audioRows();
    ASSERT_EQ(stored.size(), 10);
    EXPECT_EQ(stored.at(0), QStringLiteral("9|1|8|2|Someone is at the gate|3"));
    EXPECT_EQ(stored.at(1), QStringLiteral("9|2|-1|1||1")) << "a type of another edition saves as none";
    EXPECT_EQ(stored.at(3), QStringLiteral("9|4|-1|1||2")) << "only the visible source is saved";

    // Another speaker starts from ten empty rows.
    page->setCurIpSpeaker(device(8));
    EXPECT_TRUE(page->alarmTypeBox(1)->currentText().isEmpty());
    EXPECT_TRUE(page->fileBox(3)->currentText().isEmpty());
    EXPECT_EQ(page->countBox(1)->value(), 1);
}

TEST_F(SpeakerAudioPage, remote_tries_start_end_by_report_and_follow_the_speaker)
{
    QTemporaryDir files;
    const QString wav = files.path() + QStringLiteral("/door.wav");
    QFile(wav).open(QIODevice::WriteOnly);

    // No speaker: nothing at all.
    page->remoteButton(1)->click();
    EXPECT_TRUE(log.calls.isEmpty());

    page->setCurIpSpeaker(device(9));
    page->fileBox(1)->setCurrentText(files.path() + QStringLiteral("/missing.wav"));
    page->remoteButton(1)->click();
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(2874));
    setText(2, QString());
    page->remoteButton(2)->click();
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(2875));
    setText(2, QStringLiteral("unspeakable"));
    page->remoteButton(2)->click();
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(2815));
    EXPECT_TRUE(log.calls.isEmpty());

    // Refused by the manager: its reason, and the spoken file goes.
    log.refuse = true;
    log.refusal = QStringLiteral("Speaker-1:busy");
    setText(2, QStringLiteral("Leave now"));
    page->remoteButton(2)->click();
    EXPECT_EQ(spktest::lastMessage(), log.refusal);
    EXPECT_EQ(log.removedTexts, QStringList{"Leave now"});
    EXPECT_EQ(page->runningRemoteTry(), nullptr);

    // Played once for no channel; a second try waits for the first.
    log.refuse = false;
    log.calls.clear();
    page->fileBox(1)->setCurrentText(wav);
    page->remoteButton(1)->click();
    EXPECT_EQ(log.calls, QStringList{"play 9 -1 door.wav 1"});
    EXPECT_EQ(page->runningRemoteTry(), page->remoteButton(1));
    page->remoteButton(2)->click();
    EXPECT_EQ(log.calls.size(), 1);
    // A progress report or a report for another receiver changes nothing.
    emit IPSpeakerManager::getIPSpeakerManager()->ipSpeakerStatusSig(page.get(), device(9), 101, QString(), 1, 1);
    emit IPSpeakerManager::getIPSpeakerManager()->ipSpeakerStatusSig(nullptr, device(9), 100, QString(), 0, 0);
    EXPECT_EQ(page->runningRemoteTry(), page->remoteButton(1));
    emit IPSpeakerManager::getIPSpeakerManager()->ipSpeakerStatusSig(page.get(), device(9), 104,
                                                                     QStringLiteral("Speaker-1:gone"), 0, 0);
    EXPECT_EQ(page->runningRemoteTry(), nullptr);
    EXPECT_EQ(log.calls.last(), QStringLiteral("stop 9"));
    EXPECT_EQ(spktest::lastMessage(), QStringLiteral("Speaker-1:gone"));

    // A speaker change stops the try on the old speaker.
    page->remoteButton(1)->click();
    log.calls.clear();
    page->setCurIpSpeaker(device(8));
    EXPECT_EQ(log.calls, QStringList{"stop 9"});
    EXPECT_EQ(page->runningRemoteTry(), nullptr);

    // Offline: message 2858 and no try.
    device(8)->m_connectStatus = 0;
    page->fileBox(1)->setCurrentText(wav);
    page->remoteButton(1)->click();
    EXPECT_EQ(spktest::lastMessage(), LoadStringFromID(2858));
    EXPECT_EQ(page->runningRemoteTry(), nullptr);
    EXPECT_EQ(log.calls.size(), 1);
}

TEST_F(SpeakerAudioPage, the_speech_voice_follows_the_client_language)
{
    const QVector<QLocale> locales = {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::English, QLocale::UnitedKingdom),
                                      QLocale(QLocale::Chinese, QLocale::China)};
    struct Case {
        const char *code;
        int index;
    };
    const Case cases[] = {{"DEU", 2}, {"CHT", 4}, {"CHS", 4}, {"FRA", 0}, {"ENU", 1}, {"RUS", 1}, {"XYZ", 1}, {"deu", 1}};
    for (const Case &c : cases)
        EXPECT_EQ(kvAlarmSpkAudioConfig::speechLocaleIndex(QLatin1String(c.code), locales), c.index) << c.code;
    EXPECT_EQ(kvAlarmSpkAudioConfig::speechLocaleIndex(QStringLiteral("DEU"), {QLocale(QLocale::Polish)}), -1);
}

} // namespace
