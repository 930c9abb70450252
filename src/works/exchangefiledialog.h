#pragma once

#include "widgets/hookscope.h"

#include <QString>

#include <functional>
#include <utility>

class QWidget;

// The file dialogs of the works editors' ｴｸｽﾎﾟｰﾄ and ｲﾝﾎﾟｰﾄ: CSV, TXT or any file. A test answers
// them through the hook instead of a person.
namespace ExchangeFileDialog {

enum class Purpose { Open, Save };

// The chosen path; empty when the dialog was cancelled.
QString ask(QWidget *parent, Purpose purpose);

// The file name filters, in the order the dialogs offer them.
QStringList nameFilters();

// Answers the dialogs instead of showing them; returns the hook it replaces.
using Hook = std::function<QString(Purpose)>;
Hook setHook(Hook hook);

// Sets a hook for its lifetime and puts the one it replaced back afterwards.
using HookScope = ScopedHook<Hook, &setHook>;

} // namespace ExchangeFileDialog
