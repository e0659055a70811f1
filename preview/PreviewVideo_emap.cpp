// The e-map start and stop of a live window.
#include "PreviewVideo.h"

#include "KvEquipmentModelEnv.h"
#include "ResFun.h"
#include "kvChannelData.h"

#include <QBuffer>
#include <QImage>

namespace {
constexpr int kMainStream = 0;
constexpr int kSubStream = 1;
} // namespace

QByteArray PreviewVideo::emapWaitingPicture(int which)
{
    // The same BMP pictures the main window prepares (0 loading, else normal).
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImage(ResFun::GetBmpResUrlByName(which == 0 ? QStringLiteral("common/Loading") : QStringLiteral("common/normal"), true))
        .save(&buffer, "BMP");
    return buffer.data();
}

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
    // A window waiting for its device's new session waits no more.
    m_bAwaitSession = false;
    forgetStartAgain();
    m_channel = nullptr;
    update();
}
