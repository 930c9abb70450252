/*
 * Offers to create the configured database when its file is missing, with or without sample data.
 * The 実行 button runs DBCreate_ButtonClick through widgets::guarded. Success shows a notice and
 * accepts; an fb::Error shows the message with whatToDo's advice and leaves the dialog open for
 * another try.
 */
#include "data/createdbform.h"

#include "data/dbsetup.h"
#include "data/maindm.h"
#include "fb/error.h"
#include "widgets/dialogutil.h"
#include "widgets/errordisplay.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TCreateDBForm *CreateDBForm = nullptr;

namespace {

QString whatToDo(const QString &iniPath)
{
    // The advice is to remove the cause and press 実行 again; closing ends the program, and
    // DatabaseName in the file at iniPath moves the database.
    return QStringLiteral("原因を取り除いてから（フォルダを作る、書き込めるようにするなど）、もう一度［実行］を押してください。\n"
                          "このウィンドウを閉じると、プログラムを終了します。データベースの場所は、%1 の"
                          " DatabaseName で変えられます。")
        .arg(QDir::toNativeSeparators(iniPath));
}

} // namespace

TCreateDBForm::TCreateDBForm(TMainDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("CreateDBForm"));
    setWindowTitle(QStringLiteral("データベースの作成"));

    m_messageLabel = new QLabel(QStringLiteral("データベースがありません。新規データベースを作成します。"), this);
    m_messageLabel->setObjectName(QStringLiteral("MessageLabel"));

    m_useSampleCheckBox = new QCheckBox(QStringLiteral("サンプルデータの追加"), this);
    m_useSampleCheckBox->setObjectName(QStringLiteral("UseSampleCheckBox"));
    // Sample data is on by default.
    m_useSampleCheckBox->setChecked(true);

    m_sampleNoteLabel = new QLabel(
        QStringLiteral("一括有期事業のサンプルデータを追加します。サンプルデータは後から削除することができます。"), this);
    m_sampleNoteLabel->setObjectName(QStringLiteral("SampleNoteLabel"));
    m_sampleNoteLabel->setWordWrap(true);
    // The indent lines the note up under the checkbox's text.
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
    // The note wraps at the width of the message line, and SetFixedSize then fixes the dialog to
    // its contents.
    m_sampleNoteLabel->setMinimumWidth(m_messageLabel->sizeHint().width());
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TCreateDBForm::DBCreate_ButtonClick()
{
    try {
        // Only fb::Error is caught here.
        dbsetup::CreateDatabase(m_dm, m_useSampleCheckBox->isChecked());
    } catch (const fb::Error &e) {
        messages::error(this, QStringLiteral("データベースを作成できませんでした。\n%1\n\n%2").arg(e.message(), whatToDo(m_dm.IniPath())));
        return;
    }
    messages::information(this, QStringLiteral("データベースを作成しました"));
    accept();
}

void TCreateDBForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centering follows the base showEvent, once the fixed size is known; focus on the default
    // button lets Enter start the creation.
    widgets::centerOnScreen(this);
    m_dbCreateButton->setFocus();
}
