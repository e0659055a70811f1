// The password field on a real X display: every way of selecting, copying,
// cutting and pasting (keys, the context menu the field really shows, the
// middle button's paste of the X11 selection, drag and drop, Tab focus) is
// refused while the field is guarded, and all of them work again with plain
// editing and the text shown.
#include "WidgetsFixture.h"
#include "kvLineEdit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Three different texts, none contained in another, so a check shows whether text came from the
// field, the clipboard or the X11 selection.
const QString kSecret = QStringLiteral("secret");
const QString kClip = QStringLiteral("clip");
const QString kSelection = QStringLiteral("sel");

struct Mode {
    const char *name;
    bool plain;
};

// Every test runs once guarded and once plain with the same input. The plain run has to succeed,
// which shows that the simulated keys and clicks really reach the field and that a guarded refusal
// means something.
class GuardedEdit : public WidgetsFixture, public ::testing::WithParamInterface<Mode> {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        // Skipping in SetUp() keeps the test body from running, but TearDown() still runs, with
        // m_window null.
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !QApplication::clipboard()->supportsSelection())
            GTEST_SKIP() << "needs an X display with a selection clipboard";
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_before = new QLineEdit(m_window.get());
        m_edit = new kvLineEdit(m_window.get());
        layout->addWidget(m_before);
        layout->addWidget(m_edit);
        m_edit->m_bPlainEditing = GetParam().plain;
        // The eye on and the text shown: the echo mode in which Qt itself
        // would copy.
        m_edit->setEyesShow(true);
        m_edit->eyeAction()->trigger();
        ASSERT_EQ(m_edit->echoMode(), QLineEdit::Normal);
        m_edit->setText(kSecret);
        m_window->resize(300, 100);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->activateWindow();
        m_edit->setFocus();
        // An X server grants focus asynchronously, so it is awaited; keys sent earlier could miss
        // the field.
        ASSERT_TRUE(kvtest::waitUntil([&] { return m_edit->hasFocus(); }, 3000));
        // Filled last, after the steps above that change text and focus, so each test starts from
        // known contents.
        setClipboards();
    }
    void TearDown() override
    {
        // Deletes the layout and both edits with the window, as its children. After a skip there
        // is nothing to delete and the call does nothing.
        m_window.reset();
        WidgetsFixture::TearDown();
    }
    // Copying, cutting and selecting overwrite these contents in plain mode, so tests call this
    // again before a step that depends on them.
    static void setClipboards()
    {
        QApplication::clipboard()->setText(kClip, QClipboard::Clipboard);
        QApplication::clipboard()->setText(kSelection, QClipboard::Selection);
        QApplication::processEvents();
    }
    static QString clipboard(QClipboard::Mode mode) { return QApplication::clipboard()->text(mode); }
    bool plain() const { return GetParam().plain; }

    // Opens the field's context menu with a real right-button event and
    // clicks the entry with that caption as a user would.
    void clickMenuEntry(const char *caption)
    {
        const QPoint at(10, m_edit->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_edit->mapToGlobal(at));
        QApplication::sendEvent(m_edit, &event);
        QMenu *menu = nullptr;
        // The field creates the menu itself, so it is found as the active popup. The lambda stores
        // the pointer that the rest of the function uses. A failed ASSERT here leaves only this
        // helper, not the calling test.
        ASSERT_TRUE(kvtest::waitUntil(
            [&] {
                menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                return menu && menu->isVisible();
            },
            3000));
        QAction *entry = nullptr;
        // An action's text may carry its shortcut after a tab, so only the part before it is
        // compared: "&Copy\tCtrl+C" gives "&Copy". The caption goes through QLineEdit's own
        // translation to match a translated menu.
        for (QAction *a : menu->actions())
            if (a->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr(caption))
                entry = a;
        // The entry has to exist in both modes: a guarded field may disable it or make it do
        // nothing, but may not remove it.
        ASSERT_NE(entry, nullptr) << caption;
        menu->grab().save(kvtest::pictureDir() + QStringLiteral("/password_edit_menu_%1.png").arg(QLatin1String(GetParam().name)));
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        // A disabled entry leaves the menu open: close it as Escape would.
        if (menu->isVisible())
            menu->close();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> m_window;
    // This pointer and the next refer to children of m_window and are invalid once it is reset.
    QLineEdit *m_before = nullptr;
    kvLineEdit *m_edit = nullptr;
};

TEST_P(GuardedEdit, keyboard_shortcuts)
{
    // Every platform binding of the four commands, X11's Insert keys too.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } copyKeys[] = {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}};
    QTest::keyClick(m_edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(m_edit->hasSelectedText(), plain());
    for (const auto &k : copyKeys) {
        // In plain mode the previous turn left "secret" on the clipboard; without a refill the
        // second key would pass even if it did nothing.
        setClipboards();
        m_edit->selectAll();
        QTest::keyClick(m_edit, k.key, k.mods);
        EXPECT_EQ(clipboard(QClipboard::Clipboard), plain() ? kSecret : kClip) << k.key;
    }
    setClipboards();
    // Placing the cursor also drops the selection left by selectAll(). The paste then appends,
    // giving "secretclip", instead of replacing the whole text.
    m_edit->setCursorPosition(kSecret.size());
    QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(m_edit->text(), plain() ? kSecret + kClip : kSecret);
    m_edit->setText(kSecret);
    m_edit->setCursorPosition(kSecret.size());
    // The second paste binding. The clipboard needs no refill, as pasting leaves it unchanged.
    QTest::keyClick(m_edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(m_edit->text(), plain() ? kSecret + kClip : kSecret);
    m_edit->setText(kSecret);
    setClipboards();
    m_edit->selectAll();
    // Shift+Delete is the cut binding, so two effects are checked: the text is gone and the
    // clipboard holds it. Guarded, neither may happen.
    QTest::keyClick(m_edit, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(m_edit->text(), plain() ? QString() : kSecret);
    EXPECT_EQ(clipboard(QClipboard::Clipboard), plain() ? kSecret : kClip);
    // Shift with the arrows or Home/End selects nothing while guarded.
    m_edit->setText(kSecret);
    m_edit->setCursorPosition(3);
    // From position 3 this would select "sec".
    QTest::keyClick(m_edit, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(m_edit->hasSelectedText(), plain());
}

TEST_P(GuardedEdit, context_menu_entries)
{
    clickMenuEntry("Select All");
    EXPECT_EQ(m_edit->hasSelectedText(), plain());
    if (plain())
        EXPECT_EQ(m_edit->selectedText(), kSecret);
    // Selecting text on X11 normally publishes it as the selection, so the guarded field must
    // leave "sel" in place there.
    if (!plain())
        EXPECT_EQ(clipboard(QClipboard::Selection), kSelection);

    setClipboards();
    m_edit->selectAll();
    clickMenuEntry("&Copy");
    EXPECT_EQ(clipboard(QClipboard::Clipboard), plain() ? kSecret : kClip);

    // The copy above put "secret" on the clipboard in plain mode, and the paste check expects
    // "clip".
    setClipboards();
    m_edit->setCursorPosition(kSecret.size());
    clickMenuEntry("&Paste");
    EXPECT_EQ(m_edit->text(), plain() ? kSecret + kClip : kSecret);

    m_edit->setText(kSecret);
    setClipboards();
    m_edit->selectAll();
    clickMenuEntry("Cu&t");
    EXPECT_EQ(m_edit->text(), plain() ? QString() : kSecret);
    EXPECT_EQ(clipboard(QClipboard::Clipboard), plain() ? kSecret : kClip);
}

TEST_P(GuardedEdit, middle_button_pastes_the_x11_selection_only_when_plain)
{
    m_edit->setCursorPosition(kSecret.size());
    QTest::mouseClick(m_edit, Qt::MiddleButton, Qt::NoModifier, QPoint(m_edit->width() - 30, m_edit->height() / 2));
    // The click may move the cursor before the paste, so the check asks only whether the text is
    // in there, not where.
    EXPECT_TRUE(m_edit->text().contains(kSelection) == plain()) << m_edit->text().toStdString();
}

TEST_P(GuardedEdit, a_mouse_drag_selects_and_fills_the_x11_selection_only_when_plain)
{
    const int y = m_edit->height() / 2;
    QTest::mousePress(m_edit, Qt::LeftButton, Qt::NoModifier, QPoint(6, y));
    // The move is built by hand so that it reports the left button as held, which is what makes it
    // a drag.
    QMouseEvent move(QEvent::MouseMove, QPoint(m_edit->width() - 30, y), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(m_edit, &move);
    QTest::mouseRelease(m_edit, Qt::LeftButton, Qt::NoModifier, QPoint(m_edit->width() - 30, y));
    EXPECT_EQ(m_edit->hasSelectedText(), plain());
    // Compared with the text really selected, because how many letters the drag covers depends on
    // the font.
    EXPECT_EQ(clipboard(QClipboard::Selection), plain() ? m_edit->selectedText() : kSelection);
    // A double click selects a word only when plain.
    m_edit->deselect();
    QTest::mouseDClick(m_edit, Qt::LeftButton, Qt::NoModifier, QPoint(12, y));
    EXPECT_EQ(m_edit->hasSelectedText(), plain());
}

TEST_P(GuardedEdit, dropped_text_is_taken_only_when_plain)
{
    QMimeData data;
    data.setText(kClip);
    const QPoint at(m_edit->width() - 30, m_edit->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_edit, &enter);
    EXPECT_EQ(enter.isAccepted(), plain());
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_edit, &move);
    EXPECT_EQ(move.isAccepted(), plain());
    // The drop is sent even when enter and move were refused, so the guarded field has to turn it
    // away by itself and cannot rely on the earlier refusals.
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_edit, &drop);
    EXPECT_EQ(m_edit->text().contains(kClip), plain()) << m_edit->text().toStdString();
}

TEST_P(GuardedEdit, tab_focus_selects_the_text_only_when_plain)
{
    // Focus goes to the other edit first, so that Tab brings it back to the field the way a user
    // would.
    m_before->setFocus();
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_before->hasFocus(); }, 3000));
    QTest::keyClick(m_before, Qt::Key_Tab);
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_edit->hasFocus(); }, 3000));
    EXPECT_EQ(m_edit->hasSelectedText(), plain());
    // The cursor ends up behind the last letter, at 6, in both modes; only the selection differs.
    EXPECT_EQ(m_edit->cursorPosition(), kSecret.size());
    // Guarded, a selection set by code is dropped too.
    m_edit->setSelection(0, 3);
    EXPECT_EQ(m_edit->hasSelectedText(), plain());
}

INSTANTIATE_TEST_SUITE_P(Table, GuardedEdit, ::testing::Values(Mode{"guarded", false}, Mode{"plain", true}),
                         [](const ::testing::TestParamInfo<Mode> &i) { return std::string(i.param.name); });

} // namespace
