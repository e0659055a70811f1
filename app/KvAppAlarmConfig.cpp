#include "KvAppAlarmConfig.h"

#include "AlarmConfigPage.h"
#include "KvAlarmPageEnv.h"
#include "KvShellServices.h"
#include "KvWindBase.h"

namespace kvalarmconfig {

void installPage()
{
    // The linkage table reloads after connection changes only while another page is in front.
    kvalarmpage::env().frontState = [](const QWidget *page) {
        KvWindBase *main = KvWindBase::s_mainwindow;
        if (!main)
            return kvalarmpage::FrontState::NoMainWindow;
        return main->getCurrentWidget() == page ? kvalarmpage::FrontState::PageInFront
                                                : kvalarmpage::FrontState::OtherInFront;
    };
    KvShellServices::instance()->registerPage(AlarmConfigPage::kPageNumber,
                                              [](QWidget *parent) -> QWidget * { return new AlarmConfigPage(parent); });
}

} // namespace kvalarmconfig
