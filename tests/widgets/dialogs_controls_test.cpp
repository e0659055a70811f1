// Shared controls offscreen: password edit, toggles, hover table, device tab
// button, record calendar marks, schedule frame and copy dialog.
#include "ControlsFixture.h"
#include "KvAlarmConfigBtn.h"
#include "KvCalendars.h"
#include "KvDialogsSupport.h"
#include "KvClientSvgPushBtn.h"
#include "KvFaceDevBtn.h"
#include "KvTableView.h"
#include "KvSettingsInstall.h"
#include "KvTestSupport.h"
#include "KvToolTipClear.h"
#include "KvXPComboBox.h"
#include "kvLineEdit.h"
#include "kvSetupScheduleFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>

#include <functional>
#include <memory>

namespace {

// Each test here builds its widgets on the stack, drives them with synthetic events and checks
// their state, their signals and now and then a saved picture. Two things outlive a widget and can
// leak from one test into the next: the edition override, which TearDown clears, and the
// application's one tooltip, which the tests that read it clear themselves. Fixtures further down
// add their own data and must call this SetUp and TearDown, so that the override is always
// dropped.
class DialogControls : public EnglishWidgetsFixture {
protected:
    // The override belongs to no widget, so without this a test that picks an edition would change
    // the colours and limits the next test sees.
    void TearDown() override
    {
        kvdialogs::clearEditionOverride();
        EnglishWidgetsFixture::TearDown();
    }
    static void save(QWidget &w, const char *name) { savePicture(w, name, false); }
    // The event goes straight to the widget, with no hit test and no event queue, so the point may
    // lie outside the widget and the effect can be checked on the next line. A press alone is
    // sent, with its button also among those held; a test that needs a release calls release()
    // itself.
    static void press(QWidget *w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseButtonPress, at, w->mapToGlobal(at), b, b, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A released button is no longer held, so the held buttons are empty here, unlike in press().
    static void release(QWidget *w, QPoint at, Qt::MouseButton b = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), b, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

// ---- password edit ----

struct LengthCase {
    KvDialogEdition edition;
    int limit;
};

class PasswordLength : public DialogControls, public ::testing::WithParamInterface<LengthCase> {};

// One letter more than the limit is typed: for Tolva 17 letters go in and 16 must stay.
TEST_P(PasswordLength, typing_past_the_limit_keeps_the_first_characters)
{
    // The edition is chosen before the field is built, so it makes no difference whether the field
    // reads it at construction or at each key.
    kvdialogs::setEditionOverride(GetParam().edition);
    kvLineEdit edit;
    edit.m_bLengthLimit = true;
    edit.show();
    const QString typed(GetParam().limit + 1, QLatin1Char('a'));
    QTest::keyClicks(&edit, typed);
    EXPECT_EQ(edit.text(), typed.left(GetParam().limit));
    // Forty letters exceed both limits of the table, 16 and 32, so a text set by code is cut in
    // either edition, not only a typed one.
    edit.setText(QString(40, QLatin1Char('b')));
    EXPECT_EQ(edit.text().size(), GetParam().limit);
}

INSTANTIATE_TEST_SUITE_P(Table, PasswordLength,
                         ::testing::Values(LengthCase{KvDialogEdition::Tolva, 16},
                                           LengthCase{KvDialogEdition::Other, 32}));

// A field whose text goes into a device record of N bytes: a text of N - 1
// or N bytes of UTF-8 stays whole, one byte more keeps the letters that fit
// whole, set, typed or pasted, and never leaves half a letter (nor half of a
// letter of two UTF-16 units); typing over the limit says why at the field.
struct ByteCase {
    // Becomes the test's name suffix, so it may hold only letters, digits and underscores and must
    // be unique in the table.
    const char *name;
    int bytes;
    const char *letter; // UTF-8
};

class ByteLength : public DialogControls, public ::testing::WithParamInterface<ByteCase> {};

// Builds a text of exactly the given number of bytes: as many whole letters as fit, with the rest
// made up of leading 'a's. For 39 bytes and a letter of four, n is 9, so three 'a's stand before
// 36 bytes of letters. The filler comes first so that the text ends in the wide letter, which is
// where the cut falls. The letter must not be empty, as its size is the divisor.
QString lettersOf(int bytes, const QByteArray &letter)
{
    const int n = bytes / letter.size();
    QByteArray s(bytes - n * letter.size(), 'a');
    for (int i = 0; i < n; ++i)
        s += letter;
    return QString::fromUtf8(s);
}

TEST_P(ByteLength, a_text_is_kept_whole_up_to_the_bytes_and_cut_before_a_letter_above)
{
    const ByteCase c = GetParam();
    const QByteArray letter(c.letter);
    kvLineEdit edit;
    edit.m_bPlainEditing = true;
    edit.SetByteLength(c.bytes, QStringLiteral("too long"));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    for (int bytes : {c.bytes - 1, c.bytes}) {
        const QString v = lettersOf(bytes, letter);
        edit.setText(v);
        EXPECT_EQ(edit.text(), v) << bytes;
        // insert() adds to what is there, so the field must be emptied first or the second text
        // would meet a full field.
        edit.clear();
        edit.insert(v); // as a paste inserts
        EXPECT_EQ(edit.text(), v) << bytes;
    }
    const QString over = lettersOf(c.bytes + 1, letter);
    // The expected rest is the long text without its last letter, counted in UTF-16 units: one for
    // a letter of three bytes, two for one of four. With a limit of 39 and a letter of four, the
    // long text is ten letters of 40 bytes and nine letters of 36 bytes stay, which is why the
    // byte count below is checked as at most the limit, not equal to it.
    const QString kept = over.left(over.size() - QString::fromUtf8(letter).size());
    edit.setText(over);
    EXPECT_EQ(edit.text(), kept);
    EXPECT_LE(edit.text().toUtf8().size(), c.bytes);
    edit.clear();
    edit.insert(over);
    EXPECT_EQ(edit.text(), kept);
    // Typed on a full field: not taken, and said.
    edit.setText(lettersOf(c.bytes, letter));
    // The refusal text is the same throughout, so a tip left by the cuts above would satisfy the
    // check below without the typed letter having caused one.
    kvtest::clearToolTip();
    // The cursor goes to the end without selecting; a selection would be replaced by the insert
    // and so make room for the letter.
    edit.end(false);
    edit.insert(QString::fromUtf8(letter));
    EXPECT_EQ(edit.text(), lettersOf(c.bytes, letter));
    EXPECT_TRUE(kvtest::waitUntil([] { return QToolTip::isVisible() && QToolTip::text() == QStringLiteral("too long"); },
                                  5000));
    kvtest::clearToolTip();
}

// The pairs cover limits that the letters fill exactly (39 is thirteen letters of three, 10 is
// five of two) and limits that leave a remainder (39 is nine letters of four and 3 bytes over, 127
// is 42 letters of three and 1 byte over).
INSTANTIATE_TEST_SUITE_P(Table, ByteLength,
                         ::testing::Values(ByteCase{"osd_name_three_byte_letters", 39, "\xe5\x90\x8d"},
                                           ByteCase{"osd_name_four_byte_letters", 39, "\xf0\x9f\x98\x80"},
                                           ByteCase{"long_osd_name_three_byte_letters", 127, "\xe5\x90\x8d"},
                                           ByteCase{"long_osd_name_four_byte_letters", 127, "\xf0\x9f\x98\x80"},
                                           ByteCase{"two_byte_letters", 10, "\xc3\xb6"}),
                         [](const ::testing::TestParamInfo<ByteCase> &i) { return std::string(i.param.name); });

// A letter count limit says why a letter typed past it was not taken, as
// the byte limit does; over both, the byte limit's text is said.
TEST_F(DialogControls, a_letter_not_taken_for_the_letter_count_is_told_as_one_for_the_bytes)
{
    kvLineEdit edit;
    edit.m_bPlainEditing = true;
    edit.m_bLengthLimit = true;
    edit.SetLength(12);
    edit.SetLengthRefusal(QStringLiteral("too many letters"));
    edit.SetByteLength(39, QStringLiteral("too many bytes"));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    const QString name = QStringLiteral("\u540d");
    // With limits of 12 letters and 39 bytes, and a letter of three bytes: 12 letters are 36 bytes
    // and fit both. 13 letters are 39 bytes, which fits the bytes but not the count. An 'a' and 13
    // letters are 14 letters and 40 bytes, over both, so the byte text wins, while the count still
    // decides what stays: 'a' and 11 letters, 12 in all.
    const struct {
        QString typed;
        QString kept;
        // Null means that no tip may appear.
        const char *told;
    } cases[] = {{name.repeated(12), name.repeated(12), nullptr}, // first: no tip shown before it
                 {name.repeated(13), name.repeated(12), "too many letters"},
                 {QString(13, QLatin1Char('a')), QString(12, QLatin1Char('a')), "too many letters"},
                 {QStringLiteral("a") + name.repeated(13), QStringLiteral("a") + name.repeated(11), "too many bytes"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        edit.clear();
        // Two rows in a row expect the same text, so a tip left from the one before would pass for
        // the new one.
        kvtest::clearToolTip();
        edit.insert(c.typed);
        EXPECT_EQ(edit.text(), c.kept);
        // A tip that must not come cannot be waited for, so it is looked for once, right after the
        // insert.
        if (!c.told) {
            EXPECT_FALSE(QToolTip::isVisible());
            continue;
        }
        EXPECT_TRUE(kvtest::waitUntil(
            [&] { return QToolTip::isVisible() && QToolTip::text() == QString::fromLatin1(c.told); }, 5000))
            << QToolTip::text().toStdString();
    }
    kvtest::clearToolTip();
}

// The cuts of a text shortened to show (its start, its end) and the letter
// just typed keep whole letters: a letter beyond the first 65536 is two
// UTF-16 units, and neither half goes alone. The start's byte limit keeps
// the letters that fit whole, as every copy into a record does.
TEST_F(DialogControls, the_cuts_of_a_text_keep_whole_letters)
{
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString name = QStringLiteral("\u540d");
    const QString mixed = QStringLiteral("ab") + smile + name + smile; // a b 😀 名 😀: 7 units
    // The cut moves inward whenever it would split a pair. At 6 units the start would end on the
    // first half of the last smile, so it falls back to 5 units; the end simply loses the 'a'. At
    // 4 units the end would begin on the second half of the first smile, so only 3 units stay. At
    // 1 unit the end has room for no whole letter and is empty.
    const struct {
        int chars;
        QString start;
        QString end;
    } cases[] = {
        {7, mixed, mixed},
        {6, QStringLiteral("ab") + smile + name, QStringLiteral("b") + smile + name + smile},
        {5, QStringLiteral("ab") + smile + name, smile + name + smile},
        {4, QStringLiteral("ab") + smile, name + smile},
        {3, QStringLiteral("ab"), name + smile},
        {2, QStringLiteral("ab"), smile},
        {1, QStringLiteral("a"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.chars);
        // The second argument limits UTF-16 units and the third bytes; a limit of 0 does not
        // apply, which is how each is tested here without the other.
        EXPECT_EQ(kvLineEdit::fitted(mixed, c.chars, 0), c.start);
        EXPECT_EQ(kvLineEdit::fittedEnd(mixed, c.chars), c.end);
    }
    // The letters take 1, 1, 4, 3 and 4 bytes, so whole letters end at 1, 2, 6, 9 and 13. The
    // nested choice picks the last such end that is not above the limit: 8 bytes keep 6, since the
    // next letter would need 9.
    for (int bytes : {2, 5, 6, 8, 9, 12, 13})
        EXPECT_EQ(kvLineEdit::fitted(mixed, 0, bytes).toUtf8(), mixed.toUtf8().left(bytes <= 5 ? 2 : bytes <= 8 ? 6 : bytes <= 12 ? 9 : 13))
            << bytes;
    EXPECT_EQ(kvLineEdit::lastLetter(QStringLiteral("ab") + smile), smile);
    EXPECT_EQ(kvLineEdit::lastLetter(QStringLiteral("a") + name), name);
    EXPECT_EQ(kvLineEdit::lastLetter(QString()), QString());
}

// The letter limit is off unless m_bLengthLimit is set: 40 letters set and two typed make 42, more
// than either edition would allow with it on.
TEST_F(DialogControls, without_the_limit_text_is_not_cut)
{
    kvLineEdit edit;
    edit.setText(QString(40, QLatin1Char('c')));
    EXPECT_EQ(edit.text().size(), 40);
    QTest::keyClicks(&edit, QStringLiteral("dd"));
    EXPECT_EQ(edit.text().size(), 42);
}

// A letter that breaks the pattern is refused where it was typed: typed in
// the middle, it no longer takes the text after it (it once did, character
// by character from the end, until the text matched).
TEST_F(DialogControls, pattern_refuses_a_letter_where_it_was_typed)
{
    kvLineEdit edit;
    edit.setLimitFormet(QStringLiteral("[0-9]*"));
    edit.show();
    // A listener knows the text only from this signal, so after a refusal the last one sent must
    // carry the text that stayed, not the refused "123x". The digits taken first make sure that
    // there is a last signal to read.
    QSignalSpy changed(&edit, &kvLineEdit::pwdChanged);
    QTest::keyClicks(&edit, QStringLiteral("123x"));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    EXPECT_EQ(changed.last()[0].toString(), QStringLiteral("123"));
    edit.setCursorPosition(1);
    QTest::keyClicks(&edit, QStringLiteral("y"));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
    EXPECT_EQ(edit.cursorPosition(), 1);
    EXPECT_EQ(changed.last()[0].toString(), QStringLiteral("123"));
    // Typed at cursor position 1, where the refused letter left it, the 9 lands between 1 and 2.
    // The result would differ if the refusal had moved the cursor.
    QTest::keyClicks(&edit, QStringLiteral("9"));
    EXPECT_EQ(edit.text(), QStringLiteral("1923")) << "a digit in the middle is taken";
}

// Every field that holds its text to a limit refuses a letter typed into it
// when full, wherever the cursor stands: at the front and in the middle as
// at the end, the text stays as it was (its last letter is not pushed out),
// the cursor stays, and the field says why. A paste keeps of itself what
// fits, where it was pasted, and the whole text around it.
class FullField {
public:
    // The tests hold and delete the adapters through this base, so the destructor must be virtual.
    virtual ~FullField() = default;
    virtual QWidget *widget() = 0;
    virtual QString text() const = 0;
    virtual int cursor() const = 0;
    virtual void setCursor(int at) = 0;
    virtual void fill(const QString &text) = 0;
    virtual void paste(const QString &text) = 0; // at the cursor, as a paste inserts
};

// Serves kvLineEdit as well as a plain QLineEdit. setText() and insert() are not virtual in
// QLineEdit, so the calls made here reach the base class's own, and the field has to keep its
// limit on that path too.
class LineField : public FullField {
public:
    explicit LineField(QLineEdit *edit) : m_edit(edit) {}
    QWidget *widget() override { return m_edit; }
    QString text() const override { return m_edit->text(); }
    int cursor() const override { return m_edit->cursorPosition(); }
    void setCursor(int at) override { m_edit->setCursorPosition(at); }
    void fill(const QString &text) override { m_edit->setText(text); }
    void paste(const QString &text) override { m_edit->insert(text); }

protected:
    // Not owned: the parent window given to the factory deletes the field.
    QLineEdit *m_edit;
};

class TextField : public FullField {
public:
    explicit TextField(QTextEdit *edit) : m_edit(edit) {}
    QWidget *widget() override { return m_edit; }
    QString text() const override { return m_edit->toPlainText(); }
    int cursor() const override { return m_edit->textCursor().position(); }
    void setCursor(int at) override
    {
        // textCursor() returns a copy, so moving it does nothing to the field until it is set
        // back.
        QTextCursor c = m_edit->textCursor();
        c.setPosition(at);
        m_edit->setTextCursor(c);
    }
    void fill(const QString &text) override { m_edit->setPlainText(text); }
    // The copy edits the shared document, and the field's own cursor at the same place is carried
    // along behind the inserted text, so cursor() reads the position after the paste.
    void paste(const QString &text) override { m_edit->textCursor().insertText(text); }

private:
    QTextEdit *m_edit;
};

struct FullFieldCase {
    const char *name;
    std::function<std::unique_ptr<FullField>(QWidget *parent)> make;
    // The paste check cuts two UTF-16 units off the front to make room for two typed letters, so
    // the first two letters here must be one unit each and take as much of the limit as the typed
    // letter does.
    QString full;    // a text the field holds whole, with no room left
    QString letter;  // typed
    QString refusal; // what the field says
};

// Found by GoogleTest through argument-dependent lookup; without it a failure would print the raw
// bytes of the struct in place of the case's name.
void PrintTo(const FullFieldCase &c, std::ostream *os) { *os << c.name; }

class FullFields : public DialogControls, public ::testing::WithParamInterface<FullFieldCase> {};

TEST_P(FullFields, refuse_a_letter_at_the_front_in_the_middle_and_at_the_end)
{
    const FullFieldCase &c = GetParam();
    QWidget window;
    // Declared after the window, so the adapter goes first and the window then deletes the field
    // itself.
    std::unique_ptr<FullField> field = c.make(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    field->widget()->setFocus();
    for (int at : {0, int(c.full.size() / 2), int(c.full.size())}) {
        SCOPED_TRACE(at);
        field->fill(c.full);
        // If the field did not take its full text whole, there would be no full field to test, so
        // the test stops here.
        ASSERT_EQ(field->text(), c.full);
        field->setCursor(at);
        // Each of the three rounds expects the same text, so each must start without a tip to
        // prove that its own refusal shows one.
        kvtest::clearToolTip();
        // A key that types the letter (any letter, not only those of a Latin keyboard).
        QTest::sendKeyEvent(QTest::Click, field->widget(), Qt::Key_unknown, c.letter, Qt::NoModifier);
        EXPECT_EQ(field->text(), c.full) << "the letter typed is refused, the end of the text stays";
        EXPECT_EQ(field->cursor(), at);
        EXPECT_TRUE(kvtest::waitUntil([&] { return QToolTip::isVisible() && QToolTip::text() == c.refusal; }, 5000));
    }
    // Two letters' room, three pasted at the front: the first two go in there.
    const QString shorter = c.full.right(c.full.size() - 2);
    field->fill(shorter);
    field->setCursor(0);
    field->paste(c.letter.repeated(3));
    // For "Gate camera1" the field holds "te camera1" with room for two; of the pasted "xxx" two
    // go in, giving "xxte camera1" with the cursor at 2. A cut at the end of the whole text would
    // instead have kept three x's and lost the 1.
    EXPECT_EQ(field->text(), c.letter.repeated(2) + shorter);
    EXPECT_EQ(field->cursor(), 2 * c.letter.size());
    kvtest::clearToolTip();
}

std::unique_ptr<FullField> bytesField(QWidget *parent)
{
    auto *edit = new kvLineEdit(parent);
    edit->m_bPlainEditing = true;
    edit->SetByteLength(39, QStringLiteral("too many bytes"));
    return std::make_unique<LineField>(edit);
}

// SetLength() replaces the edition's own limit, so this case gives the same result in any edition.
// m_bPlainEditing stays as constructed, so the refusal is also tested in the guarded mode.
std::unique_ptr<FullField> lettersField(QWidget *parent)
{
    auto *edit = new kvLineEdit(parent);
    edit->m_bLengthLimit = true;
    edit->SetLength(12);
    edit->SetLengthRefusal(QStringLiteral("too many letters"));
    return std::make_unique<LineField>(edit);
}

// A plain field has no limit of its own: textChanged comes after the letter is in, and
// holdToLength() takes it back out. The field is also the connection's context, so the handler and
// the pointer it captures end with the field.
std::unique_ptr<FullField> heldLineField(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit] { kvLineEdit::holdToLength(edit, 10, QStringLiteral("at most 10")); });
    return std::make_unique<LineField>(edit);
}

// The same hold for a multi-line field, whose textChanged carries no text; the handler has to read
// the field through the pointer.
std::unique_ptr<FullField> heldTextField(QWidget *parent)
{
    auto *edit = new QTextEdit(parent);
    QObject::connect(edit, &QTextEdit::textChanged, edit,
                     [edit] { kvLineEdit::holdToLength(edit, 10, QStringLiteral("at most 10")); });
    return std::make_unique<TextField>(edit);
}

// Each full text meets its limit exactly: 39 one-byte letters for the byte limit, 12 letters for
// "Gate camera1" and 10 for "Lobby east". Changing a limit in a factory means changing the text
// here with it.
INSTANTIATE_TEST_SUITE_P(
    Table, FullFields,
    ::testing::Values(
        // The channel settings Name, Add Device's user name, the live tree's
        // channel rename: 39 bytes, thirteen letters of three.
        FullFieldCase{"byte_limit", bytesField, QStringLiteral("\u540d").repeated(13), QStringLiteral("\u540d"),
                      QStringLiteral("too many bytes")},
        FullFieldCase{"byte_limit_ascii", bytesField, QStringLiteral("Front door camera of the north wing 001"),
                      QStringLiteral("x"), QStringLiteral("too many bytes")},
        FullFieldCase{"letter_limit", lettersField, QStringLiteral("Gate camera1"), QStringLiteral("x"),
                      QStringLiteral("too many letters")},
        FullFieldCase{"plain_line_edit", heldLineField, QStringLiteral("Lobby east"), QStringLiteral("x"),
                      QStringLiteral("at most 10")},
        FullFieldCase{"plain_text_edit", heldTextField, QStringLiteral("Lobby east"), QStringLiteral("x"),
                      QStringLiteral("at most 10")}),
    [](const ::testing::TestParamInfo<FullFieldCase> &i) { return std::string(i.param.name); });

// This is how a field behaves as constructed, with neither m_bPlainEditing nor m_bCopyAllowed set.
// The clipboard is filled with a known text first, so that a copy would show as a change and a
// paste would show in the field.
TEST_F(DialogControls, guarded_mode_refuses_selection_copy_and_paste)
{
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    kvLineEdit edit;
    edit.setText(QStringLiteral("secret"));
    edit.show();
    edit.setCursorPosition(3);
    // Shift+Left still moves the cursor, from 3 to 2, but leaves no selection behind; a selection
    // would be the way to copy or cut.
    QTest::keyClick(&edit, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_FALSE(edit.hasSelectedText());
    EXPECT_EQ(edit.cursorPosition(), 2);
    QTest::keyClick(&edit, Qt::Key_End);
    EXPECT_EQ(edit.cursorPosition(), 6);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(edit.hasSelectedText());
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("clip"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("secret"));
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("secret"));
    QTest::mouseDClick(&edit, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    EXPECT_FALSE(edit.hasSelectedText());
}

// QLineEdit itself copies only in normal echo and only what is selected. Here the echo is masked
// and the test selects nothing, so the field has to put its whole text on the clipboard itself.
// The test sets both flags for that.
TEST_F(DialogControls, plain_editing_with_copy_allowed_copies_the_real_text_in_password_echo)
{
    kvLineEdit edit;
    edit.m_bPlainEditing = true;
    edit.m_bCopyAllowed = true;
    edit.setEyesShow(true);
    edit.setText(QStringLiteral("hidden"));
    edit.show();
    QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hidden"));
}

TEST_F(DialogControls, eye_toggles_the_echo_and_its_icon)
{
    kvLineEdit edit;
    EXPECT_FALSE(edit.eyeAction()->isVisible());
    edit.setEyesShow(true);
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    edit.setText(QStringLiteral("pw"));
    save(edit, "password_edit");
    edit.eyeAction()->trigger();
    EXPECT_EQ(edit.echoMode(), QLineEdit::Normal);
    EXPECT_EQ(edit.eyeIcon(), QStringLiteral("login/Visible"));
    edit.eyeAction()->trigger();
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit.eyeIcon(), QStringLiteral("login/Invisible"));
    // Taking the eye away leaves the text masked; it must not fall back to a readable echo.
    edit.setEyesShow(false);
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
}

// ---- toggles ----

TEST_F(DialogControls, new_switch_is_off_and_silent)
{
    KvAlarmConfigBtn sw;
    QSignalSpy changed(&sw, &KvAlarmConfigBtn::statusChange);
    EXPECT_FALSE(sw.getBtnStatus());
    EXPECT_EQ(sw.knob()->geometry(), QRect(2, 2, 16, 16));
    EXPECT_EQ(sw.trackColour(), QStringLiteral("184,184,184,255"));
    EXPECT_EQ(sw.size(), QSize(47, 20));
    // A signal that was queued or put on a zero timer by the constructor would arrive only now, so
    // the count is read after the events have run.
    QApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    kvdialogs::setEditionOverride(KvDialogEdition::Trevik);
    KvAlarmConfigBtn red;
    EXPECT_EQ(red.trackColour(), QStringLiteral("141,147,143,255"));
}

// No comparison with the old status is made: setting true twice signals twice, so a listener
// cannot take the signal as proof of a change.
TEST_F(DialogControls, set_status_always_signals_and_places_the_knob)
{
    KvAlarmConfigBtn sw;
    QSignalSpy changed(&sw, &KvAlarmConfigBtn::statusChange);
    sw.setBtnStatus(true);
    sw.setBtnStatus(true);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed[1][0].toBool());
    // The on position mirrors the off one: the track is 47 wide and the knob 16 with a margin of
    // 2, so its left edge is at 47 - 16 - 2 = 29.
    EXPECT_EQ(sw.knob()->geometry(), QRect(29, 2, 16, 16));
    EXPECT_EQ(sw.trackColour(), QStringLiteral("51,97,211,255"));
    save(sw, "toggle_on");
}

// The status changes with each press at once, while the signal follows later and is sent once for
// both: off, on, off gives a single signal with false. Code that needs the status straight after a
// press must ask getBtnStatus() and not wait for the signal.
TEST_F(DialogControls, two_quick_clicks_signal_once_with_the_final_status)
{
    KvAlarmConfigBtn sw;
    sw.show();
    QSignalSpy changed(&sw, &KvAlarmConfigBtn::statusChange);
    press(&sw, QPoint(5, 5));
    EXPECT_TRUE(sw.getBtnStatus());
    press(&sw, QPoint(5, 5));
    EXPECT_FALSE(sw.getBtnStatus());
    EXPECT_TRUE(kvtest::waitUntil([&] { return changed.count() > 0; }, 2000));
    // The wait above ends at the first signal; this pause leaves time for a second one, which
    // would break the count of one.
    QTest::qWait(150);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_FALSE(changed[0][0].toBool());
    EXPECT_EQ(sw.knob()->geometry(), QRect(2, 2, 16, 16));
    press(&sw, QPoint(5, 5), Qt::RightButton);
    EXPECT_FALSE(sw.getBtnStatus());
}

// The colours are "red,green,blue,alpha" as trackColour() gives them. They are kept apart by the
// call that came last, since setBtnStatus() and setEnable() may paint the same state differently:
// Quarn switched on has alpha 255 after the first and 230 after setEnable(true).
struct PaletteCase {
    KvDialogEdition edition;
    const char *settledOn;
    const char *enabledOn;
    const char *disabledOn;
    const char *disabledOff;
};

class TogglePalettes : public DialogControls, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(TogglePalettes, colours_follow_the_edition_palette)
{
    const PaletteCase c = GetParam();
    kvdialogs::setEditionOverride(c.edition);
    KvAlarmConfigBtn sw;
    sw.setBtnStatus(true);
    EXPECT_EQ(sw.trackColour(), QLatin1String(c.settledOn));
    sw.setEnable(true);
    EXPECT_EQ(sw.trackColour(), QLatin1String(c.enabledOn));
    sw.setEnable(false);
    EXPECT_EQ(sw.trackColour(), QLatin1String(c.disabledOn));
    EXPECT_FALSE(sw.isEnabled());
    sw.setBtnStatus(false);
    // setBtnStatus() paints its own colour even on a disabled switch, so the switch is disabled
    // again to get the disabled-off colour.
    sw.setEnable(false);
    EXPECT_EQ(sw.trackColour(), QLatin1String(c.disabledOff));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TogglePalettes,
    ::testing::Values(PaletteCase{KvDialogEdition::Other, "51,97,211,255", "51,97,211,255", "34,68,157,255", "136,136,136,255"},
                      PaletteCase{KvDialogEdition::Pallum, "0,180,80,255", "0,180,50,255", "0,180,50,255", "184,184,184,255"},
                      PaletteCase{KvDialogEdition::Quarn, "22,39,47,255", "22,39,47,230", "22,39,47,255", "136,136,136,255"},
                      PaletteCase{KvDialogEdition::Briggan, "147,41,0,255", "147,41,0,255", "34,68,157,255", "136,136,136,255"},
                      PaletteCase{KvDialogEdition::Ruskel, "190,42,66,255", "190,42,66,255", "190,42,66,255", "136,136,136,255"}));

// The edition string selects the look: each edition of the look table by
// its own name, read through the settings object as the client starts.
class EditionSource : public DialogControls {
protected:
    void SetUp() override
    {
        DialogControls::SetUp();
        // A fatal failure in SetUp skips the test body, so no test runs without its settings
        // object.
        ASSERT_NE(kvtest::useSettingsOf(m_install), nullptr);
    }
    // m_install is destroyed with the fixture, after TearDown, so the settings made from it are
    // dropped before it goes.
    void TearDown() override
    {
        kvtest::dropSettings();
        DialogControls::TearDown();
    }
    kvtest::TempInstall m_install;
};

// No override is set here, so edition() has to find its answer through the selected name. The
// plain edition has a name of its own too and maps to Other.
TEST_F(EditionSource, every_edition_of_the_look_table_is_selected_by_its_name)
{
    const struct {
        const char *name;
        KvDialogEdition edition;
    } rows[] = {
        {"lumivest", KvDialogEdition::Other},  {"TOLVA", KvDialogEdition::Tolva},
        {"MIRAD", KvDialogEdition::Mirad},     {"SORVIK", KvDialogEdition::Sorvik},
        {"KEMRO", KvDialogEdition::Kemro},     {"DENVAR", KvDialogEdition::Denvar},
        {"QUARN", KvDialogEdition::Quarn},     {"BRETTA", KvDialogEdition::Bretta},
        {"HALCOR", KvDialogEdition::Halcor},   {"JORVANE", KvDialogEdition::Jorvane},
        {"TREVIK", KvDialogEdition::Trevik},   {"PALLUM", KvDialogEdition::Pallum},
        {"RUSKEL", KvDialogEdition::Ruskel},   {"DARVO", KvDialogEdition::Darvo},
        {"LISSEN", KvDialogEdition::Lissen},   {"GAVROW", KvDialogEdition::Gavrow},
        {"KETRIM", KvDialogEdition::Ketrim},   {"WUMBRA", KvDialogEdition::Wumbra},
        {"TAVREL", KvDialogEdition::Tavrel},   {"BRIGGAN", KvDialogEdition::Briggan},
        {"ZANDOR", KvDialogEdition::Zandor},   {"OSKARY", KvDialogEdition::Oskary},
        {"CENDRIX", KvDialogEdition::Cendrix}, {"PENTROW", KvDialogEdition::Pentrow},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        kvtest::selectEdition(row.name);
        EXPECT_EQ(kvdialogs::edition(), row.edition);
    }
    // What the operator sees: the Briggan edition's brick switch.
    kvtest::selectEdition("BRIGGAN");
    KvAlarmConfigBtn sw;
    sw.setBtnStatus(true);
    EXPECT_EQ(sw.trackColour(), QStringLiteral("147,41,0,255"));
}

TEST_F(DialogControls, disabled_switch_ignores_clicks_but_takes_set_status)
{
    KvAlarmConfigBtn sw;
    sw.setEnable(false);
    sw.show();
    QTest::mouseClick(&sw, Qt::LeftButton);
    EXPECT_FALSE(sw.getBtnStatus());
    sw.setBtnStatus(true);
    EXPECT_TRUE(sw.getBtnStatus());
    // This is the colour of a settled switch, not the disabled 34,68,157: the last call decides
    // the paint, though the switch stays disabled.
    EXPECT_EQ(sw.trackColour(), QStringLiteral("51,97,211,255"));
    EXPECT_FALSE(sw.isEnabled());
}

// The second argument asks for a signal, and one is sent only when the state really changes: of
// the two setChecked(true, true) calls just the first counts. The right-button press then flips
// the switch and signals too, unlike on KvAlarmConfigBtn, which ignores that button.
TEST_F(DialogControls, image_switch_signals_on_click_only_when_asked)
{
    KvSwitchControl sw;
    QSignalSpy changed(&sw, &KvSwitchControl::checkedChanged);
    sw.setChecked(true, false);
    sw.setChecked(false, false);
    EXPECT_EQ(changed.count(), 0);
    sw.setChecked(true, true);
    sw.setChecked(true, true);
    EXPECT_EQ(changed.count(), 1);
    press(&sw, QPoint(3, 3), Qt::RightButton);
    EXPECT_FALSE(sw.isChecked());
    EXPECT_EQ(changed.count(), 2);
}

// The percentage comes from the release point alone, without a press before it. Over a width of
// 200, x = 200 gives 100 and x = 1, half a percent, must give 1 and not 0. A point left of the
// slider may give a value below 0, so a receiver must be ready for that.
TEST_F(DialogControls, slider_reports_release_point_as_percentage)
{
    kvSlider slider;
    slider.setOrientation(Qt::Horizontal);
    slider.setFixedWidth(200);
    QSignalSpy clicked(&slider, &kvSlider::sliderClickSig);
    for (int x : {200, 1, -10})
        release(&slider, QPoint(x, 5));
    ASSERT_EQ(clicked.count(), 3);
    EXPECT_EQ(clicked[0][0].toInt(), 100);
    EXPECT_EQ(clicked[1][0].toInt(), 1);
    EXPECT_LE(clicked[2][0].toInt(), 0);
}

TEST_F(DialogControls, scale_popup_hides_on_close_and_drops_aspect_buttons_in_tolva)
{
    KvSwitchScale scale;
    QSignalSpy chosen(&scale, &KvSwitchScale::switchScale);
    scale.m_pBtnScale169->click();
    scale.m_pBtnStretch->click();
    ASSERT_EQ(chosen.count(), 2);
    EXPECT_EQ(chosen[0][0].toInt(), 3);
    EXPECT_EQ(chosen[1][0].toInt(), 0);
    scale.show();
    save(scale, "switch_scale");
    scale.show();
    // The popup lives on the stack and is read after closing, so close() may only hide it and must
    // not delete it.
    scale.close();
    EXPECT_FALSE(scale.isVisible());
    EXPECT_EQ(scale.m_pBtnStretch->toolTip(), LoadStringFromID(2717));

    kvdialogs::setEditionOverride(KvDialogEdition::Tolva);
    KvSwitchScale tolva;
    // isHidden() is asked because this popup is never shown: isVisible() would be false for all
    // its buttons, while isHidden() is true only for those hidden on purpose.
    EXPECT_TRUE(tolva.m_pBtnScale43->isHidden());
    EXPECT_TRUE(tolva.m_pBtnScale169->isHidden());
    EXPECT_FALSE(tolva.m_pBtnOriginal->isHidden());
}

// ---- hover table ----

class RowsModel : public KvTableModel {
public:
    // A valid parent means a cell, and a table's cells have no children, so both counts are 0
    // there.
    int rowCount(const QModelIndex &p = QModelIndex()) const override { return p.isValid() ? 0 : 8; }
    int columnCount(const QModelIndex &p = QModelIndex()) const override { return p.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        // The highlight is painted through the model: the view writes m_hoverRow and this role
        // colours the row. With -1 no row matches, so none is lit.
        if (role == Qt::BackgroundRole && i.row() == m_hoverRow)
            return QColor(200, 220, 255);
        if (role == Qt::DisplayRole)
            return QStringLiteral("r%1c%2").arg(i.row()).arg(i.column());
        return QVariant();
    }
};

class HoverTable : public DialogControls {
protected:
    void SetUp() override
    {
        DialogControls::SetUp();
        view.setModel(&model);
        view.resize(300, 150);
        view.show();
    }
    // The viewport, not the view, receives the mouse in a scroll area, and visualRect() already
    // gives viewport coordinates. No button is held, so this is plain hovering.
    void moveTo(int row)
    {
        const QPoint at = view.visualRect(model.index(row, 1)).center();
        QMouseEvent e(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    }
    RowsModel model;
    // Declared after the model, so the view is destroyed first and never outlives the model it
    // shows.
    KvTableView view;
};

TEST_F(HoverTable, moving_over_rows_moves_the_highlight)
{
    moveTo(3);
    EXPECT_EQ(model.m_hoverRow, 3);
    moveTo(1);
    EXPECT_EQ(model.m_hoverRow, 1);
    EXPECT_EQ(view.hoverRow(), 1);
    save(view, "hover_table");
}

TEST_F(HoverTable, empty_space_keeps_the_highlight_and_leaving_clears_it)
{
    // The view is made tall so that there is empty space below the last of the eight rows; a move
    // there hits no index and must not count as leaving.
    view.resize(300, 600);
    moveTo(7);
    const QPoint below(10, view.visualRect(model.index(7, 0)).bottom() + 20);
    QMouseEvent e(QEvent::MouseMove, below, view.viewport()->mapToGlobal(below), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &e);
    EXPECT_EQ(model.m_hoverRow, 7);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(model.m_hoverRow, -1);
}

TEST_F(HoverTable, entering_the_header_clears_the_highlight_and_tolva_keeps_it_on_leave)
{
    moveTo(2);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(view.horizontalHeader(), &enter);
    EXPECT_EQ(model.m_hoverRow, -1);
    // The view was built in SetUp, before the override, so the edition has to be read when the
    // pointer leaves and not once at construction.
    kvdialogs::setEditionOverride(KvDialogEdition::Tolva);
    moveTo(4);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(model.m_hoverRow, 4);
}

// When the wheel scrolls, the rows move under a pointer that stands still and no mouse move
// follows, so the view has to look up the row again itself. The small height makes sure there is
// something to scroll.
TEST_F(HoverTable, wheel_moves_the_highlight_to_the_row_under_the_pointer)
{
    view.resize(300, 90);
    moveTo(0);
    const QPoint at = view.visualRect(model.index(0, 1)).center();
    QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    // The row is read after the scroll at the old point. It must be above 0: had nothing scrolled,
    // the highlight would match row 0 without the wheel having done anything.
    const int now = view.indexAt(at).row();
    EXPECT_GT(now, 0);
    EXPECT_EQ(model.m_hoverRow, now);
}

// ---- device tab button ----

TEST_F(DialogControls, tab_button_caption_colours_and_count)
{
    KvFaceDevBtn btn;
    btn.show();
    // The close icon is the client's picture button, 20 px wide.
    ASSERT_NE(qobject_cast<KvClientSvgPushBtn *>(btn.closeButton()), nullptr);
    EXPECT_EQ(btn.closeButton()->width(), 20);
    EXPECT_TRUE(btn.captionStyle().isEmpty());
    btn.setName(QStringLiteral("Cam"));
    btn.updateBtnName(12);
    EXPECT_EQ(btn.caption(), QStringLiteral("Cam[12]"));
    btn.setSelectedEx(true, false);
    EXPECT_EQ(btn.captionStyle(), QStringLiteral("color: #336ed3;"));
    // setSty() repaints the caption but leaves the selected state as it was, so selecting again is
    // no change and the colour stays until the call is forced.
    btn.setSty(false);
    btn.setSelectedEx(true, false); // no change without force
    // The page not in front: the client style's colour of a tab not in front
    // (the underline keeps the dark background's colour).
    EXPECT_EQ(btn.captionStyle(), QStringLiteral("color: #a9afb7;"));
    btn.setSelectedEx(true, true);
    EXPECT_EQ(btn.captionStyle(), QStringLiteral("color: #336ed3;"));
    save(btn, "device_tab_button");
    // A hidden button takes no new count: the caption keeps 12, so whoever shows the button again
    // must update the count afterwards.
    btn.hide();
    btn.updateBtnName(5);
    EXPECT_EQ(btn.caption(), QStringLiteral("Cam[12]"));

    kvdialogs::setEditionOverride(KvDialogEdition::Darvo);
    KvFaceDevBtn ai;
    ai.setAIScene(true);
    ai.setSelectedEx(true, false);
    EXPECT_EQ(ai.captionStyle(), QStringLiteral("color: #D2AF1F;"));
    ai.setSelectedEx(false, false);
    EXPECT_EQ(ai.captionStyle(), QStringLiteral("color: #414345;"));
}

// In this mode entering and leaving swap two colours of an unselected tab. Once the tab is
// selected, neither may touch its colour, or passing the pointer over it would make it look
// unselected.
TEST_F(DialogControls, tab_button_hover_colour_mode_keeps_the_selected_colour)
{
    KvFaceDevBtn btn;
    btn.hoverColorChange(true);
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&btn, &enter);
    EXPECT_EQ(btn.captionStyle(), QStringLiteral("color: #5c9ae0;"));
    QApplication::sendEvent(&btn, &leave);
    EXPECT_EQ(btn.captionStyle(), QStringLiteral("color: #9fc3dc;"));
    btn.setSelectedEx(true, false);
    QApplication::sendEvent(&btn, &enter);
    QApplication::sendEvent(&btn, &leave);
    EXPECT_EQ(btn.captionStyle(), QStringLiteral("color: #336ed3;"));
}

// One press is followed by two releases, the first far outside the button, and they add up to one
// click. The close button reports through closeTabReq instead.
TEST_F(DialogControls, tab_button_press_move_out_release_clicks_once)
{
    KvFaceDevBtn btn;
    btn.show();
    QSignalSpy clicked(&btn, &KvFaceDevBtn::btnClicked);
    QSignalSpy closing(&btn, &KvFaceDevBtn::closeTabReq);
    press(&btn, QPoint(5, 5));
    EXPECT_TRUE(btn.property("pressed").toBool());
    release(&btn, QPoint(500, 500));
    release(&btn, QPoint(5, 5));
    EXPECT_EQ(clicked.count(), 1);
    btn.closeButton()->click();
    EXPECT_EQ(closing.count(), 1);
}

// ---- record calendar ----

TEST_F(DialogControls, record_marks_follow_the_page_after_each_month_change)
{
    KvCalendar calendar(QDate(2024, 3, 25), true, false);
    // The calendar starts the checks without any marks, so those that follow depend only on the
    // marks set here.
    calendar.clearAllRecordFlag();
    EXPECT_FALSE(calendar.curMonthHasRecord());
    calendar.setRecordFlag(QDate(2024, 3, 25));
    EXPECT_TRUE(calendar.curMonthHasRecord());
    EXPECT_TRUE(calendar.curDateHasRecord());
    calendar.clearRecordFlag(QDate(2024, 3, 25));
    EXPECT_FALSE(calendar.curDateHasRecord());
    // A mark on another day of the page's month counts for the month but not for the current date,
    // the 25th.
    calendar.setRecordFlag(QDate(2024, 3, 3));
    EXPECT_TRUE(calendar.curMonthHasRecord());
    EXPECT_FALSE(calendar.curDateHasRecord());
    save(calendar, "record_calendar");
    calendar.clearAllRecordFlag();
    EXPECT_FALSE(calendar.curMonthHasRecord());
    // Clearing the marks leaves the selection alone: the one selected date is still there.
    EXPECT_EQ(calendar.getSelectDates().size(), 1);
}

// ---- schedule frame ----

class Schedule : public DialogControls {
protected:
    // Cell centre in widget coordinates.
    QPoint cell(int row, int column) const
    {
        // The half cell added in each direction gives the centre, clear of rounding at the
        // borders. The sizes are asked of the frame, so call this only after resize() and
        // setData().
        return QPoint(frame.labelWidth() + int((column + 0.5f) * frame.cellWidth()),
                      kvSetupScheduleFrame::kRulerHeight + int((row + 0.5f) * frame.rowHeight()));
    }
    // The move carries no button of its own but the left one as held, as in a real drag. Both ends
    // may lie outside the frame.
    void drag(QPoint from, QPoint to)
    {
        press(&frame, from);
        QMouseEvent move(QEvent::MouseMove, to, frame.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &move);
        release(&frame, to);
    }
    // A row has 48 cells of half an hour, so 336 bytes make a week of one kind. With two kinds
    // each day has two rows: row = day * 2 + kind. This reads the frame's own buffer, not the page
    // handed in, and needs setData() first.
    uchar at(int row, int column) { return frame.getDataPointer()[row * 48 + column]; }
    kvSetupScheduleFrame frame;
};

TEST_F(Schedule, drag_flips_only_the_cells_of_the_edited_kind)
{
    std::vector<uchar> page(2 * 336, 0);
    bool changed = false;
    frame.resize(600, 31 + 14 * 20);
    frame.setData(page.data(), &changed, 2);
    frame.SetType(QStringLiteral("pvd"));
    QSignalSpy spy(&frame, &kvSetupScheduleFrame::ChangeSchedule);
    // Second day block: rows 2 (kind 0) and 3 (kind 1); 08:00 to 10:00.
    drag(cell(2, 16), cell(3, 19));
    EXPECT_TRUE(changed);
    EXPECT_EQ(spy.count(), 1);
    // All 672 cells are counted, so a flip anywhere outside the four expected cells shows up.
    int armed = 0;
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 48; ++c)
            armed += at(r, c) & 1;
    EXPECT_EQ(armed, 4);
    for (int c = 16; c < 20; ++c) {
        EXPECT_EQ(at(3, c), 1);
        EXPECT_EQ(at(2, c), 0);
    }
    EXPECT_EQ(page[3 * 48 + 16], 0); // the page keeps its own buffer
    save(frame, "schedule_frame");
}

// Each cell is inverted by itself, not set to the state of the first: 0x5 becomes 0x4, 0 becomes
// 0x1 and 0x4 becomes 0x5. After SetRecType(2) a drag flips 0x4 instead, so one cell holds several
// record types side by side. A null changed flag is accepted.
TEST_F(Schedule, drag_inverts_partly_armed_cells_and_keeps_other_bits)
{
    std::vector<uchar> page(336, 0);
    page[5 * 48 + 10] = 0x1 | 0x4;
    page[5 * 48 + 12] = 0x4;
    frame.resize(600, 31 + 7 * 20);
    frame.setData(page.data(), nullptr, 1);
    drag(cell(5, 10), cell(5, 12));
    EXPECT_EQ(at(5, 10), 0x4);
    EXPECT_EQ(at(5, 11), 0x1);
    EXPECT_EQ(at(5, 12), 0x5);
    frame.SetRecType(2);
    drag(cell(5, 10), cell(5, 10));
    EXPECT_EQ(at(5, 10), 0x0);
}

// The first drag starts on the ruler and the second on the day labels. Neither touches a cell, yet
// both set the flag and send the signal, so a listener must not take them as proof that the
// schedule differs.
TEST_F(Schedule, drag_from_the_ruler_changes_nothing_but_still_reports)
{
    std::vector<uchar> page(336, 0);
    bool changed = false;
    frame.resize(600, 31 + 7 * 20);
    frame.setData(page.data(), &changed, 1);
    QSignalSpy spy(&frame, &kvSetupScheduleFrame::ChangeSchedule);
    drag(QPoint(frame.labelWidth() + 20, 10), cell(3, 5));
    drag(QPoint(2, 60), cell(3, 5));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_TRUE(changed);
    for (int i = 0; i < 336; ++i)
        ASSERT_EQ(frame.getDataPointer()[i], 0) << i;
}

// The last cell, row 6 and column 47, is byte 335 of 336. Without the clip a column past 47 would
// land in the next row, and a row past 6 would write behind the buffer.
TEST_F(Schedule, rectangle_past_the_edges_is_clipped)
{
    std::vector<uchar> page(336, 0);
    frame.resize(600, 31 + 7 * 20);
    frame.setData(page.data(), nullptr, 1);
    drag(cell(6, 46), QPoint(frame.width() + 50, frame.height() + 50));
    EXPECT_EQ(at(6, 46), 1);
    EXPECT_EQ(at(6, 47), 1);
    EXPECT_EQ(at(5, 47), 0);
}

TEST_F(Schedule, frame_takes_no_edits_before_its_first_data)
{
    frame.resize(600, 200);
    frame.show();
    QSignalSpy spy(&frame, &kvSetupScheduleFrame::ChangeSchedule);
    drag(QPoint(100, 100), QPoint(120, 120));
    EXPECT_EQ(spy.count(), 0);
    // An unknown kind gives -1, so a caller must test for it before using the result as an index.
    EXPECT_EQ(kvSetupScheduleFrame::kindIndex(QStringLiteral("rsd")), 7);
    EXPECT_EQ(kvSetupScheduleFrame::kindIndex(QStringLiteral("xx")), -1);
}

TEST_F(Schedule, a_device_without_categories_clears_the_last_schedule)
{
    // Every cell is armed, so anything left of the old schedule would show in the picture compared
    // below.
    std::vector<uchar> page(336, 1);
    frame.resize(600, 31 + 7 * 20);
    frame.show();
    frame.setData(page.data(), nullptr, 1);
    frame.setData(page.data(), nullptr, 0);
    QSignalSpy spy(&frame, &kvSetupScheduleFrame::ChangeSchedule);
    drag(QPoint(100, 100), QPoint(120, 120));
    EXPECT_EQ(spy.count(), 0);
    // The frame must look just like one that never had data, at the same size and likewise shown,
    // since both can affect what is painted.
    EXPECT_EQ(frame.grab().toImage(), [&] {
        kvSetupScheduleFrame empty;
        empty.resize(frame.size());
        empty.show();
        return empty.grab().toImage();
    }());
}

// A null page stands for an empty schedule: the frame makes its own zeroed buffer for both kinds,
// 672 bytes, and can be edited like any other.
TEST_F(Schedule, a_missing_schedule_reads_as_all_zeros)
{
    bool changed = false;
    frame.resize(600, 31 + 14 * 20);
    frame.setData(nullptr, &changed, 2);
    for (int i = 0; i < 2 * 336; ++i)
        ASSERT_EQ(frame.getDataPointer()[i], 0) << i;
    drag(cell(0, 0), cell(0, 1));
    EXPECT_TRUE(changed);
    EXPECT_EQ(at(0, 0), 1);
    EXPECT_EQ(at(0, 1), 1);
}

// ---- copy dialog ----

class CopyDialog : public DialogControls {
protected:
    void SetUp() override
    {
        DialogControls::SetUp();
        days = QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        copy.setDayItems(days);
        copy.setChannelItems(QStringList{"CH1", "CH2", "CH3"}, QStringLiteral("CH2"), QStringLiteral("Source"));
    }
    // The boxes are searched by their text at each call. A name that is not in the list gives
    // null, which the tests do not check, so use only the names set in SetUp.
    QCheckBox *channel(const char *name)
    {
        for (QCheckBox *b : copy.channelBoxes())
            if (b->text() == QLatin1String(name))
                return b;
        return nullptr;
    }
    QStringList days;
    kvSetupCopyWidget copy;
};

TEST_F(CopyDialog, no_day_disables_every_channel_and_one_day_enables_them_unchecked)
{
    EXPECT_EQ(copy.channelCombo()->currentText(), QStringLiteral("CH2"));
    EXPECT_EQ(copy.channelCombo()->currentIndex(), 1); // the item, not only the edit text
    EXPECT_EQ(copy.channelLabel()->text(), QStringLiteral("Source"));
    copy.dayBoxes()[0]->setChecked(true);
    EXPECT_TRUE(channel("CH1")->isEnabled());
    // CH2 is the source, so it cannot be chosen as its own target even with a day ticked.
    EXPECT_FALSE(channel("CH2")->isEnabled());
    channel("CH1")->setChecked(true);
    copy.dayBoxes()[0]->setChecked(false);
    for (QCheckBox *b : copy.channelBoxes())
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(copy.channelAllBox()->isEnabled());
    // A different day brings the channels back, but the tick on CH1 is gone: removing the last day
    // drops the targets and does not merely grey them out.
    copy.dayBoxes()[1]->setChecked(true);
    EXPECT_TRUE(copy.channelAllBox()->isEnabled());
    EXPECT_FALSE(channel("CH1")->isChecked());
    EXPECT_TRUE(channel("CH1")->isEnabled());
}

TEST_F(CopyDialog, all_boxes_follow_their_groups)
{
    copy.dayAllBox()->setChecked(true);
    for (QCheckBox *d : copy.dayBoxes())
        EXPECT_TRUE(d->isChecked());
    copy.dayBoxes()[3]->setChecked(false);
    // Unticking one day takes the tick off the "all" box without that running back to the other
    // days, which is why six of seven must stay ticked. The channel group below behaves the same,
    // and its "all" box passes over the source.
    EXPECT_FALSE(copy.dayAllBox()->isChecked());
    int stillChecked = 0;
    for (QCheckBox *d : copy.dayBoxes())
        stillChecked += d->isChecked();
    EXPECT_EQ(stillChecked, 6);
    copy.channelAllBox()->setChecked(true);
    EXPECT_TRUE(channel("CH1")->isChecked());
    EXPECT_TRUE(channel("CH3")->isChecked());
    EXPECT_FALSE(channel("CH2")->isChecked());
    channel("CH3")->setChecked(false);
    EXPECT_FALSE(copy.channelAllBox()->isChecked());
    EXPECT_TRUE(channel("CH1")->isChecked());
}

TEST_F(CopyDialog, save_reports_source_targets_and_days_and_source_change_clears_targets)
{
    copy.dayBoxes()[0]->setChecked(true);
    copy.dayBoxes()[6]->setChecked(true);
    channel("CH3")->setChecked(true);
    QSignalSpy copies(&copy, &kvSetupCopyWidget::copyRequest);
    QSignalSpy done(&copy, &Widget_DialogBase::doneRequest);
    save(copy, "copy_dialog");
    copy.saveButton()->click();
    ASSERT_EQ(copies.count(), 1);
    EXPECT_EQ(copies[0][0].toString(), QStringLiteral("CH2"));
    EXPECT_EQ(copies[0][1].toStringList(), QStringList{"CH3"});
    // The days come in the order of the list.
    EXPECT_EQ(copies[0][2].toStringList(), (QStringList{"Mon", "Sun"}));
    ASSERT_EQ(done.count(), 1);
    EXPECT_EQ(done[0][0].toInt(), 0);

    // The new source stops being a target and loses its tick, while the old source CH2 becomes
    // free to choose.
    copy.channelCombo()->setCurrentIndex(2); // the user picks CH3 from the list
    EXPECT_FALSE(channel("CH3")->isChecked());
    EXPECT_FALSE(channel("CH3")->isEnabled());
    EXPECT_TRUE(channel("CH2")->isEnabled());
    // Saving with no target left still sends copyRequest, with an empty list, so a receiver must
    // cope with one. Cancelling sends no copy, only doneRequest with -1 where saving gives 0.
    copy.saveButton()->click();
    EXPECT_TRUE(copies[1][1].toStringList().isEmpty());
    copy.cancelButton()->click();
    EXPECT_EQ(copies.count(), 2);
    EXPECT_EQ(done.last()[0].toInt(), -1);
}

TEST_F(CopyDialog, empty_channel_list_leaves_the_combo_and_label)
{
    // With no channels the whole call is ignored, label included, so the three items and the label
    // from SetUp remain.
    copy.setChannelItems(QStringList(), QStringLiteral("X"), QStringLiteral("Other"));
    EXPECT_EQ(copy.channelCombo()->count(), 3);
    EXPECT_EQ(copy.channelLabel()->text(), QStringLiteral("Source"));
}

} // namespace
