#pragma once

// The CP932 code table (src/fb/cp932table.cpp, written by tools/gencp932.py).

namespace fb::cp932table {

constexpr int LeadCount = 60;
constexpr int TrailCount = 189;
constexpr unsigned char FirstTrail = 0x40;
constexpr unsigned char LastTrail = 0xFC;

// Index of a lead byte in DoubleByte, or -1 when the byte does not start a double-byte code.
constexpr int leadIndex(unsigned char lead)
{
    if (lead >= 0x81 && lead <= 0x9F)
        return lead - 0x81;
    if (lead >= 0xE0 && lead <= 0xFC)
        return lead - 0xE0 + 31;
    return -1;
}

constexpr unsigned char leadByte(int index)
{
    return static_cast<unsigned char>(index < 31 ? 0x81 + index : 0xE0 + index - 31);
}

// The character of each double-byte code, 0 where the code has none.
extern const char16_t DoubleByte[LeadCount][TrailCount];

} // namespace fb::cp932table
