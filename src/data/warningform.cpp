/*
 * Shows a fixed-size dialog with three version fields and a single close button: the program's
 * four-part file version, the database version the program requires, and the version read from the
 * open database. The constructor only builds the widgets. FormShow fills the fields, and showEvent
 * calls it on every show the program asks for, so the database version is read again each time the
 * dialog opens. After each show the dialog is centred and the close button takes focus.
 */
#include "data/warningform.h"

#include "data/maindm.h"
#include "widgets/dialogutil.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

// Starts null; nothing in this file assigns it.
TWarningForm *WarningForm = nullptr;

namespace {

// The box is read-only and takes focus only on a click, so Tab moves stay on the button while a
// click still lets the text be selected. The fixed width lines up the three rows.
QLineEdit *versionEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    edit->setFixedWidth(110);
    return edit;
}

} // namespace

// With CustomizeWindowHint and only WindowTitleHint, the title bar shows no close, minimise or
// maximise buttons, so the dialog is left through its button or Escape.
TWarningForm::TWarningForm(TMainDM &dm, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("WarningForm"));
    setWindowTitle(QStringLiteral("参照エラー"));

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
    icon->setAlignment(Qt::AlignTop);
    auto *text1 = new QLabel(QStringLiteral("ご使用中のデータベースは、本バージョンのシステムでは編集できません。"), this);
    text1->setObjectName(QStringLiteral("MessageLabel1"));
    auto *text2 = new QLabel(QStringLiteral("参照するデータベースに対応するバージョンのシステムをご利用ください。"), this);
    text2->setObjectName(QStringLiteral("MessageLabel2"));

    auto *texts = new QVBoxLayout;
    texts->addWidget(text1);
    texts->addWidget(text2);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(8);
    top->addLayout(texts, 1);

    auto *group = new QGroupBox(QStringLiteral("情報"), this);
    group->setObjectName(QStringLiteral("InfoGroupBox"));
    m_systemEdit = versionEdit(QStringLiteral("SystemEdit"), group);
    m_needDBEdit = versionEdit(QStringLiteral("NeedDBEdit"), group);
    m_useDBEdit = versionEdit(QStringLiteral("UseDBEdit"), group);
    auto *form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignLeft);
    form->setHorizontalSpacing(16);
    form->addRow(QStringLiteral("Tesorinのバージョン"), m_systemEdit);
    form->addRow(QStringLiteral("システムが使用できるデータベースのバージョン"), m_needDBEdit);
    form->addRow(QStringLiteral("参照先（使用中）のデータベースのバージョン"), m_useDBEdit);

    m_button1 = new QPushButton(QStringLiteral("閉じる"), this);
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_button1->setMinimumWidth(110);
    m_button1->setDefault(true);
    connect(m_button1, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_button1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addWidget(group);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // SetFixedSize pins the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TWarningForm::FileVersion()
{
    QStringList parts = QStringLiteral(TESORIN_VERSION_TEXT).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

void TWarningForm::FormShow()
{
    m_systemEdit->setText(FileVersion());
    m_needDBEdit->setText(QString::number(TMainDM::RequiredDBVersion));
    m_useDBEdit->setText(QString::number(m_dm.GetDBVersion()));
}

void TWarningForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window; only a
    // show the program asked for refills the fields.
    if (!event->spontaneous())
        FormShow();
    widgets::centerOnScreen(this);
    m_button1->setFocus();
}
