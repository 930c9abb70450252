#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// インポート（詳細情報）: the outcome of an import. The caller fills the two memos (SetReport
// does it from the texts of an import result) and shows the dialog modally.
class TImportInfoForm : public QDialog
{
    Q_OBJECT
public:
    explicit TImportInfoForm(QWidget *parent = nullptr);

    // summary: "成功：n" and, after a failure, "失敗：m"; failures: one entry per line.
    void SetReport(const QString &summary, const QString &failures);

    QPlainTextEdit *infoMemo() const { return m_infoMemo; }
    QPlainTextEdit *errorMemo() const { return m_errorMemo; }
    QPushButton *closeButton() const { return m_closeButton; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    QPlainTextEdit *m_infoMemo;
    QPlainTextEdit *m_errorMemo;
    QPushButton *m_closeButton;
};
