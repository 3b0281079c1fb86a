#pragma once
// Trimming of one character at both ends of a text.
#include <string>

// Removes every leading and trailing occurrence of `character` from `text`
// in place and returns a copy of the result. Only that one character is
// removed: trimming spaces leaves tabs alone.
std::wstring TrimChar(std::wstring& text, wchar_t character);
// The same, with the character given as a whole number (32 for a space).
std::wstring TrimChar(std::wstring& text, int character);
