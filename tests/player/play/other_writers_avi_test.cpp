// AVI files of other writers (libavformat's reader): every video codec with
// every sound an AVI holds, each against ffmpeg's reading of it.
#include "OtherWritersTable.h"

namespace otherwriters {
namespace {

KV_OTHER_WRITERS_GROUP(AviCodecsAndSounds);

} // namespace
} // namespace otherwriters
