/*
 * Declares one QtTest suite whose private slots are its tests. QtTest runs each `_data` slot
 * first, then its same-named test once per row, so the two must stay paired.
 */
#pragma once

#include <QObject>

// The database dialogs on their own, and the application's error display.
class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void settingsDialogResult_data();
    void settingsDialogResult();
    void settingsDialogRefusesPathsThatCannotWork_data();
    void settingsDialogRefusesPathsThatCannotWork();
    void settingsDialogEnterMovesOn();
    void settingsDialogFileChooser();
    void escapeOnTheDatabaseDialogs_data();
    void escapeOnTheDatabaseDialogs();
    void questionBoxSpeaksJapanese();
    void errorDisplayKeepsProgramAlive_data();
    void errorDisplayKeepsProgramAlive();
};
