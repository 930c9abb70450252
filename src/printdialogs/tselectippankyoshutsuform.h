#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QRadioButton;
class QPushButton;

// Asks which general contribution rate applies in fiscal year 2013 (the rate changed on
// 1 April 2014). The shown and returned rate always follow the selected option; closing the
// dialog in any way returns it (there is no cancel).
class TSelectIppanKyosyutsuForm : public QDialog
{
    Q_OBJECT

public:
    explicit TSelectIppanKyosyutsuForm(QWidget *owner = nullptr);

    // The rate per thousand of the selected option.
    double Ritsu() const;

    // Shows the dialog modally over owner and returns the chosen rate.
    static double Select(QWidget *owner);

private:
    void UpdateRitsu();

    QLabel *m_ritsuLabel = nullptr;
    QList<QRadioButton *> m_options;
    QPushButton *m_okButton = nullptr;
};
