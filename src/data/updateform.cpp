/*
 * Shows one message and one button that runs dbsetup::Migrate on the connection. The migration's
 * result ends the dialog as Accepted or Rejected. The window has no close button and reject does
 * nothing, so Escape and closing the window leave it open.
 */
#include "data/updateform.h"

#include "data/dbsetup.h"
#include "data/maindm.h"
#include "widgets/dialogutil.h"
#include "widgets/errordisplay.h"
#include "widgets/messages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TUpdateForm *UpdateForm = nullptr;

namespace {
// Migrate compares each reported text with this exact string to show an information box instead of
// an error, so the wording must match what dbsetup reports.
const QString kUpdated = QStringLiteral("データベースが更新されました。");
}

TUpdateForm::TUpdateForm(TMainDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("UpdateForm"));
    setWindowTitle(QStringLiteral("データベースのアップデート"));

    m_messageLabel = new QLabel(QStringLiteral("古いデータベース構造です。新しい構造に変換します。"), this);
    m_messageLabel->setObjectName(QStringLiteral("MessageLabel"));

    m_migrateButton = new QPushButton(QStringLiteral("実行"), this);
    m_migrateButton->setObjectName(QStringLiteral("Button1"));
    m_migrateButton->setMinimumWidth(110);
    m_migrateButton->setDefault(true);
    connect(m_migrateButton, &QPushButton::clicked, this, [this] { widgets::guarded([this] { Button1Click(); }); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_migrateButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->addWidget(m_messageLabel);
    layout->addSpacing(18);
    layout->addLayout(buttons);
    // The window takes its contents' size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TUpdateForm::Button1Click()
{
    done(Migrate() ? QDialog::Accepted : QDialog::Rejected);
}

bool TUpdateForm::Migrate()
{
    return dbsetup::Migrate(m_dm, [this](const QString &text) {
        if (text == kUpdated)
            messages::information(this, text);
        else
            messages::error(this, text);
    });
}

void TUpdateForm::reject()
{
    // Only the button ends the dialog: its result tells whether the migration succeeded.
}

void TUpdateForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred after the base handler has run, when the fixed size is known.
    widgets::centerOnScreen(this);
    m_migrateButton->setFocus();
}
