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
    if (!m_conn)
        return;
    // The window's sound, when it was on, is wanted again after the dialog,
    // whatever the dialog's own stream of the channel did to it.
    const bool soundWasOn = m_bSound;
    auto *content = new PreviewVideoSetting(nullptr);
    content->setChannel(m_conn, m_channel);
    auto *dialog = new Dialog_Base(content, LoadStringFromID(kTextSettingsTitle), this, true, 0);
    kvwidgets::runDialog(dialog);
    delete dialog;
    if (soundWasOn)
        openSound();
}
