#include "GeneralReaderCodecs.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace kv_general {

int videoEncodeType(int codecId)
{
    switch (codecId) {
    case AV_CODEC_ID_H264: return 2;
    case AV_CODEC_ID_MJPEG: return 4;
    case AV_CODEC_ID_HEVC: return 8;
    default: return 0;
    }
}

int audioEncodeType(int codecId)
{
    switch (codecId) {
    case AV_CODEC_ID_PCM_ALAW: return 1;
    case AV_CODEC_ID_PCM_MULAW: return 2;
    case AV_CODEC_ID_AAC: return 10;
    default: return 0;
    }
}

} // namespace kv_general
