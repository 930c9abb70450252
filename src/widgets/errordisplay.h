#pragma once

#include <functional>

// The application-wide error display: what an event handler throws is shown in an error box and
// the program goes on.
namespace widgets {

// Shows the exception being handled in an error box. Call only inside a catch block. A
// platform::Interrupted (long work stopped because the program is being stopped) shows nothing.
void showCurrentException();

// Runs a handler and shows what it throws, so that the exception never has to unwind through
// the toolkit's own frames.
void guarded(const std::function<void()> &handler);

} // namespace widgets
