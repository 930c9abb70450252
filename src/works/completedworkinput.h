#pragma once

#include "works/koujicalc.h"
#include "works/workrow.h"

#include <QString>

#include <optional>

class KoujiLookups;

// What the boxes of a completed work hold when it is to be saved, the checks that stand
// before the save, and the work they make. The completed works editor and the completion of a
// commenced work fill it from the same panel; nothing here touches a widget or the database
// (the lookups may).
struct CompletedWorkInput
{
    // Who takes the work. The editor keeps every amount within 0 ... MaxAmount and names the
    // industry 業種; the completion takes any amount a yen column holds, negative ones too,
    // and names it 業種番号.
    enum class Use { Editor, Completion };

    // The box a refusal puts the focus in.
    enum class Box { None, UkeoiGaku, UkeoiInc, UkeoiDec, Ukeoi, Chingin, End };

    struct Refusal
    {
        bool warning = false; // a warning (items missing), otherwise an error
        QString message;
        Box focus = Box::None;
    };

    Use use = Use::Editor;
    std::optional<int> industId; // the industry chosen, nullopt for none
    std::optional<int> industCode;
    std::optional<int> industSub;
    QString koujiName;
    QString koujiAddress;
    // The dates as typed and as read (day counts, 0 for none).
    QString beginText;
    double begin = 0;
    QString endText;
    double end = 0;
    // The amounts as the boxes show them, with or without separators.
    QString ukeoiGaku;
    QString ukeoiInc;
    QString ukeoiDec;
    QString ukeoi;
    QString roumuRitsu;
    QString chingin;
    bool wageBased = false; // 賃金による算定: the ratio is neither required nor stored
    bool completed = true;  // MIKANRYOU 'F'; the editor can move a work back to the commenced ones

    // What the missing-items check reads.
    KoujiCalc::CompletedWorkEntry entry() const;
    // The first reason the work may not be saved, in the order the user is told: lookups that
    // cannot answer, an amount out of range, items missing, a period that ends before it begins.
    std::optional<Refusal> check(const KoujiLookups &lookups) const;
    // `work` with what the boxes hold and the revision period of the start date.
    WorkRow apply(WorkRow work, const KoujiLookups &lookups) const;

    // What is said when the lookups cannot answer.
    static QString masterDataMessage(const KoujiLookups &lookups);
    // The caption an amount box is named by in a refusal.
    static QString caption(Box box);
    // An amount box's refusal of what was typed; empty when it is taken.
    static QString amountRefusal(Use use, const QString &typed, Box box);
};
