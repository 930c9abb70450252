#include "works/importinfoform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPlainTextEdit *memo(QWidget *parent, const QString &name)
{
    auto *m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setReadOnly(true);
    return m;
}

} // namespace

TImportInfoForm::TImportInfoForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportInfoForm"));
    setWindowTitle(QStringLiteral("インポート（詳細情報）"));

    auto *infoHeader = new QLabel(QStringLiteral("情報"), this);
    InfoMemo = memo(this, QStringLiteral("InfoMemo"));
    InfoMemo->setMaximumHeight(InfoMemo->fontMetrics().lineSpacing() * 4);
    auto *errorHeader = new QLabel(QStringLiteral("以下のレコードのインポートに失敗しました。"), this);
    ErrorMemo = memo(this, QStringLiteral("ErrorMemo"));
    // Whole lines side by side: both scroll bars, no wrapping.
    ErrorMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    ErrorMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ErrorMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    CloseButton = new QPushButton(QStringLiteral("閉じる"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setDefault(true);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(infoHeader);
    layout->addWidget(InfoMemo);
    layout->addWidget(errorHeader);
    layout->addWidget(ErrorMemo, 1);
    layout->addLayout(buttons);
    resize(560, 420);
}

void TImportInfoForm::SetReport(const QString &summary, const QString &failures)
{
    QString s = summary;
    QString f = failures;
    InfoMemo->setPlainText(s.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    ErrorMemo->setPlainText(f.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TImportInfoForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    CloseButton->setFocus();
}
