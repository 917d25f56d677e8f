#pragma once

// Unicode general categories of single UTF-16 code units, as the letter shift needs them.
// A letter is any of Lu, Ll, Lt, Lm, Lo.
bool IsUnicodeLetter(char16_t unit);
// Upper-case letter (Lu).
bool IsUnicodeUpper(char16_t unit);
