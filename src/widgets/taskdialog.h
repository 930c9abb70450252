#pragma once

#include "widgets/messages.h"

#include <QDialog>

class QLabel;
class QToolButton;

namespace messages {

// A message box with the text as a heading, the detail under it and a note below them that the
// user can fold away. Shown by messages::show for a box with a note.
class TaskDialog : public QDialog
{
    Q_OBJECT
public:
    TaskDialog(const Box &box, QMessageBox::Icon icon, QWidget *parent);

    // The button that closed the dialog; Cancel (or the only button) when it was closed otherwise.
    QMessageBox::StandardButton clickedButton() const { return m_clicked; }
    bool isExpanded() const;

private:
    void setExpanded(bool expanded);

    QLabel *m_expandedLabel = nullptr;
    QToolButton *m_expander = nullptr;
    QMessageBox::StandardButton m_clicked = QMessageBox::NoButton;
};

} // namespace messages
