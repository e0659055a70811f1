#include "onvif_gui_calls.h"

#include <atomic>

namespace {
onvif_gui_calls s_no_calls;
std::atomic<onvif_gui_calls *> s_calls{&s_no_calls};
} // namespace

onvif_gui_calls &onvif_gui_calls::current() { return *s_calls.load(); }

onvif_gui_calls *onvif_gui_calls::install(onvif_gui_calls *calls)
{
    onvif_gui_calls *previous = s_calls.exchange(calls ? calls : &s_no_calls);
    return previous == &s_no_calls ? nullptr : previous;
}
