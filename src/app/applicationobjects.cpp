/*
 * Builds the program's objects in a fixed order: the wait cursor, the data module, the main window
 * and then the other forms. With AfterShow the forms come either from the main window's ensurer or
 * from a queued call after its first paint, whichever comes first. CreateForms does nothing on a
 * second call, so the forms are made only once. The global pointers set here are cleared in the
 * destructor before the owned objects are released.
 */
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

#include <QEvent>

ApplicationObjects::ApplicationObjects(fb::Session &session, const TesorinConfig &config, Forms forms)
{
    m_waitCursor = std::make_unique<WaitCursor>(session);
    // The data module first: every window is handed it.
    m_dataModule = std::make_unique<TMainDM>(session, config);
    m_mainForm = std::make_unique<TMainForm>(*m_dataModule);
    MainForm = m_mainForm.get();
    if (forms == Forms::AtOnce) {
        CreateForms();
        return;
    }
    // A button clicked before the first paint creates the forms at once through this ensurer.
    m_mainForm->SetFormsEnsurer([this] { CreateForms(); });
    m_mainForm->installEventFilter(this);
}

void ApplicationObjects::CreateForms()
{
    // PrintTesorinForm is made last, so a non-null pointer means all the forms exist.
    if (PrintTesorinForm)
        return;
    TMainDM &dm = *m_dataModule;
    // Every form is a child of MainForm, so they are deleted together with the main window.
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

bool ApplicationObjects::eventFilter(QObject *watched, QEvent *event)
{
    // The first paint of the main window comes once it is on the screen: the rest follows
    // from the event loop right after it.
    if (watched == m_mainForm.get() && event->type() == QEvent::Paint) {
        // The filter is removed so that later paints queue nothing; the queued call lets the paint
        // finish before the forms are built.
        m_mainForm->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &ApplicationObjects::CreateForms, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

ApplicationObjects::~ApplicationObjects()
{
    // The global pointers are cleared first; the main window then goes with its child forms, and
    // the data module after them.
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
