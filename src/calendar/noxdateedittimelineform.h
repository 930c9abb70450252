#pragma once

#include <QDialog>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// Treats a picked date as a birth date and lists the school years and the social-insurance
// age milestones that follow from it, marking the ranges that contain the reference date.
class TNoxDateEditTimeLineForm : public QDialog
{
    Q_OBJECT

public:
    explicit TNoxDateEditTimeLineForm(QWidget *parent = nullptr);

    double BirthDate() const { return m_birthDate; }
    // 0 = none: the labels show only their captions and the list is empty.
    void SetBirthDate(double date);
    // The reference date; today when the window is created.
    double BaseDate() const { return m_baseDate; }
    void SetBaseDate(double date);

    // The text of a range from start to end (0 = open on that side), in the list's markup:
    // wrapped in <u></u> when underlined, followed by ";該当" when BaseDate lies inside.
    // With monthOnly the range covers the whole months of start and end.
    QString RangeText(double start, double end, bool underline, bool monthOnly) const;

private:
    void Refresh();
    void RefreshLabels();
    void RefreshTree();
    void FitColumns();
    QTreeWidgetItem *AddRow(QTreeWidgetItem *parent, const QString &rowText);

    QLabel *m_birthDateLabel;
    QLabel *m_ageLabel;
    QTreeWidget *m_tree;
    double m_birthDate = 0;
    double m_baseDate = 0;
};
