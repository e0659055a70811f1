// The runtime library refers to a global namespace table; the client sets its
// own table on every context (creat_soap, the probe), so this one stays empty.
#include "stdsoap2.h"

SOAP_NMAC struct Namespace namespaces[] = {{nullptr, nullptr, nullptr, nullptr}};
