#include "data/createdbform.h"

#include "data/dbsetup.h"
#include "data/maindm.h"
#include "widgets/dialogutil.h"
#include "widgets/errordisplay.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TCreateDBForm *CreateDBForm = nullptr;

TCreateDBForm::TCreateDBForm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("CreateDBForm"));
    setWindowTitle(QStringLiteral("データベースの作成"));

    m_messageLabel = new QLabel(QStringLiteral("データベースがありません。新規データベースを作成します。"), this);
    m_messageLabel->setObjectName(QStringLiteral("MessageLabel"));

    m_useSampleCheckBox = new QCheckBox(QStringLiteral("サンプルデータの追加"), this);
    m_useSampleCheckBox->setObjectName(QStringLiteral("UseSampleCheckBox"));
    m_useSampleCheckBox->setChecked(true);

    m_sampleNoteLabel = new QLabel(
        QStringLiteral("一括有期事業のサンプルデータを追加します。サンプルデータは後から削除することができます。"), this);
    m_sampleNoteLabel->setObjectName(QStringLiteral("SampleNoteLabel"));
    m_sampleNoteLabel->setWordWrap(true);
    m_sampleNoteLabel->setIndent(22);
    m_sampleNoteLabel->setForegroundRole(QPalette::PlaceholderText);

    m_dbCreateButton = new QPushButton(QStringLiteral("実行"), this);
    m_dbCreateButton->setObjectName(QStringLiteral("DBCreate_Button"));
    m_dbCreateButton->setMinimumWidth(110);
    m_dbCreateButton->setDefault(true);
    connect(m_dbCreateButton, &QPushButton::clicked, this, [this] { widgets::guarded([this] { DBCreate_ButtonClick(); }); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_dbCreateButton);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->addWidget(m_messageLabel);
    layout->addSpacing(14);
    layout->addWidget(m_useSampleCheckBox);
    layout->addWidget(m_sampleNoteLabel);
    layout->addSpacing(14);
    layout->addLayout(buttons);
    m_sampleNoteLabel->setMinimumWidth(m_messageLabel->sizeHint().width());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TCreateDBForm::DBCreate_ButtonClick()
{
    dbsetup::CreateDatabase(*MainDM, m_useSampleCheckBox->isChecked());
    messages::information(this, QStringLiteral("データベースを作成しました"));
    accept();
}

void TCreateDBForm::reject()
{
    // Esc and the window manager's close request are refused: the database must be created.
}

void TCreateDBForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    widgets::centerOnScreen(this);
    m_dbCreateButton->setFocus();
}
