#pragma once

#include "works/industry.h"

#include <QAbstractTableModel>
#include <QList>

// The industries of an industry picker: code text, summary and sub-summary.
class IndustryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { CodeColumn, SummaryColumn, SummarySubColumn, ColumnCount };

    explicit IndustryListModel(QObject *parent = nullptr);

    void setIndustries(const QList<Industry> &industries);
    const QList<Industry> &industries() const { return m_industries; }
    const Industry &industry(int row) const { return m_industries.at(row); }
    // The row of an INDUST_ID, or -1.
    int rowOfId(int industId) const;
    // The row whose code text is `code` ("31", "35-2"), or -1.
    int rowOfCode(const QString &code) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<Industry> m_industries;
};
