#pragma once

#include <QApplication>

// The application object. An exception that escapes an event handler ends up here: its
// message is shown in an error box and the event loop goes on.
class TesorinApplication : public QApplication
{
    Q_OBJECT

public:
    TesorinApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
