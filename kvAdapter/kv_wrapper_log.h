#pragma once
// The wrapper's own log: one line per call outcome, in the forms
// "[%s] call <operation> result:%s\n" and "[%s ch:%d] call <operation> ...".
// A line goes to the log-line receiver installed by kv_init_log_ex and to the
// wrapper log file when one is open; with neither, nothing is formatted.
#include <cstdio>

// Receiver of each finished line (the line and 0); null when none.
typedef void (*kv_log_line_callback)(const char *line, int zero);
extern "C" kv_log_line_callback global_bugly_callback;

namespace kvwrap {
// Longest line, time prefix included (longer lines are cut).
constexpr int log_line_max = 255;

// Writes one line: the local time as "[YYYY-MM-DD hh:mm:ss] " and the
// formatted message.
void log_line(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Installs the receiver (null removes it).
void set_log_callback(kv_log_line_callback callback);
// Closes the wrapper log file when one is open.
void close_log_file();
} // namespace kvwrap
