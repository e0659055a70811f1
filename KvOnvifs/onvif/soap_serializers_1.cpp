// One part of the serializers that soapcpp2 writes (empty when it wrote fewer).
// This part holds the header writer: it is renamed here and wrapped below, so
// that every request's header passes kv_soap_request_header first.
#include "soap_request_header.h"

#if __has_include("soapC_001.cpp")
#define soap_putheader kv_soap_putheader_generated
#include "soapC_001.cpp"
#undef soap_putheader

int (*kv_soap_request_header)(struct soap *) = nullptr;

SOAP_FMAC3 int SOAP_FMAC4 soap_putheader(struct soap *soap)
{
    if (kv_soap_request_header && (soap->error = kv_soap_request_header(soap)) != SOAP_OK)
        return soap->error;
    return kv_soap_putheader_generated(soap);
}
#endif
