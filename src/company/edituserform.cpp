/*
 * A dialog with one tab of five line edits for the consultant's details, filled from UserStore
 * each time the program shows it and written back through UserStore on save. showEvent runs
 * FormShow only for shows the program asks for, and FormShow sets m_isNew and m_userId, which
 * SaveActionExecute hands to UserStore::save to choose between insert and update. Both buttons
 * only trigger QActions, so each action handler is the single path for its button. reject is
 * routed through CancelActionExecute, so Escape and the close button run EndWindowWork just as the
 * Cancel button does.
 */
#include "company/edituserform.h"

#include "company/userstore.h"
#include "data/maindm.h"
#include "data/windowwork.h"
#include "widgets/entertab.h"
#include "widgets/formplacement.h"
#include "widgets/inputmode.h"
#include "widgets/messages.h"
#include "widgets/textlimit.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

// Set elsewhere; the destructor clears it only when it still points at this dialog.
TEditUserForm *EditUserForm = nullptr;

namespace {
const QString kSaveFailed = QStringLiteral("ユーザ情報を保存できませんでした。");
}

TEditUserForm::TEditUserForm(TMainDM &dm, QWidget *parent)
    : QDialog(parent)
    , m_dm(dm)
{
    setObjectName(QStringLiteral("EditUserForm"));
    setWindowTitle(QStringLiteral("ユーザ情報の管理"));

    auto *root = new QVBoxLayout(this);
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl1"));
    auto *page = new QWidget(pages);
    page->setObjectName(QStringLiteral("PrintInfoTab"));
    auto *form = new QFormLayout(page);
    // Each box's limit is the matching UserStore width, so text that fits the box also fits its
    // column; the name, address and memo boxes use Japanese input, while zip and phone switch it
    // off.
    m_name = addBox(form, QStringLiteral("E_Name"), QStringLiteral("氏名"), UserStore::NameWidth, true,
                    QStringLiteral("総括表 - [社会保険労務士記載欄] - [氏名] の初期値です。"));
    m_zip = addBox(form, QStringLiteral("E_Zip"), QStringLiteral("郵便番号"), UserStore::ZipWidth, false, {});
    m_tel = addBox(form, QStringLiteral("E_Tel"), QStringLiteral("電話番号"), UserStore::TelWidth, false,
                   QStringLiteral("総括表 - [社会保険労務士記載欄] - [電話番号] の初期値です。"));
    m_address = addBox(form, QStringLiteral("E_Address"), QStringLiteral("住所"), UserStore::AddressWidth, true, {});
    m_memo = addBox(form, QStringLiteral("E_Tesorin_Memo"), QStringLiteral("提出代行者・事務代理者"),
                    UserStore::MemoWidth, true,
                    QStringLiteral("総括表 - [社会保険労務士記載欄] - [提出代行者・事務代理者] の初期値です。"));
    m_name->setMinimumWidth(140);
    m_address->setMinimumWidth(380);
    pages->addTab(page, QStringLiteral("印刷情報"));
    root->addWidget(pages);

    auto *saveAction = new QAction(QStringLiteral("保存"), this);
    saveAction->setObjectName(QStringLiteral("SaveAction"));
    // The lambda drops the bool that SaveActionExecute returns; the dialog stays open on failure
    // either way.
    connect(saveAction, &QAction::triggered, this, [this] { SaveActionExecute(); });
    auto *cancelAction = new QAction(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancelAction->setObjectName(QStringLiteral("CancelAction"));
    connect(cancelAction, &QAction::triggered, this, &TEditUserForm::CancelActionExecute);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *save = new QPushButton(saveAction->text(), this);
    save->setObjectName(QStringLiteral("SaveButton"));
    save->setToolTip(QStringLiteral("変更を保存します。"));
    // The buttons only trigger the actions, so pressing a button and triggering an action run the
    // same handler.
    connect(save, &QPushButton::clicked, saveAction, &QAction::trigger);
    auto *cancel = new QPushButton(cancelAction->text(), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setToolTip(QStringLiteral("変更をキャンセルします。"));
    connect(cancel, &QPushButton::clicked, cancelAction, &QAction::trigger);
    for (QPushButton *b : {save, cancel}) {
        b->setMinimumWidth(90);
        // With autoDefault off no button becomes the dialog's default, so Enter in a box does not
        // press Save or Cancel.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);

    EnterTab::Install(this);
    // The dialog keeps the layout's size hint and cannot be resized.
    root->setSizeConstraint(QLayout::SetFixedSize);
    // Parented to the dialog, so Qt deletes it together with the dialog; it is given the name
    // "EditUserForm" set above.
    new FormPlacement(this, objectName());
}

TEditUserForm::~TEditUserForm()
{
    // Another dialog may have taken the global pointer, so it is cleared only when it is this one.
    if (EditUserForm == this)
        EditUserForm = nullptr;
}

QLineEdit *TEditUserForm::addBox(QFormLayout *form, const QString &name, const QString &label, int width,
                                 bool japanese, const QString &hint)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    // The label is passed along with the width, presumably for TextLimit's messages about that
    // box.
    TextLimit::set(edit, width, label);
    InputMode::set(edit, japanese ? InputMode::Japanese : InputMode::Off);
    if (!hint.isEmpty())
        edit->setToolTip(hint);
    form->addRow(label, edit);
    return edit;
}

void TEditUserForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system (for example restoring a minimised window);
    // skipping them keeps unsaved typing from being reloaded over.
    if (!event->spontaneous())
        FormShow();
}

void TEditUserForm::FormShow()
{
    // Clearing first means that an empty table or a failed load leaves blank boxes, m_isNew true
    // and m_userId 1, so the next save inserts.
    for (QLineEdit *box : {m_name, m_zip, m_tel, m_address, m_memo})
        box->clear();
    m_isNew = true;
    m_userId = 1;
    try {
        UserStore store(m_dm.IBDatabase(), m_dm.IBTransaction());
        // No row means the table is empty, and the form stays in the new state set above.
        if (const std::optional<UserStore::UserRow> row = store.load()) {
            m_isNew = false;
            m_userId = row->userId;
            m_name->setText(row->name);
            m_zip->setText(row->zip);
            m_tel->setText(row->tel);
            m_address->setText(row->address);
            m_memo->setText(row->tesorinMemo);
        }
    } catch (const fb::Error &e) {
        // After the error the dialog still opens, blank and treated as new.
        messages::error(this, e.message());
    }
    m_name->setFocus();
}

bool TEditUserForm::SaveActionExecute()
{
    // When a box holds more than its column takes, nothing is written and the dialog stays open
    // with its input.
    if (!TextLimit::checkStorable(this))
        return false;
    UserStore::UserRow row;
    row.userId = m_userId;
    row.name = m_name->text();
    row.zip = m_zip->text();
    row.tel = m_tel->text();
    row.address = m_address->text();
    row.tesorinMemo = m_memo->text();
    try {
        UserStore store(m_dm.IBDatabase(), m_dm.IBTransaction());
        // save commits on success; on fb::Error the dialog shows why and keeps the typed values.
        store.save(row, m_isNew);
    } catch (const fb::Error &e) {
        messages::error(this, kSaveFailed + QLatin1Char('\n') + e.message());
        return false;
    }
    // The row now exists, so any further save during this showing updates instead of inserting.
    m_isNew = false;
    // Called on the base class to close with Accepted; unlike cancel, this path does not call
    // EndWindowWork.
    QDialog::accept();
    return true;
}

void TEditUserForm::CancelActionExecute()
{
    // EndWindowWork runs with the data module before the dialog closes; QDialog::reject is then
    // named explicitly so the override below is not re-entered.
    EndWindowWork(m_dm, this);
    QDialog::reject();
}

void TEditUserForm::reject()
{
    // Escape and the title bar's close button call reject, so both end up in the same cancel path
    // as the button.
    CancelActionExecute();
}
