// The external command page hosted by a test on a real base.db: its settings
// file, the four loads in any order and their time-out, the two modes with
// the user commands and labels they keep, the voice rows' file numbers, the
// relay alarm list with the definition dialog, and the definition dialog on
// its own. Pictures of the page and the dialog go to the test pictures.
#include "SerialPageAids.h"

#include "KvClientStyleSheet.h"

#include "KvQIVAlarmTable.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSettings>
#include <QDir>
#include <QStackedWidget>
#include <QToolButton>

namespace {

using serialtest::kWaitMs;
using serialtest::PageTest;

// Expected texts are looked up by string id, so the tests follow the loaded language and not a
// copy of its wording.
QString t(int id) { return LoadStringFromID(id); }

// Each row comes back as one string with its columns joined by a space, so an empty last column
// leaves a trailing space, as in "Camera two ". The second overload takes statements built with
// arg().
QStringList baseRows(const char *sql) { return dbtest::baseRows(QLatin1String(sql)); }
QStringList baseRows(const QString &sql) { return dbtest::baseRows(sql); }

// Swallows the page's load events (their records are already in the page's
// lists when the event comes) so that the test can answer in its own order.
class LoadEventTrap : public QObject {
public:
    // Load numbers in the order of their arrival; a test waits for four entries before it answers
    // in its own order.
    QList<int> values;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Anything but a load event returns false and goes on to the page as usual. Both sides are
        // compared as int because the client's event types are an enum of their own.
        if (int(e->type()) != int(CustomEventType::RelayAlarmsLoaded))
            return false;
        values << int(static_cast<QDataBaseEvent *>(e)->value());
        return true;
    }
};

void answerLoad(QObject *page, int value)
{
    // sendEvent() delivers at once and does not take the event over, so an event on the stack is
    // fine here and the page's reaction can be checked on the next line. With postEvent() it would
    // have to be on the heap.
    QDataBaseEvent ev(int(CustomEventType::RelayAlarmsLoaded), 0, quint64(value), nullptr);
    QCoreApplication::sendEvent(page, &ev);
}

TEST_F(PageTest, settings_file_missing_values_and_both_buttons_of_a_pair)
{
    struct Row {
        const char *name;
        QByteArray ini;
        // Expected state of the first button of each pair; the second must show the opposite. Pair
        // i uses the buttons 2i and 2i + 1, so pair 1 is indexes 2 and 3.
        bool rs232[3];
        bool kill;
        bool acknowledge;
        int boxes;
        double delay;
    };
    // With no file values the first button of each pair is on. When both of a pair are stored as
    // true, the second one wins: rad1 and rad2 true gives rs232[0] false. The last row sets only
    // the second buttons and every other option, so no default can pass for a value read from the
    // file.
    const Row rows[] = {
        {"empty", "", {true, true, true}, false, false, 1, 0.0},
        {"voice pair both true", "[radioBtn]\nrad1=true\nrad2=true\n", {false, true, true}, false, false, 1, 0.0},
        {"all set", "[checkBox]\nbox1=true\nbox2=true\n[radioBtn]\nrad2=true\nrad4=true\nrad6=true\n"
                    "[spinBox]\nsp1=7\nsp2=2.5\n",
         {false, false, false}, true, true, 7, 2.5},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        writePageSettings(r.ini);
        openPage();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(f().radioButton[size_t(2 * i)]->isChecked(), r.rs232[i]);
            EXPECT_EQ(f().radioButton[size_t(2 * i + 1)]->isChecked(), !r.rs232[i]);
        }
        EXPECT_EQ(f().checkBox->isChecked(), r.kill);
        EXPECT_EQ(f().checkBox_2->isChecked(), r.acknowledge);
        EXPECT_EQ(f().noKomSpinBox->value(), r.boxes);
        EXPECT_DOUBLE_EQ(f().doubleSpinBox->value(), r.delay);
        // The page is closed before the next row replaces the file, so that no page of an earlier
        // row is left to write its options over the new text.
        page.reset();
    }
    // What the page shows is what it writes back.
    QSettings written(pageSettings(), QSettings::IniFormat);
    // The last row's file had no rad1 at all, so a stored false can only come from the page.
    EXPECT_EQ(written.value("radioBtn/rad1").toBool(), false);
    EXPECT_EQ(written.value("radioBtn/rad2").toBool(), true);
    EXPECT_EQ(written.value("spinBox/sp1").toInt(), 7);
    EXPECT_DOUBLE_EQ(written.value("spinBox/sp2").toDouble(), 2.5);
    EXPECT_EQ(written.value("checkBox/box1").toBool(), true);
}

// The page's own settings file on a disk that cannot take its rewrite
// (512 KiB, a 40 KiB file, 36 KiB or nothing free; QSettings' own sync
// reported such a write as sound and left a cut file): the file stays byte
// for byte, keys of others in it included, and the page says its settings
// were not saved; with room the next write holds the page's options.
TEST_F(PageTest, a_settings_file_the_disk_cannot_take_is_kept_and_said)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    // The file made below is 39664 bytes long. 36 KiB is 36864 bytes, so even the larger amount
    // has no room for a second whole copy beside the old one; with 0 not even a small new file
    // fits.
    for (const qint64 left : {qint64(36) << 10, qint64(0)}) {
        SCOPED_TRACE(left);
        const QString disk = dir.path() + QStringLiteral("/disk-%1").arg(left);
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 512 << 10, &error)) << error.toStdString();
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = disk + QStringLiteral("/client.ini");
        const QString file = disk + QStringLiteral("/w_kkWindows.ini");
        QByteArray text = "[spinBox]\nsp1=3\n[other]\n";
        for (int i = 0; i < 250; ++i)
            text += "line" + QByteArray::number(i) + "=" + QByteArray(150, 'o') + "\n";
        ASSERT_TRUE(kvtest::replaceSettingsFile(file, text));
        openPage();
        // The value 3 differs from the default of 1 and so shows that the page reads the file on
        // the small disk.
        ASSERT_EQ(f().noKomSpinBox->value(), 3);
        // The page writes its options as it opens, with room.
        const QByteArray before = kvtest::fileBytes(file);
        // line249 is the last line written, so finding it shows that the page's first rewrite kept
        // the whole foreign group. The bytes taken here are the reference for the failed write.
        ASSERT_TRUE(before.contains("line249="));
        ASSERT_TRUE(kvtest::fillDisk(disk, left));
        // A text left by an earlier notice could satisfy the comparison below. The popup may not
        // exist yet, hence the test for null.
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        // The new value gives the page something to store, and the mode switch is what makes it
        // write. The full disk must then leave the old bytes in place.
        f().noKomSpinBox->setValue(8);
        f().editBtn->click();
        EXPECT_EQ(kvtest::fileBytes(file), before);
        ASSERT_TRUE(Msg()->popup());
        EXPECT_EQ(Msg()->popup()->textLabel()->text(),
                  LoadStringFromID(691) + QLatin1Char('\n') + kvwritefolder::diskFullText(disk));

        // Removing the filler gives the room back. The 8 was never stored but is still in the spin
        // box, so a later write has to bring it to the file.
        ASSERT_TRUE(QFile::remove(disk + QStringLiteral("/.filler")));
        f().operateBtn->click();
        page.reset();
        QSettings written(file, QSettings::IniFormat);
        EXPECT_EQ(written.value("spinBox/sp1").toInt(), 8);
        // The foreign group has to survive the write that succeeds as well, not only the one that
        // failed.
        EXPECT_EQ(written.value("other/line249").toString(), QString(150, QLatin1Char('o')));
        // Hidden files are listed too, so a temporary file left by the failed or the later write
        // would show up here.
        EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{"w_kkWindows.ini"});
    }
}

TEST_F(PageTest, loads_answered_in_any_order_fill_the_page_once)
{
    // The page is built without openPage() so that the trap is in place before the event loop
    // runs; the load events are delivered only inside waitUntil() and none can slip past.
    page = std::make_unique<Widget_KontrolnKommand>(nullptr);
    LoadEventTrap trap;
    page->installEventFilter(&trap);
    ASSERT_TRUE(kvtest::waitUntil([&] { return trap.values.size() == 4; }, kWaitMs));
    // The trap must go before the answers are sent, as it would swallow those too.
    page->removeEventFilter(&trap);
    EXPECT_FALSE(page->isEnabled());
    // Three of the four loads, out of order, must leave the page disabled and its fields empty:
    // the records are there already, but filling waits for the last answer.
    for (int v : {3, 0, 2}) {
        answerLoad(page.get(), v);
        EXPECT_FALSE(page->isEnabled()) << v;
        EXPECT_TRUE(f().voiceEdit[0]->text().isEmpty());
    }
    answerLoad(page.get(), 1);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_FALSE(page->loadTimer()->isActive());
    EXPECT_EQ(f().voiceEdit[0]->text(), "Voice 1");
    EXPECT_EQ(f().outputEdit[3]->text(), "Output 4");
    EXPECT_TRUE(f().operateBtn->isChecked());
    EXPECT_EQ(f().userEdit[7]->text(), "Command 8"); // operate mode shows the labels
    // A further answer pushes the sum past all four and fills nothing again.
    f().voiceEdit[0]->setText("typed");
    answerLoad(page.get(), 3);
    // A second fill would put "Voice 1" back over the typed marker.
    EXPECT_EQ(f().voiceEdit[0]->text(), "typed");
}

TEST_F(PageTest, loads_past_the_time_out_show_the_notice_once_and_still_fill_the_page)
{
    kv::setTimeScale(100); // the 20 s time-out in 200 ms
    {
        // While this object lives the base worker answers no load, so the page runs into its
        // time-out. The end of the inner block lets the loads go on.
        serialtest::BaseWorkerHold hold;
        page = std::make_unique<Widget_KontrolnKommand>(nullptr);
        ASSERT_TRUE(kvtest::waitUntil(
            [&] { return Msg()->popup() && Msg()->popup()->textLabel()->text() == t(2259); }, kWaitMs));
        // Cleared so that the last check of the test can tell a second notice from the first one.
        Msg()->popup()->textLabel()->clear();
        EXPECT_FALSE(page->isEnabled());
        // The timer has stopped after firing, so it cannot bring up the notice again while the
        // loads are still held.
        EXPECT_FALSE(page->loadTimer()->isActive());
    }
    // The time-out only tells the operator; late answers still fill and enable the page.
    ASSERT_TRUE(kvtest::waitUntil([&] { return page->isEnabled(); }, kWaitMs));
    EXPECT_EQ(f().voiceEdit[4]->text(), "Voice 5");
    QCoreApplication::processEvents();
    EXPECT_TRUE(Msg()->popup()->textLabel()->text().isEmpty()); // shown once only
}

TEST_F(PageTest, mode_switches_keep_typed_commands_and_labels)
{
    openPage();
    // The same eight user fields show the commands in edit mode and the labels in operate mode. A
    // switch therefore has to keep what was typed for the mode it leaves before it shows the texts
    // of the other.
    f().editBtn->click();
    EXPECT_TRUE(page->isEditMode());
    EXPECT_EQ(f().stackedWidget->currentIndex(), 1);
    // In edit mode the voice rows show a file number box in place of their text field.
    EXPECT_TRUE(f().voiceEdit[0]->isHidden());
    EXPECT_FALSE(page->fileSpin(0)->isHidden());
    f().userEdit[0]->setText("PTZ-LEFT");
    f().userEdit[7]->setText("PTZ-RIGHT");
    page->resize(1258, 597);
    page->show();
    QCoreApplication::processEvents();
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/serial_kommand_page_edit.png"));
    f().editBtn->click(); // the mode already shown: nothing changes
    EXPECT_EQ(f().userEdit[0]->text(), "PTZ-LEFT");
    f().operateBtn->click();
    EXPECT_EQ(f().userEdit[0]->text(), "Command 1"); // labels shown again
    f().userEdit[1]->setText("Camera two");
    // Operate mode is already on, so this click must neither reload the field nor lose the label
    // just typed. The switch to edit mode after it is what leaves the mode.
    f().operateBtn->click();
    f().editBtn->click();
    EXPECT_EQ(f().userEdit[0]->text(), "PTZ-LEFT");
    EXPECT_EQ(f().userEdit[7]->text(), "PTZ-RIGHT");
    page.reset();

    // Closed and opened again: the first operate mode of a new page stores nothing.
    openPage();
    EXPECT_EQ(f().userEdit[1]->text(), "Camera two");
    f().editBtn->click();
    EXPECT_EQ(f().userEdit[0]->text(), "PTZ-LEFT");
    // Both texts of a user row are stored side by side. Row 1 kept its label and gained a command;
    // row 2 got a new label and still has no command, hence the trailing space.
    EXPECT_EQ(baseRows("SELECT detail, command FROM TQIValarm WHERE type = 1 ORDER BY id").mid(0, 2),
              (QStringList{"Command 1 PTZ-LEFT", "Camera two "}));
}

TEST_F(PageTest, file_numbers_of_voice_rows_round_trip_with_four_digits)
{
    // Work already queued for the base is finished first, so that it cannot land on top of the
    // rows changed below.
    flushBase();
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        q.exec(QStringLiteral("UPDATE TQIValarm SET command = 'sqplay01f0123', num = 9 WHERE type = 0 AND "
                              "detail = 'Voice 2'"));
        q.exec(QStringLiteral("UPDATE TQIValarm SET command = 'sqplay01fabcd' WHERE type = 0 AND detail = 'Voice 3'"));
    });
    openPage();
    // The digits after "sqplay01f" are the file number, so 0123 is read as 123. The row's num goes
    // to a spin box of its own.
    EXPECT_EQ(page->fileSpin(1)->value(), 123);
    EXPECT_EQ(f().spinBox[1]->value(), 9);
    EXPECT_EQ(page->fileSpin(2)->value(), 0); // not a number
    // Written back with zeros in front: 7 becomes 0007. The unreadable "abcd" was taken as 0 and
    // is therefore stored as 0000, while the two untouched rows keep their numbers.
    page->fileSpin(0)->setValue(7);
    page.reset();
    // Closing the page hands its writes to the base worker; the flush waits for them, or the
    // SELECT could still see the old rows.
    flushBase();
    EXPECT_EQ(baseRows("SELECT command FROM TQIValarm WHERE type = 0 ORDER BY id"),
              (QStringList{"sqplay01f0007", "sqplay01f0123", "sqplay01f0000", "sqplay01f0004", "sqplay01f0005"}));
}

TEST_F(PageTest, direct_device_login_selects_the_device_and_hides_the_tree)
{
    DeviceIteminfo device(nullptr);
    device.m_name = QStringLiteral("Gate NVR");
    device.m_realProtocol = 0; // no HTTP client: nothing goes out
    device.m_loginResult = 2;  // not looked at for a direct login
    loginDirectly(&device);
    openPage();
    // No tree item is clicked here: with a direct login the page picks the logged-in device
    // itself, which is why the tree and its button can be hidden.
    EXPECT_EQ(page->currentDevice(), &device);
    EXPECT_EQ(f().deviceNameLabel->text(), t(2246) + "Gate NVR");
    EXPECT_EQ(f().deviceNameLabel->font().weight(), QFont::Bold) << "every named font of the page is bold";
    EXPECT_EQ(f().deviceNameLabel->font().pointSize(), 18);
    EXPECT_TRUE(f().m_pGroupTreeWidget->isHidden());
    EXPECT_TRUE(f().m_pBtnShow->isHidden());
    EXPECT_TRUE(f().tool_send->isEnabled());
    // The list buttons show one look each, never a whole strip of state frames.
    for (QToolButton *b : {static_cast<QToolButton *>(f().tool_send), static_cast<QToolButton *>(f().tool_add),
                           static_cast<QToolButton *>(f().tool_modify), static_cast<QToolButton *>(f().tool_delete),
                           static_cast<QToolButton *>(f().tool_sortdown), static_cast<QToolButton *>(f().tool_sortup)}) {
        // A strip with several square frames side by side would be wider than it is high, so equal
        // sides show that one frame was cut out of it.
        const QSize shown = b->icon().actualSize(b->iconSize());
        EXPECT_FALSE(shown.isEmpty()) << b->objectName().toStdString();
        EXPECT_EQ(shown.width(), shown.height()) << b->objectName().toStdString();
    }
    page->resize(1258, 597);
    page->show();
    QCoreApplication::processEvents();
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/serial_kommand_page.png"));
    // Without a device the send controls are off.
    page.reset();
    endDirectLogin();
    openPage();
    EXPECT_EQ(page->currentDevice(), nullptr);
    EXPECT_FALSE(f().tool_send->isEnabled());
    EXPECT_FALSE(f().playBtn[0]->isEnabled());
    page->doTreeItemClicked(QModelIndex()); // an invalid index does nothing
    EXPECT_EQ(f().deviceNameLabel->text(), QStringLiteral("Selected Device: No selective device"));
}

// ---- relay alarm list --------------------------------------------------

// Plays the definition dialog: the given commands typed and added, saved.
std::function<int(kommandDefinition *)> defineCommands(const QStringList &commands, const QString &description = {})
{
    // Commands and description are captured by value: the function runs later, when the page opens
    // its dialog, and by then the arguments it was made from are gone.
    return [commands, description](kommandDefinition *d) {
        for (const QString &c : commands) {
            d->kommandEdit()->setText(c);
            d->addBtn()->click();
        }
        if (!description.isEmpty()) {
            // The order matters. Switching the automatic description off copies the generated text
            // into the hand-written field, so a text set before that would be overwritten.
            d->autoDescribe()->setChecked(false);
            d->handDescription()->setText(description);
        }
        // Save makes the dialog collect its commands; the returned result stands for what its
        // window would have answered to the page.
        d->saveBtn()->click();
        return int(ResultConfirmed);
    };
}

class RelayList : public PageTest {
protected:
    // n alarms "A1".."An", each with one command, added through the page.
    void addAlarms(int n)
    {
        // Numbers start at 1 on each call: i = 3 gives "SQ-AL01-003-OP-000000" and "A3", but three
        // calls with n = 1 give three alarms named "A1".
        for (int i = 1; i <= n; ++i) {
            onDefinition = defineCommands({QStringLiteral("SQ-AL01-%1-OP-000000").arg(i, 3, 10, QLatin1Char('0'))},
                                          QStringLiteral("A%1").arg(i));
            f().tool_add->click();
        }
        // Left in place, the last script would also play in dialogs that the test opens later.
        onDefinition = nullptr;
    }
    QStringList listTexts() const
    {
        QStringList out;
        for (int i = 0; i < f().listWidget->count(); ++i)
            out << f().listWidget->item(i)->text();
        return out;
    }
};

TEST_F(RelayList, sort_buttons_follow_the_current_row_and_moves_are_saved_in_order)
{
    openPage();
    // Without a current row there is nothing to move. With a single alarm both buttons stay off as
    // well, since that row is first and last at once.
    EXPECT_FALSE(f().tool_sortdown->isEnabled());
    EXPECT_FALSE(f().tool_sortup->isEnabled());
    addAlarms(1);
    f().listWidget->setCurrentRow(0);
    EXPECT_FALSE(f().tool_sortdown->isEnabled()); // one item
    EXPECT_FALSE(f().tool_sortup->isEnabled());
    addAlarms(1);
    addAlarms(1);
    ASSERT_EQ(listTexts(), (QStringList{"A1", "A1", "A1"}));
    // The new alarms have to be in the base before their names can be changed there. The page is
    // then opened anew because it reads the alarms on opening.
    page.reset();
    flushBase();
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        // The names are made from the stored num, 1 to 3, so the three equal alarms can be told
        // apart as R1, R2 and R3.
        q.exec(QStringLiteral("UPDATE TQIValarm SET detail = 'R' || num WHERE type = 3"));
    });
    openPage();
    ASSERT_EQ(listTexts(), (QStringList{"R1", "R2", "R3"}));
    f().listWidget->setCurrentRow(2);
    EXPECT_FALSE(f().tool_sortdown->isEnabled());
    EXPECT_TRUE(f().tool_sortup->isEnabled());
    // From the last row only up is possible. After the move the current row is 1, so it follows
    // the alarm and both directions are open.
    f().tool_sortup->click();
    EXPECT_EQ(listTexts(), (QStringList{"R1", "R3", "R2"}));
    EXPECT_EQ(f().listWidget->currentRow(), 1);
    EXPECT_TRUE(f().tool_sortdown->isEnabled());
    EXPECT_TRUE(f().tool_sortup->isEnabled());
    f().tool_sortup->click();
    EXPECT_EQ(f().listWidget->currentRow(), 0);
    EXPECT_FALSE(f().tool_sortup->isEnabled());
    // R3 is at the top of R3, R1, R2. The first click gives R1, R3, R2 and the second R1, R2, R3,
    // which works only because the selection moves along with R3.
    f().tool_sortdown->click();
    f().tool_sortdown->click();
    EXPECT_EQ(listTexts(), (QStringList{"R1", "R2", "R3"}));
    f().listWidget->setCurrentRow(0);
    f().tool_sortdown->click();
    EXPECT_EQ(listTexts(), (QStringList{"R2", "R1", "R3"}));
    // The page keeps its records in a list beside the widget's rows. Were only the rows swapped,
    // the order saved on closing would be the old one.
    QStringList details;
    for (const KvQIVAlarm *a : page->relayAlarms())
        details << a->detail;
    EXPECT_EQ(details, listTexts()); // records follow the rows
    page.reset();
    flushBase();
    // Sorted by num and not by id: the ids keep the order of insertion, so only rewritten nums can
    // give this result.
    EXPECT_EQ(baseRows("SELECT detail FROM TQIValarm WHERE type = 3 ORDER BY num"), (QStringList{"R2", "R1", "R3"}));
}

TEST_F(RelayList, an_added_alarm_gets_the_next_num_and_its_id_in_its_commands_and_survives_a_restart)
{
    openPage();
    addAlarms(4);
    // Two commands for one alarm, so that the query below shows both under the same id and in the
    // order in which they were added.
    onDefinition = defineCommands({"SQ-AL02-003-OP-000010", "SQ-AL02-003-CL-000000"}, "Gate");
    f().tool_add->click();
    ASSERT_EQ(page->relayAlarms().size(), 5);
    const KvQIVAlarm *added = page->relayAlarms().last();
    // Four alarms are there already, so the new one gets 5. Its id comes from the insert and is
    // needed at once, as the commands refer to it.
    EXPECT_EQ(added->num, 5);
    EXPECT_GT(added->id, 0);
    EXPECT_EQ(f().listWidget->item(4)->text(), "Gate");
    flushBase();
    QCoreApplication::processEvents(); // the page releases its copies
    // The 0 after each command is autoDescribe, which is off because the description "Gate" was
    // written by hand.
    EXPECT_EQ(baseRows(QStringLiteral("SELECT command, autoDescribe FROM TQIVkommand WHERE qivalarmid = %1 ORDER BY ID")
                           .arg(added->id)
                           ),
              (QStringList{"SQ-AL02-003-OP-000010 0", "SQ-AL02-003-CL-000000 0"}));
    // Copied out, as the record that added points to belongs to the page and is gone after
    // page.reset().
    const qint64 id = added->id;
    // A cancelled dialog adds nothing.
    onDefinition = [](kommandDefinition *) { return int(ResultCancelled); };
    f().tool_add->click();
    EXPECT_EQ(page->relayAlarms().size(), 5);
    page.reset();
    openPage();
    ASSERT_EQ(page->relayAlarms().size(), 5);
    EXPECT_EQ(page->relayAlarms().last()->id, id);
    EXPECT_EQ(listTexts().last(), "Gate");
}

// Kept with the id 0, as its row was never written, the alarm would show as
// saved until the page opens again and its commands would belong to no
// alarm: it is dropped and the operator is told.
TEST_F(RelayList, a_failed_alarm_insert_drops_the_row_stores_no_commands_and_says_so)
{
    openPage();
    addAlarms(1);
    // The table is gone: the insert fails.
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *db) {
        // Renaming makes the insert fail on a missing table while the rows of the first alarm stay
        // intact for the way back.
        QSqlQuery q(*db->getDB());
        q.exec(QStringLiteral("ALTER TABLE TQIValarm RENAME TO TQIValarmAway"));
    });
    onDefinition = defineCommands({"SQ-AL01-001-OP-000001"}, "Lost");
    if (Msg()->popup())
        Msg()->popup()->textLabel()->clear();
    f().tool_add->click();
    // The failed alarm must be absent from the records and from the visible list alike; the one
    // added before stays in both.
    EXPECT_EQ(page->relayAlarms().size(), 1);
    EXPECT_EQ(listTexts(), QStringList{"A1"});
    ASSERT_NE(Msg()->popup(), nullptr);
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), t(3863));
    flushBase();
    // Looks for the id 0 and for the command text, so a command stored under some other id is
    // counted too.
    EXPECT_EQ(baseRows("SELECT COUNT(*) FROM TQIVkommand WHERE qivalarmid = 0 OR command = 'SQ-AL01-001-OP-000001'"),
              QStringList{"0"});
    // The table gets its name back before the test ends, as the page stores its rows in it when it
    // closes.
    DataBaseWrap::getSqlDB(QStringLiteral("base"))->sendSqlexec([](kvDataBase *db) {
        QSqlQuery q(*db->getDB());
        q.exec(QStringLiteral("ALTER TABLE TQIValarmAway RENAME TO TQIValarm"));
    });
}

TEST_F(RelayList, delete_asks_by_name_and_takes_the_row_and_its_commands)
{
    openPage();
    addAlarms(2);
    // The id is read before the delete, since the record may not be touched once the page has
    // dropped it.
    const qint64 first = page->relayAlarms().first()->id;
    f().listWidget->setCurrentRow(0);
    // Refused first: the alarm has to stay, and the question has to name the alarm of the current
    // row. Only the second click, now confirmed, deletes.
    confirmAnswer = ResultCancelled;
    f().tool_delete->click();
    ASSERT_EQ(dialogs.size(), 3); // two definitions, one question
    EXPECT_EQ(dialogs.last().message, t(2249).arg("A1"));
    EXPECT_EQ(dialogs.last().title, t(107));
    EXPECT_EQ(page->relayAlarms().size(), 2);
    confirmAnswer = ResultConfirmed;
    f().tool_delete->click();
    EXPECT_EQ(listTexts(), QStringList{"A2"});
    EXPECT_EQ(page->relayAlarms().size(), 1);
    flushBase();
    const QByteArray id = QByteArray::number(first);
    EXPECT_EQ(baseRows(("SELECT COUNT(*) FROM TQIValarm WHERE id = " + id).constData()), QStringList{"0"});
    EXPECT_EQ(baseRows(("SELECT COUNT(*) FROM TQIVkommand WHERE qivalarmid = " + id).constData()), QStringList{"0"});
    // Each of the two alarms had one command. One row left over shows that the delete was limited
    // to the commands of the chosen alarm.
    EXPECT_EQ(baseRows("SELECT COUNT(*) FROM TQIVkommand"), QStringList{"1"});
}

TEST_F(RelayList, modify_replaces_the_description_and_the_commands)
{
    openPage();
    globalSpinVal = 5;
    addAlarms(1);
    f().noKomSpinBox->setValue(5);
    const qint64 id = page->relayAlarms().first()->id;
    f().listWidget->setCurrentRow(0);
    // The result of the wait is kept outside the script and checked after the click, when the
    // dialog is done.
    bool loaded = false;
    onDefinition = [&](kommandDefinition *d) {
        // The stored commands arrive with the dialog's read.
        loaded = kvtest::waitUntil([&] { return d->kommandList()->count() == 1; }, kWaitMs);
        // The list is emptied first, so what is saved is the new command alone and not the old one
        // with the new one behind it.
        d->kommandList()->clear();
        d->kommandEdit()->setText("SQ-AL05-002-OP-000100");
        d->addBtn()->click();
        d->handDescription()->setText("Changed");
        d->saveBtn()->click();
        return int(ResultConfirmed);
    };
    f().tool_modify->click();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(listTexts(), QStringList{"Changed"});
    // This global is how the page tells the dialog which alarm's commands to read.
    EXPECT_EQ(globalQIVID, id);
    flushBase();
    // Only the new command is found under the unchanged id: modifying replaces the commands of an
    // alarm and keeps its row.
    EXPECT_EQ(baseRows(QStringLiteral("SELECT command FROM TQIVkommand WHERE qivalarmid = %1").arg(id)),
              QStringList{"SQ-AL05-002-OP-000100"});
    EXPECT_EQ(baseRows(QStringLiteral("SELECT detail FROM TQIValarm WHERE id = %1").arg(id)),
              QStringList{"Changed"});
}

// ---- definition dialog -------------------------------------------------

class Definition : public PageTest {
protected:
    std::unique_ptr<kommandDefinition> make(int boxes, bool edit = false, qint64 id = 0)
    {
        // The dialog takes its number of relay boxes, its edit flag and its alarm id from these
        // globals, so they have to be set before it is constructed.
        globalSpinVal = boxes;
        globalModelFlag = edit;
        globalQIVID = id;
        return std::make_unique<kommandDefinition>(nullptr);
    }
};

TEST_F(Definition, description_suffixes_and_command_text)
{
    auto d = make(31);
    // Before any input the label shows a fixed text, while the command is already complete: box 1,
    // contact 1, closed, no duration.
    EXPECT_EQ(d->definitionLab()->text(), t(2252));
    EXPECT_EQ(d->kommandEdit()->text(), "SQ-AL01-001-CL-000000");
    struct Row {
        int box, contact;
        bool open;
        int h, m, s;
        const char *command;
        QString suffix;
    };
    // A command holds the box in two digits, the contact in three, OP or CL, and the duration as
    // hhmmss. Box 3, contact 12, open, 1 h 0 min 30 s gives "SQ-AL03-012-OP-010030". The
    // description leaves out parts that are zero and uses the singular for 1, hence " for 1 hour,
    // 30 seconds"; with no duration there is no suffix.
    const Row rows[] = {
        {3, 12, true, 1, 0, 30, "SQ-AL03-012-OP-010030", " for 1 hour, 30 seconds"},
        {1, 1, false, 0, 0, 0, "SQ-AL01-001-CL-000000", ""},
        {1, 1, false, 1, 0, 0, "SQ-AL01-001-CL-010000", " for 1 hour"},
        {1, 1, false, 2, 0, 0, "SQ-AL01-001-CL-020000", " for 2 hours"},
        {1, 1, false, 0, 10, 5, "SQ-AL01-001-CL-001005", " for 10 minutes, 5 seconds"},
        {1, 1, false, 2, 1, 2, "SQ-AL01-001-CL-020102", " for 2 hours, 1 minute, 2 seconds"},
        {1, 1, false, 3, 4, 0, "SQ-AL01-001-CL-030400", " for 3 hours, 4 minutes"},
        {1, 1, false, 0, 1, 0, "SQ-AL01-001-CL-000100", " for 1 minute"},
        {1, 1, false, 0, 0, 1, "SQ-AL01-001-CL-000001", " for 1 second"},
        {31, 16, true, 23, 59, 59, "SQ-AL31-016-OP-235959", " for 23 hours, 59 minutes, 59 seconds"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.command);
        d->addressSpinBox()->setValue(r.box);
        d->contactSpinBox()->setValue(r.contact);
        d->hourSpinBox()->setValue(r.h);
        d->minuteSpinBox()->setValue(r.m);
        d->secondSpinbox()->setValue(r.s);
        (r.open ? d->openRbtn() : d->closeRbtn())->click();
        EXPECT_EQ(d->kommandEdit()->text(), r.command);
        // The padded fields give every command the same length: 3 + 5 + 4 + 3 + 6 = 21 characters.
        EXPECT_EQ(d->kommandEdit()->text().size(), 21);
        EXPECT_EQ(d->definitionLab()->text(),
                  QStringLiteral("%1 contact %2").arg(t(r.open ? 1857 : 42)).arg(r.contact) + r.suffix);
    }
    // One relay box: the address is fixed at 1.
    auto one = make(1);
    EXPECT_FALSE(one->addressSpinBox()->isEnabled());
    // A value set from code is held to the range as well, so 4 is turned back into 1.
    one->addressSpinBox()->setValue(4);
    EXPECT_EQ(one->addressSpinBox()->value(), 1);
}

TEST_F(Definition, sixteen_commands_at_most_and_the_hand_written_description)
{
    auto d = make(2);
    // The same command is added again and again, so duplicates are accepted and only the count
    // limits the list. The button is still on after 15 and goes off with the 16th.
    for (int i = 0; i < 15; ++i)
        d->addBtn()->click();
    EXPECT_TRUE(d->addBtn()->isEnabled());
    d->addBtn()->click();
    EXPECT_EQ(d->kommandList()->count(), 16);
    EXPECT_FALSE(d->addBtn()->isEnabled());
    d->kommandList()->setCurrentRow(3);
    // Dropping below 16 has to switch the add button on again, or a full list could never be
    // changed.
    d->deletekomSlot();
    EXPECT_EQ(d->kommandList()->count(), 15);
    EXPECT_TRUE(d->addBtn()->isEnabled());
    // Changes an input so that the label holds a generated description and not the fixed opening
    // text, which the copy into the hand-written field is then compared with.
    d->contactSpinBox()->setValue(2);
    const QString generated = d->definitionLab()->text();
    d->autoDescribe()->setChecked(false);
    EXPECT_FALSE(d->handDescription()->isHidden());
    EXPECT_EQ(d->handDescription()->text(), generated);
    d->handDescription()->setText("Back door");
    d->resize(630, 374);
    d->show();
    QCoreApplication::processEvents();
    d->grab().save(kvtest::pictureDir() + QStringLiteral("/serial_kommand_definition.png"));
    d->saveBtn()->click();
    EXPECT_EQ(d->definitionText, "Back door");
    // Saving turns each list row into one record, and each record carries the flag of the dialog
    // as a whole.
    ASSERT_EQ(d->getkommds()->size(), 15);
    for (const KvQIVAlarm *k : *d->getkommds())
        EXPECT_FALSE(k->autoDescribe);
    // An alarm gets its id only with its insert, so the commands of a new alarm are stamped with
    // it after the dialog has been saved.
    d->setkommdsID(42);
    EXPECT_EQ(d->getkommds()->first()->qivalarmid, 42);
    d->kommandList()->setCurrentRow(0);
    d->clearkomSlot();
    EXPECT_EQ(d->kommandList()->count(), 0);
}

// In the client's style, framed as the page opens it, every text of the
// dialog is shown whole ("Add Kommand>>" was cut to "dd Kommand>").
TEST_F(Definition, every_text_is_whole_in_the_client_style)
{
    kvtest::ClientStyleSheet style;
    ASSERT_TRUE(style.ok());
    auto *d = make(31).release();
    Dialog_Base frame(d, LoadStringFromID(2248), nullptr, true, 0);
    frame.show();
    QCoreApplication::processEvents();
    // Counts the widgets looked at. Without the lower bound after the loop, a dialog that shows
    // nothing would pass.
    int checked = 0;
    for (QWidget *w : d->findChildren<QWidget *>()) {
        if (!w->isVisible())
            continue;
        auto *text = qobject_cast<QLabel *>(w);
        if ((text && !text->text().isEmpty()) || qobject_cast<QAbstractButton *>(w)) {
            ++checked;
            // A label or button narrower than its size hint cuts its text. Height is compared with
            // one line of the font, but not for labels that wrap, whose text may take several
            // lines.
            EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
            auto *label = qobject_cast<QLabel *>(w);
            if (!label || !label->wordWrap())
                EXPECT_GE(w->height(), w->fontMetrics().height()) << w->objectName().toStdString();
            // The corner is mapped to the dialog because a widget's own position counts from its
            // parent, which may be a nested container.
            const QRect inDialog(w->mapTo(d, QPoint()), w->size());
            EXPECT_TRUE(d->rect().contains(inDialog)) << w->objectName().toStdString();
        }
    }
    EXPECT_GT(checked, 10);
    const QString command = d->kommandEdit()->text();
    EXPECT_GE(d->kommandEdit()->width(), d->kommandEdit()->fontMetrics().horizontalAdvance(command));
    // The generated description reads on the dialog's dark ground, where
    // pure blue could not be read (below 3:1).
    const QImage shot = d->grab().toImage();
    QLabel *description = d->definitionLab();
    const QRect text(description->mapTo(d, QPoint()), description->size());
    // The ground colour is taken one pixel inside the lower left corner of the label, away from
    // the letters.
    const QRgb ground = shot.pixel(text.left() + 1, text.bottom() - 1);
    EXPECT_GE(kvtest::bestContrast(shot, text, ground), 4.5);
    // Blue measured on the same ground must fail, which shows that the ground is the dark one and
    // that the check above can tell a readable colour from an unreadable one.
    EXPECT_LT(kvtest::contrastRatio(qRgb(0, 0, 255), ground), 3.0);
    kvtest::savePicture(frame.grab().toImage(), QStringLiteral("serial_kommand_definition_client_style.png"));
}

TEST_F(Definition, empty_list_on_save_only_asks)
{
    auto d = make(2);
    bool closed = false;
    // This signal is how the dialog asks its frame to close, so the flag tells whether a button
    // ended the dialog.
    QObject::connect(d.get(), &Widget_DialogBase::doneRequest, [&] { closed = true; });
    d->saveBtn()->click();
    EXPECT_FALSE(closed);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs.first().message, t(2255));
    EXPECT_EQ(dialogs.first().title, t(107));
    // A notice with only its OK, and no count-down that would close it.
    EXPECT_TRUE(dialogs.first().okOnly);
    EXPECT_FALSE(dialogs.first().countDown);
    // Cancel does raise the flag, so the false after Save was not merely a signal that never
    // arrives.
    d->cancelBtn()->click();
    EXPECT_TRUE(closed);
}

TEST_F(Definition, edit_mode_decodes_the_first_stored_command_and_saving_deletes_the_old_ones)
{
    KvQIVAlarmTable table;
    auto *alarm = new KvQIVAlarm;
    alarm->detail = "Stored";
    alarm->type = 3;
    QList<KvQIVAlarm *> alarms{alarm};
    int count = 0;
    // The insert writes the new id back into the alarm, and the commands below need it to belong
    // to that alarm.
    ASSERT_TRUE(table.add_alarmTable(alarms, count));
    QList<KvQIVAlarm *> commands;
    // The two commands differ in box, contact, state and minutes, so decoding the second one
    // instead of the first would be noticed.
    for (const char *c : {"SQ-AL05-002-OP-000100", "SQ-AL01-001-CL-000000"}) {
        auto *k = new KvQIVAlarm;
        k->command = c;
        k->autoDescribe = true;
        k->qivalarmid = alarm->id;
        commands << k;
    }
    table.add_commdTable(commands, count);
    QCoreApplication::processEvents();
    qDeleteAll(commands);
    auto d = make(5, true, alarm->id);
    EXPECT_FALSE(d->saveBtn()->isEnabled()); // nothing to replace yet
    // The stored commands are read in the background. Save stays off until the answer is there, so
    // that an early click cannot replace commands the dialog has not shown yet.
    ASSERT_TRUE(kvtest::waitUntil([&] { return d->kommandList()->count() == 2; }, kWaitMs));
    EXPECT_TRUE(d->saveBtn()->isEnabled());
    // Decoded from "SQ-AL05-002-OP-000100": OP checks the open button, 05 is the box, 002 the
    // contact, and 000100 is 0 hours, 1 minute, 0 seconds.
    EXPECT_TRUE(d->openRbtn()->isChecked());
    EXPECT_EQ(d->addressSpinBox()->value(), 5);
    EXPECT_EQ(d->contactSpinBox()->value(), 2);
    EXPECT_EQ(d->hourSpinBox()->value(), 0);
    EXPECT_EQ(d->minuteSpinBox()->value(), 1);
    EXPECT_EQ(d->secondSpinbox()->value(), 0);
    EXPECT_EQ(d->definitionLab()->text(), t(1857) + " contact 2 for 1 minute");
    EXPECT_EQ(d->kommandEdit()->text(), "SQ-AL05-002-OP-000100");
    d->saveBtn()->click();
    flushBase();
    // Saving removes the stored commands but writes no new ones; the two records wait in
    // getkommds() for the caller to insert them.
    EXPECT_EQ(baseRows(QStringLiteral("SELECT COUNT(*) FROM TQIVkommand WHERE qivalarmid = %1").arg(alarm->id)),
              QStringList{"0"});
    EXPECT_EQ(d->getkommds()->size(), 2);
    delete alarm;
    // An alarm without commands keeps the defaults.
    auto none = make(5, true, 987654);
    // The list stays at 0 before and after the read, so only the save button tells that the answer
    // has come.
    ASSERT_TRUE(kvtest::waitUntil([&] { return none->saveBtn()->isEnabled(); }, kWaitMs)); // its read answered
    EXPECT_EQ(none->definitionLab()->text(), t(2252));
    EXPECT_EQ(none->kommandList()->count(), 0);
}

} // namespace
