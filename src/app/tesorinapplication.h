#pragma once

#include <QApplication>

#include <functional>

// The application object. An exception that escapes an event handler ends up here: its
// message is shown in an error box and the event loop goes on.
class TesorinApplication : public QApplication
{
    Q_OBJECT

public:
    TesorinApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows the exception being handled in an error box. Call only inside a catch block.
    static void ShowException();
    // Runs a handler and shows what it throws, so that the exception never has to unwind
    // through the toolkit's own frames.
    static void Guarded(const std::function<void()> &handler);
};
