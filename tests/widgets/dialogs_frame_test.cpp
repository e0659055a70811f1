// Dialog frame, confirm box, message pop-up, waiting dialog and file dialog
// offscreen.
#include "ControlsFixture.h"
#include "Dialog_Base.h"
#include "KvClock.h"
#include "KvDialogsSupport.h"
#include "KvFileDialog.h"
#include "Model_MsgHelper.h"
#include "Widget_DialogBase.h"
#include "kvWaitingDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

// Runs the dialog classes for real and checks their results, sizes and visibility against fixed
// values. A modal call such as exec() blocks its caller, so a test first queues its clicks or
// signals with whenRunning and then enters the loop, where they act; without the queued step many
// of these loops would not return. Results that hold only while the dialog is up are copied into
// locals inside the queued function and checked after the call. Fixtures derived from this one add
// scaled time or table rows, and share its clean-up of static settings.
class Dialogs : public EnglishWidgetsFixture {
protected:
    // The overrides are set through static functions and outlive the test object, so each is put
    // back here, whether or not the test set it. Otherwise an opener or runner whose lambda
    // captured a finished test's locals could still be called by the next test.
    void TearDown() override
    {
        kvdialogs::clearEditionOverride();
        Widget_Popup::setUrlOpener(nullptr);
        KvFileDialog::setDialogRunner(nullptr);
        kv::setTimeScale(1);
        EnglishWidgetsFixture::TearDown();
    }
    static void save(QWidget &w, const char *name) { savePicture(w, name, false); }
    // Runs fn once the dialog's own event loop runs.
    static void whenRunning(const std::function<void()> &fn) { QTimer::singleShot(0, fn); }
    // Delivers only a key press, straight to the given widget and before returning. Focus plays no
    // part, so the choice of w decides which class handles the key first.
    static void key(QWidget *w, int k)
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
    }
};

// ---- dialog frame ----

TEST_F(Dialogs, keys_do_not_end_the_frame_but_the_close_button_does_with_minus_one)
{
    auto *box = new Widget_ConfirmBox(QStringLiteral("Delete?"));
    Dialog_Base frame(new QWidget, QStringLiteral("Title"));
    // The spy is attached before the loop starts, so it would also count a close request sent by
    // one of the keys; the expected total of one belongs to the button alone.
    QSignalSpy closing(&frame, &Dialog_Base::sendCloseReq);
    bool stillRunning = false;
    whenRunning([&] {
        for (int k : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
            key(&frame, k);
        // Visibility has to be read here, between the keys and the click, since after exec()
        // returns the frame has ended in either case.
        stillRunning = frame.isVisible();
        frame.getDialogTitle()->closeButton()->click();
    });
    EXPECT_EQ(frame.exec(), -1);
    EXPECT_TRUE(stillRunning);
    EXPECT_EQ(closing.count(), 1);
    delete box;
}

// One frame is run four times in a row, so the kept object must survive from run to run. Code 1
// stores first; codes 0 and -1 arrive with second but leave first in place; the last row, again
// with code 1, replaces it by second.
TEST_F(Dialogs, frame_keeps_the_result_object_only_for_result_one)
{
    auto *page = new Widget_DialogBase;
    Dialog_Base frame(page, QStringLiteral("T"));
    QObject first;
    QObject second;
    struct Row {
        int code;
        QObject *out;
        // What resultObject() must return after this row's run, which may be an object handed over
        // by an earlier row.
        QObject *kept;
    };
    const Row rows[] = {{1, &first, &first}, {0, &second, &first}, {-1, &second, &first}, {1, &second, &second}};
    for (const Row &r : rows) {
        // Capturing the row by reference works because exec() blocks inside the same loop pass, so
        // the row still exists when the queued function runs.
        whenRunning([&] { emit page->doneRequest(static_cast<ResultType>(r.code), r.out); });
        EXPECT_EQ(frame.exec(), r.code);
        EXPECT_EQ(frame.resultObject(), r.kept);
    }
}

TEST_F(Dialogs, frame_is_sized_to_content_and_title_bar)
{
    auto *box = new Widget_ConfirmBox(QStringLiteral("Sure?"));
    Dialog_Base frame(box, QStringLiteral("Confirm"), nullptr, true, 0);
    // The content takes 330 by 120 and the title bar's height is added below the same width, so a
    // change of the bar's height alone does not break this check.
    EXPECT_EQ(frame.size(), QSize(330, 120 + Dialog_TitleBar::kHeight));
    EXPECT_EQ(frame.getDialogTitle()->title(), QStringLiteral("Confirm"));
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Confirm"));
    // The frame becomes the content's parent and so deletes it; the test must not delete box
    // itself.
    EXPECT_EQ(box->parent(), &frame);
    save(frame, "dialog_confirm_box");
}

TEST_F(Dialogs, counted_frames_are_counted_while_they_live)
{
    // The counter is static and may already be above zero from other frames, so the checks are
    // relative to its value at the start.
    const int before = Dialog_Base::m_wincount;
    {
        Dialog_Base counted(new QWidget, QStringLiteral("a"), nullptr, true, 0);
        Dialog_Base uncounted(new QWidget, QStringLiteral("b"), nullptr, false, 0);
        Dialog_Base bare(nullptr);
        // Three frames live here but two count: the one passing true and the one built with
        // default arguments. The frame passing false stays out.
        EXPECT_EQ(Dialog_Base::m_wincount, before + 2);
    }
    // Leaving the inner scope destroyed the frames, and the counter has to fall by exactly as much
    // as it rose.
    EXPECT_EQ(Dialog_Base::m_wincount, before);
}

TEST_F(Dialogs, dragging_the_title_bar_moves_the_frame_by_the_pointer_delta)
{
    auto *content = new QWidget;
    content->resize(300, 200);
    Dialog_Base frame(content, QStringLiteral("Drag"));
    frame.move(100, 100);
    frame.show();
    Dialog_TitleBar *bar = frame.getDialogTitle();
    const QPoint start = frame.pos();
    // The local position is worked out anew for each event, because the frame, and the bar with
    // it, has moved since the last one. The events go directly to the bar, so the global points
    // need not lie over it.
    auto mouse = [bar](QEvent::Type t, QPoint global, Qt::MouseButton b, Qt::MouseButtons held) {
        QMouseEvent e(t, bar->mapFromGlobal(global), global, b, held, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    };
    mouse(QEvent::MouseButtonPress, QPoint(500, 500), Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(510, 505), Qt::NoButton, Qt::LeftButton);
    // The pointer went from (500, 500) to (510, 505), so the frame shifts by (10, 5) from where it
    // stood at the press.
    EXPECT_EQ(frame.pos(), start + QPoint(10, 5));
    // A right-button release does not end the drag.
    mouse(QEvent::MouseButtonRelease, QPoint(510, 505), Qt::RightButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPoint(512, 505), Qt::NoButton, Qt::LeftButton);
    // The shift is still measured from the press point: 512 - 500 gives 12, not just the 2 pixels
    // since the previous move.
    EXPECT_EQ(frame.pos(), start + QPoint(12, 5));
    mouse(QEvent::MouseButtonRelease, QPoint(512, 505), Qt::LeftButton, Qt::NoButton);
    // Had the left-button release not ended the drag, this move would shift the frame by (100,
    // 100).
    mouse(QEvent::MouseMove, QPoint(600, 600), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(frame.pos(), start + QPoint(12, 5));
}

TEST_F(Dialogs, maximise_then_restore_returns_to_the_saved_geometry)
{
    auto *content = new QWidget;
    content->resize(300, 200);
    Dialog_Base frame(content, QStringLiteral("Max"));
    // Enabled twice on purpose: a second connection made by the repeated call would show up as an
    // extra signal in the count below.
    frame.setMaxOrMinEnable(true);
    frame.setMaxOrMinEnable(true);
    frame.move(40, 50);
    frame.show();
    // Read after show(), so that it holds the geometry the window really has on the screen and to
    // which the restore must return.
    const QRect before = frame.geometry();
    QSignalSpy changed(&frame, &Dialog_Base::sendmaxchangeSig);
    // Works as a toggle: the first call fills the screen's available area, the next one goes back
    // to the saved geometry.
    frame.SetMaxWidget();
    ASSERT_EQ(changed.count(), 1); // one connection only
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(frame.geometry(), avail);
    // The content gets the full width but gives up the title bar's height, since both share the
    // frame's area.
    EXPECT_EQ(content->size(), QSize(avail.width(), avail.height() - Dialog_TitleBar::kHeight));
    EXPECT_EQ(frame.getDialogTitle()->maxImage(), QStringLiteral("home/Header/restore"));
    frame.SetMaxWidget();
    EXPECT_EQ(frame.geometry(), before);
    EXPECT_EQ(content->size(), QSize(300, 200));
    EXPECT_EQ(frame.getDialogTitle()->maxImage(), QStringLiteral("home/Header/max"));

    // With this flag the frame leaves its own geometry alone and only sends the change signal, so
    // whoever listens has to do the resizing.
    frame.m_bMaxByContent = true;
    frame.SetMaxWidget();
    EXPECT_EQ(frame.geometry(), before);
    // Maximise, restore and the call that left the geometry unchanged each send the signal once.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(Dialogs, size_actions_switch_between_cif_and_4cif)
{
    auto *content = new QWidget;
    content->resize(704, 576);
    Dialog_Base frame(content, QStringLiteral("Video"));
    Dialog_TitleBar *bar = frame.getDialogTitle();
    bar->setMoreBtnVisble(true);
    // The CIF action starts out checked although the content is already 704 wide, so the check
    // mark tells the last choice and not the measured size.
    EXPECT_TRUE(bar->cifAction()->isChecked());
    EXPECT_FALSE(bar->cifAction()->isEnabled());
    bar->cif4Action()->trigger(); // already 704 wide: nothing changes
    EXPECT_EQ(content->size(), QSize(704, 576));
    EXPECT_TRUE(bar->cif4Action()->isChecked());
    // The chosen action is disabled as well as checked, so the current size cannot be picked a
    // second time.
    EXPECT_FALSE(bar->cif4Action()->isEnabled());
    bar->cifAction()->trigger();
    EXPECT_EQ(content->size(), QSize(352, 288));
    // The frame follows its content: 352 by 288 plus the height of the title bar.
    EXPECT_EQ(frame.size(), QSize(352, 288 + Dialog_TitleBar::kHeight));
    // A value that matches neither size leaves the content as it was.
    frame.OnChangeDialogSize(7);
    EXPECT_EQ(content->size(), QSize(352, 288));
}

TEST_F(Dialogs, a_file_dialog_content_is_fixed_and_its_rejection_ends_the_frame)
{
    auto *files = new QFileDialog;
    // Qt's own dialog is needed, as a native one is no widget that could be placed inside the
    // frame.
    files->setOption(QFileDialog::DontUseNativeDialog);
    Dialog_Base frame(files, QStringLiteral("Open"));
    EXPECT_EQ(files->size(), QSize(590, 365));
    whenRunning([files] { files->reject(); });
    // QDialog::Rejected is 0, so a rejected file dialog ends the frame with another code than the
    // close button, which gives -1.
    EXPECT_EQ(frame.exec(), QDialog::Rejected);
}

TEST_F(Dialogs, older_form_takes_content_afterwards_and_ends_with_its_code)
{
    // This constructor takes no content; the page comes later through setContentWidget and has to
    // be in place before exec().
    Dialog_Base frame(QStringLiteral("Older"), nullptr, true, 0);
    auto *page = new QWidget;
    frame.setContentWidget(page);
    EXPECT_EQ(frame.contentWidget(), page);
    // Here the frame's own doneRequest is called, not a signal of the page, and the number given
    // to it becomes the result of exec().
    whenRunning([&] { frame.doneRequest(1); });
    EXPECT_EQ(frame.exec(), 1);
}

// ---- confirm box ----

struct ConfirmCase {
    // Picks both the buttons and the count-down. A negative value gives yes and cancel with no
    // timer, zero gives only ok with no timer, and a positive value gives only ok with a timer
    // running.
    float t;
    bool yes;
    bool ok;
    bool cancel;
    // For a positive t the expected interval is t times 100 with the fraction cut off: 2.5 gives
    // 250, and 0.019 gives 1.9 and so 1.
    int intervalMs; // 0: no count-down
};

// Deriving from Dialogs keeps its clean-up for each table row.
class ConfirmBoxCases : public Dialogs, public ::testing::WithParamInterface<ConfirmCase> {};

TEST_P(ConfirmBoxCases, buttons_and_count_down_follow_t)
{
    const ConfirmCase c = GetParam();
    Widget_ConfirmBox box(QStringLiteral("m"), nullptr, false, QString(), c.t);
    // The box is not shown in this test, so isVisible() would be false for each button. isHidden()
    // tells whether the box hid the button itself.
    EXPECT_EQ(!box.yesButton()->isHidden(), c.yes);
    EXPECT_EQ(!box.okButton()->isHidden(), c.ok);
    EXPECT_EQ(!box.cancelButton()->isHidden(), c.cancel);
    EXPECT_EQ(box.countDownTimer().isActive(), c.intervalMs != 0);
    // The interval means something only where a count-down is expected, so rows with 0 skip it.
    if (c.intervalMs) {
        EXPECT_EQ(box.countDownTimer().interval(), c.intervalMs);
    }
    EXPECT_TRUE(box.checkBox()->isHidden());
}

// The rows cover both sides of zero, fractions, and a value so small that the interval comes down
// to a single millisecond.
INSTANTIATE_TEST_SUITE_P(Table, ConfirmBoxCases,
                         ::testing::Values(ConfirmCase{-1.0f, true, false, true, 0},
                                           ConfirmCase{0.0f, false, true, false, 0},
                                           ConfirmCase{5.0f, false, true, false, 500},
                                           ConfirmCase{2.5f, false, true, false, 250},
                                           ConfirmCase{30.0f, false, true, false, 3000},
                                           ConfirmCase{0.019f, false, true, false, 1}));

TEST_F(Dialogs, confirm_box_results_by_button)
{
    struct Row {
        const char *button;
        int result;
    };
    // Yes ends with 0 and cancel with -1. This is not QDialog's numbering, where accepted is 1, so
    // a caller must not test the result as a truth value.
    for (const Row &r : {Row{"yes", 0}, Row{"cancel", -1}}) {
        auto *box = new Widget_ConfirmBox(QStringLiteral("Go?"));
        Dialog_Base frame(box, QStringLiteral("t"));
        // Wrapping both sides in QLatin1String compares the characters; a plain == on two const
        // char pointers would compare addresses.
        QPushButton *b = QLatin1String(r.button) == QLatin1String("yes") ? box->yesButton() : box->cancelButton();
        whenRunning([b] { b->click(); });
        EXPECT_EQ(frame.exec(), r.result) << r.button;
    }
}

TEST_F(Dialogs, count_down_ends_the_dialog_with_minus_one_unless_ok_comes_first)
{
    auto *box = new Widget_ConfirmBox(QStringLiteral("Closing soon"), nullptr, false, QString(), 1.0f);
    Dialog_Base frame(box, QStringLiteral("t"));
    // Nothing is queued before this call: only the count-down can end it, and it ends like a
    // cancel, with -1.
    EXPECT_EQ(frame.exec(), -1);

    // With t at zero no timer runs, so the queued click on ok is the one thing that ends this
    // second dialog.
    auto *waiting = new Widget_ConfirmBox(QStringLiteral("Waits"), nullptr, false, QString(), 0.0f);
    Dialog_Base second(waiting, QStringLiteral("t"));
    whenRunning([waiting] { waiting->okButton()->click(); });
    EXPECT_EQ(second.exec(), 0);
}

TEST_F(Dialogs, tips_style_shows_one_button_that_cancels_and_return_confirms)
{
    auto *box = new Widget_ConfirmBox(QStringLiteral("Note"), nullptr, true, QStringLiteral("Again"));
    // Turns the box into a plain note: yes is hidden and cancel stays as the only button, under
    // another text. Because it is still the cancel button, pressing it gives -1 and not 0.
    box->OnlyTipsStyle();
    EXPECT_TRUE(box->yesButton()->isHidden());
    EXPECT_FALSE(box->cancelButton()->isHidden());
    EXPECT_EQ(box->cancelButton()->text(), LoadStringFromID(715));
    EXPECT_FALSE(box->checkBox()->isHidden());
    EXPECT_EQ(box->checkBox()->text(), QStringLiteral("Again"));
    Dialog_Base frame(box, QStringLiteral("t"));
    whenRunning([box] {
        box->checkBox()->setChecked(true);
        box->cancelButton()->click();
    });
    EXPECT_EQ(frame.exec(), -1);
    // The box is a child of the frame, which is still in scope, so the check mark can be read
    // after exec() has returned.
    EXPECT_TRUE(box->isChecked());

    auto *enter = new Widget_ConfirmBox(QStringLiteral("Enter"));
    Dialog_Base second(enter, QStringLiteral("t"));
    // The key goes to the box and not to the frame. The frame ignores Return, while the box takes
    // it as yes and ends with 0.
    whenRunning([enter] { key(enter, Qt::Key_Return); });
    EXPECT_EQ(second.exec(), 0);
}

TEST_F(Dialogs, stored_password_round_trip_and_limits)
{
    EXPECT_TRUE(Widget_DialogBase::MEncrypt(QString()).isEmpty());
    // 33 characters are one too many and give an empty result, as an empty password does; 32 are
    // still accepted below. A caller therefore has to treat an empty result as a refusal.
    EXPECT_TRUE(Widget_DialogBase::MEncrypt(QString(33, QLatin1Char('a'))).isEmpty());
    // The inputs run from one character up to the limit of 32, and include letters outside ASCII:
    // sixteen times U+00E9 is 16 characters but 32 bytes in UTF-8.
    for (const QString &clear : {QStringLiteral("a"), QString(32, QLatin1Char('z')), QStringLiteral("pässwörd"),
                                 QString(16, QChar(0x00e9))}) {
        const QString stored = Widget_DialogBase::MEncrypt(clear);
        // The stored form has 44 characters whatever the length of the input, be it 1 or 32.
        EXPECT_EQ(stored.size(), 44) << clear.toStdString();
        EXPECT_EQ(Widget_DialogBase::MDecrypt(stored), clear);
    }
    // A stored text of 65 characters is refused with an empty result rather than decoded in part.
    EXPECT_TRUE(Widget_DialogBase::MDecrypt(QString(65, QLatin1Char('A'))).isEmpty());
}

// ---- message pop-up ----

class Messages : public Dialogs {
protected:
    // The base set-up runs first, then time is scaled for the whole test. This is why the tests
    // compare timer intervals with kv::scaledMs(3000) and not with 3000; the inherited TearDown
    // puts the scale back to 1.
    void SetUp() override
    {
        Dialogs::SetUp();
        kv::setTimeScale(100);
    }
};

// The window is built once per helper and refilled: the second call must change text, colour, icon
// and title style in the same object, and give the timer its full time again.
TEST_F(Messages, second_message_reuses_the_window_and_restarts_its_time)
{
    Model_MsgHelper helper;
    helper.setMsg(QStringLiteral("first"), true, 0, false, 3000, true);
    Widget_Popup *w = helper.popup();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->size(), QSize(220, 165));
    save(*w, "message_success");
    helper.setMsg(QStringLiteral("second"), false, 0, false, 3000, false);
    EXPECT_EQ(helper.popup(), w);
    EXPECT_EQ(w->textLabel()->text(), QStringLiteral("second"));
    EXPECT_EQ(w->textLabel()->styleSheet(), QStringLiteral("color:#E43333;"));
    EXPECT_EQ(w->iconName(), QStringLiteral("common/CustomDialog/failed"));
    EXPECT_EQ(w->getTitle()->getStyleIndex(), 3);
    EXPECT_TRUE(w->timer().isActive());
    EXPECT_EQ(w->timer().interval(), kv::scaledMs(3000));
    save(*w, "message_failure");
    // Attached after both messages but before the wait, so a count of one shows that the window
    // hides once and not once per message.
    QSignalSpy hidden(w, &Widget_Popup::HideWidget);
    EXPECT_TRUE(kvtest::waitUntil([&] { return !w->isVisible(); }, 5000));
    EXPECT_EQ(hidden.count(), 1);
}

TEST_F(Messages, window_sits_at_the_bottom_right_of_the_available_area)
{
    Model_MsgHelper helper;
    helper << QStringLiteral("placed");
    Widget_Popup *w = helper.popup();
    ASSERT_NE(w, nullptr);
    const QSize avail = QGuiApplication::primaryScreen()->availableGeometry().size();
    // Worked example: in a free area of 1000 by 800 a window of 220 by 165 goes to (779, 635),
    // which leaves one pixel free at the right and none at the bottom.
    EXPECT_EQ(w->pos(), QPoint(avail.width() - w->width() - 1, avail.height() - w->height()));
}

// A shown window does not move a message: it lies at the bottom right of the
// default screen's free area, top-left at (W - w - 1, H - h), whether the
// window lies inside the screen, partly off it, or is too small for it, and
// whether it is active or not.
TEST_F(Messages, a_shown_window_leaves_the_message_at_the_free_area_corner)
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(Widget_Popup::kWidth, Widget_Popup::kHeight);
    // Adds the free area's own origin, so the corner is also right where a panel at the left or
    // top moves that origin away from (0, 0).
    const QPoint corner(free.left() + free.width() - size.width() - 1, free.top() + free.height() - size.height());
    struct Case {
        const char *what;
        QRect window;
        bool activate;
    };
    const QRect within(free.topLeft() + QPoint(40, 30), QSize(free.width() / 2 + 100, free.height() / 2 + 100));
    // Starts at the centre with the full size of the free area, so about half of it hangs over the
    // right and bottom edges.
    const QRect partly(free.center(), free.size());
    const QRect small(free.topLeft() + QPoint(10, 10), QSize(100, 80));
    const Case cases[] = {
        {"inside", within, false},
        {"inside, active", within, true},
        {"partly off the screen", partly, false},
        {"too small", small, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A bare window without any control in it, so there is nothing the message would have to
        // avoid. Each pass has its own window and helper, so no earlier placement carries over.
        QWidget window;
        window.setGeometry(c.window);
        window.show();
        // The message is placed at the moment it is sent, so the window has to be on the screen
        // before that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kvtest::deadlineMs(5000)));
        if (c.activate)
            QApplication::setActiveWindow(&window);
        Model_MsgHelper helper;
        helper << QStringLiteral("placed");
        Widget_Popup *w = helper.popup();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->size(), size);
        EXPECT_EQ(w->pos(), corner);
    }
}

// The client's window at the screen's bottom right holds its page's last
// buttons and its status bar's under the message's corner: a message rises
// above every control of its window it would cover, at the free area's right
// edge; with controls all the way up that edge (a page of rows, each with its
// button) it goes left of them; with controls over the whole window it keeps
// the corner.
TEST_F(Messages, window_rises_above_the_controls_at_the_bottom_right)
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    // At most 900 by 600, but 20 pixels less than the free area on a small screen, so the window
    // can lie wholly inside it and still touch its bottom right.
    const QSize frameSize(qMin(900, free.width() - 20), qMin(600, free.height() - 20));
    // Its bottom right is the free area's.
    const QRect frame(free.bottomRight() - QPoint(frameSize.width() - 1, frameSize.height() - 1), frameSize);
    const int w = frame.width();
    const int h = frame.height();
    // Each layout forces another outcome: BottomRight lets the message rise, RightEdge leaves no
    // room along the edge and sends it to the left, WholeWindow leaves no room at all.
    enum Fill { BottomRight, RightEdge, WholeWindow };
    struct Case {
        const char *what;
        Fill fill;
    };
    for (const Case &c : {Case{"page and status bar buttons", BottomRight}, Case{"buttons up the whole edge", RightEdge},
                          Case{"buttons over the whole window", WholeWindow}}) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setGeometry(frame);
        // The status bar's buttons at the very bottom, the page's tool bar
        // above them (next and last page), a field and a box higher up.
        auto *status = new QPushButton(QStringLiteral("^"), &window);
        // Coordinates are counted back from the window's bottom right. A message of 220 by 165 in
        // the corner would cover this button and the three controls after it.
        status->setGeometry(w - 40, h - 30, 30, 26);
        auto *next = new QPushButton(QStringLiteral(">"), &window);
        next->setGeometry(w - 120, h - 100, 40, 40);
        auto *last = new QPushButton(QStringLiteral(">|"), &window);
        last->setGeometry(w - 70, h - 100, 40, 40);
        auto *page = new QLineEdit(&window);
        page->setGeometry(w - 200, h - 95, 60, 30);
        auto *hidden = new QPushButton(QStringLiteral("hidden"), &window);
        hidden->setGeometry(w - 40, h - 300, 30, 30);
        // Kept out of the list of shown controls, so the checks do not ask the message to stay
        // clear of it.
        hidden->hide();
        // The controls the message must not touch; the row buttons join the list in the RightEdge
        // case.
        QList<QWidget *> shown{status, next, last, page};
        if (c.fill == RightEdge)
            for (int y = 0; y < h - 100; y += 40) {
                auto *row = new QPushButton(QStringLiteral("b"), &window);
                row->setGeometry(w - 30, y, 28, 36);
                shown << row;
            }
        // The same 40-pixel grid in both directions. These buttons are not added to the list,
        // because covering some of them cannot be avoided and this case checks only the corner.
        if (c.fill == WholeWindow)
            for (int x = 0; x < w - 30; x += 40)
                for (int y = 0; y < h; y += 40)
                    (new QPushButton(QStringLiteral("b"), &window))->setGeometry(x, y, 36, 36);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kvtest::deadlineMs(5000)));
        // A precondition and not a result: if the window ended up elsewhere, the comparisons below
        // would say nothing about the placement, so the test stops here.
        ASSERT_EQ(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()).bottomRight(), free.bottomRight());
        Model_MsgHelper helper;
        helper << QStringLiteral("placed");
        Widget_Popup *popup = helper.popup();
        ASSERT_NE(popup, nullptr);
        const QRect placed(popup->pos(), popup->size());
        const QPoint corner(free.left() + free.width() - placed.width() - 1,
                            free.top() + free.height() - placed.height());
        EXPECT_TRUE(free.contains(placed)) << placed.x() << "," << placed.y();
        if (c.fill == WholeWindow) {
            EXPECT_EQ(placed.topLeft(), corner) << "no free place: the corner";
            // Covering controls is expected in this case, so the overlap checks are left out.
            continue;
        }
        for (QWidget *control : qAsConst(shown)) {
            // Placement works in screen coordinates, so each control's rectangle is mapped to the
            // screen before it is compared.
            const QRect r(control->mapToGlobal(QPoint(0, 0)), control->size());
            EXPECT_FALSE(r.intersects(placed)) << control->metaObject()->className() << " " << r.x() << "," << r.y();
        }
        if (c.fill == RightEdge) {
            // Next to the column, not farther left than one step of the search.
            const int columnLeft = frame.left() + w - 30;
            // The message must lie wholly to the left of the row buttons, which begin 30 pixels
            // from the window's right edge.
            EXPECT_LT(placed.right(), columnLeft);
            // With a width of 220 a step is 55 pixels, so the message's right edge may lie 1 to 56
            // pixels left of the column. A larger gap would mean that a nearer free place was
            // passed over.
            EXPECT_GE(placed.right(), columnLeft - popup->width() / 4 - 1);
            continue;
        }
        // With room above the buttons only the height changes; the message keeps the corner's
        // horizontal position.
        EXPECT_EQ(placed.left(), corner.x());
        // Just above the tool bar, not higher: over the hidden button's place.
        const int toolBarTop = next->mapToGlobal(QPoint(0, 0)).y();
        EXPECT_LT(placed.bottom(), toolBarTop);
        // Together with the check above, this lets the message's last pixel row lie 1 to 10 pixels
        // above the tool bar.
        EXPECT_GE(placed.bottom(), toolBarTop - 10);
    }
}

// The main window's buttons at the screen's bottom right stay clear of a
// message also while another of the client's windows is the active one (a
// dialog over the page, a second window elsewhere on the screen).
TEST_F(Messages, the_message_rises_above_the_main_windows_buttons_whichever_window_is_active)
{
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize frameSize(qMin(900, free.width() - 20), qMin(600, free.height() - 20));
    QWidget main;
    // QRect::bottomRight() is the last pixel inside the rectangle, hence the minus one. In a free
    // area of 1000 by 800 at (0, 0), a size of 900 by 600 starts at (999 - 899, 799 - 599) = (100,
    // 200).
    main.setGeometry(QRect(free.bottomRight() - QPoint(frameSize.width() - 1, frameSize.height() - 1), frameSize));
    auto *last = new QPushButton(QStringLiteral(">|"), &main);
    // Lies inside the area the message would take in the corner, so keeping the corner would cover
    // it.
    last->setGeometry(frameSize.width() - 50, frameSize.height() - 40, 40, 36);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, kvtest::deadlineMs(5000)));
    QWidget other;
    other.setGeometry(QRect(free.topLeft() + QPoint(20, 20), QSize(300, 200)));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other, kvtest::deadlineMs(5000)));
    // The active window is now the small one at the upper left, which holds no controls. Looking
    // only at the active window would find nothing to avoid and leave the message over the button.
    QApplication::setActiveWindow(&other);
    Model_MsgHelper helper;
    helper << QStringLiteral("placed");
    Widget_Popup *popup = helper.popup();
    ASSERT_NE(popup, nullptr);
    const QRect placed(popup->pos(), popup->size());
    const QRect button(last->mapToGlobal(QPoint(0, 0)), last->size());
    EXPECT_FALSE(placed.intersects(button)) << placed.x() << "," << placed.y();
    // Stricter than no overlap: the message has to move up, not aside.
    EXPECT_LT(placed.bottom(), button.top());
}

TEST_F(Messages, pointer_over_the_window_stops_the_count_down_and_leaving_restarts_it)
{
    Model_MsgHelper helper;
    helper.setMsg(QStringLiteral("hover"), true, 0, false, 3000, true);
    Widget_Popup *w = helper.popup();
    // Enter and leave are sent as plain events, so the result does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(w, &enter);
    EXPECT_FALSE(w->timer().isActive());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
    EXPECT_TRUE(w->timer().isActive());
    // Leaving gives the message its full time again, not what was left when the pointer came in.
    EXPECT_EQ(w->timer().interval(), kv::scaledMs(3000));
}

// One setMsg call for a file: the kind decides which suffixes are let through, and shown tells
// whether a window comes of it.
struct LinkCase {
    int kind;
    const char *path;
    bool shown;
};

class MessageLinks : public Messages, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(MessageLinks, file_messages_show_a_link_only_for_their_suffixes)
{
    const LinkCase c = GetParam();
    Model_MsgHelper helper;
    helper.setMsg(QLatin1String(c.path), true, c.kind, false, 3000, true);
    // A message that is turned down leaves no window at all, so a null popup() is the sign of
    // refusal, and callers must expect it.
    EXPECT_EQ(helper.popup() != nullptr, c.shown);
    if (c.shown) {
        EXPECT_TRUE(helper.popup()->textLabel()->text().contains(QStringLiteral("href = ")));
    }
}

// The rows show that the case of the suffix does not matter (a.JPG passes), that it needs its dot
// (clipmp4 fails), that each kind has its own list (a.jpg fails for kind 3), and that kinds 5 and
// -1 show nothing.
INSTANTIATE_TEST_SUITE_P(Table, MessageLinks,
                         ::testing::Values(LinkCase{1, "/pics/a.JPG", true}, LinkCase{1, "/pics/a.gif", false},
                                           LinkCase{2, "/rec/clip.mp4", true}, LinkCase{2, "/rec/clipmp4", false},
                                           LinkCase{3, "/out/report.xlsx", true}, LinkCase{3, "/out/a.jpg", false},
                                           LinkCase{4, "/pics/b.png", true}, LinkCase{5, "/pics/b.png", false},
                                           LinkCase{-1, "text", false}));

TEST_F(Messages, a_dropped_message_discards_the_window_and_the_next_builds_a_new_one)
{
    Model_MsgHelper helper;
    helper.setMsg(QStringLiteral("/a/b.gif"), true, 1, false, 3000, true);
    EXPECT_EQ(helper.popup(), nullptr);
    // A message without text is dropped in the same way as one with a wrong suffix.
    helper.setMsg(QString(), true, 0, false, 3000, true);
    EXPECT_EQ(helper.popup(), nullptr);
    helper.setMsg(QStringLiteral("ok"), true, 0, false, 3000, true);
    ASSERT_NE(helper.popup(), nullptr);
    EXPECT_EQ(helper.popup()->size(), QSize(220, 165));
}

TEST_F(Messages, link_is_elided_and_reveals_exactly_the_stored_file)
{
    QList<QUrl> opened;
    // The comma operator first adds the address to the list and then yields true, the answer the
    // opener must give. The opener stands in for the desktop, so nothing is really opened.
    Widget_Popup::setUrlOpener([&](const QUrl &u) { return opened << u, true; });
    Model_MsgHelper helper;
    // Spaces, both quote marks, a command in $( ) and markup: the path has to reach the opener
    // unchanged, and appear in the label as text and not as HTML.
    const QString path = QStringLiteral("/tmp/snap shots/it's \"$(rm -rf x)\" & <b>/a very long picture name.JPG");
    helper.setMsg(path, true, 1, false, 3000, true);
    Widget_Popup *w = helper.popup();
    ASSERT_NE(w, nullptr);
    // Shortened to 160 pixels first and escaped afterwards. The other way round, the width would
    // count entities such as &amp; by their letters, and the cut could fall inside one.
    const QString visible = QFontMetrics(QApplication::font()).elidedText(path, Qt::ElideRight, 160);
    EXPECT_TRUE(w->textLabel()->text().contains(visible.toHtmlEscaped()));
    EXPECT_TRUE(w->textLabel()->text().startsWith(QStringLiteral("<a style=\"color:rgb(15,76,178);\"")));
    save(*w, "message_link");
    // The address in the signal is ignored: the window opens the folder of the file it stored, not
    // the path carried by the link.
    emit w->textLabel()->linkActivated(QStringLiteral("/somewhere/else"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/tmp/snap shots/it's \"$(rm -rf x)\" & <b>")));
    // openFile opens the file itself, while the link opens the folder that holds it.
    w->openFile();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1].toLocalFile(), path);
}

TEST_F(Messages, an_action_message_runs_its_action_once_and_a_later_message_drops_it)
{
    QList<QUrl> opened;
    Widget_Popup::setUrlOpener([&](const QUrl &u) { return opened << u, true; });
    Model_MsgHelper helper;
    int runs = 0;
    // The message text is escaped like a path, so <b> shows as typed. The window also starts no
    // timer, since the user needs time to decide.
    helper.setActionMsg(QStringLiteral("Refused <b>x</b>"), QStringLiteral("Review"), [&] { ++runs; });
    Widget_Popup *w = helper.popup();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->timer().isActive()) << "stays until closed or used";
    EXPECT_TRUE(w->textLabel()->text().contains(QStringLiteral("Refused &lt;b&gt;x&lt;/b&gt;")));
    emit w->textLabel()->linkActivated(QStringLiteral("action"));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->hasAction());
    // The first use has already dropped the action, so a second activation, even of a hidden
    // window, must not run it again.
    emit w->textLabel()->linkActivated(QStringLiteral("action"));
    EXPECT_EQ(runs, 1);

    // An ordinary message in the same window: no action, its link opens its file.
    helper.setActionMsg(QStringLiteral("again"), QStringLiteral("Review"), [&] { ++runs; });
    // An ordinary message in the same window must clear the waiting action, or its file link would
    // start that action instead.
    helper.setMsg(QStringLiteral("/tmp/a.jpg"), true, 1, false, 3000, true);
    EXPECT_FALSE(w->hasAction());
    emit w->textLabel()->linkActivated(QStringLiteral("x"));
    EXPECT_EQ(runs, 1);
    // One opened address in the whole test also shows that the two activations of the action link
    // opened nothing.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(Messages, kemro_failure_text_takes_the_plain_text_colour)
{
    // Must be set before the message is sent, because the colour is chosen while the message is
    // filled in. Without it a failure text is #E43333, as the reuse test checks.
    kvdialogs::setEditionOverride(KvDialogEdition::Kemro);
    Model_MsgHelper helper;
    helper.setMsg(QStringLiteral("failed"), false, 0, false, 3000, true);
    ASSERT_NE(helper.popup(), nullptr);
    EXPECT_EQ(helper.popup()->textLabel()->styleSheet(), QStringLiteral("color:rgb(242,110,44);"));
    EXPECT_EQ(helper.popup()->textLabel()->text(), QStringLiteral("failed"));
}

TEST_F(Messages, notice_stays_until_closed_and_its_size_stays_for_later_messages)
{
    Model_MsgHelper helper;
    helper.NoticeInfo(QStringLiteral("Start"), LoadStringFromID(1036), 3, 0);
    Widget_Popup *w = helper.popup();
    ASSERT_NE(w, nullptr);
    // No timer runs for a notice, so only its close button takes it away.
    EXPECT_FALSE(w->timer().isActive());
    EXPECT_EQ(w->size(), QSize(400, 200));
    save(*w, "message_notice");
    w->getTitle()->closeButton()->click();
    EXPECT_FALSE(w->isVisible());
    helper.setMsg(QStringLiteral("later"), true, 0, false, 3000, true);
    // Closing only hides the window. Its 400 by 200 stay for the next message, unlike the extra
    // height of a long text, which the next message takes back.
    EXPECT_EQ(helper.popup()->size(), QSize(400, 200));
}

// A message of more lines than the window holds makes it as tall as the
// text needs, its end not lost; the next short message has the usual size.
TEST_F(Messages, a_long_message_makes_the_window_tall_enough_and_the_next_one_is_the_usual_size)
{
    Model_MsgHelper helper;
    const QString text = QStringLiteral("The name server does not answer, so the host name of the recorder at the "
                                        "gate of the north car park cannot be looked up.");
    helper.setMsg(text, false, 0, false, 3000, true);
    Widget_Popup *w = helper.popup();
    ASSERT_NE(w, nullptr);
    QLabel *label = w->textLabel();
    EXPECT_EQ(w->width(), Widget_Popup::kWidth);
    EXPECT_GT(w->height(), Widget_Popup::kHeight);
    // Measures the wrapped text at the label's real width. The height of 10000 is just a bound too
    // large to matter, so the result is what the text needs and not what it was given.
    const QRect used =
        label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, label->text());
    EXPECT_LE(used.height(), label->height()) << "the text's end is cut";
    save(*w, "message_long_text");
    helper.setMsg(QStringLiteral("later"), false, 0, false, 3000, true);
    // Only the height of the one long message grew; the next short one must not inherit it.
    EXPECT_EQ(helper.popup()->size(), QSize(Widget_Popup::kWidth, Widget_Popup::kHeight));
}

TEST_F(Messages, information_message_stays_six_seconds)
{
    Model_MsgHelper helper;
    helper.Popinfo(QStringLiteral("info"), 0);
    ASSERT_NE(helper.popup(), nullptr);
    // duration() gives the plain 6000 ms even though this fixture scales time; the scale shows
    // only in the timer's interval.
    EXPECT_EQ(helper.popup()->duration(), 6000);
    EXPECT_EQ(helper.popup()->getTitle()->getStyleIndex(), 0);
}

TEST_F(Messages, alarm_point_window_is_counted_while_shown)
{
    Model_MsgHelper helper;
    // The kind is the second argument here, while setMsg takes it third, after the success flag.
    // These messages also have a window of their own, reached through alarmPointPopup().
    helper.PopAlarmPoint(QStringLiteral("alarm"), 0, true, false, 3000, true);
    Widget_Popup *w = helper.alarmPointPopup();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(helper.alarmPointCount(), 1);
    helper.PopAlarmPoint(QStringLiteral("again"), 0, true, false, 3000, true);
    // Two messages in one window still count as one: the number follows the shown window and not
    // the messages.
    EXPECT_EQ(helper.alarmPointPopup(), w);
    w->closeResponse();
    EXPECT_EQ(helper.alarmPointCount(), 0);
    // The suffix rule of setMsg holds here too: kind 1 refuses .gif, the window is discarded and
    // the count stays at 0.
    helper.PopAlarmPoint(QStringLiteral("bad.gif"), 1, true, false, 3000, true);
    EXPECT_EQ(helper.alarmPointPopup(), nullptr);
    EXPECT_EQ(helper.alarmPointCount(), 0);
}

TEST_F(Messages, relays_write_line_and_face_alarm)
{
    Model_MsgHelper helper;
    QSignalSpy lines(&helper, &Model_MsgHelper::writeLineRequest);
    QSignalSpy faces(&helper, &Model_MsgHelper::showFaceAlarm);
    helper.WriteLine(QStringLiteral("x"));
    helper.supportFaceAlarmResp();
    EXPECT_EQ(lines.count(), 1);
    EXPECT_EQ(faces.count(), 1);
}

TEST_F(Messages, msg_answers_before_and_after_the_registry_installs_its_helper)
{
    // Msg() already answers with a helper before one is installed, so callers can use it at any
    // time without a null check.
    ASSERT_NE(Msg(), nullptr);
    Model_MsgHelper installed;
    Model_MsgHelper::setInstance(&installed);
    EXPECT_EQ(Msg(), &installed);
    // Has to happen before the end of the test: the installed helper is a local object, and the
    // static pointer would otherwise outlive it.
    Model_MsgHelper::setInstance(nullptr);
    EXPECT_NE(Msg(), nullptr);
}

// ---- waiting dialog ----

TEST_F(Dialogs, waiting_ends_by_stop_or_by_time_out)
{
    kv::setTimeScale(1000);
    kvWaitingDialog waiting;
    EXPECT_TRUE(waiting.window()->closeButton()->isHidden());
    // Time-out of 35 s, scaled: returns on its own.
    waiting.startWaitForDialg(200, 200, 35);
    // The call blocks until the wait is over, so by now the window must be hidden and the timer
    // stopped.
    EXPECT_FALSE(waiting.window()->isVisible());
    EXPECT_FALSE(waiting.timeoutTimer().isActive());
    // Zero seconds ends as soon as the loop runs.
    waiting.startWaitForDialg(200, 200, 0);
    EXPECT_FALSE(waiting.window()->isVisible());
    // Back to real time, so that the 35 seconds cannot run out first and the queued stop is what
    // ends the wait.
    kv::setTimeScale(1);
    whenRunning([&] { waiting.stopWaitForDialg(); });
    waiting.startWaitForDialg(200, 200, 35);
    EXPECT_FALSE(waiting.window()->isVisible());
    EXPECT_TRUE(waiting.window()->isAnimationStopped());
    waiting.stopWaitForDialg(); // a second stop does nothing visible
    EXPECT_FALSE(waiting.window()->isVisible());
}

TEST_F(Dialogs, a_start_while_waiting_returns_at_once_and_keeps_the_first_time_out)
{
    kvWaitingDialog waiting;
    bool nestedReturned = false;
    int interval = 0;
    bool escapeKept = false;
    whenRunning([&] {
        // Called from inside the outer wait's event loop. A nested wait would keep the lines below
        // from running until its own end, so the call has to return at once.
        waiting.startWaitForDialg(10, 10, 90);
        nestedReturned = true;
        interval = waiting.timeoutTimer().interval();
        key(waiting.window(), Qt::Key_Escape);
        escapeKept = waiting.window()->isVisible();
        save(*waiting.window(), "waiting_dialog");
        // Ends the outer wait; without it the test would sit through the full 35 seconds.
        waiting.stopWaitForDialg();
    });
    waiting.startWaitForDialg(300, 300, 35);
    EXPECT_TRUE(nestedReturned);
    // The nested call asked for 90 seconds, yet the timer still has the first 35, given in seconds
    // and kept as 35000 ms.
    EXPECT_EQ(interval, 35000);
    EXPECT_TRUE(escapeKept);
}

TEST_F(Dialogs, waiting_window_is_centred_over_the_widget)
{
    kvWaitingDialog waiting;
    QWidget page;
    page.setGeometry(100, 100, 400, 300);
    page.show();
    QPoint centre;
    whenRunning([&] {
        // Uses half the size and not QRect::center(), which rounds down by one for even sizes: 400
        // wide gives 199 there, but 200 here.
        centre = waiting.window()->geometry().topLeft()
                 + QPoint(waiting.window()->width() / 2, waiting.window()->height() / 2);
        waiting.stopWaitForDialg();
    });
    waiting.startWaitForDialg(&page, 35);
    // Half of the page's 400 by 300, added to where its top-left corner really lies on the screen.
    const QPoint expected = page.mapToGlobal(QPoint(0, 0)) + QPoint(200, 150);
    EXPECT_EQ(centre, expected);
}

// ---- file dialog ----

TEST_F(Dialogs, file_dialog_runs_once_and_keeps_the_choice)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("fw.img"));
    // The file only has to exist so that the dialog can select it. The temporary QFile closes it
    // again at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    int runs = 0;
    QStringList filters;
    // The runner replaces the modal run: it gets the prepared dialog, makes the choice a user
    // would make, and returns the dialog's code. It is static, so the runner set last serves each
    // chooser that follows.
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        ++runs;
        filters = d->nameFilters();
        EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
        d->selectFile(file);
        return int(QDialog::Accepted);
    });
    KvFileDialog chooser;
    chooser.m_strFilter = QStringLiteral("*.sw *.bin *.img");
    chooser.m_fileMode = QFileDialog::ExistingFile;
    chooser.m_strDir = dir.path();
    EXPECT_TRUE(chooser.showDialog());
    EXPECT_EQ(chooser.m_strFile, file);
    EXPECT_EQ(chooser.m_fileList, QStringList{file});
    // The whole filter text is passed on as one entry and is not split at its spaces.
    EXPECT_EQ(filters, QStringList{QStringLiteral("*.sw *.bin *.img")});
    // A chooser asks once and then repeats its stored answer; a new question needs a new
    // KvFileDialog.
    EXPECT_TRUE(chooser.showDialog()); // the same answer, no second run
    EXPECT_EQ(runs, 1);

    KvFileDialog folder;
    folder.m_fileMode = QFileDialog::Directory;
    folder.m_strFilter = QStringLiteral("*.bin");
    folder.m_strDir = dir.path();
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        filters = d->nameFilters();
        d->selectFile(dir.path());
        return int(QDialog::Accepted);
    });
    folder.showDialog();
    // When a folder is to be chosen, the file filter must not be handed to the dialog.
    EXPECT_NE(filters, QStringList{QStringLiteral("*.bin")});
    // Compared as directories and not as text, so another spelling of the same path does not
    // matter.
    EXPECT_EQ(QDir(folder.m_strFile), QDir(dir.path()));

    KvFileDialog cancelled;
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        d->selectFile(file); // pointed at, then cancelled
        return int(QDialog::Rejected);
    });
    cancelled.m_fileMode = QFileDialog::ExistingFile;
    cancelled.m_strDir = dir.path();
    EXPECT_FALSE(cancelled.showDialog());
    // A cancel is remembered like a choice: asking again gives false again, and the file that was
    // merely selected is not reported.
    EXPECT_FALSE(cancelled.showDialog());
    EXPECT_TRUE(cancelled.m_strFile.isEmpty());
    EXPECT_TRUE(cancelled.m_fileList.isEmpty());

    // Accepted with nothing chosen is an answer of its own, not a cancel.
    KvFileDialog empty;
    KvFileDialog::setDialogRunner([](KvMacFileDialog *) { return int(QDialog::Accepted); });
    empty.m_fileMode = QFileDialog::ExistingFile;
    empty.m_strDir = dir.path();
    EXPECT_TRUE(empty.showDialog());
    // A result of true therefore does not promise a file; callers have to look at the list as
    // well.
    EXPECT_TRUE(empty.m_fileList.isEmpty());
}

// A chooser made without a parent while a modal dialog is in front belongs
// to that dialog: the window manager keeps it above, not beneath.
TEST_F(Dialogs, a_file_dialog_opened_over_a_modal_dialog_belongs_to_it)
{
    QWidget *parent = nullptr;
    bool parentModal = false;
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *d) {
        parent = d->parentWidget();
        // Checked inside the run, while the frame is still up and modal; the null test covers a
        // chooser that found no parent.
        parentModal = parent && parent->isModal();
        return int(QDialog::Rejected);
    });
    Dialog_Base frame(new QWidget, QStringLiteral("File path"));
    whenRunning([&] {
        // Built without a parent while the frame's loop runs, so the frame is the modal dialog in
        // front that the chooser has to find by itself.
        KvFileDialog chooser;
        chooser.m_fileMode = QFileDialog::Directory;
        chooser.showDialog();
        // The chooser returns at once through the runner, so the frame has to be ended here or its
        // exec() would go on waiting.
        frame.done(0);
    });
    frame.exec();
    EXPECT_EQ(parent, &frame);
    EXPECT_TRUE(parentModal);
}

struct SuffixCase {
    const char *filter;
    const char *file;
    // Whether the file name is still there after verifySuffix; a refused name is emptied.
    bool kept;
};

class SuffixCases : public Dialogs, public ::testing::WithParamInterface<SuffixCase> {};

TEST_P(SuffixCases, suffix_must_appear_in_the_filter_text)
{
    const SuffixCase c = GetParam();
    KvFileDialog chooser;
    chooser.m_strFilter = QLatin1String(c.filter);
    chooser.m_strFile = QLatin1String(c.file);
    chooser.m_fileList = QStringList{chooser.m_strFile};
    // Called directly with the fields filled by hand, so the suffix check is tested without
    // running a dialog.
    chooser.verifySuffix();
    EXPECT_EQ(!chooser.m_strFile.isEmpty(), c.kept);
    // In the row with an empty file the list holds one empty string and stays as it is. The name
    // counts as not kept there, yet the list is not empty, hence the second condition.
    EXPECT_EQ(!chooser.m_fileList.isEmpty(), c.kept || QLatin1String(c.file).isEmpty());
}

// The comparison minds the case: a.SW is refused although *.sw is in the filter, unlike the file
// links of the message window. A name without a suffix is refused too.
INSTANTIATE_TEST_SUITE_P(Table, SuffixCases,
                         ::testing::Values(SuffixCase{"*.sw *.bin *.img", "/f/a.img", true},
                                           SuffixCase{"*.sw *.bin *.img", "/f/a.SW", false},
                                           SuffixCase{"*.sw *.bin *.img", "/f/noext", false},
                                           SuffixCase{"", "/f/a.exe", true},
                                           SuffixCase{"*.bin", "", false}));

} // namespace
