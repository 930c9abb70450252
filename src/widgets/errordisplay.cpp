#include "widgets/errordisplay.h"

#include "fb/error.h"
#include "platform/stopsignals.h"
#include "widgets/messages.h"

#include <QApplication>

#include <exception>

namespace widgets {

void showCurrentException()
{
    QString text;
    try {
        throw;
    } catch (const platform::Interrupted &) {
        return; // the program is being stopped; the stop handling closes everything
    } catch (const fb::Error &e) {
        text = e.message();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        // Not one of ours: there is no message to show, only the fact.
    }
    messages::error(QApplication::activeWindow(), text);
}

void guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        showCurrentException();
    }
}

} // namespace widgets
