// The broadcast editor and the intercom menu of a live window's speaker
// button.
#include "CXmlLanguage.h"
#include "KvComboBox.h"
#include "KvTestSupport.h"
#include "KvThemeResources.h"
#include "KvVideoscreenVoiceEdit.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "kvBaseLineEdit.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Edit = KvVideoscreenVoiceEditWidget;

// Gives the tests one starting state. The editor's last record and the message popup are shared by
// the whole process and outlive a test, so without the reset in SetUp a result would depend on
// which test ran before.
class BroadcastEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString lang = kvtest::programDir() + QStringLiteral("/Language/ENU.xml");
        // Text 1 being empty is the sign that no language is loaded yet, so the file is read for
        // the first test only when nothing else has loaded it.
        if (LoadStringFromID(1).isEmpty())
            InitXmlLanguage(lang);
        kvInitThemeResources();
        Edit::s_BroadcastInfo = BroadcastInfo();
        if (Msg()->popup())
            Msg()->popup()->textLabel()->setText(QString());
        ASSERT_TRUE(dir.isValid());
    }
    // Empty both when no popup exists and when its text was cleared, so "no message" is one
    // comparison with QString().
    static QString message() { return Msg()->popup() ? Msg()->popup()->textLabel()->text() : QString(); }
    static QString text(int id) { return LoadStringFromID(id); }
    // Returns the path of a real file inside the temporary folder. The QFile closes when it goes
    // out of scope, so the four bytes are on disk before a caller uses the path.
    QString existingFile()
    {
        const QString path = dir.filePath(QStringLiteral("chime.wav"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("RIFF");
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(BroadcastEditor, the_first_dialog_shows_a_text_with_a_count_of_one)
{
    Edit edit;
    edit.setBroadcastMsg(Edit::s_BroadcastInfo);
    // isVisible() is false for the children of a window that is not shown, so the dialog must be
    // shown before the visibility checks.
    edit.show();
    EXPECT_EQ(edit.fileTypeBox()->currentText(), text(Edit::kStrText));
    EXPECT_EQ(edit.playTypeBox()->currentText(), text(Edit::kStrWithCount));
    EXPECT_TRUE(edit.textEdit()->text().isEmpty());
    EXPECT_TRUE(edit.textEdit()->isVisible());
    EXPECT_FALSE(edit.fileBox()->isVisible());
    EXPECT_TRUE(edit.playsEdit()->isVisible());
    EXPECT_EQ(edit.playsEdit()->value(), 1);
    EXPECT_EQ(edit.textEdit()->maxLength(), 256);
    // Without the language file both sides of the text comparisons above could be empty and still
    // match.
    EXPECT_FALSE(text(Edit::kStrText).isEmpty());
    edit.grab().save(kvtest::pictureDir() + QStringLiteral("/preview_broadcast_editor.png"));
}

TEST_F(BroadcastEditor, the_play_count_shows_and_reads_back)
{
    // A count of -1 means "without count": the box is hidden and keeps its 7, yet -1 reads back. 5
    // and 99 are taken over. 150 and 0 leave the 7 standing, and that 7 is what reads back.
    const struct {
        int count;
        int shownCount; // the spin box after the record, starting from 7
        bool spinShown;
        int readBack;
    } cases[] = {{-1, 7, false, -1}, {5, 5, true, 5}, {99, 99, true, 99}, {150, 7, true, 7}, {0, 7, true, 7}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        Edit edit;
        edit.show();
        // 7 is none of the counts tried, so a box left alone differs from one that was set; 150
        // cut down to 99 would show 99, not 7.
        edit.playsEdit()->setValue(7);
        BroadcastInfo info;
        info.content = QStringLiteral("hello");
        info.playCount = c.count;
        edit.setBroadcastMsg(info);
        EXPECT_EQ(edit.playTypeBox()->currentText(), text(c.count == -1 ? Edit::kStrWithoutCount : Edit::kStrWithCount));
        EXPECT_EQ(edit.playsEdit()->isVisible(), c.spinShown);
        EXPECT_EQ(edit.playsEdit()->value(), c.shownCount);
        const BroadcastInfo back = edit.getBroadcastMsg();
        EXPECT_EQ(back.playCount, c.readBack);
        EXPECT_EQ(back.playedCount, 0);
        EXPECT_EQ(back.content, QStringLiteral("hello"));
        EXPECT_FALSE(back.isAudioFile);
        // Reading the dialog also stores the result in the shared record, from which the next
        // dialog is filled.
        EXPECT_EQ(Edit::s_BroadcastInfo.playCount, c.readBack);
    }
}

TEST_F(BroadcastEditor, switching_the_audio_type_swaps_the_file_chooser_and_the_kept_text)
{
    Edit edit;
    edit.show();
    edit.textEdit()->setText(QStringLiteral("gate closes"));
    edit.fileTypeBox()->setCurrentText(text(Edit::kStrAudioFile));
    EXPECT_TRUE(edit.fileBox()->isVisible());
    EXPECT_FALSE(edit.textEdit()->isVisible());
    edit.fileTypeBox()->setCurrentText(text(Edit::kStrText));
    EXPECT_FALSE(edit.fileBox()->isVisible());
    EXPECT_TRUE(edit.textEdit()->isVisible());
    // No record was set in between, so the text can only come from the edit, which keeps it while
    // hidden.
    EXPECT_EQ(edit.textEdit()->text(), QStringLiteral("gate closes"));
}

TEST_F(BroadcastEditor, an_audio_file_confirmed_once_opens_the_next_dialog_in_file_mode)
{
    const QString path = existingFile();
    {
        Edit edit;
        edit.show();
        edit.fileTypeBox()->setCurrentText(text(Edit::kStrAudioFile));
        edit.fileBox()->insertItem(0, path);
        edit.fileBox()->setCurrentIndex(0);
        // The spy must exist before the click, as it records only signals sent after its creation.
        QSignalSpy done(&edit, &Widget_DialogBase::doneRequest);
        edit.okButton()->click();
        ASSERT_EQ(done.count(), 1);
        EXPECT_EQ(done.at(0).at(0).toInt(), int(ResultConfirmed));
        // Called for its side effect: it writes the choice to the shared record. The first dialog
        // is gone after this block, so that record alone carries the choice to the next one.
        edit.getBroadcastMsg();
    }
    EXPECT_TRUE(Edit::s_BroadcastInfo.isAudioFile);
    EXPECT_EQ(Edit::s_BroadcastInfo.content, path);
    Edit next;
    next.setBroadcastMsg(Edit::s_BroadcastInfo);
    next.show();
    EXPECT_EQ(next.fileTypeBox()->currentText(), text(Edit::kStrAudioFile));
    EXPECT_TRUE(next.fileBox()->isVisible());
    EXPECT_FALSE(next.textEdit()->isVisible());
    EXPECT_EQ(next.fileBox()->currentText(), path);
}

TEST_F(BroadcastEditor, ok_keeps_the_dialog_open_until_the_choice_is_complete)
{
    const QString present = existingFile();
    const struct {
        const char *name;
        bool file;
        QString content;
        int message; // 0: the dialog closes
    } cases[] = {{"no file", true, QString(), Edit::kStrNoFile},
                 {"missing file", true, dir.filePath(QStringLiteral("gone.wav")), Edit::kStrNoFile},
                 {"a folder", true, dir.path(), Edit::kStrNoFile},
                 {"existing file", true, present, 0},
                 {"no text", false, QString(), Edit::kStrNoText},
                 {"a text", false, QStringLiteral("leave now"), 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The popup keeps its last text: after "a folder" it still holds the no-file message, and
        // "existing file" would then fail although nothing was said.
        if (Msg()->popup())
            Msg()->popup()->textLabel()->setText(QString());
        Edit edit;
        BroadcastInfo info;
        info.isAudioFile = c.file;
        info.content = c.content;
        info.playCount = 1;
        // The "no file" case picks the file type by hand and sets no record, as an operator would
        // in a fresh dialog; an empty text does go through the record.
        if (!(c.file && c.content.isEmpty()))
            edit.setBroadcastMsg(info);
        else
            edit.fileTypeBox()->setCurrentText(text(Edit::kStrAudioFile));
        QSignalSpy done(&edit, &Widget_DialogBase::doneRequest);
        edit.okButton()->click();
        EXPECT_EQ(done.count(), c.message ? 0 : 1);
        EXPECT_EQ(message(), c.message ? text(c.message) : QString());
        // An empty expected text would also match when no message had appeared.
        if (c.message)
            EXPECT_FALSE(text(c.message).isEmpty());
    }
}

TEST_F(BroadcastEditor, the_menu_offers_intercom_and_broadcast_and_closing_only_hides_it)
{
    QWidget host;
    // Declared after its parent, the menu is destroyed first and leaves the parent's child list,
    // so the parent does not delete it again.
    KvVideoScreenIntercomMenu menu(&host);
    QSignalSpy chosen(&menu, &KvVideoScreenIntercomMenu::intercomTypeSig);
    EXPECT_EQ(menu.intercomButton()->objectName(), QStringLiteral("ipspeakertoolbutton"));
    EXPECT_EQ(menu.broadcastButton()->objectName(), QStringLiteral("ipspeakertoolbutton"));
    EXPECT_EQ(menu.intercomButton()->toolTip(), text(2807));
    EXPECT_EQ(menu.broadcastButton()->toolTip(), text(2805));
    EXPECT_FALSE(menu.intercomButton()->icon().isNull());
    EXPECT_TRUE(menu.windowFlags().testFlag(Qt::Popup));
    menu.show();
    menu.grab().save(kvtest::pictureDir() + QStringLiteral("/preview_intercom_menu_buttons.png"));
    menu.intercomButton()->click();
    menu.broadcastButton()->click();
    ASSERT_EQ(chosen.count(), 2);
    // The signal's flag tells the buttons apart, true for intercom and false for broadcast; the
    // order of the clicks gives the order here.
    EXPECT_TRUE(chosen.at(0).at(0).toBool());
    EXPECT_FALSE(chosen.at(1).at(0).toBool());
    // A close event starts out accepted, so finding it refused shows that the menu turned it down.
    // Sent directly and not through close(), it does not make Qt hide the window.
    QCloseEvent close;
    QCoreApplication::sendEvent(&menu, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_FALSE(menu.isVisible());
}

} // namespace
