/*
 * Base of the works editors: keeps the list state and turns it on every idle pass into the
 * enabled, read-only and colour settings of the registered controls, wraps database and
 * exchange-file work in message boxes, and saves new works so that a lost server answer does not
 * store one twice. A subclass builds its controls and hands them to finishBuilding; until then
 * applyState does nothing. saveNewWork keeps m_unconfirmedKoujiId across calls: set when a key is
 * taken, cleared once the save is known to have arrived or the key was not used; done and
 * forgetUnconfirmedSave also clear it.
 */
#include "works/workeditorform.h"

#include "company/companystore.h"
#include "data/maindm.h"
#include "data/windowwork.h"
#include "widgets/entertab.h"
#include "widgets/idlehook.h"
#include "widgets/inputmode.h"
#include "widgets/errordisplay.h"
#include "widgets/messages.h"
#include "works/exchangefiledialog.h"
#include "works/exchangefileerror.h"
#include "works/importfilereader.h"
#include "works/importinfoform.h"
#include "works/worksexport.h"
#include "works/workstore.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

WorkEditorForm::WorkEditorForm(TMainDM &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
}

QString WorkEditorForm::discardQuestion()
{
    return QStringLiteral("編集中の内容は破棄されます。よろしいですか？");
}

void WorkEditorForm::setWhite(QWidget *box, bool white)
{
    // Colours come from the application palette, not the box's own, so a box made grey can be made
    // white again; the early return keeps idle passes from setting a palette that is already
    // right.
    const QPalette app = QApplication::palette();
    const QColor colour = white ? app.color(QPalette::Base) : app.color(QPalette::Window);
    if (box->palette().color(QPalette::Base) == colour)
        return;
    QPalette p = box->palette();
    p.setColor(QPalette::Base, colour);
    box->setPalette(p);
}

void WorkEditorForm::setEditable(QWidget *box, bool editable)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        // Read-only equals editable only when the box is in the wrong state, so the setter and the
        // input-method reapply run only on a change.
        if (edit->isReadOnly() == editable) {
            edit->setReadOnly(!editable);
            InputMode::reapply(edit); // a change of read-only resets a line edit's input method
        }
        // ClickFocus takes a read-only box out of the Tab order while a click can still focus it.
        const Qt::FocusPolicy policy = editable ? Qt::StrongFocus : Qt::ClickFocus;
        if (edit->focusPolicy() != policy)
            edit->setFocusPolicy(policy);
        // A date box's drop-down would change a box that is not to be changed.
        for (QAction *action : edit->actions())
            action->setEnabled(editable);
        setWhite(edit, editable);
        return;
    }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(box)) {
        if (spin->isReadOnly() == editable) {
            spin->setReadOnly(!editable);
            // The arrows go with the read-only state: a read-only spin box shows no buttons.
            spin->setButtonSymbols(editable ? QAbstractSpinBox::UpDownArrows : QAbstractSpinBox::NoButtons);
        }
        // WheelFocus also lets the mouse wheel focus a writable spin box.
        const Qt::FocusPolicy policy = editable ? Qt::WheelFocus : Qt::ClickFocus;
        if (spin->focusPolicy() != policy)
            spin->setFocusPolicy(policy);
        setWhite(spin, editable);
        return;
    }
    // Any other control is enabled or disabled instead; only a combo box also changes colour.
    box->setEnabled(editable);
    if (qobject_cast<QComboBox *>(box))
        setWhite(box, editable);
}

void WorkEditorForm::setState(WorkListState state)
{
    m_state = state;
    applyState();
}

void WorkEditorForm::applyState()
{
    if (!m_built)
        return; // the controls do not exist yet
    const WorkFormState s = formState();
    const StateControls &c = m_controls;
    // Export and import both follow exchangeEnabled.
    const std::pair<QPushButton *, bool> buttons[] = {
        {c.add, s.addEnabled},
        {c.edit, s.editEnabled},
        {c.save, s.saveEnabled},
        {c.cancel, s.cancelEnabled},
        {c.remove, s.deleteEnabled},
        {c.removeAll, s.deleteAllEnabled},
        {c.complete, s.completeEnabled},
        {c.exportWorks, s.exchangeEnabled},
        {c.importWorks, s.exchangeEnabled},
        {c.search, s.searchEnabled},
        {c.againSearch, s.againSearchEnabled},
        {c.close, s.closeEnabled},
    };
    for (const auto &[button, enabled] : buttons) {
        // A null button is one the window lacks.
        if (button)
            button->setEnabled(enabled);
    }
    for (QWidget *box : c.selectors)
        box->setEnabled(s.selectorsEnabled);
    for (QWidget *box : c.period) {
        box->setEnabled(s.periodEnabled);
        // Period boxes follow two flags: enabled, and writable when enabled.
        setEditable(box, s.periodEditable);
    }
    if (c.grid)
        c.grid->setEnabled(s.gridEnabled);
    for (QWidget *box : c.fields)
        setEditable(box, s.fieldsEditable);
    // Runs after the shared controls, so a subclass can override what they were given.
    stateApplied(s);
}

void WorkEditorForm::finishBuilding(StateControls controls)
{
    m_controls = std::move(controls);
    m_built = true;
    EnterTab::Install(this);
    // The idle hook is made only once, so a second call replaces the controls without a second
    // hook.
    if (!m_idle)
        m_idle = new IdleHook(this, [this] { applyState(); });
    applyState();
}

QPushButton *WorkEditorForm::makeButton(QWidget *parent, const char *name, const QString &caption,
                                        std::function<void()> handler)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    // The handler is moved into the lambda; the connection has parent as context, so it ends with
    // parent.
    connect(button, &QPushButton::clicked, parent, [handler = std::move(handler)] { widgets::guarded(handler); });
    return button;
}

WorkStore WorkEditorForm::store() const
{
    // Each call builds a new store on the data module's current database and transaction, so every
    // store works within the same transaction.
    return WorkStore(m_dm.IBDatabase(), m_dm.IBTransaction());
}

CompanyStore WorkEditorForm::companyStore() const
{
    return CompanyStore(m_dm.IBDatabase(), m_dm.IBTransaction());
}

bool WorkEditorForm::tryDatabase(QWidget *parent, const QString &lead, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const fb::Error &e) {
        // An empty lead shows the error text alone; otherwise lead, a line break, then the error.
        messages::error(parent, lead.isEmpty() ? e.message() : lead + QLatin1Char('\n') + e.message());
        return false;
    }
}

bool WorkEditorForm::exportWorks(const std::function<void(const QString &path)> &write,
                                 const std::function<void()> &refresh)
{
    const QString path = ExchangeFileDialog::ask(this, ExchangeFileDialog::Purpose::Save);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return false;
    try {
        write(path);
    } catch (const ExchangeFileError &e) {
        messages::error(this, e.message());
        return false;
    } catch (const fb::Error &e) {
        messages::error(this, QStringLiteral("エクスポートできませんでした。\n") + e.message());
        return false;
    }
    refresh();
    messages::plain(this, WorksExport::FinishedMessage());
    return true;
}

bool WorkEditorForm::importWorks(const std::function<bool()> &proceed,
                                 const std::function<WorksImport::Result(ImportFileReader &)> &run,
                                 const std::function<void()> &refresh)
{
    const QString path = ExchangeFileDialog::ask(this, ExchangeFileDialog::Purpose::Open);
    if (path.isEmpty())
        return false;
    ImportFileReader reader(path);
    // A file that cannot be opened is told in a plain message, not an error box.
    if (const QString refusal = reader.Open(); !refusal.isEmpty()) {
        messages::plain(this, refusal);
        return false;
    }
    if (proceed && !proceed()) {
        // The rollback's own failure is shown without a lead, and the cancellation is told either
        // way.
        tryDatabase(QString(), [this] { store().discardPending(); });
        messages::plain(this, WorksImport::CancelledMessage());
        return false;
    }
    const WorksImport::Result result = run(reader);
    // Nothing committed: no refresh, only the failure message and the result's error text.
    if (!result.committed) {
        messages::error(this, WorksImport::FailedMessage() + QLatin1Char('\n') + result.error);
        return false;
    }
    refresh();
    // The report is modal; the closing message comes after it is shut.
    TImportInfoForm report(this);
    report.SetReport(result.SummaryText(), result.FailureText());
    report.exec();
    messages::plain(this, WorksImport::FinishedMessage());
    return true;
}

void WorkEditorForm::done(int result)
{
    // A refused discard keeps the window open. Otherwise the state becomes Closed, the key is
    // forgotten, the list emptied, the window's work ended and the controls updated before the
    // dialog closes.
    if (isEditing() && !messages::confirmDiscard(this, discardQuestion()))
        return;
    m_state = WorkListState::Closed;
    // A key kept for a cut-off save must not carry over to the next new work of another opening.
    m_unconfirmedKoujiId = 0;
    closeList();
    EndWindowWork(m_dm, this);
    applyState();
    QDialog::done(result);
}

bool WorkEditorForm::isPlainEnter(const QKeyEvent *event)
{
    // The keypad modifier is ignored so the keypad's Enter counts; Shift or Ctrl with Enter does
    // not.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
}

QTableView *WorkEditorForm::makeWorkGrid(QWidget *parent, const char *name, QAbstractItemModel *model, int rowPadding)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid instead of moving between its cells.
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + rowPadding);
    return grid;
}

void WorkEditorForm::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the window; 閉じる does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Accepted here, Escape never reaches QDialog::keyPressEvent, which would reject the
        // dialog.
        event->accept();
        return;
    }
    // What the boxes leave unhandled (the grid, the check boxes) moves on too, instead of
    // pressing a default button.
    if (isPlainEnter(event)) {
        event->accept();
        // Enter is accepted before it reaches QDialog, so no default button is pressed.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool WorkEditorForm::saveNewWork(const WorkRow &work, const NewWorkWrites &writes, const QString &saveFailed, int *savedId,
                                 QString *told)
{
    const QString unknown = QStringLiteral(
        "データベースサーバーとの接続が切れ、この保存がサーバーに届いたかどうか、まだ確かめられません。\n"
        "サーバーが応答するようになったら、もう一度「保存」を押してください。届いていた場合は二重に保存せず、そのことをお知らせします。");
    WorkStore s = store();
    // A key kept from an earlier call means that save lost its answer.
    const bool retry = m_unconfirmedKoujiId != 0;
    try {
        if (!retry)
            m_unconfirmedKoujiId = s.nextKoujiId();
        const int id = m_unconfirmedKoujiId;
        WorkRow row = work;
        row.koujiId = id;
        // The save before lost its answer: it may have arrived.
        if (retry && s.workCommitted(id)) {
            // That save arrived: its row is updated instead of a second one inserted.
            writes.update(s, row);
            *told = QStringLiteral("前の保存はサーバーに届いていました。同じ工事として、いまの内容で保存しました。");
        } else {
            try {
                writes.insertAs(s, id, row);
            } catch (const fb::Error &e) {
                // On a retry, a conflict means the earlier save arrived between the look and the
                // insert.
                if (retry && e.kind() == fb::Error::Kind::Conflict && s.workCommitted(id)) {
                    // it arrived between the look and the insert
                    writes.update(s, row);
                    *savedId = id;
                    m_unconfirmedKoujiId = 0;
                    *told = QStringLiteral("前の保存はサーバーに届いていました。同じ工事として、いまの内容で保存しました。");
                    return true;
                }
                // Any error but a lost connection goes to the outer handler.
                if (e.kind() != fb::Error::Kind::ConnectionLost)
                    throw;
                // Look at once: the answer may be all that was lost.
                bool arrived = false;
                try {
                    // The look is made through a new store on the data module's connection and
                    // transaction.
                    arrived = store().workCommitted(id);
                } catch (const fb::Error &) {
                    // The look failed too: the key stays kept and the user is told the outcome is
                    // not known yet.
                    messages::error(this, e.message() + QLatin1Char('\n') + unknown);
                    return false;
                }
                if (!arrived) {
                    // Tried again under the same key, in case it still arrives.
                    messages::error(this, e.message() + QStringLiteral("\nこの保存はサーバーに届いていません（保存されていません）。"
                                                                       "もう一度「保存」を押してください。"));
                    // The key stays kept, so the next save tries again under it.
                    return false;
                }
                *told = QStringLiteral("データベースサーバーとの接続が一度切れましたが、保存はサーバーに届いていました（保存済みです）。");
            }
        }
        *savedId = id;
        // Saved: the next new work takes a key of its own.
        m_unconfirmedKoujiId = 0;
        return true;
    } catch (const fb::Error &e) {
        if (e.kind() == fb::Error::Kind::ConnectionLost && retry) {
            // The key stays kept: the earlier save may still have arrived.
            messages::error(this, e.message() + QLatin1Char('\n') + unknown);
        } else if (e.kind() == fb::Error::Kind::ConnectionLost) {
            // Lost before anything was sent: the key was not taken, or not used.
            m_unconfirmedKoujiId = 0;
            messages::error(this, e.message() + QStringLiteral("\nこの保存はサーバーに届いていません（保存されていません）。"
                                                               "サーバーが応答するようになったら、もう一度「保存」を押してください。"));
        } else {
            // A failure on a first try drops the key; on a retry the key stays, since the earlier
            // save may have arrived.
            if (!retry)
                m_unconfirmedKoujiId = 0;
            messages::error(this, saveFailed + QLatin1Char('\n') + e.message());
        }
        return false;
    }
}
