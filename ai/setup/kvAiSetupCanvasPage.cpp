#include "kvAiSetupCanvasPage.h"

#include "CXmlLanguage.h"

namespace {
constexpr int kCanvasTextNoData = 1039;
} // namespace

kvAiSetupCanvasPage::kvAiSetupCanvasPage(QWidget *parent) : kvAiSetupPage(parent) {}

bool kvAiSetupCanvasPage::beginInterface(const QString &channel, QLabel *hint, QSpacerItem *hintSpacer)
{
    hideWidget();
    if (m_rangeMap.isEmpty() || m_valueMap.isEmpty()) {
        showHint(hint, hintSpacer, LoadStringFromID(kCanvasTextNoData));
        update();
        return false;
    }
    resetRuleView();
    resetPicture();
    changeLayout();
    chooseChannel(channel);
    return true;
}
