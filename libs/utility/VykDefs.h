#pragma once
// Types the classes of the utility library share.
//
// Texts are byte strings handed over as `const char*` or as `CString`, which here is the standard
// string. The texts of files (CSV and fixed-column streams) are 8-bit: ANSI is Windows-1252, OEM
// is code page 850; the library's own messages (exception texts, boxes) are UTF-8.

#include <string>

using CString = std::string;

// Copies at most size - 1 bytes of text into buffer and always terminates it (size > 0).
void VykCopyText(char* buffer, std::size_t size, const char* text);
