#include "KvEmapFaceLink.h"

#include <QPointer>

namespace {
QPointer<KvEmapFaceLink> s_link;
}

KvEmapFaceLink *KvEmapFaceLink::instance() { return s_link; }

void KvEmapFaceLink::install(KvEmapFaceLink *link) { s_link = link; }
