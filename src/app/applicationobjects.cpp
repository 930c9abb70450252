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
#include "widgets/waitcursor.h"
#include "works/editmikankoujiform.h"

ApplicationObjects::ApplicationObjects(const QString &exeDir)
{
    m_waitCursor = std::make_unique<WaitCursor>();
    m_mainForm = std::make_unique<TMainForm>();
    MainForm = m_mainForm.get();
    // The editors come before the data module: they bind to it only when shown.
    EditUserForm = new TEditUserForm(MainForm);
    EditCompanyForm = new TEditCompanyForm(MainForm);
    m_dataModule = std::make_unique<TMainDM>(exeDir);
    HelpForm = new THelpForm(MainForm);
    UpdateForm = new TUpdateForm(MainForm);
    CreateDBForm = new TCreateDBForm(MainForm);
    EditMikanKoujiForm = new TEditMikanKoujiForm(MainForm);
    PrintKaishiTodokeForm = new TPrintKaishiTodokeForm(MainForm);
    WarningForm = new TWarningForm(MainForm);
    PrintTesorinForm = new TPrintTesorinForm(MainForm);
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
    m_waitCursor.reset();
}
