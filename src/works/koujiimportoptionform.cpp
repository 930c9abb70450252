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

    UkeoiCheckBox = new QCheckBox(QStringLiteral("請負金額・労務比率・賃金総額を再計算する"), this);
    UkeoiCheckBox->setObjectName(QStringLiteral("UkeoiCheckBox"));
    UkeoiCheckBox->setChecked(true);
    auto *note = new QLabel(QStringLiteral("※業種・工事期間にしたがって労務比率・賃金総額が再計算されます。"), this);
    note->setObjectName(QStringLiteral("NoteLabel"));

    OKButton = new QPushButton(QStringLiteral("ｲﾝﾎﾟｰﾄ"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(UkeoiCheckBox);
    layout->addWidget(note);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    // Fixed size; a dialog with a parent opens centred over it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
