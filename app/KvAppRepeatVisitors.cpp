/*
 * Registers a factory under the page class's own number, so the shell builds the page on request.
 */
#include "KvAppRepeatVisitors.h"

#include "KvRepeatVisitors.h"
#include "KvShellServices.h"

namespace kvapprepeatvisitors {

void install()
{
    KvShellServices::instance()->registerPage(KvRepeatVisitors::kPageNumber,
                                              [](QWidget *parent) -> QWidget * { return new KvRepeatVisitors(parent); });
}

} // namespace kvapprepeatvisitors
