/*
 * Serves a list of Industry values as a flat table, optionally after one empty row. offset()
 * shifts every list index by that row, so row r maps to list index r - offset(). setIndustries
 * resets the whole model. rowOfId and rowOfCode scan the list in order and return the first match
 * plus the offset.
 */
#include "works/industrylistmodel.h"

IndustryListModel::IndustryListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void IndustryListModel::setIndustries(const QList<Industry> &industries, bool emptyFirst)
{
    beginResetModel();
    m_industries = industries;
    m_emptyFirst = emptyFirst;
    endResetModel();
}

const Industry *IndustryListModel::industryAt(int row) const
{
    // Example: with emptyFirst, row 0 gives i = -1 and so nullptr, and row 3 gives list index 2.
    const int i = row - offset();
    return i >= 0 && i < m_industries.size() ? &m_industries.at(i) : nullptr;
}

int IndustryListModel::rowOfId(int industId) const
{
    // A linear scan; with duplicate ids, the first one listed wins.
    for (int i = 0; i < m_industries.size(); ++i) {
        if (m_industries.at(i).industId == industId)
            return i + offset();
    }
    return -1;
}

int IndustryListModel::rowOfCode(const QString &code) const
{
    for (int i = 0; i < m_industries.size(); ++i) {
        if (m_industries.at(i).lookupCode() == code)
            return i + offset();
    }
    return -1;
}

int IndustryListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_industries.size()) + offset();
}

int IndustryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant IndustryListModel::data(const QModelIndex &index, int role) const
{
    // An editable combo box reads its items' texts in the edit role.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Industry *i = industryAt(index.row());
    if (!i)
        return index.row() == emptyRow() ? QVariant(QString()) : QVariant();
    switch (index.column()) {
    case CodeColumn: return i->lookupCode();
    case SummaryColumn: return i->summary;
    case SummarySubColumn: return i->summarySub;
    default: return {};
    }
}
