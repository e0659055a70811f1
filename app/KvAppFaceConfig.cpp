#include "KvAppFaceConfig.h"

#include "KvFaceConfig.h"
#include "KvShellServices.h"
#include "MainWindow.h"
#include "kvFacesEnv.h"

namespace kvappfaceconfig {

void install()
{
    KvShellServices::instance()->registerPage(KvFaceConfig::kPageNumber,
                                              [](QWidget *parent) -> QWidget * { return new KvFaceConfig(parent); });
    // The face pages' dialogs stay above the main window's video views.
    kvfaces::setTopWindowRegistrar(&MainWindow::addordeletetopwidget);
}

} // namespace kvappfaceconfig
