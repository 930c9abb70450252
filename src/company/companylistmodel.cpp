/*
 * A table model over a copied list of CompanyStore rows that shows code and name; setRows swaps
 * the whole list under a model reset so that attached views reload, and indexOf maps a COMP_ID
 * back to its row.
 */
#include "company/companylistmodel.h"

CompanyListModel::CompanyListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void CompanyListModel::setRows(const QList<CompanyStore::CompanyRow> &rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int CompanyListModel::indexOf(int compId) const
{
    // Linear scan in list order; -1 when the id is not listed.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).compId == compId)
            return i;
    }
    return -1;
}

int CompanyListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CompanyListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CompanyListModel::data(const QModelIndex &index, int role) const
{
    // An index past the current rows gets no data instead of reading out of range.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CompanyStore::CompanyRow &r = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        if (index.column() == CodeColumn)
            return r.compCode ? QVariant(*r.compCode) : QVariant();
        if (index.column() == NameColumn)
            return r.compName;
    }
    if (role == Qt::TextAlignmentRole && index.column() == CodeColumn)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant CompanyListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the default header.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == CodeColumn)
        return QStringLiteral("会社コード");
    if (section == NameColumn)
        return QStringLiteral("会社名");
    return {};
}
