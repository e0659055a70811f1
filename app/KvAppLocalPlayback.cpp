/*
 * Registers a factory under the page class's own number; the page is built only when the factory
 * runs.
 */
#include "KvAppLocalPlayback.h"

#include "KvShellServices.h"
#include "Widget_LocalPlayback.h"

namespace kvlocalplayback {

void installPage()
{
    KvShellServices::instance()->registerPage(Widget_LocalPlayback::kPageNumber,
                                              [](QWidget *parent) -> QWidget * { return new Widget_LocalPlayback(parent); });
}

} // namespace kvlocalplayback
