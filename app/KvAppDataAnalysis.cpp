#include "KvAppDataAnalysis.h"

#include "KvShellServices.h"
#include "KvWorkbook.h"
#include "kvAnalysisEnv.h"
#include "kvDataAnalysis.h"

namespace kvappanalysis {

void install()
{
    kvanalysis::setWorkbookWriter([](const QString &path, const QStringList &headers, const QList<QVariantList> &rows) {
        KvWorkbook book;
        book.addSheet(QStringLiteral("Sheet1"));
        for (int c = 0; c < headers.size(); ++c) {
            if (!headers.at(c).isEmpty())
                book.write(1, c + 1, headers.at(c));
        }
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows.at(r).size(); ++c) {
                if (rows.at(r).at(c).isValid())
                    book.write(r + 2, c + 1, rows.at(r).at(c));
            }
        }
        return book.saveAs(path);
    });
    KvShellServices::instance()->registerPage(kvDataAnalysis::kPageNumber,
                                              [](QWidget *parent) -> QWidget * { return new kvDataAnalysis(parent); });
}

} // namespace kvappanalysis
