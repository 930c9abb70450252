#include "app/applicationobjects.h"

#include "app/mainform.h"
#include "company/editcompanyform.h"
#include "company/edituserform.h"
#include "data/createdbform.h"
#include "data/maindm.h"
#include "data/updateform.h"
#include "data/warningform.h"
#include "help/helpform.h"
#include "printdialogs/printkaishitodokeform.h"
#include "printdialogs/tprinttesorinform.h"
#include "works/editmikankoujiform.h"

ApplicationObjects::ApplicationObjects(const QString &exeDir)
{
    // The data module first: every window is handed it.
    m_dataModule = std::make_unique<TMainDM>(exeDir);
    TMainDM &dm = *m_dataModule;
    m_mainForm = std::make_unique<TMainForm>(dm);
    MainForm = m_mainForm.get();
    EditUserForm = new TEditUserForm(dm, MainForm);
    EditCompanyForm = new TEditCompanyForm(dm, MainForm);
    HelpForm = new THelpForm(dm, MainForm);
    UpdateForm = new TUpdateForm(dm, MainForm);
    CreateDBForm = new TCreateDBForm(dm, MainForm);
    EditMikanKoujiForm = new TEditMikanKoujiForm(dm, MainForm);
    PrintKaishiTodokeForm = new TPrintKaishiTodokeForm(dm, MainForm);
    WarningForm = new TWarningForm(dm, MainForm);
    PrintTesorinForm = new TPrintTesorinForm(dm, MainForm);
}

ApplicationObjects::~ApplicationObjects()
{
    HelpForm = nullptr;
    UpdateForm = nullptr;
    CreateDBForm = nullptr;
    WarningForm = nullptr;
    PrintTesorinForm = nullptr;
    PrintKaishiTodokeForm = nullptr;
    EditMikanKoujiForm = nullptr;
    EditCompanyForm = nullptr;
    EditUserForm = nullptr;
    MainForm = nullptr;
    m_mainForm.reset();
    m_dataModule.reset();
}
