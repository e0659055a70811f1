// One line of a record-type legend: clicks on the caption toggle it, an all
// row clicked while partly checked becomes checked, a legend row may hide its
// box, and the caption follows the right-to-left language.
#include "ControlsFixture.h"
#include "KvAppSettings.h"
#include "KvImageButtons.h"
#include "Widget_Playback_CheckBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

using LegendRow = ControlsFixture;

void clickCaption(Widget_Playback_CheckBox &row)
{
    QTest::mouseClick(&row, Qt::LeftButton, {}, row.label()->geometry().center());
}

TEST_F(LegendRow, clicks_toggle_and_emit_the_row_signal)
{
    struct Case {
        const char *name;
        bool allRow;
        Qt::CheckState before;
        Qt::CheckState after;
        bool emitted;
    };
    const Case cases[] = {
        {"plain row, unchecked", false, Qt::Unchecked, Qt::Checked, true},
        {"plain row, checked", false, Qt::Checked, Qt::Unchecked, false},
        {"all row, partly checked", true, Qt::PartiallyChecked, Qt::Checked, true},
        {"all row, checked", true, Qt::Checked, Qt::Unchecked, false},
    };
    for (const Case &c : cases) {
        Widget_Playback_CheckBox row;
        row.OnInitDlg(QStringLiteral("Motion"), Qt::red, c.allRow);
        row.show();
        row.setCheckedStatus(c.before);
        QSignalSpy plain(&row, &Widget_Playback_CheckBox::checked);
        QSignalSpy all(&row, &Widget_Playback_CheckBox::checkAll);
        clickCaption(row);
        EXPECT_EQ(row.checkState(), c.after) << c.name;
        QSignalSpy &spy = c.allRow ? all : plain;
        ASSERT_EQ(spy.count(), 1) << c.name;
        EXPECT_EQ(spy.at(0).at(0).toBool(), c.emitted) << c.name;
        EXPECT_EQ((c.allRow ? plain : all).count(), 0) << c.name;
    }
}

TEST_F(LegendRow, a_partly_checked_all_row_is_not_checked_and_the_slot_completes_it)
{
    Widget_Playback_CheckBox row;
    row.OnInitDlg(QStringLiteral("All"), Qt::gray, true);
    row.setCheckedStatus(Qt::PartiallyChecked);
    EXPECT_FALSE(row.isChecked());
    QSignalSpy all(&row, &Widget_Playback_CheckBox::checkAll);
    QSignalSpy boxChanged(row.checkBox(), &QCheckBox::stateChanged);
    row.sendStatusChanged(false);
    EXPECT_EQ(row.checkState(), Qt::Checked);
    EXPECT_EQ(boxChanged.count(), 0); // set with the box's signals blocked
    ASSERT_EQ(all.count(), 1);
    EXPECT_TRUE(all.at(0).at(0).toBool());
}

TEST_F(LegendRow, visibility_is_the_last_request_even_under_a_hidden_parent)
{
    QWidget parent;
    auto *row = new Widget_Playback_CheckBox(&parent);
    EXPECT_TRUE(row->isVisible());
    row->setVisible(false);
    EXPECT_FALSE(row->isVisible());
    row->setVisible(true);
    EXPECT_TRUE(row->isVisible()); // the parent was never shown
}

TEST_F(LegendRow, form_and_hidden_box)
{
    Widget_Playback_CheckBox row;
    EXPECT_EQ(row.objectName(), QStringLiteral("Widget_Playback_CheckBox"));
    EXPECT_EQ(row.checkBox()->objectName(), QStringLiteral("HeadercheckBox"));
    EXPECT_EQ(row.label()->text(), QStringLiteral("TextLabel"));
    EXPECT_EQ(row.minimumHeight(), 25);
    EXPECT_EQ(row.maximumHeight(), 35);
    QWidget *area = row.findChild<QWidget *>(QStringLiteral("widget_2"));
    ASSERT_NE(area, nullptr);
    row.SetcheckHide(false);
    EXPECT_EQ(area->maximumSize(), QSize(40, 18));
    EXPECT_FALSE(row.checkBox()->isHidden());
    row.SetcheckHide(true);
    EXPECT_TRUE(row.checkBox()->isHidden());
    EXPECT_EQ(area->maximumSize(), QSize(25, 16));
    EXPECT_EQ(row.swatch()->minimumSize(), QSize(16, 16));
    EXPECT_EQ(row.swatch()->maximumSize(), QSize(16, 16));
    row.OnInitDlg(QStringLiteral("Smart"), QColor(0, 180, 255), false);
    savePicture(row, "legend_row_without_box", true);
}

TEST_F(LegendRow, caption_is_right_aligned_in_the_right_to_left_language)
{
    KvAppSettings *s = KvAppSettings::instance();
    ASSERT_NE(s, nullptr);
    const QString saved = s->languageCode;
    s->languageCode = QStringLiteral("POS");
    Widget_Playback_CheckBox rtl;
    s->languageCode = QStringLiteral("ENU");
    Widget_Playback_CheckBox ltr;
    s->languageCode = saved;
    EXPECT_EQ(rtl.label()->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_FALSE(ltr.label()->alignment() & Qt::AlignRight);
}

} // namespace
