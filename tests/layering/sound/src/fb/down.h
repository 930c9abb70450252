#pragma once

#include <firebird/Interface.h>
#include "fb/error.h"
#include "../platform/system.h"
