// The e-map start and stop of a live window.
#include "PreviewVideo.h"

#include "KvEquipmentModelEnv.h"
#include "kvChannelData.h"

namespace {
constexpr int kMainStream = 0;
constexpr int kSubStream = 1;
} // namespace

int PreviewVideo::emapStreamKind() { return kvedition::is("EMAPMAINSTREAM") ? kMainStream : kSubStream; }

void PreviewVideo::startPreviewForMap()
{
    if (!m_channel || !m_device || !m_conn || m_bPlaying || m_session)
        return;
    startPreview(false);
}

void PreviewVideo::StopForMap()
{
    m_video->hide();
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
