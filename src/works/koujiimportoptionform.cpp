/*
 * Builds the import option dialog: a check box, checked at start, asking whether the import
 * recalculates the contract amount, ratio and wage total, a note under it, and two buttons that
 * end the dialog. The caller reads the check box once exec() returns.
 */
#include "works/koujiimportoptionform.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TKoujiImportOptionForm::TKoujiImportOptionForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KoujiImportOptionForm"));
    setWindowTitle(QStringLiteral("完了工事インポート設定"));

    m_recalcCheckBox = new QCheckBox(QStringLiteral("請負金額・労務比率・賃金総額を再計算する"), this);
    m_recalcCheckBox->setObjectName(QStringLiteral("UkeoiCheckBox"));
    // Recalculation is the default until the caller sets the box otherwise.
    m_recalcCheckBox->setChecked(true);
    auto *note = new QLabel(QStringLiteral("※業種・工事期間にしたがって労務比率・賃金総額が再計算されます。"), this);
    note->setObjectName(QStringLiteral("NoteLabel"));

    m_okButton = new QPushButton(QStringLiteral("ｲﾝﾎﾟｰﾄ"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    // As the default button, ｲﾝﾎﾟｰﾄ is also what Enter presses.
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    // ｲﾝﾎﾟｰﾄ makes exec() return Accepted and ｷｬﾝｾﾙ Rejected; nothing else is done here.
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_recalcCheckBox);
    layout->addWidget(note);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Fixed size; a dialog with a parent opens centred over it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
