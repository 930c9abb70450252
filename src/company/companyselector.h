#pragma once

#include "company/company.h"

#include <QList>
#include <QObject>

class QComboBox;
class QWidget;
class TMainDM;

// Fills a company selector and its number selector from the company records: one entry per
// company (COMP_CODE, ideographic space, COMP_NAME); choosing a company lists its four numbers
// (trunk-branch) with the first selected. The records live as long as this object or until
// the next load.
class CompanySelector : public QObject
{
    Q_OBJECT
public:
    CompanySelector(QComboBox *companyBox, QComboBox *rouhoBox, QObject *parent = nullptr);

    // Builds the records and fills the company box with no company chosen. On failure shows
    // the error (読込エラー for a company without its four numbers) over `messageParent` and
    // returns false; the caller then closes its window.
    bool load(TMainDM &dm, QWidget *messageParent);
    // Forgets the records and empties both boxes.
    void clear();

    const QList<TCompany> &records() const { return m_records; }
    // The chosen company, or nullptr.
    const TCompany *currentCompany() const;
    // ROU_ID of the chosen number, or 0.
    int currentRouId() const;

private:
    void companyChosen(int index);

    QComboBox *m_companyBox;
    QComboBox *m_rouhoBox;
    QList<TCompany> m_records;
};
