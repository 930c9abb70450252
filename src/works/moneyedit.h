#pragma once

#include <QLineEdit>

#include <optional>

// A box for an amount in yen: right-aligned, digits with "," between thousands, the input
// method off. At most maxDigits digits may be typed (the separators do not count), so that
// 2,147,483,647 can be typed into a box of 12. Shows its amount with separators once the focus
// has left it. Focus coming in by the keyboard or from the program selects the amount, so that
// typing replaces it. A character it does not take is said in a hint beside it.
class MoneyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit MoneyEdit(int maxDigits, QWidget *parent = nullptr);

    int maxDigits() const { return m_maxDigits; }
    // What the hint beside the box says when it leaves a typed character out: the digit limit,
    // or that only digits go in. Named by the caption of TextLimit::captionOf, else 金額.
    QString refusalHint() const;
    // The amount shown: nullopt when the box is empty; a text that is no number counts as 0.
    std::optional<qint64> value() const;
    // Shows an amount with separators; nullopt empties the box.
    void setValue(std::optional<qint64> value);

signals:
    // The focus came into the box (by keyboard or mouse, not back from a popup or another window).
    void entered();
    // The focus left the box, after the text was shown with separators.
    void exited();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_maxDigits;
    bool m_focused = false;
};
