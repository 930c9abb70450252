#pragma once

// What the terminal code of each system shares.

#include <string>

namespace platform::detail {

// Takes byte `c` of a line read by readLine(): true when it ends the line, which then holds
// what was typed without its line end ("\n", or "\r\n" as a Windows console and a file from
// there send it).
inline bool takeLineByte(std::string &line, char c)
{
    if (c != '\n') {
        line.push_back(c);
        return false;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace platform::detail
