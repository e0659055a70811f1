// MP4 files of other writers (libavformat's reader): every video codec with
// every sound, each against ffmpeg's reading of it.
#include "OtherWritersTable.h"

namespace otherwriters {
namespace {

KV_OTHER_WRITERS_GROUP(Mp4CodecsAndSounds);

} // namespace
} // namespace otherwriters
