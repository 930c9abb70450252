#pragma once

#include <cstddef>

// Checks one input; aborts with a message when a property is broken.
void rulesFuzzOne(const unsigned char *data, size_t size);
