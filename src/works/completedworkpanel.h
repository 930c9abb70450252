#pragma once

#include "works/completedworkinput.h"
#include "works/industry.h"
#include "works/workrow.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class IndustryPicker;
class KoujiLookups;
class MoneyEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class TNoxDateEdit;

// The boxes of one completed work and how they react: industry, name, place, period, the
// contract amount and its parts, the ratio, the wage-based tick, the wage total and the tax
// label. The completed works editor and the completion of a commenced work both show it; they
// differ in the names and arrangement of the boxes (each keeps its own), in the amounts they
// take (CompletedWorkInput::Use) and in the few rules named where the panel asks for them.
class CompletedWorkPanel : public QWidget
{
    Q_OBJECT
public:
    using Use = CompletedWorkInput::Use;

    CompletedWorkPanel(Use use, QWidget *parent);

    // What answers the revision and ratio lookups; must outlive its use here. Without lookups,
    // or with lookups that did not load, no ratio is looked up and no work is collected.
    void setLookups(const KoujiLookups *lookups) { m_lookups = lookups; }
    // Whether the boxes take input now: the editor's only while a work is in edit.
    void setEditingTest(std::function<bool()> editing) { m_editing = std::move(editing); }

    // Replaces the industries of the picker (see IndustryPicker::setIndustries).
    void setIndustries(const QList<Industry> &industries, bool emptyFirst = false);
    // Shows a work in every box; shown false leaves the completed tick off.
    void showWork(const WorkRow &row, bool shown = true);
    // Takes a work as the one in edit, its boxes unchanged.
    void setWork(const WorkRow &row);
    // The work in edit: what the boxes showed when it came, and what no box shows.
    const WorkRow &work() const { return m_work; }

    // Reads the boxes into the work. After a refusal, said to the user with the focus on the
    // box at fault, nullopt. Throws fb::Error when the lookups ask a database that fails.
    std::optional<WorkRow> collect();

    // Brings the tax label and what the tick makes writable up to date; runs on idle passes.
    void refresh();
    // The steps that follow a changed contract amount part, and a changed industry or start date.
    void contractAmountChanged();
    void ratioInputsChanged();
    // What leaving the industry picker does.
    void industryExited();

    // The boxes in the order Tab goes through them, and those a work's state makes writable.
    QList<QWidget *> tabChain() const;
    QList<QWidget *> fields() const;

    IndustryPicker *industry() const { return m_industry; }
    QLineEdit *koujiName() const { return m_name; }
    QLineEdit *koujiAddress() const { return m_address; }
    TNoxDateEdit *begin() const { return m_begin; }
    TNoxDateEdit *end() const { return m_end; }
    MoneyEdit *ukeoiGaku() const { return m_ukeoiGaku; }
    MoneyEdit *ukeoiInc() const { return m_ukeoiInc; }
    MoneyEdit *ukeoiDec() const { return m_ukeoiDec; }
    MoneyEdit *ukeoi() const { return m_ukeoi; }
    QLineEdit *ratio() const { return m_ratio; }
    QCheckBox *wageBased() const { return m_santei; }
    MoneyEdit *chingin() const { return m_chingin; }

    // Said by the completion when the parts of the contract amount add up to more than a yen
    // column holds.
    static QString ukeoiOverflowMessage();

private:
    void build();
    void arrangeForEditor();
    void arrangeForCompletion();

    bool editing() const { return !m_editing || m_editing(); }
    bool lookupsLoaded() const;
    CompletedWorkInput input() const;
    QWidget *boxOf(CompletedWorkInput::Box box) const;
    CompletedWorkInput::Box amountBox(const MoneyEdit *box) const;
    void showIndustryTexts();
    void warnLater(const QString &text);

    // Reactions while the boxes take input.
    void beginExited();
    void amountEntered(MoneyEdit *box);
    void amountPartExited(MoneyEdit *box);
    void ChinginSanteiActionExecute(bool checked);
    // Leaving an amount box with an amount it does not take: the box shows 0, the focus goes
    // back, the refusal follows. Returns whether it was taken.
    bool acceptAmount(MoneyEdit *box);
    void lookUpRatio();
    void calcChingin();

    const Use m_use;
    const KoujiLookups *m_lookups = nullptr;
    std::function<bool()> m_editing;
    WorkRow m_work;
    QPointer<MoneyEdit> m_refused; // an amount box that refused what was typed and has the focus back
    // The completion looks the ratio up only when the industry or start date it was last looked
    // up for changed; -1 for no industry.
    int m_rememberedIndust = -1;
    double m_rememberedBegin = 0;

    IndustryPicker *m_industry = nullptr;
    QWidget *m_industrySub = nullptr; // completion only
    QWidget *m_industrySummary = nullptr;
    QWidget *m_industrySummarySub = nullptr;
    QCheckBox *m_matome = nullptr;    // editor only
    QCheckBox *m_completed = nullptr; // editor only
    QLineEdit *m_name = nullptr;
    QLineEdit *m_address = nullptr;
    TNoxDateEdit *m_begin = nullptr;
    TNoxDateEdit *m_end = nullptr;
    MoneyEdit *m_ukeoiGaku = nullptr;
    MoneyEdit *m_ukeoiInc = nullptr;
    MoneyEdit *m_ukeoiDec = nullptr;
    MoneyEdit *m_ukeoi = nullptr;
    QLineEdit *m_ratio = nullptr;
    QCheckBox *m_santei = nullptr;
    MoneyEdit *m_chingin = nullptr;
    QLabel *m_tax = nullptr;
};
