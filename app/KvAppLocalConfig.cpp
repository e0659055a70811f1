/*
 * Registers a factory that builds the configuration window when the shell asks for it, and links
 * its restart request only when the parent is a MainWindow.
 */
#include "KvAppLocalConfig.h"

#include "KvShellServices.h"
#include "MainWindow.h"
#include "Widget_Config.h"
#include "Widget_Config_General.h"
#include "kvGpuDec.h"

namespace kvlocalconfigpage {

namespace {
constexpr int kConfigPage = 11;
} // namespace

void installPage()
{
    // Handed over as a function pointer, ahead of the page's factory.
    Widget_Config_General::setGpuDecodeProbe(&kvGpuDec::isSupportGpuDec);
    KvShellServices::instance()->registerPage(kConfigPage, [](QWidget *parent) -> QWidget * {
        auto *page = new Widget_Config(parent);
        if (auto *main = qobject_cast<MainWindow *>(parent))
            QObject::connect(page, &Widget_Config::rebootVMSSig, main, &MainWindow::rebootVMS);
        return page;
    });
}

} // namespace kvlocalconfigpage
