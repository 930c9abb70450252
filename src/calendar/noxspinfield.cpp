/*
 * Passes steps, plain letters, Return and focus loss to its owner as signals instead of acting on
 * them, while the text box accepts at most four ASCII digits or nothing.
 */
#include "calendar/noxspinfield.h"

#include <QKeyEvent>
#include <QLineEdit>

TNoxSpinField::TNoxSpinField(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // One step is one day, month or year: no speeding up while a button is held.
    setAccelerated(false);
}

void TNoxSpinField::setText(const QString &text)
{
    lineEdit()->setText(text);
}

void TNoxSpinField::stepBy(int steps)
{
    // No value is held here, so nothing changes unless a slot on stepRequested sets new text.
    emit stepRequested(steps);
}

QValidator::State TNoxSpinField::validate(QString &input, int &) const
{
    const QString bare = input.trimmed();
    if (bare.size() > 4)
        return QValidator::Invalid;
    for (const QChar c : bare) {
        // isDigit alone accepts full-width and other scripts' digits; the 0x7f test keeps only
        // ASCII. Blank input is Acceptable, so the field may be empty.
        if (!c.isDigit() || c.unicode() > 0x7f)
            return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

void TNoxSpinField::fixup(QString &) const
{
}

QAbstractSpinBox::StepEnabled TNoxSpinField::stepEnabled() const
{
    // With no value range there is no bound to stop at, so both directions stay enabled.
    return StepUpEnabled | StepDownEnabled;
}

void TNoxSpinField::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Letters with or without Shift become letterTyped and never reach the line edit; Ctrl, Alt or
    // Meta combinations pass on as shortcuts.
    if (key >= Qt::Key_A && key <= Qt::Key_Z
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        emit letterTyped(QChar(u'A' + (key - Qt::Key_A)));
        event->accept();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        emit returnPressed();
        event->accept();
        return;
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TNoxSpinField::focusOutEvent(QFocusEvent *event)
{
    // The base handler runs first, so its focus-out handling is done before slots on left run.
    QAbstractSpinBox::focusOutEvent(event);
    emit left();
}
