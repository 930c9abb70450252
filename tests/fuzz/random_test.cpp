// A bounded random run of the fuzz properties, part of the ordinary suite.

#include "rulesfuzz.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Pieces that make random input look like what people type, so the reader gets past its
// first checks often.
const std::vector<std::string> kPieces = {
    "H", "R", "S", "T", "M", "h", "r", "\xE5\xB9\xB3\xE6\x88\x90", "\xE4\xBB\xA4", "\xE6\x98\xAD",
    "1", "30", "31", "4", "12", "29", "2019", "1989", "300401", "20180401", "/", ".", "-", " ",
    "\xE5\xB9\xB4", "gggg", "ee", "yyyy", "mm", "dd", "'", "\"", "#", "\n", "\r", ",", "\x82\xA0",
    "\x81", "\xFC", "\xE0\x0A", "c", "ampm", "hh:nn", "ddddd",
};

TEST(RulesFuzz, RandomInputKeepsTheProperties)
{
    std::mt19937 rng(20261212);
    for (int round = 0; round < 600000; ++round) {
        std::string input(1, char(round % 4));
        const int parts = int(rng() % 8);
        for (int p = 0; p < parts; ++p) {
            if (rng() % 3 == 0)
                input += char(rng() % 256);
            else
                input += kPieces[rng() % kPieces.size()];
        }
        rulesFuzzOne(reinterpret_cast<const unsigned char *>(input.data()), input.size());
    }
    SUCCEED();
}

} // namespace
