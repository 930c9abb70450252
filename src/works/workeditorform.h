#pragma once

#include "works/workliststate.h"

#include <QDialog>

#include <functional>

class IdleHook;
class QPushButton;
class WorkStore;

// What the two works editors share besides their rules: the list state, bringing every
// control up to date from it whenever the application is idle, Enter moving on as Tab does,
// and closing (a question while a work is in edit, then the list closed and whatever is
// pending on the main transaction rolled back).
class WorkEditorForm : public QDialog
{
    Q_OBJECT
public:
    WorkListState state() const { return m_state; }
    bool isEditing() const { return m_state == WorkListState::Edit || m_state == WorkListState::Insert; }

    // Derives every enabled, read-only and colour rule of the window from the list state
    // (through WorkFormState::derive). Runs on every idle pass, so it changes only what differs.
    virtual void applyState() = 0;

    static QString discardQuestion(); // 編集中の内容は破棄されます。よろしいですか？

    // Read-only boxes are grey and skipped by Tab and Enter; writable ones are white. Check
    // boxes and pickers are enabled or disabled instead. Changes only what differs.
    static void setEditable(QWidget *box, bool editable);
    // White (the window's base colour) or grey (its button face).
    static void setWhite(QWidget *box, bool white);

protected:
    explicit WorkEditorForm(QWidget *parent = nullptr);

    void setState(WorkListState state);
    // Call once the controls exist: Enter as Tab for them, and the idle refresh.
    void finishBuilding();
    // Empties the list (state Closed follows); the window is closing.
    virtual void closeList() = 0;

    // A button whose handler's exceptions end in an error box instead of the event loop.
    QPushButton *makeButton(const char *name, const QString &caption, std::function<void()> handler);
    // The store on the data module's connection and transaction. Throws fb::Error without one.
    static WorkStore store();
    // Runs database work; when it throws fb::Error shows lead and the error's text in an error
    // box and returns false.
    bool tryDatabase(const QString &lead, const std::function<void()> &work);

    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    WorkListState m_state = WorkListState::Closed;
    IdleHook *m_idle = nullptr;
};
