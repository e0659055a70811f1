#pragma once
// The text of the message pop-up a test's message helper showed since the
// last call (empty when none); the pop-up is hidden so the next one counts.
#include "Model_MsgHelper.h"

#include <QLabel>

namespace kvtest {
inline QString takeShownMessage(Model_MsgHelper &helper)
{
    Widget_Popup *p = helper.popup();
    const QString text = p && p->isVisible() ? p->textLabel()->text() : QString();
    if (p)
        p->hide();
    return text;
}
} // namespace kvtest
