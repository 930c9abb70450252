#pragma once

#include "works/workformstate.h"
#include "works/workliststate.h"
#include "works/worksimport.h"

#include <QDialog>
#include <QList>

#include <functional>
#include <utility>

class IdleHook;
class ImportFileReader;
class QAbstractItemModel;
class QKeyEvent;
class QTableView;
class QPushButton;
class CompanyStore;
class TMainDM;
class WorkStore;
struct WorkRow;

// What the two works editors share besides their rules: the list state, bringing every
// control up to date from it (through WorkFormState) whenever the application is idle, Enter
// moving on as Tab does,
// and closing (a question while a work is in edit, then the list closed and whatever is
// pending on the main transaction rolled back).
class WorkEditorForm : public QDialog
{
    Q_OBJECT
public:
    WorkListState state() const { return m_state; }
    bool isEditing() const { return m_state == WorkListState::Edit || m_state == WorkListState::Insert; }

    // What the window's rules make of its list state and boxes now; handlers ask it before
    // acting, so a key or a queued click cannot do what the greyed button would not.
    WorkFormState formState() const { return WorkFormState::derive(rules(), inputs()); }
    // Brings every enabled, read-only and colour rule of the window up to date from
    // formState(). Runs on every idle pass, so it changes only what differs.
    void applyState();

    static QString discardQuestion(); // 編集中の内容は破棄されます。よろしいですか？

    // Read-only boxes (line and spin boxes) are grey and skipped by Tab and Enter; writable
    // ones are white. Check boxes and pickers are enabled or disabled instead. Changes only
    // what differs.
    static void setEditable(QWidget *box, bool editable);
    // White (the window's base colour) or grey (its button face).
    static void setWhite(QWidget *box, bool white);

    // Also for the dialogs the editors open. Enter or the keypad's Enter without modifiers:
    // the key that moves the focus on as Tab does.
    static bool isPlainEnter(const QKeyEvent *event);
    // The works list of an editor: whole rows, one at a time, read-only, without row numbers;
    // Tab leaves it and the arrow keys choose the work. `rowPadding` is added to the font's height.
    static QTableView *makeWorkGrid(QWidget *parent, const char *name, QAbstractItemModel *model, int rowPadding);
    // A button whose handler's exceptions end in an error box instead of the event loop.
    static QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption,
                                   std::function<void()> handler);
    // The data module the editor works on, and the store on its connection and transaction.
    TMainDM &dataModule() const { return m_dm; }
    WorkStore store() const;
    // The companies and their numbers, read as every window reads them.
    CompanyStore companyStore() const;
    // Runs database work; when it throws fb::Error shows lead and the error's text in an error
    // box over parent and returns false.
    static bool tryDatabase(QWidget *parent, const QString &lead, const std::function<void()> &work);

protected:
    explicit WorkEditorForm(TMainDM &dm, QWidget *parent = nullptr);

    // The controls formState() switches, one per field of WorkFormState; null for one the
    // window lacks.
    struct StateControls
    {
        QPushButton *add = nullptr;
        QPushButton *edit = nullptr;
        QPushButton *save = nullptr;
        QPushButton *cancel = nullptr;
        QPushButton *remove = nullptr;
        QPushButton *removeAll = nullptr;
        QPushButton *complete = nullptr;
        QPushButton *exportWorks = nullptr;
        QPushButton *importWorks = nullptr;
        QPushButton *search = nullptr;
        QPushButton *againSearch = nullptr;
        QPushButton *close = nullptr;
        QList<QWidget *> selectors; // company, number, the period check box
        QList<QWidget *> period;    // the period boxes
        QWidget *grid = nullptr;
        QList<QWidget *> fields;    // the data boxes of a work
    };

    // The window's constant rules and what they read from its boxes now.
    virtual const WorkEditorRules &rules() const = 0;
    virtual WorkEditorInputs inputs() const = 0;
    // What the window adds after the controls have followed the state.
    virtual void stateApplied(const WorkFormState &) {}

    void setState(WorkListState state);
    // Call once the controls exist: the controls the state switches, Enter as Tab for them, and
    // the idle refresh.
    void finishBuilding(StateControls controls);
    // Empties the list (state Closed follows); the window is closing.
    virtual void closeList() = 0;

    QPushButton *makeButton(const char *name, const QString &caption, std::function<void()> handler)
    {
        return makeButton(this, name, caption, std::move(handler));
    }
    bool tryDatabase(const QString &lead, const std::function<void()> &work)
    {
        return tryDatabase(this, lead, work);
    }

    // ｴｸｽﾎﾟｰﾄ: asks for a file name and has write() fill the file; then refresh() (the list as
    // the editor shows it after an export) and the message that the export is over. Returns
    // false when the dialog was cancelled or the export failed (the error shown).
    bool exportWorks(const std::function<void(const QString &path)> &write, const std::function<void()> &refresh);
    // ｲﾝﾎﾟｰﾄ: asks for a file and opens it; asks proceed() when given (false: the transaction
    // rolled back, the cancellation said); run() imports the lines as one unit. Once committed,
    // refresh(), the import report and the closing message; otherwise why nothing was imported.
    // Returns whether the import was committed.
    bool importWorks(const std::function<bool()> &proceed,
                     const std::function<WorksImport::Result(ImportFileReader &)> &run,
                     const std::function<void()> &refresh);

    // How an editor writes a new work under a key taken before, and over the row of that key
    // when a save before it turns out to have arrived.
    struct NewWorkWrites
    {
        std::function<void(WorkStore &, int koujiId, const WorkRow &)> insertAs;
        std::function<void(WorkStore &, const WorkRow &)> update;
    };
    // Writes a new work under a key of its own. When the server stops answering during the
    // save, looks (after reconnecting) whether it arrived and tells the user which; a save
    // that may have arrived is written again under the same key, so a work is never stored
    // twice. Returns whether it is saved; the key goes to savedId, a note for the user (after
    // a cut) to told. Other failures are shown as saveFailed and the error's text.
    bool saveNewWork(const WorkRow &work, const NewWorkWrites &writes, const QString &saveFailed, int *savedId,
                     QString *told);
    // The new work in edit is given up: its next save takes a key of its own.
    void forgetUnconfirmedSave() { m_unconfirmedKoujiId = 0; }

    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TMainDM &m_dm;
    WorkListState m_state = WorkListState::Closed;
    StateControls m_controls;
    bool m_built = false;
    IdleHook *m_idle = nullptr;
    // The key of a new work whose save lost its answer: the next 保存 looks whether it arrived
    // and writes under the same key. 0 when none.
    int m_unconfirmedKoujiId = 0;
};
