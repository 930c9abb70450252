#pragma once

#include <QAbstractSpinBox>

// A numeric field with spin buttons that may also be empty. The buttons (and the arrow keys,
// the wheel) do not change the number themselves: they report a step and the owner decides
// what the step means (a year, a month or a day of a whole date).
class TNoxSpinField : public QAbstractSpinBox
{
    Q_OBJECT

public:
    explicit TNoxSpinField(QWidget *parent = nullptr);

    void setText(const QString &text);

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

signals:
    void stepRequested(int steps);
    // A letter typed into the field; it is not inserted.
    void letterTyped(QChar letter);
    void returnPressed();
    void left();

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
