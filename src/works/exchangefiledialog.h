#pragma once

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

class HookScope
{
public:
    explicit HookScope(Hook hook) : m_previous(setHook(std::move(hook))) {}
    ~HookScope() { setHook(std::move(m_previous)); }
    HookScope(const HookScope &) = delete;
    HookScope &operator=(const HookScope &) = delete;

private:
    Hook m_previous;
};

} // namespace ExchangeFileDialog
