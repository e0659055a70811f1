// Device user names and passwords are kept in base.db in the stored-password
// form, which holds 32 bytes of UTF-8 and stores nothing for more. Every
// dialog whose text ends there takes no more than that, letter by letter,
// and what it took comes back whole from base.db.
#include "DeviceAddAids.h"
#include "KvEquipmentDelegate.h"
#include "KvEquipmentTable.h"
#include "PasswordTestAids.h"
#include "Widget_Device_Online_Add.h"
#include "widget_ChangePwd.h"
#include "widget_Device_Initialize.h"

#include <QKeyEvent>
#include <QTest>

#include <memory>

namespace {

constexpr int kBytes = 32;
constexpr int kUserBytesText = 4482;
constexpr int kPasswordBytesText = 4483;
constexpr int kNotStorableText = 4484;

enum class Dialog { Add, Edit, OnlineBatch, OnlineRow };
enum class Field { User, Password };

struct ValueCase {
    const char *label;
    const char *utf8; // typed letter by letter
    int bytes;
};

const ValueCase kValues[] = {
    {"ascii_31", "abcdefghijklmnopqrstuvwxyz01234", 31},
    {"ascii_32", "abcdefghijklmnopqrstuvwxyz012345", 32},
    {"ascii_33", "abcdefghijklmnopqrstuvwxyz0123456", 33},
    // Ten letters of three bytes, then one of one or two bytes, or an eleventh.
    {"cjk_31", "\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86"
               "\xe5\xaf\x86\xe5\xaf\x86" "a", 31},
    {"cjk_32", "\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86"
               "\xe5\xaf\x86\xe5\xaf\x86" "\xc3\xa9", 32},
    {"cjk_33", "\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86"
               "\xe5\xaf\x86\xe5\xaf\x86\xe5\xaf\x86", 33},
    // Letters of four bytes (two UTF-16 units each).
    {"emoji_31", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80"
                 "\xf0\x9f\x98\x80" "abc", 31},
    {"emoji_32", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80"
                 "\xf0\x9f\x98\x80\xf0\x9f\x98\x80", 32},
    {"emoji_33", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80"
                 "\xf0\x9f\x98\x80\xf0\x9f\x98\x80" "a", 33},
};

// Types the text one letter (code point) at a time, as the keyboard does.
void typeText(QWidget *field, const QString &text)
{
    field->setFocus(Qt::OtherFocusReason);
    for (uint code : text.toUcs4()) {
        const QString letter = QString::fromUcs4(&code, 1);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, letter);
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, letter);
        QApplication::sendEvent(field, &release);
    }
}

// What a field takes of a text typed letter by letter: all of it when it
// fits, else the letters before the one that went past the bytes.
QString takenOf(const QString &typed)
{
    QString taken;
    for (uint code : typed.toUcs4()) {
        const QString next = taken + QString::fromUcs4(&code, 1);
        if (next.toUtf8().size() > kBytes)
            break;
        taken = next;
    }
    return taken;
}

struct CredentialCase {
    Dialog dialog;
    Field field;
    ValueCase value;
};

std::ostream &operator<<(std::ostream &out, const CredentialCase &c)
{
    static const char *dialogs[] = {"add", "edit", "online_batch", "online_row"};
    return out << dialogs[int(c.dialog)] << (c.field == Field::User ? "_user_" : "_password_") << c.value.label;
}

std::vector<CredentialCase> credentialCases()
{
    std::vector<CredentialCase> out;
    for (Dialog d : {Dialog::Add, Dialog::Edit, Dialog::OnlineBatch, Dialog::OnlineRow})
        for (Field f : {Field::User, Field::Password})
            for (const ValueCase &v : kValues)
                out.push_back({d, f, v});
    return out;
}

class StoredCredentials : public PipelineTest, public ::testing::WithParamInterface<CredentialCase> {
protected:
    // The user name and password of every device base.db holds, read as the
    // next start reads them.
    QList<QPair<QString, QString>> reloaded()
    {
        QList<KvDeviceRecord *> records;
        KvEquipmentTable().getDevices(records, nullptr);
        rows(QStringLiteral("SELECT 1")); // after the loading job
        QList<QPair<QString, QString>> out;
        for (KvDeviceRecord *r : records)
            out << qMakePair(r->m_user, r->m_password);
        qDeleteAll(records);
        return out;
    }
    // The online add dialog: types the two fields and presses Add; true when
    // the dialog ended (its texts taken).
    static bool runOnlineAdd(Widget_Device_Online_Add &dialog, const QString &user, const QString &password,
                             Field typed)
    {
        QSignalSpy done(&dialog, &Widget_DialogBase::doneRequest);
        if (typed == Field::User) {
            typeText(dialog.userField(), user);
            dialog.passwordField()->setText(password);
        } else {
            dialog.userField()->setText(user);
            typeText(dialog.passwordField(), password);
        }
        dialog.addButton()->click();
        return done.count() == 1;
    }
};

TEST_P(StoredCredentials, what_the_field_takes_comes_back_whole_after_a_reload)
{
    const CredentialCase c = GetParam();
    const QString typed = QString::fromUtf8(c.value.utf8);
    ASSERT_EQ(typed.toUtf8().size(), c.value.bytes);
    const QString taken = takenOf(typed);
    ASSERT_EQ(taken == typed, c.value.bytes <= kBytes);
    const QString otherUser = QStringLiteral("admin");
    const QString otherPassword = QStringLiteral("pw");
    const QString wantUser = c.field == Field::User ? taken : otherUser;
    const QString wantPassword = c.field == Field::Password ? taken : otherPassword;
    const QString userTyped = c.field == Field::User ? typed : otherUser;
    const QString passwordTyped = c.field == Field::Password ? typed : otherPassword;
    const int refusal = c.field == Field::User ? kUserBytesText : kPasswordBytesText;
    QString shown;
    QString tip;

    widget_device_table tab(nullptr, model.get());
    if (c.dialog == Dialog::Add || c.dialog == Dialog::Edit) {
        widget_device_table::setDeviceDialogFactory([](DeviceIteminfo *device, QWidget *parent) {
            return new Widget_Device_Add(device, parent);
        });
        // Adding: the form filled, then the field under test typed anew.
        // Editing a device stored so: the user name typed anew, the password
        // typed at the end of the masked one (its first letter replaces it).
        const auto runner = [&](bool adding, bool typing) {
            return [&, adding, typing](Dialog_Base *dialog) {
                auto *form = qobject_cast<Widget_Device_Add *>(dialog->contentWidget());
                if (!form)
                    return int(ResultCancelled);
                if (adding)
                    fill(*form, QStringLiteral("Front"), QStringLiteral("127.0.0.1"), QStringLiteral("9000"),
                         otherUser, otherPassword);
                if (typing) {
                    kvLineEdit *field = c.field == Field::User ? form->m_pUserName : form->m_plinepassword;
                    if (adding || c.field == Field::User)
                        field->clear();
                    typeText(field, typed);
                    shown = field->text();
                    tip = QToolTip::isVisible() ? QToolTip::text() : QString();
                }
                form->m_pAddDevice->click();
                return dialog->result();
            };
        };
        const bool editing = c.dialog == Dialog::Edit;
        kvwidgets::setDialogRunner(runner(true, !editing));
        ASSERT_TRUE(tab.addDevice());
        if (editing) {
            ASSERT_TRUE(waitDone(tab));
            kvwidgets::setDialogRunner(runner(false, true));
            emit tab.delegate()->ModifyInfo(0); // the edit button of the row
        }
        widget_device_table::setDeviceDialogFactory(nullptr);
    } else {
        Widget_Device_Online_Add dialog;
        auto row = std::make_unique<KvEquipment>();
        row->deviceName = QStringLiteral("Found");
        row->ipAddress = QStringLiteral("127.0.0.2");
        row->webPort = 80;
        row->mediaPort = 9000;
        row->channelNumber = 1;
        if (c.dialog == Dialog::OnlineRow)
            dialog.LoginDevice(row.get());
        ASSERT_TRUE(runOnlineAdd(dialog, userTyped, passwordTyped, c.field));
        shown = (c.field == Field::User ? dialog.userField() : dialog.passwordField())->text();
        tip = QToolTip::isVisible() ? QToolTip::text() : QString();
        if (c.dialog == Dialog::OnlineBatch) {
            // The online tab gives every selected row the two texts.
            const QStringList given = dialog.credentials();
            ASSERT_EQ(given.size(), 2);
            row->user = given.at(0);
            row->password = given.at(1);
        }
        tab.addOnlineDevice({row.get()}, QPoint(10, 10));
    }
    ASSERT_TRUE(waitDone(tab));
    EXPECT_EQ(shown, taken);
    if (c.value.bytes > kBytes) {
        EXPECT_EQ(tip, LoadStringFromID(refusal).arg(kBytes)) << "the letter not taken is told at the field";
    }
    const QList<QPair<QString, QString>> stored = reloaded();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().first, wantUser);
    EXPECT_EQ(stored.first().second, wantPassword);
    EXPECT_FALSE(stored.first().second.isEmpty()) << "never stored with its password lost";
    model->loginTimer()->stop();
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredCredentials, ::testing::ValuesIn(credentialCases()),
                         [](const ::testing::TestParamInfo<CredentialCase> &info) {
                             std::ostringstream name;
                             name << info.param;
                             return name.str();
                         });

// A text the stored form cannot give back (half of a four-byte letter,
// pasted or set) is refused at its field on Save, and no device is stored.
TEST_F(PipelineTest, a_credential_the_stored_form_cannot_keep_is_refused_at_its_field_and_nothing_is_stored)
{
    const QString halfLetter = QStringLiteral("pass") + QChar(0xD83D);
    for (bool user : {true, false}) {
        Widget_Device_Add add(nullptr);
        fill(add, QStringLiteral("Front"), QStringLiteral("127.0.0.1"), QStringLiteral("9000"));
        (user ? add.m_pUserName : add.m_plinepassword)->setText(halfLetter);
        QSignalSpy done(&add, &Widget_DialogBase::doneRequest);
        add.m_pAddDevice->click();
        EXPECT_EQ(done.count(), 0) << user;
        EXPECT_EQ(QToolTip::text(), LoadStringFromID(kNotStorableText)) << user;

        Widget_Device_Online_Add online;
        (user ? online.userField() : online.passwordField())->setText(halfLetter);
        if (!user)
            online.userField()->setText(QStringLiteral("admin"));
        QSignalSpy onlineDone(&online, &Widget_DialogBase::doneRequest);
        online.addButton()->click();
        EXPECT_EQ(onlineDone.count(), 0) << user;
        EXPECT_TRUE(online.credentials().isEmpty()) << user;
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TDevice")), QStringList{QStringLiteral("0")});
}

// The new password of a found device's initialisation and of a device's
// first login is stored as the device's password: its fields take 32 bytes.
class NewPasswordFields : public PasswordPages {};

TEST_F(NewPasswordFields, new_device_password_fields_take_no_more_than_the_stored_form_holds)
{
    widget_Device_Initialize page;
    widget_ChangePwd change;
    QList<QLineEdit *> fields{page.passwordEdit(), page.confirmEdit()};
    for (QLineEdit *e : change.findChildren<kvLineEdit *>())
        if (e->validator())
            fields << e; // the new password and its confirmation
    ASSERT_EQ(fields.size(), 4);
    for (const ValueCase &v : kValues) {
        const QString typed = QString::fromUtf8(v.utf8);
        const bool ascii = typed.toUtf8().size() == typed.size();
        for (QLineEdit *field : fields) {
            // The first-login page takes printable ASCII only.
            if (!ascii && field->validator())
                continue;
            field->clear();
            typeText(field, typed);
            EXPECT_EQ(field->text(), takenOf(typed)) << v.label << " " << field->objectName().toStdString();
        }
    }
}

} // namespace
