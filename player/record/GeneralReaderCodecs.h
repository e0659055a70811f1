#pragma once
// What the general (libavformat) readers hand on of another writer's file:
// the codecs the player decodes, named by what libavformat reports.

namespace kv_general {

// The frame head's encode type of a video codec the player decodes (H.264 2,
// MJPEG 4, H.265 8); 0 for any other (the file cannot be played).
int videoEncodeType(int codecId);
// The encode type of a sound codec the player decodes (A-law 1, mu-law 2,
// AAC 10); 0 for any other (the sound is left out, the pictures play).
int audioEncodeType(int codecId);

} // namespace kv_general
