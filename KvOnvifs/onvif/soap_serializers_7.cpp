// One part of the serializers that soapcpp2 writes (empty when it wrote fewer).
#if __has_include("soapC_007.cpp")
#include "soapC_007.cpp"
#endif
#if __has_include("soapC_008.cpp")
#error "soapcpp2 wrote more serializer parts than are compiled: add a soap_serializers file"
#endif
