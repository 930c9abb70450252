#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// 完了工事インポート設定: asks whether the import recalculates the contract amount, ratio and
// wage total. The caller sets and reads recalcCheckBox(); ｲﾝﾎﾟｰﾄ accepts, ｷｬﾝｾﾙ rejects.
class TKoujiImportOptionForm : public QDialog
{
    Q_OBJECT
public:
    explicit TKoujiImportOptionForm(QWidget *parent = nullptr);

    QCheckBox *recalcCheckBox() const { return m_recalcCheckBox; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

private:
    QCheckBox *m_recalcCheckBox;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
};
