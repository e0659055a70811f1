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

// A message helper of the test's own, installed as the client's while it
// lives, so that takeShownMessage() reads what the client showed; the one
// installed before is put back at its end.
class OwnMessageHelper : public Model_MsgHelper {
public:
    OwnMessageHelper() { Model_MsgHelper::setInstance(this); }
    ~OwnMessageHelper() override { Model_MsgHelper::setInstance(m_before); }
    OwnMessageHelper(const OwnMessageHelper &) = delete;
    OwnMessageHelper &operator=(const OwnMessageHelper &) = delete;

private:
    Model_MsgHelper *const m_before = Model_MsgHelper::instance();
};
} // namespace kvtest
