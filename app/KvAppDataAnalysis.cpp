#include "KvAppDataAnalysis.h"

#include "KvShellServices.h"
#include "kvDataAnalysis.h"

namespace kvappanalysis {

void install()
{
    KvShellServices::instance()->registerPage(kvDataAnalysis::kPageNumber,
                                              [](QWidget *parent) -> QWidget * { return new kvDataAnalysis(parent); });
}

} // namespace kvappanalysis
