#pragma once
// Sound output and capture through Qt Multimedia (PulseAudio on Linux).
#include "KvAudioDevice.h"

namespace kv {

class QtAudioBackend final : public AudioBackend {
public:
    std::unique_ptr<AudioSink> createSink() override;
    std::unique_ptr<AudioSource> createSource() override;
};

// Installs the Qt Multimedia back end as the process-wide one (once).
void installQtAudioBackend();

} // namespace kv
