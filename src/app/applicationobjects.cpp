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

#include <QEvent>

ApplicationObjects::ApplicationObjects(const QString &exeDir, Forms forms)
{
    m_mainForm = std::make_unique<TMainForm>();
    MainForm = m_mainForm.get();
    if (forms == Forms::AtOnce) {
        // The editors come before the data module: they bind to it only when shown.
        EditUserForm = new TEditUserForm(MainForm);
        EditCompanyForm = new TEditCompanyForm(MainForm);
    }
    m_dataModule = std::make_unique<TMainDM>(exeDir);
    if (forms == Forms::AtOnce) {
        CreateForms();
        return;
    }
    m_mainForm->SetFormsEnsurer([this] { CreateForms(); });
    m_mainForm->installEventFilter(this);
}

void ApplicationObjects::CreateForms()
{
    if (PrintTesorinForm)
        return;
    if (!EditUserForm)
        EditUserForm = new TEditUserForm(MainForm);
    if (!EditCompanyForm)
        EditCompanyForm = new TEditCompanyForm(MainForm);
    HelpForm = new THelpForm(MainForm);
    UpdateForm = new TUpdateForm(MainForm);
    CreateDBForm = new TCreateDBForm(MainForm);
    EditMikanKoujiForm = new TEditMikanKoujiForm(MainForm);
    PrintKaishiTodokeForm = new TPrintKaishiTodokeForm(MainForm);
    WarningForm = new TWarningForm(MainForm);
    PrintTesorinForm = new TPrintTesorinForm(MainForm);
}

bool ApplicationObjects::eventFilter(QObject *watched, QEvent *event)
{
    // The first paint of the main window comes once it is on the screen: the rest follows
    // from the event loop right after it.
    if (watched == m_mainForm.get() && event->type() == QEvent::Paint) {
        m_mainForm->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &ApplicationObjects::CreateForms, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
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
