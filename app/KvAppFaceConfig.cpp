#include "KvAppFaceConfig.h"

#include "KvFaceConfig.h"
#include "KvShellServices.h"

namespace kvappfaceconfig {

void install()
{
    KvShellServices::instance()->registerPage(KvFaceConfig::kPageNumber,
                                              [](QWidget *parent) -> QWidget * { return new KvFaceConfig(parent); });
}

} // namespace kvappfaceconfig
