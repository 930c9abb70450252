/*
 * Keeps the company records and two combo boxes in step. load fills the company box with each
 * record's list index as item data. The currentIndexChanged connection made in the constructor
 * then refills the number box, with ROU_IDs as item data, whenever the company changes.
 */
#include "company/companyselector.h"

#include "company/companyrecords.h"
#include "data/maindm.h"
#include "widgets/messages.h"

#include <QComboBox>

CompanySelector::CompanySelector(QComboBox *companyBox, QComboBox *rouhoBox, QObject *parent)
    : QObject(parent)
    , m_companyBox(companyBox)
    , m_rouhoBox(rouhoBox)
{
    connect(m_companyBox, &QComboBox::currentIndexChanged, this, &CompanySelector::companyChosen);
}

bool CompanySelector::load(TMainDM &dm, QWidget *messageParent)
{
    // Cleared first, so a failed load leaves both boxes and the records empty.
    clear();
    try {
        m_records = LoadCompanyRecords(dm.IBDatabase(), dm.IBTransaction());
    } catch (const fb::Error &e) {
        messages::error(messageParent, e.message());
        return false;
    }
    // Signals are blocked while filling, so companyChosen does not run for each added item; with
    // index -1 afterwards the number box stays empty.
    const QSignalBlocker block(m_companyBox);
    for (int i = 0; i < m_records.size(); ++i)
        m_companyBox->addItem(m_records.at(i).selectorText(), i);
    m_companyBox->setCurrentIndex(-1);
    return true;
}

void CompanySelector::clear()
{
    {
        // Blocked so that companyChosen does not run against records that are about to be dropped.
        const QSignalBlocker block(m_companyBox);
        m_companyBox->clear();
    }
    m_rouhoBox->clear();
    m_records.clear();
}

const TCompany *CompanySelector::currentCompany() const
{
    const QVariant data = m_companyBox->currentData();
    if (!data.isValid())
        return nullptr;
    const int i = data.toInt();
    // The item data is an index into m_records; an index outside it gives nullptr.
    return i >= 0 && i < m_records.size() ? &m_records.at(i) : nullptr;
}

int CompanySelector::currentRouId() const
{
    const QVariant data = m_rouhoBox->currentData();
    return data.isValid() ? data.toInt() : 0;
}

void CompanySelector::companyChosen(int)
{
    m_rouhoBox->clear();
    const TCompany *company = currentCompany();
    if (!company)
        return;
    for (const TRouho &r : company->rouho)
        m_rouhoBox->addItem(r.selectorText(), r.rouId);
    // Picks the company's first number, so currentRouId gives that number's ROU_ID right after a
    // company is chosen.
    m_rouhoBox->setCurrentIndex(0);
}
