// The e-map start and stop of a live window.
#include "PreviewVideo.h"

#include "kvChannelData.h"

namespace {
// E-map windows show the sub stream (no edition of this client asks for the
// main stream there).
constexpr int kEmapStream = 1;
} // namespace

void PreviewVideo::startPreviewForMap()
{
    if (!m_channel || !m_device || !m_conn || m_bPlaying)
        return;
    m_channel->setStreamType(kEmapStream);
    startPreview(false);
}

void PreviewVideo::StopForMap()
{
    if (m_bRecording)
        record();
    if (m_bZoom)
        Zoom();
    m_bSound = false;
    if (m_bPlaying || m_session)
        stopPreview();
    m_channel = nullptr;
    update();
}
