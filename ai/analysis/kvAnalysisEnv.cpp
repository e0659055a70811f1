/*
 * Gives the analysis pages shared handling of replies and table exports, with messages, waiting
 * and file choice reached through one replaceable set of functions. A reply first passes a type
 * and failure check, which ends the wait and shows a text on failure; after that the caller's
 * readers run. An export asks for a path, picks the writer by suffix and reports the outcome. The
 * replacement set and the workbook writer are shared by the whole process, so changing them
 * affects later calls from all pages.
 */
#include "kvAnalysisEnv.h"

#include "CXmlLanguage.h"
#include "KvWorkbook.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvPDFGenerator.h"
#include "kvWaitingDialog.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace kvanalysis {
namespace {

// Not owned: the object passed to setEnv() has to live for as long as it is set. Passing nullptr
// brings the client functions back.
const Env *s_override = nullptr;
WorkbookWriter s_writer;

Env clientEnv()
{
    Env e;
    e.message = [](const QString &text, bool success, int kind) {
        Msg()->setMsg(text, success, kind, false, kMessageMs, true);
    };
    e.startWait = [](QWidget *page, int seconds) {
        // The dialog is looked up on each call, and without one the wait is simply skipped.
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->startWaitForDialg(page, seconds);
    };
    e.stopWait = [] {
        if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
            wait->stopWaitForDialg();
    };
    e.saveFileName = [](QWidget *page, const QString &filter) {
        return QFileDialog::getSaveFileName(page, QString(), QString(), filter);
    };
    return e;
}

} // namespace

const Env &env()
{
    static const Env client = clientEnv();
    return s_override ? *s_override : client;
}

void setEnv(const Env *replacement) { s_override = replacement; }

void setWorkbookWriter(WorkbookWriter writer) { s_writer = std::move(writer); }

void showFailure(int textId) { env().message(LoadStringFromID(textId), false, 0); }

QString exportFilter() { return QStringLiteral("xlsx File(*.xlsx);;pdf File(*.pdf)"); }

// 0 stands both for a good reply and for a message of a foreign type, so acceptReply() tests the
// type itself first.
int replyFailureText(int msgType, const QJsonObject &reply, int status, const QList<int> &ownTypes)
{
    if (!ownTypes.contains(msgType))
        return 0;
    if (status == 1 || reply.isEmpty())
        return kTextSearchFailed;
    if (status == 2)
        return kTextTimedOut;
    return 0;
}

bool acceptReply(int msgType, const QJsonObject &reply, int status, const QList<int> &ownTypes)
{
    if (!ownTypes.contains(msgType))
        return false;
    qDebug() << "recHttpResp" << reply;
    if (const int failure = replyFailureText(msgType, reply, status, ownTypes)) {
        // A foreign message returned earlier and left the wait alone. An accepted reply leaves it
        // running too, for the caller to stop.
        env().stopWait();
        showFailure(failure);
        return false;
    }
    return true;
}

void dispatchTwoStepReply(int msgType, const QJsonObject &reply, int status, int statisticsType, int abilityType,
                          const std::function<void()> &readStatistics, const std::function<bool()> &readAbility)
{
    if (!acceptReply(msgType, reply, status, {statisticsType, abilityType}))
        return;
    if (msgType == statisticsType) {
        readStatistics();
        env().stopWait();
    } else if (readAbility()) {
        // When readAbility() returns false the wait goes on, for a later reply to end.
        env().stopWait();
    }
}

QJsonObject channelConfigQuery()
{
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")},
                       {QStringLiteral("data"), QJsonObject{{QStringLiteral("page_type"), QStringLiteral("ChannelConfig")}}}};
}

QJsonObject channelEntry(const QJsonObject &reply, const QString &boardName)
{
    // A missing key gives an empty object at each step, so an unknown board ends in an empty
    // object and not in an error.
    return reply.value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("channel_info"))
        .toObject()
        .value(boardName)
        .toObject();
}

bool saveWorkbookSafely(const QString &path, const QStringList &headers, const QList<QVariantList> &rows)
{
    return KvWorkbook::saveTableSafely(path, headers, rows, s_writer);
}

bool exportFile(const QString &path, const QStringList &headers, const QList<QVariantList> &rows,
                const PdfWriter &writePdf)
{
    // The suffix of the path decides, not the filter chosen in the dialog. The comparison is
    // case-sensitive, so "a.PDF" and a name without a suffix return false.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("xlsx"))
        return saveWorkbookSafely(path, headers, rows);
    if (suffix == QLatin1String("pdf"))
        return writePdf(path);
    return false;
}

void runExport(QWidget *page, const QStringList &headers, const QList<QVariantList> &rows, const PdfWriter &writePdf)
{
    const QString path = env().saveFileName(page, exportFilter());
    // An empty path means that the operator cancelled, so no message appears.
    if (path.isEmpty())
        return;
    if (exportFile(path, headers, rows, writePdf)) {
        env().message(path, true, 3);
        return;
    }
    // Both kinds leave no cut file; a disk that had no room is said to be full.
    const QString folder = QFileInfo(path).absolutePath();
    if (kvwritefolder::problemOf(folder) == kvwritefolder::Problem::Full)
        env().message(kvwritefolder::diskFullText(folder), false, 0);
    else
        showFailure(kTextExportFailed);
}

void runTableExport(QWidget *page, const QString &title, const QPixmap &chart, const QStringList &headers,
                    const QList<QStringList> &rows)
{
    // The same rows are kept in two shapes: the workbook takes them row by row, the PDF as one
    // flat list. Two rows of three texts give two lists and six strings.
    QList<QVariantList> cells;
    QStringList flat;
    for (const QStringList &row : rows) {
        QVariantList out;
        for (const QString &text : row)
            out << text;
        cells << out;
        flat += row;
    }
    // Capturing by reference works because runExport() calls the writer before it returns.
    runExport(page, headers, cells, [&](const QString &path) {
        return kvPDFGenerator::saveAsPDF(path, title, chart, headers, flat) == kvPDFGenerator::Success;
    });
}

} // namespace kvanalysis
