/*
 * Lays a message box out as a grid: the icon in column 0 spanning three rows, and the text, detail
 * and note stacked in column 1 by a running row counter. Buttons come from the standard-button
 * bits, each storing its value in m_clicked before accepting, and m_clicked starts at the answer
 * for a dialog closed without one. setExpanded shows or hides the note, relabels the expander and
 * sizes the dialog; the constructor ends by calling it.
 */
#include "widgets/taskdialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace messages {

namespace {

QStyle::StandardPixmap pixmapOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Question:
        return QStyle::SP_MessageBoxQuestion;
    default:
        return QStyle::SP_MessageBoxInformation;
    }
}

// Word wrap gives these labels a height that depends on their width, which setExpanded's sizing
// relies on; plain text shows any markup in a message as typed.
QLabel *wrappedLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

TaskDialog::TaskDialog(const Box &box, QMessageBox::Icon icon, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(box.name.isEmpty() ? QStringLiteral("TaskDialog") : box.name);
    setWindowTitle(box.caption);
    setModal(true);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(10);
    if (icon != QMessageBox::NoIcon) {
        auto *iconLabel = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(style()->standardIcon(pixmapOf(icon), nullptr, this).pixmap(size, size));
        iconLabel->setAlignment(Qt::AlignTop);
        iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        grid->addWidget(iconLabel, 0, 0, 3, 1, Qt::AlignTop);
    }
    int row = 0;
    if (!box.text.isEmpty()) {
        QLabel *instruction = wrappedLabel(box.text, "InstructionLabel", this);
        QFont font = instruction->font();
        // The heading is a quarter larger than the dialog's font: 10 points becomes 12.5.
        font.setPointSizeF(font.pointSizeF() * 1.25);
        instruction->setFont(font);
        instruction->setStyleSheet(QStringLiteral("color: #1c3a8c;"));
        grid->addWidget(instruction, row++, 1);
    }
    if (!box.detail.isEmpty())
        grid->addWidget(wrappedLabel(box.detail, "ContentLabel", this), row++, 1);

    grid->setColumnStretch(1, 1);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 16, 16, 12);
    root->addLayout(grid);

    auto *bottom = new QHBoxLayout;
    if (!box.expandedText.isEmpty()) {
        m_expandedLabel = wrappedLabel(box.expandedText, "ExpandedLabel", this);
        grid->addWidget(m_expandedLabel, row++, 1);
        m_expander = new QToolButton(this);
        m_expander->setObjectName(QStringLiteral("ExpandButton"));
        m_expander->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_expander->setAutoRaise(true);
        connect(m_expander, &QToolButton::clicked, this, [this] { setExpanded(!isExpanded()); });
        bottom->addWidget(m_expander);
    }
    bottom->addStretch();
    auto *buttons = new QDialogButtonBox(this);
    // With no buttons asked for the dialog still gets OK, so it can always be closed by a button.
    const QMessageBox::StandardButtons wanted = box.buttons ? box.buttons : QMessageBox::Ok;
    // Each standard button is a single bit, so shifting from FirstButton up to LastButton visits
    // each once and adds the wanted ones in bit order.
    for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1) {
        if (!(wanted & b))
            continue;
        QPushButton *button = buttons->addButton(static_cast<QDialogButtonBox::StandardButton>(b));
        // The default is the asked-for button or, with none asked for, the first one added: right
        // after the first addButton the box holds exactly one button.
        if (b == box.defaultButton || (box.defaultButton == QMessageBox::NoButton && buttons->buttons().size() == 1))
            button->setDefault(true);
        // Escape or the window's close button rejects without passing here, so m_clicked keeps its
        // preset answer; for Yes and No that is No.
        connect(button, &QPushButton::clicked, this, [this, b] {
            m_clicked = static_cast<QMessageBox::StandardButton>(b);
            accept();
        });
    }
    bottom->addWidget(buttons);
    root->addLayout(bottom);

    // Closed by the window's button or Escape: Cancel when there is one, else the only button.
    m_clicked = (wanted & QMessageBox::Cancel) ? QMessageBox::Cancel
                : (wanted & QMessageBox::No)   ? QMessageBox::No
                                               : QMessageBox::Ok;
    // An explicit minimum width holds against the layout's own (a narrower one, with the
    // texts wrapped small).
    if (box.minimumWidth > 0)
        setMinimumWidth(box.minimumWidth);
    // Unfolds the note and sizes the dialog; without a note setExpanded returns at once and the
    // layout's own size stands.
    setExpanded(true);
}

bool TaskDialog::isExpanded() const
{
    // isHidden rather than isVisible: it stays false until the label is hidden explicitly, so this
    // already answers true before the dialog is shown.
    return m_expandedLabel && !m_expandedLabel->isHidden();
}

void TaskDialog::setExpanded(bool expanded)
{
    if (!m_expandedLabel)
        return;
    m_expandedLabel->setVisible(expanded);
    m_expander->setText(expanded ? QStringLiteral("詳細情報を隠す") : QStringLiteral("詳細情報を表示"));
    m_expander->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
    // The wrapped texts decide the height at the width the dialog keeps.
    layout()->activate();
    // Example: a minimum width of 400 with a preferred width of 350 lays out at 400 and takes
    // totalHeightForWidth(400) as height, also set as the minimum; without height-for-width the
    // size hint's height is used.
    const int w = qMax(minimumWidth(), sizeHint().width());
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height();
    setMinimumHeight(h);
    resize(w, h);
}

} // namespace messages
