/*
 * Builds the modal dialog that asks for the 2013 general contribution rate: a large red label
 * shows the rate, radio buttons built from IppanKyoshutsukin::Choices pick it, and an OK button
 * accepts. Each option's toggled signal re-runs UpdateRitsu, so the label follows the selection.
 * Ritsu finds the checked option by its index, which matches its index in Choices because one loop
 * fills both. Select wraps construction, exec and that read in one call.
 */
#include "printdialogs/tselectippankyoshutsuform.h"

#include "reports/ippankyoshutsukin.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// CustomizeWindowHint with only WindowTitleHint asks for a title bar without the close and
// system-menu buttons.
TSelectIppanKyosyutsuForm::TSelectIppanKyosyutsuForm(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("SelectIppanKyosyutsuForm")); // the name the form has always had
    setWindowTitle(IppanKyoshutsukin::Caption());
    setModal(true);

    auto *rateRow = new QHBoxLayout;
    auto *rateLabel = new QLabel(IppanKyoshutsukin::RateLabel(), this);
    m_ritsuLabel = new QLabel(this);
    m_ritsuLabel->setObjectName(QStringLiteral("RitsuLabel"));
    QFont big = m_ritsuLabel->font();
    big.setPointSize(24);
    big.setBold(true);
    m_ritsuLabel->setFont(big);
    m_ritsuLabel->setStyleSheet(QStringLiteral("color: red;"));
    auto *unitLabel = new QLabel(IppanKyoshutsukin::RateUnit(), this);
    rateRow->addWidget(rateLabel);
    rateRow->addWidget(m_ritsuLabel);
    rateRow->addWidget(unitLabel);
    rateRow->addStretch();

    auto *notice = new QLabel(IppanKyoshutsukin::Notice(), this);
    notice->setObjectName(QStringLiteral("NoticeLabel"));
    QFont bold = notice->font();
    bold.setBold(true);
    notice->setFont(bold);

    auto *group = new QGroupBox(IppanKyoshutsukin::GroupTitle(), this);
    group->setObjectName(QStringLiteral("SelectGroupBox"));
    auto *groupLayout = new QVBoxLayout(group);
    auto *buttons = new QButtonGroup(this);
    // names.value(i) gives an empty object name for any choice past the third instead of reading
    // out of range.
    const QStringList names{QStringLiteral("KeizokuRadioButton"), QStringLiteral("HaishiRadioButton"),
                            QStringLiteral("ItakuRadioButton")};
    const QList<IppanKyoshutsukin::Choice> &choices = IppanKyoshutsukin::Choices();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        auto *option = new QRadioButton(choices.at(i).text, group);
        option->setObjectName(names.value(i));
        // The button id is the option's index in Choices.
        buttons->addButton(option, int(i));
        groupLayout->addWidget(option);
        m_options.append(option);
        // toggled fires for the option switched off as well as the one switched on; each call
        // reads the current selection, so the label ends on the new rate.
        connect(option, &QRadioButton::toggled, this, &TSelectIppanKyosyutsuForm::UpdateRitsu);
    }
    // Needs Choices to be non-empty, which its three fixed entries make true.
    m_options.first()->setChecked(true);

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_okButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rateRow);
    layout->addWidget(notice);
    layout->addWidget(group);
    layout->addLayout(buttonRow);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    UpdateRitsu();
}

// Walks m_options in the order of Choices; with none checked it falls back to the first choice's
// rate.
double TSelectIppanKyosyutsuForm::Ritsu() const
{
    const QList<IppanKyoshutsukin::Choice> &choices = IppanKyoshutsukin::Choices();
    for (qsizetype i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i)->isChecked())
            return choices.at(i).ritsu;
    }
    return choices.first().ritsu;
}

void TSelectIppanKyosyutsuForm::UpdateRitsu()
{
    m_ritsuLabel->setText(IppanKyoshutsukin::RitsuText(Ritsu()));
}

// exec's result is ignored: OK, Escape or any other close returns the rate of the checked option.
double TSelectIppanKyosyutsuForm::Select(QWidget *owner)
{
    TSelectIppanKyosyutsuForm form(owner);
    form.exec();
    return form.Ritsu();
}
