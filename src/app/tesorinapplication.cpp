#include "app/tesorinapplication.h"

#include "app/messages.h"
#include "fb/error.h"

#include <exception>

TesorinApplication::TesorinApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TesorinApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException();
    }
    return false;
}

void TesorinApplication::ShowException()
{
    QString text;
    try {
        throw;
    } catch (const fb::Error &e) {
        text = e.message();
    } catch (const std::exception &e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        // Not one of ours: there is no message to show, only the fact.
    }
    messages::error(QApplication::activeWindow(), text);
}

void TesorinApplication::Guarded(const std::function<void()> &handler)
{
    try {
        handler();
    } catch (...) {
        ShowException();
    }
}
