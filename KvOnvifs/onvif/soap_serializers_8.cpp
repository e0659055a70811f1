// One part of the serializers that soapcpp2 writes (empty when it wrote fewer).
#if __has_include("soapC_008.cpp")
#include "soapC_008.cpp"
#endif
