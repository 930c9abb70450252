#include "works/industrylistmodel.h"

IndustryListModel::IndustryListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void IndustryListModel::setIndustries(const QList<Industry> &industries)
{
    beginResetModel();
    m_industries = industries;
    endResetModel();
}

int IndustryListModel::rowOfId(int industId) const
{
    for (int i = 0; i < m_industries.size(); ++i) {
        if (m_industries.at(i).industId == industId)
            return i;
    }
    return -1;
}

int IndustryListModel::rowOfCode(const QString &code) const
{
    for (int i = 0; i < m_industries.size(); ++i) {
        if (m_industries.at(i).lookupCode() == code)
            return i;
    }
    return -1;
}

int IndustryListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_industries.size());
}

int IndustryListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant IndustryListModel::data(const QModelIndex &index, int role) const
{
    // An editable combo box reads its items' texts in the edit role.
    if (!index.isValid() || index.row() >= m_industries.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Industry &i = m_industries.at(index.row());
    switch (index.column()) {
    case CodeColumn: return i.lookupCode();
    case SummaryColumn: return i.summary;
    case SummarySubColumn: return i.summarySub;
    default: return {};
    }
}
