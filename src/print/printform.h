#pragma once

#include "print/formtemplate.h"
#include "print/pagecontent.h"

#include <QString>

// A prepared form: its pages are counted when it is made (so every page can say how many there
// are) and drawn from its data when asked, one at a time, so that a document of a thousand
// sheets costs no more than the page on screen.
class PrintForm
{
public:
    virtual ~PrintForm() = default;

    virtual int pageCount() const = 0;
    // The form the page is printed on (its fixed part, paper and orientation).
    virtual const FormTemplate &pageTemplate(int page) const = 0;
    // Fills `out` with the data of page `page` (0-based). `copyName` is the mark of the copy
    // being drawn, empty when copies carry no mark.
    virtual void buildPage(int page, const QString &copyName, PageContent &out) const = 0;
};
