/*
 * Registers the file management page's factory and gives the file code two callbacks that forward
 * to MainWindow.
 */
#include "KvAppLocalFiles.h"

#include "KvLocalFilesHooks.h"
#include "KvShellServices.h"
#include "MainWindow.h"
#include "Widget_FileManagement.h"
#include "Widget_FileSearch.h"

namespace kvlocalfiles {

namespace {
constexpr int kFileManagementPage = 4;
} // namespace

void installPage()
{
    KvShellServices::instance()->registerPage(
        kFileManagementPage, [](QWidget *parent) -> QWidget * { return new Widget_FileManagement(parent); });
    // Both callbacks capture nothing and call static members, so setting them needs no window.
    Widget_FileSearch_Video::setVideoOpener([](const QString &path) { MainWindow::openVideo(path); });
    KvLocalFilesHooks::setTopWidgetSink([](QWidget *w, bool add) { MainWindow::addordeletetopwidget(w, add); });
}

} // namespace kvlocalfiles
