// AVI files of other writers laid out as cameras and editors lay them out
// (rates, stream order, copies, cuts, names), against ffmpeg.
#include "OtherWritersTable.h"

namespace otherwriters {
namespace {

KV_OTHER_WRITERS_GROUP(AviLayouts);

} // namespace
} // namespace otherwriters
