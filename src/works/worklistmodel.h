#pragma once

#include "works/workrow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

// The work list of a works editor: read-only columns over the rows a store read. Each editor
// chooses which columns it shows, in which order and under which heading.
class WorkListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // What a column shows. Amounts with "," between thousands, dates as yyyy/mm/dd.
    enum Column {
        IndustCode,
        IndustSub,
        KoujiName,
        KoujiAddress,
        Begin,
        End,
        UkeoiGaku,
        UkeoiInc,
        UkeoiDec,
        Ukeoi,
        RoumuRitsu, // empty for a wage-based work
        Chingin,
        Matome, // "1" for a grouped small work
        SJigyouBangou,
        SKoujiName,
        SKoujiAddress,
        SBegin,
        SEnd,
        PBegin, // yyyy/mm: the notice month
        SUkeoiGaku,
        SHacchusha,
    };

    struct ColumnSpec
    {
        Column column;
        QString heading;
    };

    explicit WorkListModel(const QList<ColumnSpec> &columns, QObject *parent = nullptr);

    void setRows(const QList<WorkRow> &rows);
    const QList<WorkRow> &rows() const { return m_rows; }
    const WorkRow &row(int index) const { return m_rows.at(index); }
    QList<int> koujiIds() const;
    const QList<ColumnSpec> &columns() const { return m_columns; }
    // The model column of a Column, or -1 when it is not shown.
    int indexOf(Column column) const;

    // The text a column shows for a row.
    static QString displayText(const WorkRow &row, Column column);
    static bool isNumeric(Column column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ColumnSpec> m_columns;
    QList<WorkRow> m_rows;
};
