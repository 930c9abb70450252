#pragma once

#include <data/maindm.h>
