#pragma once
// What the live overlay of an ONVIF camera takes of a channel name: the
// client sends at most this many bytes of UTF-8 of it as the camera's OSD
// text (the 573 record's name field is wider), so the remote settings' Live
// page takes no more at its field.
namespace onvif_live {
constexpr int kChannelNameBytes = 24;
} // namespace onvif_live
