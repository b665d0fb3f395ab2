// SPDX-License-Identifier: MIT
#include "platform/linux/startupmemory.h"

#include <malloc.h>

void StartupMemory::release() {
    malloc_trim(0);
}
