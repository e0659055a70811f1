// Fragmented MP4 files laid out as other writers lay them out (edit lists,
// tracks, cuts, turns, names), against ffmpeg.
#include "OtherWritersTable.h"

namespace otherwriters {
namespace {

KV_OTHER_WRITERS_GROUP(FragmentedLayouts);

} // namespace
} // namespace otherwriters
