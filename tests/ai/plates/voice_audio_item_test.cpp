// The audio item of one time row, its upload dialog, the time row's own
// replies and the small channel form.
#include "PlateTestAids.h"
#include "KvFileDialog.h"
#include "KvXPComboBox.h"
#include "TimeList.h"
#include "Widget_Channel.h"
#include "Widget_VoicePrompts_set.h"
#include "Widget_VoicePrompts_upload.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTimeEdit>

using aitest::T;

namespace {

QJsonObject range(const QJsonArray &modes, int packet = 4096, bool withModes = true)
{
    QJsonObject data{{"language", QJsonObject{{"items", QJsonArray{"English", "Chinese", "Factory"}},
                                              {"hide_items", QJsonArray{"Factory"}}}},
                     {"text", QJsonObject{{"max_len", 128}}},
                     {"file_name", QJsonObject{{"max_len", 32}}}};
    if (packet != 0)
        data.insert("package_size", QJsonObject{{"max", packet}});
    if (withModes)
        data.insert("convert_mode", QJsonObject{{"items", modes}});
    return QJsonObject{{"data", data}};
}

const QJsonObject kSuccess{{"result", "success"}};

class VoiceAudioItem : public platetest::Fixture {};

struct ModeCase {
    const char *mode;
    bool textShown;
    bool languageEnabled;
    bool importEnabled;
};

TEST_F(VoiceAudioItem, mode_rule_shows_text_controls_only_for_text_modes)
{
    const ModeCase cases[] = {{"File", false, false, true},
                              {"LocalText", true, false, false},
                              {"NetworkText", true, true, false}};
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.mode);
        TimeList row(1, false);
        Widget_VoicePrompts_set item(&row, range({c.mode, "Bogus"}), "English", "AB1", 2);
        ASSERT_EQ(item.modeBox()->count(), 1);
        EXPECT_EQ(item.textEdit()->isHidden(), !c.textShown);
        EXPECT_EQ(item.languageBox()->isHidden(), !c.textShown);
        EXPECT_EQ(item.languageBox()->isEnabled(), c.languageEnabled);
        EXPECT_EQ(item.importButton()->isEnabled(), c.importEnabled);
    }
    TimeList row(1, false);
    Widget_VoicePrompts_set item(&row, range({"File", "LocalText", "NetworkText"}), "English", "AB1", 2);
    EXPECT_EQ(item.modeBox()->itemText(0), "Import Files");
    EXPECT_EQ(item.modeBox()->itemText(2), "Internet Server Conversion");
    EXPECT_EQ(item.importButton()->text(), T(758));
    // Text already in the box when a text mode comes: disabled until it changes.
    item.textEdit()->setPlainText("hello");
    item.modeBox()->setCurrentIndex(1);
    EXPECT_FALSE(item.importButton()->isEnabled());
    item.textEdit()->setPlainText("hello!");
    EXPECT_TRUE(item.importButton()->isEnabled());
    item.textEdit()->clear();
    EXPECT_FALSE(item.importButton()->isEnabled());
}

TEST_F(VoiceAudioItem, languages_skip_hidden_ones_and_an_unknown_current_keeps_the_first)
{
    TimeList row(0, false);
    Widget_VoicePrompts_set known(&row, range({"NetworkText"}), "Chinese", "", 1);
    ASSERT_EQ(known.languageBox()->count(), 2);
    EXPECT_EQ(known.languageBox()->itemText(1), "Chinese");
    EXPECT_EQ(known.languageBox()->currentText(), "Chinese");
    Widget_VoicePrompts_set unknown(&row, range({"NetworkText"}), "Factory", "", 1);
    EXPECT_EQ(unknown.languageBox()->currentText(), "English");
}

TEST_F(VoiceAudioItem, without_modes_the_text_controls_hide_and_import_does_nothing)
{
    TimeList row(0, false);
    Widget_VoicePrompts_set item(&row, range({}, 4096, false), "", "", 2);
    EXPECT_EQ(item.modeBox()->count(), 0);
    EXPECT_TRUE(item.textEdit()->isHidden());
    EXPECT_TRUE(item.languageLabel()->isHidden());
    QSignalSpy send(&item, &Widget_VoicePrompts_set::SendVoicePromptsSig);
    emit item.importButton()->clicked();
    EXPECT_TRUE(send.isEmpty());
}

TEST_F(VoiceAudioItem, packet_size_defaults_to_4096)
{
    TimeList row(0, false);
    for (int packet : {0, -5, 1000}) {
        Widget_VoicePrompts_set item(&row, range({"File"}, packet), "", "", 2);
        EXPECT_EQ(item.packetSize(), packet > 0 ? packet : 4096);
    }
    QJsonObject noSize = range({"File"});
    QJsonObject data = noSize.value("data").toObject();
    data.remove("package_size");
    Widget_VoicePrompts_set item(&row, QJsonObject{{"data", data}}, "", "", 2);
    EXPECT_EQ(item.packetSize(), 4096);
    EXPECT_EQ(item.textLimit(), 128);
}

TEST_F(VoiceAudioItem, ten_thousand_characters_go_in_three_packets_and_the_third_reply_ends_it)
{
    TimeList row(5, false);
    Widget_VoicePrompts_set item(&row, range({"File"}), "", "AB1", 2);
    QByteArray text(10000, 'Q');
    text[0] = 'a';
    text[4096] = 'b';
    text[8192] = 'c';
    item.setFileText(text, "hello.mp3");
    EXPECT_EQ(item.packetCount(), 3);
    QSignalSpy send(&item, &Widget_VoicePrompts_set::SendVoicePromptsSig);
    QSignalSpy status(&item, &Widget_VoicePrompts_set::SendUploadFileTextStatus);
    const int sizes[] = {4096, 4096, 1808};
    const char first[] = {'a', 'b', 'c'};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject d = item.getCurObject().value("data").toObject();
        EXPECT_EQ(d.value("packet_index").toInt(), i);
        EXPECT_EQ(d.value("package_size").toInt(), sizes[i]);
        EXPECT_EQ(d.value("file_count").toInt(), 3);
        EXPECT_EQ(d.value("data").toString().size(), sizes[i]);
        EXPECT_EQ(d.value("data").toString().at(0), QLatin1Char(first[i]));
        EXPECT_EQ(d.value("file_data"), d.value("data"));
        EXPECT_EQ(d.value("file_name").toString(), "hello.mp3");
        EXPECT_EQ(d.value("convert_mode").toString(), "File");
        EXPECT_EQ(d.value("download_mode").toString(), "mp3");
        EXPECT_EQ(d.value("command").toString(), "Upload");
        EXPECT_EQ(d.value("index").toInt(), 5);
        EXPECT_EQ(d.value("license_plate").toString(), "AB1");
        EXPECT_EQ(d.value("control_type").toString(), "AiPlate");
        row.Parserhttpespond(TimeList::kSetType, kSuccess, 0);
        EXPECT_EQ(send.size(), i < 2 ? i + 1 : 2);
    }
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status.at(0).at(0).toBool());
    EXPECT_EQ(status.at(0).at(1).toString(), "Success to upload audio");
    EXPECT_EQ(item.nextPacketIndex(), 0);
    EXPECT_TRUE(row.hasAudio());
    EXPECT_TRUE(item.soundButton()->isEnabled()); // through the row's status
}

TEST_F(VoiceAudioItem, empty_file_sends_one_empty_packet_that_ends_the_upload)
{
    TimeList row(0, false);
    Widget_VoicePrompts_set item(&row, range({"File"}), "", "", 1);
    item.setFileText(QByteArray(), "empty.wav");
    EXPECT_EQ(item.packetCount(), 0);
    const QJsonObject d = item.getCurObject().value("data").toObject();
    EXPECT_EQ(d.value("packet_index").toInt(), 0);
    EXPECT_EQ(d.value("data").toString(), "");
    EXPECT_EQ(d.value("file_count").toInt(), 0);
    EXPECT_EQ(d.value("package_size").toInt(), 0);
    EXPECT_FALSE(d.contains("license_plate"));
    QSignalSpy status(&item, &Widget_VoicePrompts_set::SendUploadFileTextStatus);
    item.Parserespond(TimeList::kSetType, kSuccess, 0);
    ASSERT_EQ(status.size(), 1);
    EXPECT_TRUE(status.at(0).at(0).toBool());
}

struct FailCase {
    const char *name;
    QJsonObject reply;
    int res;
    const char *message;
};

TEST_F(VoiceAudioItem, failures_reset_the_upload_and_name_the_device_error)
{
    const FailCase cases[] = {
        {"error code", QJsonObject{{"error_code", "no_space"}}, 0, "no_space"},
        {"no error code", QJsonObject{{"result", "fail"}}, 0, "Failed to upload audio"},
        {"empty error code", QJsonObject{{"error_code", ""}}, 0, "Failed to upload audio"},
        {"number error code", QJsonObject{{"error_code", 5}}, 0, "Failed to upload audio"},
        {"success with bad status", kSuccess, 2, "Failed to upload audio"},
    };
    for (const FailCase &c : cases) {
        SCOPED_TRACE(c.name);
        TimeList row(2, false);
        Widget_VoicePrompts_set item(&row, range({"File", "LocalText"}), "", "", 2);
        item.setFileText(QByteArray(9000, 'x'), "a.mp3");
        item.getCurObject();
        QSignalSpy status(&item, &Widget_VoicePrompts_set::SendUploadFileTextStatus);
        QSignalSpy send(&item, &Widget_VoicePrompts_set::SendVoicePromptsSig);
        row.Parserhttpespond(TimeList::kSetType, c.reply, c.res);
        EXPECT_EQ(platetest::lastMessage(), QString::fromLatin1(c.message));
        EXPECT_FALSE(row.hasAudio());
        EXPECT_FALSE(row.soundButton()->isEnabled());
        EXPECT_EQ(item.nextPacketIndex(), 0);
        EXPECT_TRUE(send.isEmpty());
        ASSERT_EQ(status.size(), 1);
        EXPECT_FALSE(status.at(0).at(0).toBool());
        EXPECT_EQ(status.at(0).at(1).toString(), QString::fromLatin1(c.message));
    }
}

TEST_F(VoiceAudioItem, text_modes_send_the_text_and_their_replies_emit_no_upload_status)
{
    TimeList row(3, false);
    Widget_VoicePrompts_set item(&row, range({"LocalText", "NetworkText"}), "Chinese", "", 0);
    QSignalSpy send(&item, &Widget_VoicePrompts_set::SendVoicePromptsSig);
    QSignalSpy status(&item, &Widget_VoicePrompts_set::SendUploadFileTextStatus);
    QTest::keyClicks(item.textEdit(), QStringLiteral("-welcome"));
    item.importButton()->click();
    ASSERT_EQ(send.size(), 1);
    EXPECT_EQ(item.modeInForce(), Widget_VoicePrompts_set::kLocalTextMode);
    const QJsonObject d = item.getCurObject().value("data").toObject();
    EXPECT_EQ(d.value("convert_mode").toString(), "LocalText");
    EXPECT_EQ(d.value("text").toString(), "-welcome");
    EXPECT_EQ(d.value("language").toString(), "Chinese"); // shown, though not offered for change
    EXPECT_EQ(d.value("control_type").toString(), "Normal");
    EXPECT_FALSE(d.contains("packet_index"));
    platetest::clearMessage();
    row.Parserhttpespond(TimeList::kSetType, kSuccess, 0);
    EXPECT_EQ(platetest::lastMessage(), T(2294)); // the row's message only
    row.Parserhttpespond(TimeList::kSetType, QJsonObject{{"error_code", "busy"}}, 0);
    EXPECT_EQ(platetest::lastMessage(), "busy");
    EXPECT_TRUE(status.isEmpty());
    EXPECT_EQ(send.size(), 1);
}

TEST_F(VoiceAudioItem, remove_and_play_buttons_ask_through_the_row)
{
    TimeList row(4, true);
    Widget_VoicePrompts_set item(&row, range({"File"}), "", "", 2);
    EXPECT_TRUE(item.removeButton()->isEnabled());
    QSignalSpy asks(&row, &TimeList::btnSoundRequest);
    item.soundButton()->click();
    item.removeButton()->click();
    ASSERT_EQ(asks.size(), 2);
    EXPECT_EQ(asks.at(0).at(0).toInt(), 216);
    EXPECT_EQ(asks.at(1).at(0).toInt(), 215);
    row.Parserhttpespond(TimeList::kClearType, kSuccess, 0);
    EXPECT_EQ(platetest::lastMessage(), T(2292));
    EXPECT_FALSE(item.removeButton()->isEnabled());
    EXPECT_FALSE(row.clearButton()->isEnabled());
}

TEST_F(VoiceAudioItem, loading_checks_type_and_size_before_reading)
{
    QTemporaryDir dir;
    struct { QString name; qint64 size; bool loaded; } cases[] = {
        {"tone.MP3", 1048575, true},
        {"tone.wav", 0, true},
        {"tone.mp3", 1048576, false},
        {"x.mp3.txt", 10, false},
    };
    QDir(dir.path()).mkdir("clips.wav");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = dir.filePath(c.name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(int(c.size), 'z'));
        f.close();
        TimeList row(0, false);
        Widget_VoicePrompts_set item(&row, range({"File"}), "", "", 2);
        EXPECT_EQ(item.loadFile(path), c.loaded);
        EXPECT_EQ(item.fileText().size(), c.loaded ? int((c.size + 2) / 3 * 4) : 0);
        EXPECT_EQ(item.fileName(), c.name);
    }
    // ".wav" in a folder name does not make a text file an audio file.
    const QString inFolder = dir.filePath("clips.wav/notes.txt");
    QFile f(inFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    TimeList row(0, false);
    Widget_VoicePrompts_set item(&row, range({"File"}), "", "", 2);
    EXPECT_FALSE(item.loadFile(inFolder));
    EXPECT_TRUE(item.fileText().isEmpty());
    EXPECT_FALSE(item.loadFile(dir.filePath("missing.mp3")));
}

TEST_F(VoiceAudioItem, file_import_reads_the_chosen_file_and_opens_the_upload_dialog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bell.mp3");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1536, '\x07'));
    f.close();
    QString chooserTitle;
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        chooserTitle = d->windowTitle();
        d->selectFile(path);
        return int(QDialog::Accepted);
    });
    platetest::Runner runner;
    QString shownSize;
    runner.on("Widget_VoicePrompts_upload", [&](Dialog_Base *, QWidget *content) {
        shownSize = qobject_cast<Widget_VoicePrompts_upload *>(content)->fileSizeLabel()->text();
        return -1;
    });
    TimeList row(0, false);
    Widget_VoicePrompts_set item(&row, range({"File"}), "", "", 2);
    item.importButton()->click();
    KvFileDialog::setDialogRunner(nullptr);
    EXPECT_EQ(chooserTitle, T(608));
    EXPECT_EQ(runner.titles, QStringList{T(2233)});
    EXPECT_EQ(shownSize, "1.50K");
    EXPECT_EQ(QByteArray::fromBase64(item.fileText()), QByteArray(1536, '\x07'));
    EXPECT_EQ(item.filePath(), path);
}

TEST_F(VoiceAudioItem, size_texts_have_two_decimals_and_a_unit)
{
    const struct { qint64 size; const char *text; } cases[] = {
        {0, "0.00B"}, {1023, "1023.00B"}, {1024, "1.00K"}, {1536, "1.50K"},
        {1048575, "1024.00K"}, {1048576, "1.00M"}, {1073741824, "1.00G"}};
    for (const auto &c : cases)
        EXPECT_EQ(Widget_VoicePrompts_upload::sizeText(c.size), QString::fromLatin1(c.text));
}

struct UploadCase {
    const char *path;
    qint64 size;
    const char *refusal; // "" when taken
};

TEST_F(VoiceAudioItem, upload_refuses_wrong_types_and_a_mebibyte_before_sending)
{
    const UploadCase cases[] = {
        {"/home/u/A.MP3", 1048575, ""},
        {"/home/u/a.wma", 10, ""},
        {"/home/u/a.mp3", 1048576, "File Size exceeds limit"},
        {"/home/u/a.txt", 2097152, "File Size exceeds limit"},
        {"/home/u/a.mp3.exe", 100, "The file type is wrong"},
        {"/home/x.wav/readme", 100, "The file type is wrong"},
    };
    for (const UploadCase &c : cases) {
        SCOPED_TRACE(c.path);
        TimeList row(0, false);
        Widget_VoicePrompts_set item(&row, range({"File"}), "", "", 2);
        Widget_VoicePrompts_upload up(&item);
        up.getFileInfo(QString::fromLatin1(c.path), c.size);
        QSignalSpy send(&item, &Widget_VoicePrompts_set::SendVoicePromptsSig);
        up.uploadButton()->click();
        const bool taken = !*c.refusal;
        EXPECT_EQ(send.size(), taken ? 1 : 0);
        EXPECT_EQ(up.infoButton()->isHidden(), taken);
        EXPECT_EQ(up.progressTimer()->isActive(), taken);
        if (!taken)
            EXPECT_EQ(up.infoButton()->toolTip(), QString::fromLatin1(c.refusal));
    }
}

TEST_F(VoiceAudioItem, progress_moves_in_two_hundredths_and_fills_on_success_only)
{
    TimeList row(0, false);
    Widget_VoicePrompts_set item(&row, range({"File"}), "", "", 2);
    Widget_VoicePrompts_upload up(&item);
    up.getFileInfo("/t/a.mp3", 1000);
    EXPECT_EQ(up.fileNameLabel()->text(), "a.mp3");
    up.uploadButton()->click();
    EXPECT_EQ(up.progressTimer()->interval(), 10);
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(up.progressTimer(), "timeout");
    EXPECT_EQ(up.progressBar()->value(), 15);
    for (int i = 0; i < 196; ++i)
        QMetaObject::invokeMethod(up.progressTimer(), "timeout");
    EXPECT_EQ(up.progressBar()->value(), 995);
    EXPECT_TRUE(up.progressTimer()->isActive());
    QMetaObject::invokeMethod(up.progressTimer(), "timeout");
    EXPECT_FALSE(up.progressTimer()->isActive());
    EXPECT_EQ(up.progressBar()->value(), 995);
    emit item.SendUploadFileTextStatus(true, "Success to upload audio");
    EXPECT_EQ(up.progressBar()->value(), 1000);

    // A failure leaves the bar running and puts the message on the info button.
    up.uploadButton()->click();
    emit item.SendUploadFileTextStatus(false, "no_space");
    EXPECT_TRUE(up.progressTimer()->isActive());
    EXPECT_FALSE(up.infoButton()->isHidden());
    EXPECT_EQ(up.infoButton()->toolTip(), "no_space");

    // Small files step by 0; an empty one stops at its first step.
    Widget_VoicePrompts_upload small(&item);
    small.getFileInfo("/t/b.mp3", 150);
    small.uploadButton()->click();
    QMetaObject::invokeMethod(small.progressTimer(), "timeout");
    EXPECT_EQ(small.progressBar()->value(), 0);
    EXPECT_TRUE(small.progressTimer()->isActive());
    Widget_VoicePrompts_upload empty(&item);
    empty.getFileInfo("/t/c.mp3", 0);
    empty.uploadButton()->click();
    QMetaObject::invokeMethod(empty.progressTimer(), "timeout");
    EXPECT_FALSE(empty.progressTimer()->isActive());

    Widget_VoicePrompts_upload removed(&item);
    removed.getFileInfo("/t/d.mp3", 10);
    removed.removeButton()->click();
    EXPECT_TRUE(removed.fileNameLabel()->isHidden());
    EXPECT_FALSE(removed.uploadButton()->isEnabled());
    QSignalSpy done(&removed, &Widget_DialogBase::doneRequest);
    removed.cancelButton()->click();
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultCancelled);
}

TEST_F(VoiceAudioItem, time_row_names_its_file_and_hides_remove_on_row_zero)
{
    const struct { int index; const char *name; } cases[] = {{0, "00"}, {3, "03"}, {9, "09"}, {10, "10"}, {11, "11"}};
    for (const auto &c : cases) {
        TimeList row(c.index, false);
        EXPECT_EQ(row.indexName(), QString::fromLatin1(c.name));
        EXPECT_EQ(row.removeButton()->isHidden(), c.index == 0);
        EXPECT_FALSE(row.soundButton()->isEnabled());
        EXPECT_EQ(row.startEdit()->displayFormat(), "hh:mm:ss");
    }
    TimeList row(1, false);
    platetest::clearMessage();
    row.Parserhttpespond(TimeList::kSetType, QJsonObject{{"result", "fail"}}, 0);
    EXPECT_EQ(platetest::lastMessage(), T(2295));
    EXPECT_FALSE(row.clearButton()->isEnabled());
    row.Parserhttpespond(TimeList::kClearType, QJsonObject{{"result", "fail"}}, 0);
    EXPECT_EQ(platetest::lastMessage(), T(2293));
}

TEST_F(VoiceAudioItem, channel_form_keeps_select_all_in_step)
{
    Widget_Channel w;
    EXPECT_EQ(w.size(), QSize(400, 155));
    EXPECT_EQ(w.exitButton()->objectName(), "tablebtn");
    const QList<QCheckBox *> boxes = w.channelBoxes();
    for (int i = 0; i < boxes.size(); ++i) {
        QTest::mouseClick(boxes[i], Qt::LeftButton);
        EXPECT_EQ(w.selectAllBox()->isChecked(), i == boxes.size() - 1);
    }
    QTest::mouseClick(boxes[2], Qt::LeftButton);
    EXPECT_FALSE(w.selectAllBox()->isChecked());
    QTest::mouseClick(w.selectAllBox(), Qt::LeftButton);
    for (QCheckBox *b : boxes)
        EXPECT_TRUE(b->isChecked());
    QTest::mouseClick(w.selectAllBox(), Qt::LeftButton);
    for (QCheckBox *b : boxes)
        EXPECT_FALSE(b->isChecked());
    w.show();
    w.exitButton()->click();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(VoiceAudioItem, pictures_of_the_item_and_the_upload_dialog)
{
    platetest::EnglishTexts english;
    aitest::applyThemeStyle();
    TimeList row(0, true);
    Widget_VoicePrompts_set item(&row, range({"NetworkText", "File"}), "English", "", 2);
    item.show();
    // "Language" and "Internet Server Conversion" read whole: in the form's
    // 75-pixel labels and 190-pixel lists of the theme's font they were cut.
    platetest::saveEnglishPicture(&item, QStringLiteral("voice_audio_item"));
    Widget_VoicePrompts_upload up(&item);
    up.getFileInfo("/home/u/welcome_prompt.mp3", 52224);
    up.show();
    platetest::saveEnglishPicture(&up, QStringLiteral("voice_upload_dialog"));
    Widget_Channel channels;
    channels.show();
    platetest::saveEnglishPicture(&channels, QStringLiteral("voice_channel_form"));
}

} // namespace
