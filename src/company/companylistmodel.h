#pragma once

#include "company/companystore.h"

#include <QAbstractTableModel>
#include <QList>

// The company list of the company editor: 会社コード and 会社名 over the loaded rows.
class CompanyListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { CodeColumn, NameColumn, ColumnCount };

    explicit CompanyListModel(QObject *parent = nullptr);

    void setRows(const QList<CompanyStore::CompanyRow> &rows);
    const QList<CompanyStore::CompanyRow> &rows() const { return m_rows; }
    const CompanyStore::CompanyRow &row(int index) const { return m_rows.at(index); }
    // The row of a COMP_ID, or -1.
    int indexOf(int compId) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<CompanyStore::CompanyRow> m_rows;
};
