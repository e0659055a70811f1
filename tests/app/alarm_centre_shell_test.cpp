// The event centre in the shell: the alarm dock holds it, the bar's buttons
// switch its view, clearing the alarms clears its details, and the window's
// hide signals reach its alarm groups.
#include "CXmlLanguage.h"
#include "KvAlarmEventModel.h"
#include "KvAlarmEventProxy.h"
#include "MainWindow.h"
#include "ShellTestInstall.h"
#include "Widget_Alarm_Event.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"

#include <QCheckBox>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class AlarmCentreShell : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shelltest::useTestInstall(); }
};

TEST_F(AlarmCentreShell, dock_buttons_switch_the_view_and_clear_empties_the_details)
{
    MainWindow window;
    Widget_Alarm_Event *centre = window.alarmEventCentre();
    ASSERT_NE(centre, nullptr);
    alarm_tablemodel *engine = alarm_tablemodel::getATModel();
    engine->clearList();
    AlarmCache hdd;
    hdd.type = ALARM_HDD;
    hdd.state = 1;
    hdd.time = QDateTime::currentDateTime();
    engine->addAlarmRow(new alarm_modelitem(nullptr, hdd, nullptr));

    window.btnMaxClicked();
    EXPECT_TRUE(centre->isFullView());
    window.btnRestoreClicked();
    EXPECT_FALSE(centre->isFullView());
    window.btnMaxClicked();
    window.btnHideClicked(false);
    EXPECT_FALSE(centre->isFullView());

    QTableView *table = centre->table();
    ASSERT_EQ(table->model()->rowCount(), 1);
    emit table->clicked(table->model()->index(0, KvAlarmEventModel::TextColumn));
    ASSERT_NE(centre->currentItem(), nullptr);
    window.btnClearClicked();
    EXPECT_EQ(centre->currentItem(), nullptr);
    EXPECT_TRUE(engine->rows().isEmpty());
}

TEST_F(AlarmCentreShell, hide_signals_reach_the_io_and_pir_boxes)
{
    MainWindow window;
    Widget_Alarm_Event *centre = window.alarmEventCentre();
    ASSERT_NE(centre, nullptr);
    centre->setWidgetShow(true);
    centre->show();
    auto boxFor = [centre](int textId) -> QCheckBox * {
        for (QCheckBox *b : centre->findChildren<QCheckBox *>())
            if (b->text() == LoadStringFromID(textId))
                return b;
        return nullptr;
    };
    QCheckBox *io = boxFor(5);
    QCheckBox *pir = boxFor(186);
    ASSERT_TRUE(io && pir);
    EXPECT_FALSE(io->isHidden());
    emit window.HideIoAlarm();
    EXPECT_TRUE(io->isHidden());
    EXPECT_FALSE(pir->isHidden());
    emit window.HidePirAlarm();
    EXPECT_TRUE(pir->isHidden());
    // A hidden box keeps its groups in the filter.
    EXPECT_TRUE(io->isChecked());
}

} // namespace
