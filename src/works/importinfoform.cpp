/*
 * Builds the import report dialog: a short read-only summary memo above a larger read-only
 * failures memo, with a Close button that accepts the dialog. SetReport turns CR LF line ends into
 * LF before filling the memos, and showEvent puts the focus on Close each time the dialog appears.
 */
#include "works/importinfoform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each memo is read-only and gets an object name, so it can be found by that name.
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
    m_infoMemo = memo(this, QStringLiteral("InfoMemo"));
    // The summary is capped at four line spacings, while the failures memo gets stretch 1 in the
    // layout and takes the height that is left.
    m_infoMemo->setMaximumHeight(m_infoMemo->fontMetrics().lineSpacing() * 4);
    auto *errorHeader = new QLabel(QStringLiteral("以下のレコードのインポートに失敗しました。"), this);
    m_errorMemo = memo(this, QStringLiteral("ErrorMemo"));
    // Whole lines side by side: both scroll bars, no wrapping.
    m_errorMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_errorMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_errorMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_closeButton = new QPushButton(QStringLiteral("閉じる"), this);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setDefault(true);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(infoHeader);
    layout->addWidget(m_infoMemo);
    layout->addWidget(errorHeader);
    layout->addWidget(m_errorMemo, 1);
    layout->addLayout(buttons);
    resize(560, 420);
}

void TImportInfoForm::SetReport(const QString &summary, const QString &failures)
{
    QString s = summary;
    QString f = failures;
    // The parameters are const, so the replacement works on local copies; QString::replace changes
    // s in place and returns it.
    m_infoMemo->setPlainText(s.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_errorMemo->setPlainText(f.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

void TImportInfoForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The focus is set on every show, after the base handling, so keyboard input goes to Close and
    // not to a memo.
    m_closeButton->setFocus();
}
