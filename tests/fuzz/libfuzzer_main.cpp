/*
 * libFuzzer entry point passing each input to rulesFuzzOne and always returning 0.
 */
#include "rulesfuzz.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    rulesFuzzOne(data, size);
    return 0;
}
