#pragma once

#include <QDialog>

struct ReportData;
class QTableWidget;

// For developers: the three working tables of a report build side by side, each field in its
// own column under its table name.
class TDebugForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDebugForm(const ReportData &report, QWidget *parent = nullptr);

private:
    QTableWidget *addGrid(const char *name, const QString &caption);
};
