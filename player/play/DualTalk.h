#pragma once
// Two-way talk: microphone (or caller-supplied) PCM encoded into talk frames
// for the device, and in full duplex the device's sound played back.
#include "AudioPlay.h"
#include "PlayInstance.h"

class CDualTalk final : public CPlayInstance {
public:
    CDualTalk() { m_kind = 3; }
    int StartDualTalk(AudioTalkConfig_Ex *config) override;
    int StopDualTalk() override;
    int RegisterSetDualCallback(KvPlayDualCallback cb, void *user) override;
    int SendDualTalkData(const char *pcm, int length) override;
    int InputNetFrame(__Kv_FRAME_S__ *frame, int size) override;
    int SetVolume_s(int v) override { return m_audio.SetVolume_s(v); }
    int GetVolume_s() override { return m_audio.GetVolume_s(); }
    int SetMute_s(bool m) override { return m_audio.SetMute_s(m); }
    int GetMute_s() override { return m_audio.GetMute_s(); }
    int RegisterManyCallbacks(const _ManyCallbacksParam_ *p) override { return m_audio.RegisterManyCallbacks(p); }
    int RegisterSetAudioDbCallback(KvPlayAudioDbCallback cb, void *user) override
    {
        return m_audio.RegisterSetAudioDbCallback(cb, user);
    }

private:
    AudioRenderWrapper m_audio{true};
};
