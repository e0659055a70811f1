/*
 * Passes the talk calls through to one AudioRenderWrapper, setting the configuration before the
 * start, and checks the caller's buffers before they reach it.
 */
#include "DualTalk.h"

int CDualTalk::StartDualTalk(AudioTalkConfig_Ex *config)
{
    m_audio.SetAudioCaptureConfig(config);
    return m_audio.Start();
}

int CDualTalk::StopDualTalk()
{
    m_audio.Stop();
    return 0;
}

int CDualTalk::RegisterSetDualCallback(KvPlayDualCallback cb, void *user)
{
    m_audio.RegisterCallback(cb, user);
    return 0;
}

int CDualTalk::SendDualTalkData(const char *pcm, int length)
{
    if (!pcm || length == 0)
        return -1;
    return m_audio.SendAudioData(pcm, length);
}

int CDualTalk::InputNetFrame(__Kv_FRAME_S__ *frame, int size)
{
    if (!frame || size == 0 || frame->head.frame_type != 'A')
        return -1;
    // The caller's block must hold the payload its head declares.
    if (size > 0 && uint64_t(size) < uint64_t(frame->head.FrameSize) + 40)
        return -1;
    // Outside talk mode 1 a well-formed frame is dropped and the call still returns 0.
    if (m_audio.is_full_duplex())
        m_audio.Update(frame);
    return 0;
}
