#pragma once
// Points the live view's speaker facade (KvIpSpeakerFacade.h) at the
// speaker manager and the spoken texts of this folder. What the facade
// relates (cameras to speakers, alarm texts) stays as it was installed (the
// speaker configuration installs it).
namespace kvspeaker {

class IPSpeakerManager;

// Without a manager the one of getIPSpeakerManager serves (made on first
// use); tests hand in their own.
void installLiveViewSpeakers(IPSpeakerManager *manager = nullptr);

} // namespace kvspeaker
