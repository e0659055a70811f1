#pragma once
// What the local file code asks of the rest of the client: short user
// messages and the top-level window list. Tests install recorders; the client
// keeps the message service. File operations are traced to the debug output:
// the client's operation log has no kinds for local file operations.
#include <QString>
#include <functional>

class QWidget;

namespace KvLocalFilesHooks {

using MessageSink = std::function<void(const QString &text, bool success, int kind)>;
// Keeps the main window's list of top-level windows (installed by the main
// window at start-up; until then nothing is kept).
using TopWidgetSink = std::function<void(QWidget *widget, bool add)>;

void setMessageSink(MessageSink sink);
void setTopWidgetSink(TopWidgetSink sink);
void topWidget(QWidget *widget, bool add);

// Msg()->setMsg(text, success, kind, false, 3000, true) by default.
void message(const QString &text, bool success, int kind);
// One debug line per file operation (what, how many files, outcome).
void log(const QString &line);
QString text(int id);

constexpr int kMessageMs = 3000;

} // namespace KvLocalFilesHooks
