#pragma once

#include "works/industry.h"

#include <QComboBox>

#include <optional>

class IndustryListModel;

// The industry picker of the works forms: the industry's code text ("31", "35-2") is typed or
// picked from a drop-down listing code, summary and sub-summary. Typing a code and leaving
// chooses that industry; an empty box chooses none; a code that is not listed is refused and
// the focus stays. Nothing here asks the database.
class IndustryPicker : public QComboBox
{
    Q_OBJECT
public:
    explicit IndustryPicker(QWidget *parent = nullptr);

    // Replaces the list; nothing is chosen afterwards. With emptyFirst the drop-down starts
    // with an empty entry that chooses no industry.
    void setIndustries(const QList<Industry> &industries, bool emptyFirst = false);
    const QList<Industry> &industries() const;

    // The chosen industry, or nullptr.
    const Industry *current() const;
    std::optional<int> industId() const;
    // Shows an industry; an id that is not listed (or nullopt) empties the picker.
    void setIndustId(std::optional<int> industId);
    // Reads the typed code text into the choice. Returns false, choosing nothing new, when
    // the text is neither empty nor a listed code.
    bool resolveText();

    static QString refusalMessage(const QString &typed);

signals:
    // The chosen industry changed: by typing, by the drop-down or by setIndustId.
    void industryChanged();
    // The focus left the picker and its text was accepted.
    void exited();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Shows no industry: the empty entry, or nothing when there is none.
    void chooseNone();

    IndustryListModel *m_model;
    std::optional<int> m_lastId;
    bool m_focused = false;
};
