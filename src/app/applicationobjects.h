#pragma once

#include <QObject>
#include <QString>

#include <memory>

class TMainDM;
class TMainForm;
struct TesorinConfig;
namespace fb {
class Session;
}
class WaitCursor;

// The objects the program creates at start-up, in their fixed order, each kept until the end.
// The forms are children of the main window; on destruction they go first and the data module
// last, so that nothing outlives the connection it is bound to.
//
// Started with Forms::AfterShow, only the main window and the data module are made at once;
// the other forms follow, in their order, once the main window is first on the screen (or
// earlier, the moment the main window needs one of them), so that the window shows sooner.
class ApplicationObjects : public QObject
{
public:
    enum class Forms { AtOnce, AfterShow };

    // The data module is made from `config` and connects within `session`, which outlives the
    // objects.
    ApplicationObjects(fb::Session &session, const TesorinConfig &config, Forms forms = Forms::AtOnce);
    ~ApplicationObjects();
    ApplicationObjects(const ApplicationObjects &) = delete;
    ApplicationObjects &operator=(const ApplicationObjects &) = delete;

    TMainForm &mainForm() { return *m_mainForm; }
    TMainDM &dataModule() { return *m_dataModule; }

    // Creates the forms not made yet; nothing when all are there.
    void CreateForms();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;

    std::unique_ptr<WaitCursor> m_waitCursor;
    std::unique_ptr<TMainForm> m_mainForm;
    std::unique_ptr<TMainDM> m_dataModule;
};
