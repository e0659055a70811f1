// Line edits, hot-key capture, record-type check combo and record type filter.
#include "ControlsFixture.h"
#include "Widget_Playback_CheckBox.h"
#include "kvBaseComboBox.h"
#include "kvBaseLineEdit.h"
#include "kvRecordTYpeWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Edits = ControlsFixture;

void sendEnter(QWidget *w)
{
    QEvent e(QEvent::Enter);
    QCoreApplication::sendEvent(w, &e);
}

// ---- line edits ----

TEST_F(Edits, base_line_edit_has_fixed_height_and_margins)
{
    kvBaseLineEdit e;
    EXPECT_EQ(e.height(), 35);
    EXPECT_EQ(e.textMargins(), QMargins(5, 3, 2, 3));
}

struct HotkeyCase {
    const char *name;
    int key;
    Qt::KeyboardModifiers mods;
    int index; // -1: ignored
};

TEST_F(Edits, hotkey_edit_captures_only_command_letters_and_function_keys)
{
    const HotkeyCase cases[] = {
        {"command B", Qt::Key_B, Qt::ControlModifier, 13},
        {"command A", Qt::Key_A, Qt::ControlModifier, 12},
        {"command Z", Qt::Key_Z, Qt::ControlModifier, 37},
        {"shift command B", Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, -1},
        {"alt command B", Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, -1},
        {"plain B", Qt::Key_B, Qt::NoModifier, -1},
        {"digit", Qt::Key_5, Qt::ControlModifier, -1},
        {"escape", Qt::Key_Escape, Qt::NoModifier, -1},
        {"backspace", Qt::Key_Backspace, Qt::NoModifier, -1},
        {"F12", Qt::Key_F12, Qt::NoModifier, 11},
        {"shift F12", Qt::Key_F12, Qt::ShiftModifier, 11},
        {"F1", Qt::Key_F1, Qt::ControlModifier, 0},
    };
    for (const HotkeyCase &c : cases) {
        HotkeyLineEdit e(4);
        e.setText(QStringLiteral("keep"));
        QSignalSpy spy(&e, &HotkeyLineEdit::ModifyHot);
        QTest::keyClick(&e, Qt::Key(c.key), c.mods);
        if (c.index < 0) {
            EXPECT_EQ(e.text(), QStringLiteral("keep")) << c.name;
            EXPECT_EQ(spy.count(), 0) << c.name;
        } else {
            EXPECT_EQ(e.text(), HotkeyLineEdit::keyList().at(c.index)) << c.name;
            ASSERT_EQ(spy.count(), 1) << c.name;
            EXPECT_EQ(spy.at(0).at(0).toInt(), 4);
            EXPECT_EQ(spy.at(0).at(1).toInt(), c.index) << c.name;
        }
    }
    EXPECT_EQ(HotkeyLineEdit::keyList().at(13), QStringLiteral("Ctrl+B"));
    EXPECT_EQ(HotkeyLineEdit::keyList().size(), 38);
}

TEST_F(Edits, clear_button_appears_on_hover_only_for_text)
{
    kvClearLineEdit e;
    e.setText(QStringLiteral("group"));
    EXPECT_FALSE(e.clearAction()->isVisible());
    sendEnter(&e);
    EXPECT_TRUE(e.clearAction()->isVisible());
    e.clear();
    EXPECT_FALSE(e.clearAction()->isVisible());
    sendEnter(&e);
    EXPECT_FALSE(e.clearAction()->isVisible());
    e.setText(QStringLiteral("again"));
    EXPECT_TRUE(e.clearAction()->isVisible());
    e.clearAction()->trigger();
    EXPECT_TRUE(e.text().isEmpty());
    EXPECT_FALSE(e.clearAction()->isVisible());
}

TEST_F(Edits, base_combo_is_read_only_until_made_writable)
{
    kvBaseComboBox c;
    ASSERT_TRUE(c.lineEdit());
    EXPECT_TRUE(c.lineEdit()->isReadOnly());
    c.lineEdit()->setText(QStringLiteral("a long text that starts here"));
    EXPECT_EQ(c.lineEdit()->cursorPosition(), 0);
    c.setReadAndWrite();
    EXPECT_FALSE(c.lineEdit()->isReadOnly());
    c.lineEdit()->setText(QStringLiteral("typed"));
    EXPECT_EQ(c.lineEdit()->cursorPosition(), 5);
}

// ---- check combo ----

void clickRow(Widget_Playback_CheckBox *row)
{
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(Edits, check_combo_unchecking_all_then_checking_alarm)
{
    CheckComboBox c;
    QSignalSpy spy(&c, &CheckComboBox::chkChange);
    clickRow(c.allRow());
    EXPECT_EQ(c.mask(), 0u);
    for (auto *row : {c.normalRow(), c.alarmRow(), c.smartRow()})
        EXPECT_EQ(row->checkState(), Qt::Unchecked);
    clickRow(c.alarmRow());
    EXPECT_EQ(c.mask(), 0x41000Cu);
    EXPECT_EQ(c.allRow()->checkState(), Qt::PartiallyChecked);
    c.hidePopup();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toUInt(), 0x41000Cu);
    EXPECT_EQ(c.lineEdit()->text(), LoadStringFromID(1) + QStringLiteral("; "));
}

struct MaskCase {
    const char *name;
    unsigned mask;
    bool layout;
    bool denvar;
    Qt::CheckState normal;
    Qt::CheckState alarm;
    Qt::CheckState smart;
    Qt::CheckState all;
};

TEST_F(Edits, check_combo_reads_a_mask_into_rows)
{
    const MaskCase cases[] = {
        {"four alarm bits", 0x41000C, false, false, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked},
        {"three alarm bits", 0x1000C, false, false, Qt::Unchecked, Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked},
        {"normal half", 0x1, false, false, Qt::PartiallyChecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked},
        {"layout 1 normal", 0x2001, true, false, Qt::Checked, Qt::Unchecked, Qt::Unchecked, Qt::PartiallyChecked},
        {"denvar one smart", 0x10, false, true, Qt::Unchecked, Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked},
        {"denvar two smart", 0x30, false, true, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked},
        {"full", 0xFFFFFFFF, false, false, Qt::Checked, Qt::Checked, Qt::Checked, Qt::Checked},
        {"none", 0, false, false, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked, Qt::Unchecked},
    };
    for (const MaskCase &m : cases) {
        KvControlEditions e;
        e.denvar = m.denvar;
        useEditions(e);
        CheckComboBox c;
        c.setRecordChk(m.mask, m.layout);
        EXPECT_EQ(c.normalRow()->checkState(), m.normal) << m.name;
        EXPECT_EQ(c.alarmRow()->checkState(), m.alarm) << m.name;
        EXPECT_EQ(c.smartRow()->checkState(), m.smart) << m.name;
        EXPECT_EQ(c.allRow()->checkState(), m.all) << m.name;
    }
    kvSetControlEditionsOverride(nullptr);
    CheckComboBox one;
    one.setRecordChk(1, false);
    EXPECT_EQ(one.lineEdit()->text(), LoadStringFromID(156) + QStringLiteral("; "));
    one.setRecordChk(0, false);
    EXPECT_EQ(one.lineEdit()->text(), QStringLiteral(" "));
}

TEST_F(Edits, check_combo_main_type_fills_the_bits_of_full_rows)
{
    CheckComboBox c;
    EXPECT_EQ(c.getMainRecordType(false), 0xFFFFFFFFu);
    c.setRecordChk(0x1000C, false); // alarm row full
    EXPECT_EQ(c.getMainRecordType(true), 0x4406u);
    c.setRecordChk(0x1000C, false);
    EXPECT_EQ(c.getMainRecordType(false), 0x41000Cu);
}

// ---- record type filter ----

using RecordType = ControlsFixture;
using L = kvRecordTYpeWidget;

TEST_F(RecordType, fresh_panel_gives_the_all_values)
{
    kvRecordTYpeWidget w;
    EXPECT_EQ(w.getRecordType(false), 0xFFFFFFFFu);
    EXPECT_EQ(w.getRecordType(true), 0xFFFFFFFFu);
    EXPECT_EQ(w.getRecordExType(), QJsonArray{double(0xFFFFFFFFu)});
    EXPECT_EQ(w.getRecordArrType(), QJsonArray{QStringLiteral("all")});
    const QList<qint64> local = w.getLocalRecordType();
    ASSERT_GE(local.size(), 3);
    EXPECT_EQ(local.at(0), 400);
    EXPECT_EQ(local.at(1), 100);
    EXPECT_TRUE(local.contains(200));
    EXPECT_EQ(w.getCheckState(), (QList<int>{2, 2, 2, 2}));
    EXPECT_FALSE(w.m_bShow);
}

TEST_F(RecordType, picture_mode_drops_the_smart_group)
{
    kvRecordTYpeWidget w;
    w.setRecordType(2);
    EXPECT_TRUE(w.m_pChkALLSmartWidget->isHidden());
    EXPECT_EQ(w.getRecordType(false), 0x7FFFFu);
    EXPECT_EQ(w.getRecordExType(), QJsonArray{double(0x7FFFF)});
    EXPECT_EQ(w.smartLayout()->count(), 0);
    EXPECT_EQ(w.alarmLayout()->count(), 3); // motion, IO, PIR
}

TEST_F(RecordType, denvar_full_panel_ors_single_bits)
{
    KvControlEditions e;
    e.denvar = true;
    useEditions(e);
    kvRecordTYpeWidget w;
    w.setRecordType(0);
    const unsigned nvr = w.getRecordType(false);
    EXPECT_NE(nvr, 0xFFFFFFFFu);
    EXPECT_TRUE(nvr & 0x1);
    EXPECT_TRUE(nvr & 0x2);   // alarm group
    EXPECT_TRUE(nvr & 0x80);  // smart group
    EXPECT_FALSE(w.getLocalRecordType().contains(400));
    EXPECT_NE(w.getRecordArrType(), QJsonArray{QStringLiteral("all")});
}

TEST_F(RecordType, only_motion_checked)
{
    kvRecordTYpeWidget w;
    w.setRecordType(0);
    w.setChkState(0, false);
    QTest::mouseClick(w.leaf(L::Motion), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.getRecordType(false), 0x4u);
    EXPECT_EQ(w.getRecordType(true), 0x2u);
    EXPECT_EQ(w.getRecordArrType(), QJsonArray{QStringLiteral("md")});
    EXPECT_EQ(w.getLocalRecordType(), QList<qint64>{0});
    EXPECT_EQ(w.getLocalType(), 0x1u);
    EXPECT_EQ(w.m_pChkALLAlarmWidget->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(w.m_pChkALLWidget->checkState(), Qt::PartiallyChecked);
}

TEST_F(RecordType, complete_alarm_group_sets_the_group_bit)
{
    kvRecordTYpeWidget w;
    w.setRecordType(0);
    w.setChkState(0, false);
    QTest::mouseClick(w.m_pChkALLAlarmWidget, Qt::LeftButton, {}, QPoint(5, 5));
    const unsigned nvr = w.getRecordType(false);
    const unsigned ipc = w.getRecordType(true);
    EXPECT_EQ(nvr, 0x2u | 0x8 | 0x4 | 0x10000 | 0x8000000 | 0x800);
    EXPECT_EQ(ipc, 0xFFFFFFFEu);
    EXPECT_EQ(w.m_pChkALLAlarmWidget->checkState(), Qt::Checked);
}

TEST_F(RecordType, set_state_from_masks)
{
    kvRecordTYpeWidget w;
    w.setRecordType(0);
    w.setChkState(0, false);
    for (auto l : {L::Normal, L::Motion, L::FD, L::Sensor})
        EXPECT_FALSE(w.leaf(l)->isChecked());
    w.setChkState(0xFFFFFFFF, false);
    for (int i = 0; i < L::LeafCount; ++i)
        EXPECT_TRUE(w.leaf(L::Leaf(i))->isChecked()) << i;

    // Person and the extended kinds keep their state, as they have no bit here.
    w.setChkState(0x40001, false);
    EXPECT_TRUE(w.leaf(L::Normal)->isChecked());
    EXPECT_TRUE(w.leaf(L::Manual)->isChecked());
    EXPECT_FALSE(w.leaf(L::Motion)->isChecked());
    EXPECT_FALSE(w.leaf(L::FD)->isChecked());
    EXPECT_TRUE(w.leaf(L::Sensor)->isChecked());
    EXPECT_TRUE(w.leaf(L::Person)->isChecked());
    EXPECT_TRUE(w.leaf(L::Intrusion)->isChecked());
    EXPECT_EQ(w.m_pChkALLNormalWidget->checkState(), Qt::Checked);
    EXPECT_EQ(w.m_pChkALLAlarmWidget->checkState(), Qt::Unchecked);
    EXPECT_EQ(w.m_pChkALLSmartWidget->checkState(), Qt::Unchecked);
    EXPECT_EQ(w.m_pChkALLWidget->checkState(), Qt::PartiallyChecked);
}

TEST_F(RecordType, mask_round_trip_restores_checks_except_avd)
{
    kvRecordTYpeWidget w;
    w.setRecordType(0);
    w.setChkState(0, false);
    for (auto l : {L::Motion, L::IO, L::FD, L::AVD, L::RSD})
        QTest::mouseClick(w.leaf(l), Qt::LeftButton, {}, QPoint(5, 5));
    const unsigned mask = w.getRecordType(false);
    w.setChkState(0, false);
    w.setChkState(mask, false);
    for (auto l : {L::Motion, L::IO, L::FD, L::RSD})
        EXPECT_TRUE(w.leaf(l)->isChecked()) << l;
    EXPECT_FALSE(w.leaf(L::AVD)->isChecked());
    EXPECT_FALSE(w.leaf(L::CD)->isChecked());
}

TEST_F(RecordType, group_all_check_follows_its_leaves)
{
    kvRecordTYpeWidget w;
    w.setRecordType(0);
    QTest::mouseClick(w.leaf(L::PIR), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.m_pChkALLAlarmWidget->checkState(), Qt::PartiallyChecked);
    QTest::mouseClick(w.leaf(L::PIR), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(w.m_pChkALLAlarmWidget->checkState(), Qt::Checked);
    EXPECT_EQ(w.m_pChkALLWidget->checkState(), Qt::Checked);
}

TEST_F(RecordType, disabled_leaf_ignores_group_but_not_overall)
{
    kvRecordTYpeWidget w;
    w.setRecordType(0);
    w.leaf(L::IO)->setEnabled(false);
    QTest::mouseClick(w.m_pChkALLAlarmWidget, Qt::LeftButton, {}, QPoint(5, 5)); // group off
    EXPECT_TRUE(w.leaf(L::IO)->isChecked());
    EXPECT_FALSE(w.leaf(L::Motion)->isChecked());
    QTest::mouseClick(w.m_pChkALLWidget, Qt::LeftButton, {}, QPoint(5, 5)); // partly -> checked
    QTest::mouseClick(w.m_pChkALLWidget, Qt::LeftButton, {}, QPoint(5, 5)); // -> unchecked
    EXPECT_FALSE(w.leaf(L::IO)->isChecked());
}

struct LayoutCase {
    const char *name;
    KvControlEditions editions;
    int mode;
    int alarm;
    int smart;
};

TEST_F(RecordType, editions_and_modes_choose_the_checks)
{
    KvControlEditions denvar, quarn, tolva, plain;
    denvar.denvar = true;
    quarn.quarn = true;
    tolva.tolva = true;
    const LayoutCase cases[] = {
        {"plain ordinary", plain, 0, 5, 18},
        {"plain smart", plain, 1, 3, 18},
        {"quarn ordinary", quarn, 0, 5, 22},
        {"tolva ordinary", tolva, 0, 3, 8},
        {"denvar event", denvar, 4, 4, 1},
    };
    for (const LayoutCase &c : cases) {
        useEditions(c.editions);
        kvRecordTYpeWidget w;
        w.setRecordType(c.mode);
        EXPECT_EQ(w.alarmLayout()->count(), c.alarm) << c.name;
        EXPECT_EQ(w.smartLayout()->count(), c.smart) << c.name;
    }
    useEditions(tolva);
    kvRecordTYpeWidget t;
    t.setRecordType(0);
    EXPECT_EQ(t.smartLayout()->itemAtPosition(0, 0)->widget(), t.leaf(L::FD));
    EXPECT_EQ(t.smartLayout()->itemAtPosition(2, 1)->widget(), t.leaf(L::Vehicle));
    EXPECT_EQ(t.leaf(L::Motion)->text(), LoadStringFromID(2225));
}

TEST_F(RecordType, option_height_counts_rows_of_three)
{
    kvRecordTYpeWidget w;
    w.setRecordType(0);
    EXPECT_EQ(w.getOptionHeight(), 282 + 50 + 50 + 40 * (2 + 6));
    w.setRecordType(2);
    EXPECT_EQ(w.getOptionHeight(), 282 + 50 + 40 * 1);
}

TEST_F(RecordType, closing_emits_page_close_then_mask)
{
    kvRecordTYpeWidget w;
    w.setRecordType(0);
    w.setChkState(0x4, false);
    QStringList order;
    QObject::connect(&w, &kvRecordTYpeWidget::pageClose, [&] { order << QStringLiteral("close"); });
    QObject::connect(&w, &kvRecordTYpeWidget::chkChange, [&](unsigned mask, bool camera) {
        order << QStringLiteral("mask %1 %2").arg(mask).arg(camera);
    });
    w.show();
    w.close();
    EXPECT_EQ(order, (QStringList{QStringLiteral("close"), QStringLiteral("mask 4 0")}));
}

TEST_F(RecordType, ok_and_cancel_both_end_the_dialog_with_zero_and_keep_the_choice)
{
    for (const char *button : {"m_pBtnOK", "m_pBtnCancel"}) {
        kvRecordTYpeWidget w;
        w.setRecordType(0);
        w.setChkState(0x4, false);
        QSignalSpy done(&w, &Widget_DialogBase::doneRequest);
        auto *b = w.findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        // The panel itself shows no buttons.
        EXPECT_TRUE(b->isHidden()) << button;
        EXPECT_LT(w.layout()->indexOf(b), 0) << button;
        w.setChkState(0x8, false); // a change made before the click stays
        b->click();
        ASSERT_EQ(done.count(), 1) << button;
        EXPECT_EQ(done.at(0).at(0).value<ResultType>(), ResultConfirmed) << button;
        EXPECT_EQ(w.getRecordType(false), 0x8u) << button;
    }
}

namespace {

// Every shown caption can be read whole: on one line it is no wider than its
// label; wrapped, no word is, and its lines fit the label's height.
void expectCaptionsWhole(QWidget *shown)
{
    int seen = 0;
    for (Widget_Playback_CheckBox *row : shown->findChildren<Widget_Playback_CheckBox *>()) {
        if (!row->isVisibleTo(shown))
            continue;
        ++seen;
        QLabel *label = row->label();
        const QString text = label->text();
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.isEmpty());
        const QFontMetrics fm = label->fontMetrics();
        const int room = label->contentsRect().width() - 2 * label->margin();
        if (label->heightForWidth(label->width()) < 2 * fm.lineSpacing())
            EXPECT_LE(fm.horizontalAdvance(text), room);
        for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            EXPECT_LE(fm.horizontalAdvance(word), room) << word.toStdString();
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
        const QRect inRow(label->mapTo(row, QPoint(0, 0)), label->size());
        EXPECT_TRUE(row->rect().contains(inRow));
        const QRect whole(row->mapTo(shown, QPoint(0, 0)), row->size());
        EXPECT_TRUE(shown->rect().contains(whole));
    }
    EXPECT_GT(seen, 0);
}

} // namespace

// The filter where the remote playback pages show it: in the record-type
// group box of their option panel (900 px wide, the box's layout with
// margins 5, 5, 5, 1, the filter taking the box's width; its own 240 px are
// only where it starts). Every caption of each page mode and edition shows
// whole there. (The local playback page's 576 px pop-up, whose rows the page
// fits to its height, is checked with that page.)
TEST_F(RecordType, every_caption_shows_whole_at_the_width_the_option_panel_gives_the_filter)
{
    constexpr int kOptionPanelWidth = 900;
    KvControlEditions denvar, quarn, tolva, plain;
    denvar.denvar = true;
    quarn.quarn = true;
    tolva.tolva = true;
    struct Case {
        const char *name;
        KvControlEditions editions;
        int mode;
        const char *picture;
    };
    const Case cases[] = {
        {"plain remote", plain, 0, "control_record_type_filter"},
        {"plain smart", plain, 1, nullptr},
        {"quarn remote", quarn, 0, nullptr},
        {"tolva remote", tolva, 0, nullptr},
        {"denvar event", denvar, 4, nullptr},
        {"plain picture", plain, 2, nullptr},
        {"plain backup", plain, 5, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        useEditions(c.editions);
        applyThemeStyle();
        QFrame panel;
        auto *outer = new QVBoxLayout(&panel);
        auto *box = new QGroupBox(LoadStringFromID(777), &panel);
        auto *inner = new QVBoxLayout(box);
        inner->setSpacing(2);
        inner->setContentsMargins(5, 5, 5, 1);
        auto *filter = new kvRecordTYpeWidget(box);
        filter->setMinimumWidth(filter->width());
        filter->setMaximumWidth(QWIDGETSIZE_MAX);
        filter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        inner->addWidget(filter);
        outer->addWidget(box);
        filter->setRecordType(c.mode);
        filter->setChkState(0x4000D, false);
        panel.setFixedSize(kOptionPanelWidth, filter->getOptionHeight());
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, kvtest::deadlineMs(5000)));
        QCoreApplication::processEvents();
        EXPECT_GE(filter->width(), kOptionPanelWidth - 60);
        expectCaptionsWhole(&panel);
        if (c.picture)
            panel.grab().save(kvtest::pictureDir() + QLatin1Char('/') + QLatin1String(c.picture) +
                               QStringLiteral(".png"));
        qApp->setStyleSheet(QString());
    }
}

TEST_F(RecordType, picture_of_the_combo)
{
    CheckComboBox c;
    c.resize(200, 35);
    c.setRecordChk(0x1000C, false);
    save(c, "control_check_combo");
}

} // namespace
