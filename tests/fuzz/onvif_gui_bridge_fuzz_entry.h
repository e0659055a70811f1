#pragma once
// Fuzz inputs through the GUI's ONVIF bridge: the JSON texts of the
// parameter pages, the PTZ panel and the login, and the adapter's answers and
// reports, with a stand-in adapter that answers from the input. Returns 0.
//
// Byte 0 chooses the path (mod 4: parameter query, parameter set, PTZ
// command, reports); the rest is the JSON text up to the first zero byte and
// the adapter's answer after it.
#include <cstddef>
#include <cstdint>

int kvfuzz_onvif_gui_bridge(const std::uint8_t *data, std::size_t size);
