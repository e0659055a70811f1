#pragma once
// Installs the e-maps in the service registry: the one e-map model (also the
// start-up loader of maps and objects) and the maker of the shared map tree;
// and the e-map live window as the alarm screens' live view.
class QObject;
class KvEMapsModel;

namespace kvemap {
// Makes the model with `registry` as its parent; once.
KvEMapsModel *installServices(QObject *registry);
} // namespace kvemap
