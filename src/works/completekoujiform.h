#pragma once

#include "works/workrow.h"

#include <QDialog>

#include <optional>

class IndustryPicker;
class MoneyEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TNoxDateEdit;

// 登録情報の編集: turns one commenced work into a completed one in place. The user fills in
// the completed-work columns (値セット copies the commencement particulars), and 登録 writes
// them with MIKANRYOU 'F' and the revision period of the start date. The dialog only writes
// the row: whoever opened it commits on OK and rolls back otherwise.
class TCompleteKoujiForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCompleteKoujiForm(QWidget *parent = nullptr);

    // Reads the industries and the work and puts them in the boxes. Returns false, the error
    // shown, when they cannot be read (the work is gone, the database fails); the dialog is
    // then not to be shown.
    bool OpenWork(int koujiId);
    int KoujiID() const { return m_row.koujiId; }

    // Brings the tax label, the wage box and the industry texts up to date; runs whenever
    // the application is idle.
    void applyState();

    // The reactions, named after what triggers them.
    void IndustComboBoxExit();
    void BeginEditExit();
    void UkeoiPartExit(MoneyEdit *box); // 請負代金の額, 加算する額 or 控除する額 left
    void UkeoiEditExit();
    void ChinginSanteiActionExecute();
    void Button1Click(); // 値セット
    void SaveActionExecute();

    // Said when the parts of the contract amount add up to more than a yen column holds.
    static QString UkeoiOverflowMessage();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildUi();
    void showIndustryTexts();
    // Leaving an amount box: a value no yen column holds is refused (the box shows 0, the
    // focus goes back, the message follows). Returns whether it was kept.
    bool keepStorable(MoneyEdit *box);
    // The steps of the rules: contract amount, ratio, wage total (each step ends with the
    // next one as the rules say).
    void contractAmountStep();
    void ratioStep();
    void wageStep();
    void showRatio(std::optional<double> ratio);
    QString captionOf(const MoneyEdit *box) const;
    void warnLater(const QString &text);

    WorkRow m_row;               // the work as read
    int m_rememberedIndust = -1; // the industry the ratio was last looked up for; -1 for none
    double m_rememberedBegin = 0;
    std::optional<double> m_ratio; // what 労務費率 shows

    IndustryPicker *IndustComboBox;
    QLabel *IndustSubText;
    QLabel *IndustSummaryText;
    QLabel *IndustSummarySubText;
    QLineEdit *KoujiNameEdit;
    QLineEdit *KoujiAddressEdit;
    TNoxDateEdit *BeginEdit;
    TNoxDateEdit *EndEdit;
    MoneyEdit *UkeoiGakuEdit;
    MoneyEdit *UkeoiIncEdit;
    MoneyEdit *UkeoiDecEdit;
    MoneyEdit *UkeoiEdit;
    QLabel *LabelUkeoiZei;
    QLineEdit *RoumuritsuEdit;
    MoneyEdit *ChinginEdit;
    QCheckBox *SanteiCheckBox;
    QPushButton *Button1;
    QPushButton *OKButton;
    QPushButton *CancelButton;
};
