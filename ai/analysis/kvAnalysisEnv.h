#pragma once
// What the statistics pages of the data analysis window ask of the rest of
// the client: messages, the shared waiting dialog, the save dialog and the
// workbook writer. The client installs the workbook writer at start-up (it
// lives in a higher layer); tests replace the rest to drive the pages
// without modal windows.
#include <QJsonObject>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

class QWidget;

namespace kvanalysis {

// Message types of the statistics replies that the device re-emits on its
// configuration signal; each page acts only on its own.
enum MessageType {
    HeatMapStatistics = 1,
    HeatMapAbility = 2,
    CrossStatistics = 3,
    CrossAbility = 4,
    FaceSearch = 5,
    FaceRecords = 6,
    HumanVehicleStatistics = 7,
};

// Request time-out of every statistics post and the waiting dialog's limit.
constexpr int kRequestTimeoutSec = 20;
constexpr int kWaitingDialogSec = 35;
constexpr int kMessageMs = 3000;

// Failure texts of a reply.
constexpr int kTextSearchFailed = 1385;
constexpr int kTextTimedOut = 1387;
constexpr int kTextExportFailed = 470;

struct Env {
    // Failure (success false) or success notice; kind 3 is a saved file.
    std::function<void(const QString &text, bool success, int kind)> message;
    std::function<void(QWidget *page, int seconds)> startWait;
    std::function<void()> stopWait;
    // The file the operator chooses for an export, empty when none.
    std::function<QString(QWidget *page, const QString &filter)> saveFileName;
};

// The environment in use (the client's own unless a test installed one).
const Env &env();
// Tests: replaces the environment; null restores the client's.
void setEnv(const Env *replacement);

// Writes a workbook of one sheet: row 1 the headers, then the rows; text
// cells as strings, whole numbers as numbers; an empty header and an
// invalid value leave their cell out. True when the file was written.
using WorkbookWriter = std::function<bool(const QString &path, const QStringList &headers,
                                          const QList<QVariantList> &rows)>;
// Tests replace the writer; an empty one is the workbook's own table writer.
void setWorkbookWriter(WorkbookWriter writer);

// Shows the text of the id as a failure.
void showFailure(int textId);

// The failure text (1385 or 1387) that a reply of the page's own message
// type stands for, 0 when the reply is no failure or not the page's: a
// page must not stop its search on another page's failing reply.
int replyFailureText(int msgType, const QJsonObject &reply, int status, const QList<int> &ownTypes);

// The reply is the page's own and no failure: true. A failure of the
// page's own types stops the waiting dialog and shows its text; replies of
// the other pages' types are left alone.
bool acceptReply(int msgType, const QJsonObject &reply, int status, const QList<int> &ownTypes);
// The two-step search of a page (ability query, then statistics request):
// a statistics reply is read and ends the wait; an ability reply ends it
// when readAbility says no statistics request went out.
void dispatchTwoStepReply(int msgType, const QJsonObject &reply, int status, int statisticsType, int abilityType,
                          const std::function<void()> &readStatistics, const std::function<bool()> &readAbility);
// The ability query of the channel configuration.
QJsonObject channelConfigQuery();
// A channel's entry in a statistics reply: "data" / "channel_info" / board.
QJsonObject channelEntry(const QJsonObject &reply, const QString &boardName);

// Writes a PDF report to the path; true on success.
using PdfWriter = std::function<bool(const QString &path)>;

// Export by the file's suffix (compared exactly): "xlsx" writes the
// workbook, "pdf" calls writePdf; any other suffix fails and writes
// nothing. True on success.
bool exportFile(const QString &path, const QStringList &headers, const QList<QVariantList> &rows,
                const PdfWriter &writePdf);
// Writes rows as a workbook (KvWorkbook::writeTable) into a file beside
// the target and renames it over the target, so a failed save keeps the
// old file.
bool saveWorkbookSafely(const QString &path, const QStringList &headers, const QList<QVariantList> &rows);

// Asks for a file, exports and reports: the saved path, or string 470 on
// failure; nothing when no file was chosen.
void runExport(QWidget *page, const QStringList &headers, const QList<QVariantList> &rows, const PdfWriter &writePdf);
// The same for a table of texts whose PDF report is the chart and the table.
void runTableExport(QWidget *page, const QString &title, const QPixmap &chart, const QStringList &headers,
                    const QList<QStringList> &rows);

// The filter of the export dialogs.
QString exportFilter();

} // namespace kvanalysis
