#pragma once
// Conversion of 8-bit texts in place between the OEM code page (850) and ANSI (Windows-1252).

#include <cstddef>

void VykOemToAnsi(char* text, std::size_t length);
void VykAnsiToOem(char* text, std::size_t length);
char VykAnsiToOem(char c);
