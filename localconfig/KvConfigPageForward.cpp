#include "KvConfigPageForward.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace kvlocalconfig {

void bringPageForward(QWidget *field)
{
    // A tab widget's pages are the pages of its stack.
    for (QWidget *w = field; w && w->parentWidget(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (!stack || stack->indexOf(w) < 0)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget()))
            tabs->setCurrentWidget(w);
    }
}

} // namespace kvlocalconfig
