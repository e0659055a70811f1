// The channel settings dialog opened from a live window.
#include "PreviewVideo.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "PreviewVideoSetting.h"
#include "kvChannelData.h"

namespace {
constexpr int kTextSettingsTitle = 308;
} // namespace

void PreviewVideo::openLightAndRGBSetting()
{
    auto *content = new PreviewVideoSetting(nullptr);
    DeviceIteminfo *device = m_channel ? m_channel->getDevice() : nullptr;
    content->setChannel(device ? device->m_conn : nullptr, m_channel);
    auto *dialog = new Dialog_Base(content, LoadStringFromID(kTextSettingsTitle), this, true, 0);
    kvwidgets::runDialog(dialog);
    delete dialog;
}
