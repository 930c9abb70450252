#pragma once

// What the stop handling of each system shares with the part common to both.

#include "platform/stopsignals.h"

namespace platform::detail {

// The watchdog last set by setStopWatchdog.
StopWatchdog currentStopWatchdog();

} // namespace platform::detail
