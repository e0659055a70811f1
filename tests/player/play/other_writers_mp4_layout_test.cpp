// MP4 files of other writers laid out as cameras, phones and editors lay them
// out (rates, times, tracks, cuts, turns, names), against ffmpeg.
#include "OtherWritersTable.h"

namespace otherwriters {
namespace {

KV_OTHER_WRITERS_GROUP(Mp4Layouts);

} // namespace
} // namespace otherwriters
