#pragma once
// The C interface of the device SDK wrapper (kv_*): JSON texts and small
// parameter records in, integers, opaque handles and JSON texts to callbacks
// out. One header per area of the wrapper.
#include "api/kv_api_types.h"
#include "api/kv_api_core.h"
#include "api/kv_api_alarm.h"
#include "api/kv_api_live.h"
#include "api/kv_api_playback.h"
#include "api/kv_api_download.h"
#include "api/kv_api_media_tools.h"
#include "api/kv_api_lan.h"
#include "api/kv_api_tools.h"
