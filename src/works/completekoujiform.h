#pragma once

#include <QDialog>

#include <memory>

class CompletedWorkPanel;
class DatabaseKoujiLookups;
class QPushButton;
class TMainDM;

// 登録情報の編集: turns one commenced work into a completed one in place. The user fills in
// the completed-work columns (値セット copies the commencement particulars), and 登録 writes
// them with MIKANRYOU 'F' and the revision period of the start date. The dialog only writes
// the row: whoever opened it commits on OK and rolls back otherwise.
class TCompleteKoujiForm : public QDialog
{
    Q_OBJECT
public:
    explicit TCompleteKoujiForm(TMainDM &dm, QWidget *parent = nullptr);
    ~TCompleteKoujiForm() override;

    // Reads the industries and the work and puts them in the boxes. Returns false, the error
    // shown, when they cannot be read (the work is gone, the database fails); the dialog is
    // then not to be shown.
    bool OpenWork(int koujiId);
    int KoujiID() const;

    // Brings the tax label and the wage box up to date; runs whenever the application is idle.
    void applyState();

    void IndustComboBoxExit(); // as when the industry picker is left
    void setValuesButtonClick(); // 値セット
    void SaveActionExecute();

    // Said when the parts of the contract amount add up to more than a yen column holds.
    static QString UkeoiOverflowMessage();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TMainDM &m_dm;
    void buildUi();

    // The ratio and revision lookups, on the connection and transaction the work was read on.
    std::unique_ptr<DatabaseKoujiLookups> m_lookups;
    CompletedWorkPanel *m_panel = nullptr;
    QPushButton *m_setValuesButton = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};
