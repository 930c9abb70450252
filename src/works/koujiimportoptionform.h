#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;

// 完了工事インポート設定: asks whether the import recalculates the contract amount, ratio and
// wage total. The caller sets and reads UkeoiCheckBox; ｲﾝﾎﾟｰﾄ accepts, ｷｬﾝｾﾙ rejects.
class TKoujiImportOptionForm : public QDialog
{
    Q_OBJECT
public:
    explicit TKoujiImportOptionForm(QWidget *parent = nullptr);

    QCheckBox *UkeoiCheckBox;
    QPushButton *OKButton;
    QPushButton *CancelButton;
};
