#include "works/workeditorform.h"

#include "data/maindm.h"
#include "widgets/entertab.h"
#include "widgets/idlehook.h"
#include "widgets/inputmode.h"
#include "widgets/errordisplay.h"
#include "widgets/messages.h"
#include "works/workstore.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

WorkEditorForm::WorkEditorForm(QWidget *parent)
    : QDialog(parent)
{
}

QString WorkEditorForm::discardQuestion()
{
    return QStringLiteral("編集中の内容は破棄されます。よろしいですか？");
}

void WorkEditorForm::setWhite(QWidget *box, bool white)
{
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
        if (edit->isReadOnly() == editable) {
            edit->setReadOnly(!editable);
            InputMode::reapply(edit); // a change of read-only resets a line edit's input method
        }
        const Qt::FocusPolicy policy = editable ? Qt::StrongFocus : Qt::ClickFocus;
        if (edit->focusPolicy() != policy)
            edit->setFocusPolicy(policy);
        // A date box's drop-down would change a box that is not to be changed.
        for (QAction *action : edit->actions())
            action->setEnabled(editable);
        setWhite(edit, editable);
        return;
    }
    box->setEnabled(editable);
    if (qobject_cast<QComboBox *>(box))
        setWhite(box, editable);
}

void WorkEditorForm::setState(WorkListState state)
{
    m_state = state;
    applyState();
}

void WorkEditorForm::finishBuilding()
{
    EnterTab::Install(this);
    if (!m_idle)
        m_idle = new IdleHook(this, [this] { applyState(); });
    applyState();
}

QPushButton *WorkEditorForm::makeButton(const char *name, const QString &caption, std::function<void()> handler)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    connect(button, &QPushButton::clicked, this, [handler = std::move(handler)] { widgets::guarded(handler); });
    return button;
}

WorkStore WorkEditorForm::store()
{
    if (!MainDM)
        throw fb::Error(QStringLiteral("データベースに接続されていません。"));
    return WorkStore(MainDM->IBDatabase(), MainDM->IBTransaction());
}

bool WorkEditorForm::tryDatabase(const QString &lead, const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const fb::Error &e) {
        messages::error(this, lead.isEmpty() ? e.message() : lead + QLatin1Char('\n') + e.message());
        return false;
    }
}

void WorkEditorForm::done(int result)
{
    if (isEditing() && !messages::confirmDiscard(this, discardQuestion()))
        return;
    m_state = WorkListState::Closed;
    closeList();
    try {
        if (MainDM)
            MainDM->RollbackIfActive();
    } catch (const fb::Error &e) {
        messages::error(this, e.message());
    }
    applyState();
    QDialog::done(result);
}

void WorkEditorForm::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Escape does not close the window; 閉じる does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    // What the boxes leave unhandled (the grid, the check boxes) moves on too, instead of
    // pressing a default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        event->accept();
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
