#include "tests/support/test_gateway.h"
