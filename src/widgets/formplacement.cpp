#include "widgets/formplacement.h"

#include "config/inifile.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

int readInt(const IniFile &ini, const QString &section, const QString &key, bool *ok)
{
    bool good = false;
    const int value = ini.value(section, key).trimmed().toInt(&good);
    if (!good)
        *ok = false;
    return value;
}

} // namespace

FormPlacement::FormPlacement(QWidget *form, const QString &section, Keep keep)
    : QObject(form)
    , m_form(form)
    , m_section(section)
    , m_keep(keep)
{
    form->installEventFilter(this);
}

QString FormPlacement::IniPath()
{
    return QDir::current().filePath(QStringLiteral("FORM.INI"));
}

void FormPlacement::Restore()
{
    m_restored = true;
    IniFile ini(IniPath());
    ini.load();
    bool ok = true;
    QRect rect(QPoint(readInt(ini, m_section, kLeft, &ok), readInt(ini, m_section, kTop, &ok)), m_form->size());
    if (!ok)
        return;
    if (m_keep == Keep::PositionAndSize) {
        bool sizeOk = true;
        const QSize size(readInt(ini, m_section, kWidth, &sizeOk), readInt(ini, m_section, kHeight, &sizeOk));
        if (sizeOk && size.width() > 0 && size.height() > 0)
            rect.setSize(size.expandedTo(m_form->minimumSize()).boundedTo(m_form->maximumSize()));
    }
    // A position saved on a screen that is gone would put the form out of reach.
    bool onScreen = false;
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(rect.adjusted(0, 0, 0, -rect.height() + 30)))
            onScreen = true;
    if (!onScreen)
        return;
    if (m_keep == Keep::PositionAndSize)
        m_form->resize(rect.size());
    m_form->move(rect.topLeft());
    // The frame a window manager puts around the window is known only once the window is
    // mapped; until then the system may place the client area where the frame belongs, and the
    // window would creep by the height of its title at every opening.
    m_wanted = rect.topLeft();
    m_correcting = true;
    m_checks = 0;
    QTimer::singleShot(CheckMs, this, &FormPlacement::correctOnceFramed);
}

void FormPlacement::Save() const
{
    IniFile ini(IniPath());
    ini.load();
    const QPoint pos = m_form->pos(); // the frame's corner, as Restore puts it back
    ini.setValue(m_section, kLeft, QString::number(pos.x()));
    ini.setValue(m_section, kTop, QString::number(pos.y()));
    if (m_keep == Keep::PositionAndSize) {
        ini.setValue(m_section, kWidth, QString::number(m_form->width()));
        ini.setValue(m_section, kHeight, QString::number(m_form->height()));
    }
    // A folder we may not write to costs only the remembered position.
    ini.save();
}

void FormPlacement::correctOnceFramed()
{
    if (!m_correcting || !m_form->isVisible())
        return;
    // The frame is known once it differs from the client area; a system without frames never
    // gets there and needs nothing.
    if (m_form->frameGeometry() == m_form->geometry()) {
        if (++m_checks < MaxChecks)
            QTimer::singleShot(CheckMs, this, &FormPlacement::correctOnceFramed);
        else
            m_correcting = false;
        return;
    }
    m_correcting = false;
    if (m_form->pos() != m_wanted)
        m_form->move(m_wanted);
}

bool FormPlacement::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_form) {
        if (event->type() == QEvent::Show && !m_restored) {
            Restore();
        } else if (event->type() == QEvent::Move && m_correcting && !event->spontaneous()) {
            // Placed on purpose by the program (the window manager's moves come from outside).
            m_correcting = false;
        } else if (event->type() == QEvent::Hide) {
            m_correcting = false;
            if (m_restored && !event->spontaneous())
                Save();
        }
    }
    return QObject::eventFilter(watched, event);
}
