// Output shared by the diagnostic programs: each error is one line of their report.
#pragma once

#include <cstdio>
#include <string>

namespace colladatools {

// Prints the message on one line of stdout: libxml2's own texts end with a line feed,
// and the line breaks inside become spaces.
inline void printOneLine(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    for (char& c : message) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    std::printf("%s\n", message.c_str());
}

}  // namespace colladatools
