#pragma once
// What the local file code asks of the rest of the client: short user
// messages and operation log lines. Tests install recorders; the client
// keeps the defaults (the message service, and debug output for the log).
#include <QString>
#include <functional>

class QWidget;

namespace KvLocalFilesHooks {

using MessageSink = std::function<void(const QString &text, bool success, int kind)>;
// Stand-in for the client's operation log until its writer exists: one line
// per file operation (what, how many files, outcome).
using LogSink = std::function<void(const QString &line)>;

// Keeps the main window's list of top-level windows (installed by the main
// window at start-up; until then nothing is kept).
using TopWidgetSink = std::function<void(QWidget *widget, bool add)>;

void setMessageSink(MessageSink sink);
void setTopWidgetSink(TopWidgetSink sink);
void topWidget(QWidget *widget, bool add);
void setLogSink(LogSink sink);

// Msg()->setMsg(text, success, kind, false, 3000, true) by default.
void message(const QString &text, bool success, int kind);
void log(const QString &line);
QString text(int id);

constexpr int kMessageMs = 3000;

} // namespace KvLocalFilesHooks
