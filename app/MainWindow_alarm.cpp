// The main window's alarm bar switches, forwarded to the alarm intake.
#include "MainWindow.h"

#include "DevMsgDistributor.h"
#include "KvAppAlarmEngine.h"

void MainWindow::btnAlarmSoundClicked(bool on)
{
    if (DevMsgDistributor *intake = kvappalarm::intake())
        intake->alarmSoundControl(on);
}

void MainWindow::btnAlarmPopupClicked(bool on)
{
    if (DevMsgDistributor *intake = kvappalarm::intake())
        intake->alarmPopupControl(on);
}
