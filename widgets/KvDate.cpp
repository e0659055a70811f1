#include "KvDate.h"

int KvDate::s_dateFormat = 0;
