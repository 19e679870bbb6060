// Turning the texts of the game's table files into numbers and field values.
#pragma once

#include <cstdint>
#include <string_view>

struct FIELD_DESC;

// A number as the integer fields of a text table receive it: "0x" selects
// hexadecimal, anything else decimal; trailing text is ignored and values
// beyond the signed 32-bit range saturate.
int32_t parseNumber(std::string_view text);

// Leading white space, an optional sign and decimal digits; no digits give 0,
// values beyond the signed 32-bit range saturate.
int32_t parseDecimalInt(std::string_view text);

// A decimal floating-point number with optional fraction and exponent; a text
// that does not start with one reads as 0. Too large gives infinity, too small
// 0 or the nearest tiny value, as the C library reads it.
double parseDecimalFloat(std::string_view text);

// The value as a 32-bit float field stores it: beyond the float range the
// infinity of its sign, with a log line naming the field.
float toFloatField(double value, const FIELD_DESC& field);

// Bytes that a field of this type occupies at its offset; 0 for the types that
// no text fills.
uint32_t fieldWidth(const FIELD_DESC& field);

// Stores a trimmed value into the field of a record of recordSize bytes by the
// field's type. A field that does not lie inside the record is left alone.
void convertFieldValue(uint8_t* record, uint32_t recordSize, const FIELD_DESC& field,
                       std::string_view value);
