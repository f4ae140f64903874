#include "postfix.h"

int32_t postfix(const char*, char*, int32_t* error) {
    *error = 1;
    return 1;
}
