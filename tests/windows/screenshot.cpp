// Waits for a visible top-level window whose title holds TEXT, then saves a picture of the
// screen:   screenshot TEXT FILE.png   (exit 0 when saved, 1 when no such window came in 120 s).

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>

#include <windows.h>

namespace {

struct Search
{
    std::wstring text;
    HWND found = nullptr;
};

BOOL CALLBACK look(HWND window, LPARAM data)
{
    auto *search = reinterpret_cast<Search *>(data);
    wchar_t title[512];
    if (::IsWindowVisible(window) && ::GetWindowTextW(window, title, 512) > 0
        && std::wstring(title).find(search->text) != std::wstring::npos) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    Search search{args.at(1).toStdWString()};
    for (int i = 0; i < 1200 && !search.found; ++i) {
        ::EnumWindows(look, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            ::Sleep(100);
    }
    if (!search.found)
        return 1;
    ::Sleep(1000); // the window's first paint
    return QGuiApplication::primaryScreen()->grabWindow(0).save(args.at(2)) ? 0 : 1;
}
