// Fragmented MP4 files (the project's own reader, libavformat's for sound it
// does not take): every video codec with every sound, against ffmpeg.
#include "OtherWritersTable.h"

namespace otherwriters {
namespace {

KV_OTHER_WRITERS_GROUP(FragmentedCodecsAndSounds);

} // namespace
} // namespace otherwriters
