// The keyboard of the client's own frames on a real X display without a
// window manager: the frames bypass any manager, so nobody but the client
// gives them the keyboard. Typed text reaches a frame's field after a wait
// shown over it has closed, and after a click into it while another window
// held the keyboard. The keys are real X input (xdotool), which goes where
// the X server's focus is, not where Qt would send a synthetic event. The
// cases run in a child of the program on an X server of their own: the
// pointer, the keyboard and the focus of the suite's shared display belong
// to the groups that run beside them.
#include "Dialog_Base.h"
#include "KvOwnDisplay.h"
#include "KvWindowStacking.h"
#include "WidgetsFixture.h"
#include "kvWaitingDialog.h"

#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kShowMs = 5000;
constexpr int kTypedMs = 5000;
constexpr int kWaitSeconds = 35;

// The field typed into is the frame's only one, focused, as a page's first
// field is.
class FramePage : public QWidget {
public:
    FramePage()
    {
        auto *layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(field);
        resize(360, 200);
    }
    QLineEdit *field = nullptr;
};

class WindowKeyboardXcb : public WidgetsFixture {
protected:
    void SetUp() override
    {
        WidgetsFixture::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool missing (scripts/setup.sh installs it)";
        // As the client's start-up does.
        kvdialogs::installWindowStacking();
        m_main.setWindowTitle(QStringLiteral("main"));
        m_main.setGeometry(0, 0, 800, 600);
        m_mainField = new QLineEdit(&m_main);
        m_mainField->setGeometry(10, 10, 200, 30);
        m_main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_main));
        ASSERT_TRUE(giveKeyboard(&m_main));
    }
    void TearDown() override
    {
        delete m_frame.data();
        WidgetsFixture::TearDown();
    }

    // A frame as the AI windows are opened: a child of the main window,
    // not modal, shown, raised and activated.
    void openFrame()
    {
        m_page = new FramePage;
        m_frame = new Dialog_Base(m_page, QStringLiteral("frame"), &m_main, false, 0);
        m_frame->setWindowModality(Qt::NonModal);
        m_frame->setMaxOrMinEnable(true);
        m_frame->move(300, 200);
        m_page->field->setFocus();
        m_frame->show();
        m_frame->raise();
        m_frame->activateWindow();
    }
    static bool giveKeyboard(QWidget *window)
    {
        window->activateWindow();
        return kvtest::waitUntil([window] { return window->isActiveWindow(); }, kShowMs);
    }
    static bool xdo(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        if (!p.waitForFinished(kvtest::programWaitMs(kShowMs)))
            return false;
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    // Types the text as a keyboard would and waits until a field shows it.
    bool typed(const QString &text, QLineEdit *field)
    {
        if (!xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text}))
            return false;
        return kvtest::waitUntil([&] { return field->text() == text; }, kTypedMs);
    }
    bool clickAt(const QPoint &global)
    {
        return xdo({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())}) &&
               xdo({QStringLiteral("click"), QStringLiteral("1")});
    }
    // Where the keyboard is, for a failure's message: the client's view and
    // the X server's (the window that has the focus).
    QString where() const
    {
        QWidget *active = QApplication::activeWindow();
        QWidget *focus = QApplication::focusWidget();
        QProcess p;
        p.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
        p.waitForFinished(kvtest::programWaitMs(kShowMs));
        const QString xFocus = QString::fromLatin1(p.readAllStandardOutput().trimmed());
        return QStringLiteral("active %1, focus %2, X focus %3 (main %4, frame %5), main field \"%6\"")
            .arg(active ? active->windowTitle() : QStringLiteral("none"),
                 focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none"), xFocus)
            .arg(m_main.winId())
            .arg(m_frame ? m_frame->winId() : 0)
            .arg(m_mainField->text());
    }

    QWidget m_main;
    QLineEdit *m_mainField = nullptr;
    QPointer<Dialog_Base> m_frame;
    FramePage *m_page = nullptr;
};

// When the wait starts: at once after the frame was opened (its first load,
// before the window system has given it the keyboard), or once it has it.
struct WaitCase {
    const char *name;
    bool frameHasKeyboardFirst;
};

class AfterWait : public WindowKeyboardXcb, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(AfterWait, DISABLED_typed_text_reaches_the_frame_once_the_wait_over_it_closed)
{
    openFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.data()));
    if (GetParam().frameHasKeyboardFirst) {
        ASSERT_TRUE(kvtest::waitUntil([&] { return m_frame->isActiveWindow(); }, kShowMs)) << where().toStdString();
    }
    kvWaitingDialog waiting;
    bool shown = false;
    QTimer::singleShot(0, &waiting, [&] {
        // The wait took the keyboard as it showed; it ends once it has it.
        kvtest::waitUntil([&] { return waiting.window()->isActiveWindow(); }, kShowMs);
        shown = waiting.window()->isVisible();
        waiting.stopWaitForDialg();
    });
    waiting.startWaitForDialg(m_page, kWaitSeconds);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(typed(QStringLiteral("45"), m_page->field)) << where().toStdString();
    EXPECT_TRUE(m_mainField->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Waits, AfterWait,
                         ::testing::Values(WaitCase{"started_with_the_first_load", false},
                                           WaitCase{"started_once_the_frame_had_the_keyboard", true}),
                         [](const ::testing::TestParamInfo<WaitCase> &info) { return std::string(info.param.name); });

TEST_F(WindowKeyboardXcb, DISABLED_a_click_into_a_frame_gives_it_the_keyboard_back_from_another_window)
{
    openFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.data()));
    ASSERT_TRUE(kvtest::waitUntil([&] { return m_frame->isActiveWindow(); }, kShowMs)) << where().toStdString();
    ASSERT_TRUE(giveKeyboard(&m_main));
    // The operator types once the click has been taken.
    ASSERT_TRUE(clickAt(m_page->field->mapToGlobal(m_page->field->rect().center())));
    EXPECT_TRUE(kvtest::waitUntil([&] { return m_frame->isActiveWindow(); }, kShowMs)) << where().toStdString();
    EXPECT_TRUE(typed(QStringLiteral("45"), m_page->field)) << where().toStdString();
    EXPECT_TRUE(m_mainField->text().isEmpty());
    // And back: a click into the main window's field types there again.
    ASSERT_TRUE(clickAt(m_mainField->mapToGlobal(m_mainField->rect().center())));
    EXPECT_TRUE(kvtest::waitUntil([&] { return m_main.isActiveWindow(); }, kShowMs)) << where().toStdString();
    EXPECT_TRUE(typed(QStringLiteral("30"), m_mainField)) << where().toStdString();
    EXPECT_EQ(m_page->field->text(), QStringLiteral("45"));
}

// Runs the cases above in a child of the program on an X server of its own.
TEST(WindowKeyboardOwnDisplay, the_frames_take_typed_text_after_a_wait_and_after_a_click)
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "Xvfb or xdotool missing (scripts/setup.sh installs them)";
    kvtest::expectCasesPassOnOwnDisplay(QStringLiteral("*WindowKeyboardXcb.DISABLED_*:*AfterWait.DISABLED_*"), 3, 120000);
}

} // namespace
