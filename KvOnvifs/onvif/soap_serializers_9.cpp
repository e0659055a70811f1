// One part of the serializers that soapcpp2 writes (empty when it wrote fewer).
#if __has_include("soapC_009.cpp")
#include "soapC_009.cpp"
#endif
#if __has_include("soapC_010.cpp")
#error "soapcpp2 wrote more serializer parts than are compiled: add a soap_serializers file"
#endif
