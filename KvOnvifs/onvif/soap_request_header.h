#pragma once
// The one point every request's SOAP header passes before it is written: the
// call frame (onvif_frame.cpp) fills in there what each request must carry,
// once the request's action and endpoint are known.
struct soap;

// Null, or called with the context right before a request's header is
// written; a non-zero return is the runtime's error and ends the request.
extern int (*kv_soap_request_header)(struct soap *);
