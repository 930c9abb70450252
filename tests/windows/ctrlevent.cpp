// Sends a console control event to a program the way a user's Ctrl+C does, for the stop tests
// under Wine (or Windows):
//
//     ctrlevent c|break "text on its standard error" program [arguments...]
//
// Makes a console when it has none, starts the program on it (standard input the console,
// standard error a pipe read here), waits until the program has written the text, and then
// raises the event on the console: Ctrl+C for every process on it (this one goes on), Ctrl+Break
// for the program's own process group. Prints
// "exit N" with the program's exit status and "echo on"/"echo off" for the console's input mode
// afterwards; exits 0 when all of that could be done.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

// Not SetConsoleCtrlHandler(nullptr, TRUE): that flag is inherited, and the program would
// ignore Ctrl+C as well.
BOOL WINAPI goOn(DWORD)
{
    return TRUE;
}

std::wstring quoted(const wchar_t *arg)
{
    std::wstring out = L"\"";
    for (const wchar_t *p = arg; *p; ++p) {
        if (*p == L'"')
            out += L'\\';
        out += *p;
    }
    return out + L"\"";
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc < 4) {
        std::fwprintf(stderr, L"usage: ctrlevent c|break TEXT PROGRAM [ARGS...]\n");
        return 2;
    }
    const DWORD event = std::wcscmp(argv[1], L"break") == 0 ? CTRL_BREAK_EVENT : CTRL_C_EVENT;
    // The text to wait for, as UTF-8 bytes in the program's output.
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, nullptr, 0, nullptr, nullptr);
    std::string text(size_t(needed > 0 ? needed - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, argv[2], -1, text.data(), needed, nullptr, nullptr);

    auto openInput = [] {
        return ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    };
    HANDLE input = openInput();
    if (input == INVALID_HANDLE_VALUE) {
        // Started without a console of its own (Wine from a pipe): a new one.
        ::FreeConsole();
        ::AllocConsole();
        input = openInput();
    }
    ::SetConsoleCtrlHandler(goOn, TRUE); // this one goes on
    if (input == INVALID_HANDLE_VALUE) {
        std::fwprintf(stderr, L"ctrlevent: no console input\n");
        return 2;
    }
    DWORD modeBefore = 0;
    ::GetConsoleMode(input, &modeBefore);

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ::CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    HANDLE consoleInput = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), input, ::GetCurrentProcess(), &consoleInput, 0, TRUE, DUPLICATE_SAME_ACCESS);

    std::wstring commandLine;
    for (int i = 3; i < argc; ++i)
        commandLine += (i > 3 ? L" " : L"") + quoted(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = consoleInput;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION process{};
    // Ctrl+Break goes to a process group: the program gets one of its own.
    const DWORD flags = event == CTRL_BREAK_EVENT ? CREATE_NEW_PROCESS_GROUP : 0;
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &startup,
                          &process)) {
        std::fwprintf(stderr, L"ctrlevent: cannot start %ls (%lu)\n", argv[3], ::GetLastError());
        return 2;
    }
    ::CloseHandle(writeEnd);

    std::string seen;
    char buffer[512];
    DWORD n = 0;
    while (seen.find(text) == std::string::npos && ::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
        seen.append(buffer, n);
    if (seen.find(text) == std::string::npos) {
        std::fwprintf(stderr, L"ctrlevent: the program ended before it wrote the text\n");
        std::fwrite(seen.data(), 1, seen.size(), stderr);
        return 2;
    }
    // The prompt is written before the echo goes off: wait (a bounded while) for the mode.
    DWORD modeAtPrompt = 0;
    for (int i = 0; i < 200; ++i) {
        ::GetConsoleMode(input, &modeAtPrompt);
        if (!(modeAtPrompt & ENABLE_ECHO_INPUT))
            break;
        ::Sleep(50);
    }
    if (!::GenerateConsoleCtrlEvent(event, event == CTRL_BREAK_EVENT ? process.dwProcessId : 0)) {
        std::fwprintf(stderr, L"ctrlevent: GenerateConsoleCtrlEvent failed (%lu)\n", ::GetLastError());
        ::TerminateProcess(process.hProcess, 99);
        return 2;
    }
    // The rest of its output, until it ends.
    while (::ReadFile(readEnd, buffer, sizeof buffer, &n, nullptr) && n > 0)
        seen.append(buffer, n);
    if (::WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        std::fwprintf(stderr, L"ctrlevent: the program does not end\n");
        ::TerminateProcess(process.hProcess, 99);
        return 2;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    DWORD modeAfter = 0;
    ::GetConsoleMode(input, &modeAfter);
    std::printf("exit %lu\n", code);
    std::printf("echo at prompt %s\n", (modeAtPrompt & ENABLE_ECHO_INPUT) ? "on" : "off");
    std::printf("echo after %s\n", (modeAfter & ENABLE_ECHO_INPUT) ? "on" : "off");
    std::printf("echo before %s\n", (modeBefore & ENABLE_ECHO_INPUT) ? "on" : "off");
    std::printf("output:\n%s\n", seen.c_str());
    return 0;
}
