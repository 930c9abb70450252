#pragma once

#include "print/formtemplate.h"

#include <vector>

// The data of one page of a form: boxes taken from the form's fields and filled in, printed in
// black over the form's fixed part.
struct PageContent
{
    std::vector<TextBox> texts;

    // Adds the field's box with text; an empty text adds nothing. Returns the added box (to
    // change its size or alignment), or nullptr.
    TextBox *add(const TextBox &field, const QString &text)
    {
        if (text.isEmpty())
            return nullptr;
        texts.push_back(field);
        texts.back().text = text;
        return &texts.back();
    }
    // The same for a field of data line `line` (0 = first), moved down by the form's pitch.
    TextBox *addOnLine(const FormTemplate &form, const TextBox &field, int line, const QString &text)
    {
        TextBox *box = add(field, text);
        if (box)
            box->box.translate(0, form.linesTop() + line * form.linePitch());
        return box;
    }
};
