// Icons and cursors whose image is a bitmap: colour rows, then a 1-bit
// mask whose set bits make pixels transparent. Each case is a whole .ico or
// .cur file, with the pixels a correct reader gives computed from its pattern.
#pragma once

#include <vector>

#include "fixture_cases.h"

namespace bmp_test {

std::vector<FixtureCase> IconCases();

}  // namespace bmp_test
