#pragma once

#include "works/industry.h"

#include <QAbstractTableModel>
#include <QList>

// The industries of an industry picker: code text, summary and sub-summary, after an empty
// first row that stands for no industry when the picker offers one.
class IndustryListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { CodeColumn, SummaryColumn, SummarySubColumn, ColumnCount };

    explicit IndustryListModel(QObject *parent = nullptr);

    void setIndustries(const QList<Industry> &industries, bool emptyFirst = false);
    const QList<Industry> &industries() const { return m_industries; }
    // The industry of a row; nullptr for the empty row and rows out of range.
    const Industry *industryAt(int row) const;
    // The row that stands for no industry: the empty row, or -1 without one.
    int emptyRow() const { return m_emptyFirst ? 0 : -1; }
    // The row of an INDUST_ID, or -1.
    int rowOfId(int industId) const;
    // The row whose code text is `code` ("31", "35-2"), or -1.
    int rowOfCode(const QString &code) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    int offset() const { return m_emptyFirst ? 1 : 0; }

    QList<Industry> m_industries;
    bool m_emptyFirst = false;
};
