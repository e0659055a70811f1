// The first-run wizard's two-step indicator (geometry, colours by edition,
// what each step paints), its strength meter and its edition variants.
#include "AccountTestAids.h"
#include "KvAppSettings.h"
#include "KvThemeResources.h"
#include "KvWizardStrengthMeter.h"
#include "ResFun.h"
#include "Widget_CipherStrength.h"
#include "Widget_Register_Wizard.h"
#include "Widget_SuperUser_register.h"
#include "kvLineEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QValidator>

namespace {

using Geometry = Widget_Register_Wizard::Geometry;

// One row of the table: a widget size and the geometry expected for it. The runs are counted in
// dots, the icon values in pixels. The paint test below steps 6 pixels per dot, so the long run of
// 45 dots covers 270 pixels, close to the 272 between the end of the first icon (140 + 48 = 188)
// and the second icon at 460.
struct GeometryCase {
    int width;
    int height;
    int shortRun;
    int longRun;
    int icon1X;
    int icon2X;
    int iconY;
};

class IndicatorGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(IndicatorGeometry, runs_and_icons_follow_the_width)
{
    const GeometryCase &c = GetParam();
    const Geometry g = Widget_Register_Wizard::geometry(c.width, c.height);
    EXPECT_EQ(g.shortRun, c.shortRun);
    EXPECT_EQ(g.longRun, c.longRun);
    EXPECT_EQ(g.icon1X, c.icon1X);
    EXPECT_EQ(g.icon2X, c.icon2X);
    EXPECT_EQ(g.iconY, c.iconY);
}

// In these rows the icons sit at 7/32 and 23/32 of the width: 800 gives 175 and 575. The width 641
// puts the second icon at 460.7 and still expects 460, so a change from cutting to rounding would
// show here.
INSTANTIATE_TEST_SUITE_P(Widths, IndicatorGeometry,
                         ::testing::Values(GeometryCase{640, 100, 23, 45, 140, 460, 28},
                                           GeometryCase{800, 120, 30, 58, 175, 575, 33},
                                           GeometryCase{641, 100, 23, 45, 140, 460, 28}));

// The edition flags sit in a settings object shared by all tests of the process, so a flag left on
// would change the colours and texts that the next test sees. Hence the copy taken in SetUp() and
// written back in TearDown().
class WizardSteps : public AccountTest {
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        settings = KvAppSettings::instance();
        saved = *settingsFlags();
    }
    // Runs after a failed ASSERT too, so the flags are put back even when a test stops half way.
    // The strength meter maker is static and outlives the wizard, so it is cleared for the next
    // test.
    void TearDown() override
    {
        restore(saved);
        Widget_SuperUser_register::setStrengthMeterMaker(nullptr);
        AccountTest::TearDown();
    }
    // The order of the members matters: settingsFlags() and the test tables fill them by position,
    // so {false, true, ...} means plumvane. A new flag must also be added to settingsFlags() and
    // restore().
    struct Flags {
        bool tolva, plumvane, olvane, merrow, kestrin, quarn, orsand;
    };
    // The edition flags these tests change, restored afterwards.
    Flags *settingsFlags()
    {
        flags = {settings->isTolva,  settings->isPlumvane, settings->isOlvane, settings->isMerrow,
                 settings->isKestrin, settings->isQuarn,    settings->isOrsand};
        return &flags;
    }
    // Writes all seven flags, not just those that are on. So restore({}) selects the default
    // edition, and no flag of an earlier case survives into the next one.
    void restore(const Flags &f)
    {
        settings->isTolva = f.tolva;
        settings->isPlumvane = f.plumvane;
        settings->isOlvane = f.olvane;
        settings->isMerrow = f.merrow;
        settings->isKestrin = f.kestrin;
        settings->isQuarn = f.quarn;
        settings->isOrsand = f.orsand;
    }
    // True when a pixel of colour c lies within one pixel of (x, y).
    static bool near(const QImage &img, int x, int y, const QColor &c)
    {
        // The colour must match exactly; the tolerance is in position only. It takes up the
        // rounding of the computed coordinates, and neighbours outside the picture are skipped.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (img.rect().contains(x + dx, y + dy) && img.pixelColor(x + dx, y + dy) == c)
                    return true;
        return false;
    }
    static void save(QWidget *w, const char *name)
    {
        // The picture is taken at the minimum size so that its dimensions do not depend on the
        // screen, and pending events run first so that layout and show are done before the grab.
        w->resize(w->minimumSize());
        w->show();
        QApplication::processEvents();
        w->grab().save(kvtest::pictureDir() + QStringLiteral("/%1.png").arg(QLatin1String(name)));
    }

    KvAppSettings *settings = nullptr;
    Flags flags{};
    Flags saved{};
};

TEST_F(WizardSteps, each_step_paints_its_runs_in_the_accent_or_the_pending_colour)
{
    restore({});
    const Widget_Register_Wizard::Colours c = Widget_Register_Wizard::editionColours();
    const QColor pending = Widget_Register_Wizard::pendingColour();
    Widget_Register_Wizard w;
    w.resize(640, 100);
    const Geometry g = Widget_Register_Wizard::geometry(640, 100);
    const int y = int(g.lineY);
    // A dot in the middle of each run, clear of the icons.
    const int runA = 4 + 6 * (g.shortRun / 2);
    // The 48 steps over the icon to where the next run starts. At width 640 the halves round down:
    // runA = 4 + 6 * 11 = 70, runB = 140 + 48 + 6 * 22 = 320 and runC = 460 + 48 + 6 * 11 = 574.
    const int runB = g.icon1X + 48 + 6 * (g.longRun / 2);
    const int runC = g.icon2X + 48 + 6 * (g.shortRun / 2);
    struct Case {
        int step;
        // Expected colours of the three runs from left to right. Step 1 turns the middle run to
        // the accent; the last run stays pending in both steps.
        QColor a, b, cc;
    } const cases[] = {{0, c.accent, pending, pending}, {1, c.accent, c.accent, pending}};
    for (const Case &k : cases) {
        w.setStep(k.step);
        const QImage img = w.grab().toImage();
        EXPECT_TRUE(near(img, runA, y, k.a)) << "step " << k.step;
        EXPECT_TRUE(near(img, runB, y, k.b)) << "step " << k.step;
        EXPECT_TRUE(near(img, runC, y, k.cc)) << "step " << k.step;
        EXPECT_EQ(img.pixelColor(2, 2), c.background);
    }
}

TEST_F(WizardSteps, editions_choose_their_colours)
{
    struct Case {
        const char *edition;
        // A pointer to the one flag that the case turns on; null leaves all of them off. Quarn
        // shares the default accent and background and differs in the colour of the names alone.
        bool Flags::*flag;
        QColor accent;
        QColor background;
        QColor names;
    } const cases[] = {
        {"default", nullptr, QColor(94, 165, 210), QColor(213, 230, 239), QColor(59, 146, 201)},
        {"Kestrin", &Flags::kestrin, QColor("#951a32"), QColor("#4d4d4d"), QColor("#951a32")},
        {"Quarn", &Flags::quarn, QColor(94, 165, 210), QColor(213, 230, 239), QColor(0, 0, 0)},
        {"Orsand", &Flags::orsand, QColor(35, 163, 164), QColor(52, 76, 97), QColor(35, 163, 164)},
    };
    for (const Case &k : cases) {
        Flags f{};
        if (k.flag)
            f.*(k.flag) = true;
        restore(f);
        const Widget_Register_Wizard::Colours c = Widget_Register_Wizard::editionColours();
        EXPECT_EQ(c.accent, k.accent) << k.edition;
        EXPECT_EQ(c.background, k.background) << k.edition;
        EXPECT_EQ(c.names, k.names) << k.edition;
    }
}

TEST_F(WizardSteps, the_strength_meter_follows_the_password_and_both_pages_carry_the_indicator)
{
    restore({});
    // Installed before the wizard is built; the cast below then proves that the wizard really
    // carries this kind of meter.
    kvaccounts::installWizardStrengthMeter();
    Widget_SuperUser_register wizard;
    auto *meter = qobject_cast<Widget_CipherStrength *>(wizard.strengthMeter());
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(wizard.stepIndicator(0)->step(), 0);
    EXPECT_EQ(wizard.stepIndicator(1)->step(), 1);
    // The wizard has not been shown yet, so isVisible() would be false for any child. isHidden()
    // tells whether the hint itself was hidden.
    EXPECT_TRUE(wizard.hint()->isHidden());
    // The styles of the untouched meter are the reference: a password must change them, and
    // clearing the field must bring back exactly these.
    const QStringList empty = meter->barStyles();
    wizard.passwordField()->setText(QStringLiteral("Str0ng-and-long!"));
    EXPECT_NE(meter->barStyles(), empty);
    wizard.passwordField()->clear();
    EXPECT_EQ(meter->barStyles(), empty) << "the meter is grey again";
    wizard.passwordField()->setText(QStringLiteral("Str0ng-and-long!"));
    save(&wizard, "first_run_wizard_steps_page1");
    // The second page is reached with equal text in both fields. The ASSERT on the page keeps a
    // picture of page 1 from being saved under the name of page 2.
    wizard.confirmField()->setText(QStringLiteral("Str0ng-and-long!"));
    wizard.nextButton()->click();
    ASSERT_EQ(wizard.currentPage(), 1);
    save(&wizard, "first_run_wizard_steps_page2");
}

TEST_F(WizardSteps, editions_word_the_questions_and_filter_the_answers_their_way)
{
    struct Case {
        const char *edition;
        Flags flags;
        int firstQuestionText;
        bool hintShown;
        bool blankAccepted;
        bool symbolAccepted;
    } const cases[] = {
        {"default", {}, 867, false, false, false},
        {"Tolva", {true, false, false, false, false, false, false}, 2614, true, true, false},
        {"Plumvane", {false, true, false, false, false, false, false}, 867, false, true, true},
        {"Merrow", {false, false, false, true, false, false, false}, 867, false, true, true},
    };
    for (const Case &k : cases) {
        restore(k.flags);
        Widget_SuperUser_register wizard;
        EXPECT_EQ(wizard.question(0)->itemText(0), LoadStringFromID(k.firstQuestionText)) << k.edition;
        // Entry 4 of the second list is the text 9 ids after the first: 867 leads to 876, and
        // Tolva's 2614 to 2623. That fits two lists of five questions with ids in a row.
        EXPECT_EQ(wizard.question(1)->itemText(4), LoadStringFromID(k.firstQuestionText + 9)) << k.edition;
        EXPECT_EQ(!wizard.hint()->isHidden(), k.hintShown) << k.edition;
        // An answer field without a validator accepts everything. Intermediate counts as refused,
        // and the text is copied because validate() may change its argument.
        auto accepts = [&](const QString &text) {
            const QValidator *v = wizard.answer(0)->validator();
            QString t = text;
            int pos = 0;
            return !v || v->validate(t, pos) == QValidator::Acceptable;
        };
        // The three samples separate the filters: blanks, a symbol, and plain letters with a
        // digit. Tolva takes blanks but no symbol, the default edition neither, and "Rex7" must
        // pass everywhere.
        EXPECT_EQ(accepts(QStringLiteral("Rex the dog")), k.blankAccepted) << k.edition;
        EXPECT_EQ(accepts(QStringLiteral("Rex!")), k.symbolAccepted) << k.edition;
        EXPECT_TRUE(accepts(QStringLiteral("Rex7"))) << k.edition;
        if (k.hintShown)
            EXPECT_LE(wizard.maximumHeight(), 530);
    }
}

// In the Tolva edition a click on a question list's text opens its list;
// elsewhere the text field takes the click as usual and nothing drops down.
TEST_F(WizardSteps, only_the_tolva_question_lists_open_on_a_click_in_their_text)
{
    for (const bool tolva : {false, true}) {
        restore({tolva, false, false, false, false, false, false});
        Widget_SuperUser_register wizard;
        wizard.show();
        for (int i = 0; i < 2; ++i) {
            QComboBox *list = wizard.question(i);
            ASSERT_NE(list->lineEdit(), nullptr);
            EXPECT_TRUE(list->lineEdit()->isReadOnly());
            // The right button must open nothing in either edition; tried first, while the list is
            // still closed.
            QTest::mouseClick(list->lineEdit(), Qt::RightButton);
            EXPECT_FALSE(list->view()->isVisible()) << "tolva " << tolva << " list " << i;
            QTest::mouseClick(list->lineEdit(), Qt::LeftButton);
            EXPECT_EQ(list->view()->isVisible(), tolva) << "tolva " << tolva << " list " << i;
            // Closes the Tolva list before the next one is clicked, since an open popup would take
            // the mouse.
            list->hidePopup();
        }
    }
}

} // namespace

namespace {

// The wizard's fields: password fields with the show-password action, the
// tab order page by page, and the sizes of the fields.
TEST_F(WizardSteps, password_fields_show_their_eye_and_tab_runs_page_by_page)
{
    restore({});
    Widget_SuperUser_register wizard;
    for (QLineEdit *field : {wizard.passwordField(), wizard.confirmField()}) {
        auto *edit = qobject_cast<kvLineEdit *>(field);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(edit->eyeAction()->isVisible());
        // The sizes are read without showing the wizard, so they must already hold once it is
        // built.
        EXPECT_EQ(edit->size(), QSize(272, 38));
        edit->ShowpassWord();
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal) << "the eye shows the password";
        edit->ShowpassWord();
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(wizard.answer(i)->size(), QSize(350, 38));
        EXPECT_EQ(wizard.answer(i)->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(wizard.question(i)->size(), QSize(450, 38));
    }
    const QList<QWidget *> order = {wizard.passwordField(), wizard.confirmField(), wizard.loginBox(),
                                    wizard.nextButton(),    wizard.question(0),    wizard.answer(0),
                                    wizard.question(1),     wizard.answer(1),      wizard.finishButton()};
    // The next widget that Tab reaches: not part of w (a list's own line
    // edit, a field's eye button) and taking focus by Tab.
    auto nextOf = [](QWidget *w) {
        // The focus chain is a ring, so coming back to w ends the search when nothing else
        // qualifies. Visibility is not tested, which lets the walk cross from the first page to
        // the second.
        QWidget *n = w->nextInFocusChain();
        while (n != w && (w->isAncestorOf(n) || !(n->focusPolicy() & Qt::TabFocus)))
            n = n->nextInFocusChain();
        return n;
    };
    for (int i = 0; i + 1 < order.size(); ++i)
        EXPECT_EQ(nextOf(order[i]), order[i + 1])
            << i << " " << nextOf(order[i])->metaObject()->className() << " "
            << nextOf(order[i])->objectName().toStdString();
}

} // namespace
