#pragma once

#include <QObject>

// The database dialogs on their own, and the application's error display.
class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void settingsDialogResult_data();
    void settingsDialogResult();
    void settingsDialogEnterMovesOn();
    void settingsDialogFileChooser();
    void creationAndUpdateDialogsIgnoreEscape_data();
    void creationAndUpdateDialogsIgnoreEscape();
    void errorDisplayKeepsProgramAlive_data();
    void errorDisplayKeepsProgramAlive();
};
